#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "platform/ui/runningcopy.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The real program, started as a clerk starts it, on a program folder of the test's own.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void oneProgramPerFolder();
};

namespace {

// The program takes its folder from its own path, so the folder gets the program itself (a hard
// link where it can) beside a fresh local database.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        QVERIFY(QDir(path()).mkpath("dat"));
        const QString built = QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor");
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program()).constData())
            != 0)
            QVERIFY(QFile::copy(built, program()));
        schema::createSqliteFile(localDatabase(), schema::Database::Local);
    }
    QString path() const { return QDir(m_dir.path()).canonicalPath(); }
    QString program() const { return path() + "/quenlor"; }
    QString localDatabase() const { return localDatabasePath(path()); }

private:
    QTemporaryDir m_dir;
};

// One start of the program; its boxes and dialogs are written to stderr (the real prompter's
// test seam), and what it wrote there is kept.
class ProgramRun
{
public:
    explicit ProgramRun(const QString &program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUENLOR_PROMPTS_TO_STDERR", "1");
        m_process.setProcessEnvironment(environment);
        m_process.start(program, {});
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until the program has written text to stderr; false when it did not in time.
    bool waitFor(const QString &text, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!said().contains(text)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return said().contains(text);
            m_process.waitForReadyRead(200);
        }
        return true;
    }
    // Waits for the end of the run; its exit code, or -1 when it did not end normally in time.
    int finish(int timeoutMs = 30000)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // Ends it as a crash or a power loss would (SIGKILL).
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString said()
    {
        m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_stderr;
    }

private:
    QProcess m_process;
    QString m_stderr;
};

const QString atLogin = QStringLiteral("dialog: loginfm");

struct FileState
{
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && modified == other.modified;
    }
};

FileState stateOf(const QString &path)
{
    return {readFile(path), QFileInfo(path).lastModified()};
}

} // namespace

void TestStartup::oneProgramPerFolder()
{
    ProgramFolder folder;
    const QString settings = folder.path() + "/quenlor.ini";
    ProgramRun first(folder.program());
    QVERIFY2(first.waitFor(atLogin), qPrintable(first.said()));
    QVERIFY(ui::knockAtRunningCopy(folder.path()));
    const FileState local = stateOf(folder.localDatabase());

    // A double click too many: the second start says so and ends, and touches neither the local
    // database nor the settings.
    ProgramRun second(folder.program());
    const int status = second.finish();
    QVERIFY2(status > 0, qPrintable(QString::number(status)));
    const QString said = second.said();
    QVERIFY2(said.contains(QStringLiteral("Quenlor 已经在运行"))
                 && said.contains(QDir::toNativeSeparators(folder.path()))
                 && !said.contains(atLogin),
             qPrintable(said));
    QVERIFY(stateOf(folder.localDatabase()) == local);
    QVERIFY(!QFileInfo::exists(settings));

    // Nor does the setup tool upgrade the database under the running program.
    QProcess tool;
    tool.start(QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor-db"),
               {"upgrade", "--dir", folder.path()});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 5);
    QVERIFY(stateOf(folder.localDatabase()) == local);

    // A copy that died leaves its lock file behind, and the next start goes on all the same.
    first.killHard();
    QVERIFY(QFileInfo::exists(folder.localDatabase() + ".lock"));
    QVERIFY(!ui::knockAtRunningCopy(folder.path()));
    ProgramRun third(folder.program());
    QVERIFY2(third.waitFor(atLogin), qPrintable(third.said()));
    QVERIFY2(!third.said().contains(QStringLiteral("已经在运行")), qPrintable(third.said()));
    QVERIFY(ui::knockAtRunningCopy(folder.path()));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
