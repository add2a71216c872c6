#pragma once

#include <memory>

class Tdbhouse;
class TestEnvironment;

// A second workstation beside the test environment's own: a data module of its own, with its own
// server connection and local database. What the program does next runs on the workstation last
// used; screens and dialogs take the data module they are made under.
class TwoWorkstations
{
public:
    explicit TwoWorkstations(TestEnvironment &env);
    ~TwoWorkstations(); // the environment's own data module is used again
    TwoWorkstations(const TwoWorkstations &) = delete;
    TwoWorkstations &operator=(const TwoWorkstations &) = delete;

    Tdbhouse *const first;
    Tdbhouse *second() const { return m_second.get(); }
    // 0: the first workstation, 1: the second.
    Tdbhouse *workstation(int which) const { return which == 0 ? first : second(); }
    void use(int which) const;

private:
    std::unique_ptr<Tdbhouse> m_second;
};
