/*
 * Runs the real program as a child process from a private temporary folder and watches what its
 * prompter seam writes to stderr. ProgramFolder builds the folder with the program and its
 * databases. ProgramRun starts the program there with scripted answers, polls stderr with waitFor,
 * then ends it with finish or killHard.
 */
#include "support/programrun.h"

#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

ProgramFolder::ProgramFolder(LocalDatabase local)
{
    QVERIFY(QDir(path()).mkpath("dat"));
    const QString built = QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor");
    // A hard link fails across file systems, so a copy is the fallback.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program()).constData()) != 0)
        QVERIFY(QFile::copy(built, program()));
    if (local == WithLocalDatabase)
        schema::createSqliteFile(localDatabase(), schema::Database::Local);
}

QString ProgramFolder::path() const
{
    return QDir(m_dir.path()).canonicalPath();
}

QString ProgramFolder::localDatabase() const
{
    return localDatabasePath(path());
}

ProgramRun::ProgramRun(const QString &program, const QString &answers)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUENLOR_PROMPTS_TO_STDERR", "1");
    environment.insert("QUENLOR_PROMPT_ANSWERS", answers);
    m_process.setProcessEnvironment(environment);
    m_process.start(program, {});
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning)
        killHard();
}

bool ProgramRun::waitFor(const QString &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!said().contains(text)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return said().contains(text);
        // Each read blocks at most 200 ms, so the deadline and the end of the process are checked
        // again often.
        m_process.waitForReadyRead(200);
    }
    return true;
}

int ProgramRun::finish(int timeoutMs)
{
    // A run that has already ended is not waited for; its stored exit status is read.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return -1;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

void ProgramRun::killHard()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString ProgramRun::said()
{
    // Stderr is drained into m_stderr, so each call returns all output so far, not only the new
    // bytes.
    m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_stderr;
}
