#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real program, started as a clerk starts it, on a program folder of the test's own.

// The program takes its folder from its own path, so the folder gets the program itself (a hard
// link where it can) and dat/, with a fresh local database unless the test wants none.
class ProgramFolder
{
public:
    enum LocalDatabase { WithLocalDatabase, WithoutLocalDatabase };
    explicit ProgramFolder(LocalDatabase local = WithLocalDatabase);
    QString path() const;
    QString program() const { return path() + QStringLiteral("/quenlor"); }
    QString settings() const { return path() + QStringLiteral("/quenlor.ini"); }
    QString localDatabase() const;

private:
    QTemporaryDir m_dir;
};

// One start of the program; its boxes and dialogs are written to stderr (the real prompter's
// test seam), and what it wrote there is kept. A run still going at the end is killed.
class ProgramRun
{
public:
    // answers: the program's questions in turn ("yes,no"); the rest are answered as Esc.
    explicit ProgramRun(const QString &program, const QString &answers = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Waits until the program has written text to stderr; false when it did not in time.
    bool waitFor(const QString &text, int timeoutMs = 30000);
    // Waits for the end of the run; its exit code, or -1 when it did not end normally in time.
    int finish(int timeoutMs = 30000);
    // Ends it as a crash or a power loss would (SIGKILL).
    void killHard();
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString said();

private:
    QProcess m_process;
    QString m_stderr;
};

// What the prompter seam writes when the login dialog comes up.
inline const QString atLogin = QStringLiteral("dialog: loginfm");
