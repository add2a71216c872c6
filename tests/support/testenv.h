#pragma once

#include "platform/sql/connection.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class Tdbhouse;
class TGlobal;

// The engines the database tests run on: SQLite always, PostgreSQL when test.sh started a
// throw-away server (QUENLOR_TEST_PGHOST and friends).
QList<Engine> testEngines();
bool postgresAvailable();
QString engineName(Engine engine);

// Adds one `engine` column row per engine for data-driven database tests.
void addEngineRows();

// For tables with further columns: calls addRows once per engine with a function that starts a
// row named "<engine>/<name>" already holding the `engine` column.
template<typename F>
void forEachEngine(F addRows)
{
    for (Engine engine : testEngines()) {
        addRows([engine](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(engineName(engine) + "/" + name)) << int(engine);
        });
    }
}
Engine currentEngine();  // QFETCH of that column

// A password hash in the form stored before Argon2id (PBKDF2-HMAC-SHA256), as older databases
// still hold it.
QString legacyPasswordHash(const QString &password, int iterations = 1000);

// A fresh program folder with its settings, a business database on the chosen engine, the
// local SQLite database, and the data module `dbhouse` with both connections open.
class TestEnvironment
{
public:
    explicit TestEnvironment(Engine engine = Engine::SQLite, bool openConnections = true);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    Engine engine() const { return m_engine; }
    QString programFolder() const { return m_dir.path(); }
    QString serverName() const;  // what an operator would type at login
    // A second, independent connection to the same business database (another workstation).
    std::unique_ptr<Connection> secondServerConnection() const;
    // Runs a statement on the business database (test set-up); throws DatabaseError.
    void exec(const QString &statement);

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_pgDatabase;
};
