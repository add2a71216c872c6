#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "platform/ui/runningcopy.h"
#include "support/files.h"
#include "support/programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The real program, started as a clerk starts it, on a program folder of the test's own.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void oneProgramPerFolder();
    void startsOnALockFileLeftBehind_data();
    void startsOnALockFileLeftBehind();
    void takingOverFindsTheLockAsItIsThen_data();
    void takingOverFindsTheLockAsItIsThen();
    void twoStartsTakingOverEndWithOneHolder();
};

namespace {

const QString knocked = QStringLiteral("a later start from this program folder knocked");
const QString alreadyRunning = QStringLiteral("Quenlor 已经在运行");
const QString takeOverQuestion = QStringLiteral("由这台电脑接管这个程序文件夹吗？");

// A lock file as the program writes it: process, program, computer, machine id and this boot's
// id (a lock of an earlier boot would be stale whatever its process).
QByteArray lockFileText(qint64 process, const QString &computer, const QByteArray &machine)
{
    return QByteArray::number(process) + "\nquenlor\n" + computer.toUtf8() + '\n' + machine + '\n'
           + readFile("/proc/sys/kernel/random/boot_id").trimmed() + '\n';
}

// A process id that no process has now: one of a process that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start("sh", {"-c", "echo $$"});
    process.waitForFinished();
    return process.readAllStandardOutput().trimmed().toLongLong();
}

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
    const FileState local = stateOf(folder.localDatabase());

    // A double click too many: the second start says so and ends, and touches neither the local
    // database nor the settings.
    ProgramRun second(folder.program());
    const int status = second.finish();
    QVERIFY2(status > 0, qPrintable(QString::number(status)));
    const QString said = second.said();
    QVERIFY2(said.contains(alreadyRunning) && said.contains(QDir::toNativeSeparators(folder.path()))
                 && !said.contains(atLogin),
             qPrintable(said));
    // The running copy was reached: its window comes forward.
    QVERIFY2(first.waitFor(knocked), qPrintable(first.said()));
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
    QVERIFY2(!third.said().contains(alreadyRunning), qPrintable(third.said()));
    QVERIFY(ui::knockAtRunningCopy(folder.path()));
}

void TestStartup::startsOnALockFileLeftBehind_data()
{
    QTest::addColumn<QString>("computer"); // in the lock file; empty: this one
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");
    const QByteArray here = QSysInfo::machineUniqueId();
    const QByteArray there = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    // A process of this computer that has ended is not asked about: as after a crash.
    QTest::newRow("this computer, process ended")
        << QString() << here << QString() << false << true;
    QTest::newRow("another computer, closed (Esc)") << "财务部-PC" << there << "" << true << false;
    QTest::newRow("another computer, No") << "财务部-PC" << there << "no" << true << false;
    QTest::newRow("another computer, Yes") << "财务部-PC" << there << "yes" << true << true;
    // A copied installation keeps the computer's name; its machine differs all the same.
    QTest::newRow("another machine of the same name, Yes")
        << QString() << there << "yes" << true << true;
}

// A program folder copied or restored from another computer while the program ran there holds
// that computer's lock file. The clerk is told which computer and which file, and may take the
// folder over; otherwise nothing of it is touched.
void TestStartup::startsOnALockFileLeftBehind()
{
    QFETCH(QString, computer);
    QFETCH(QByteArray, machine);
    QFETCH(QString, answers);
    QFETCH(bool, asked);
    QFETCH(bool, started);
    if (machine.isEmpty())
        QSKIP("this system has no machine id");
    ProgramFolder folder;
    const QString lockFile = folder.localDatabase() + ".lock";
    const QString settings = folder.path() + "/quenlor.ini";
    const QString holder = computer.isEmpty() ? QSysInfo::machineHostName() : computer;
    const QByteArray left = lockFileText(endedProcess(), holder, machine);
    writeFile(lockFile, left);
    const FileState local = stateOf(folder.localDatabase());
    const FileState lock = stateOf(lockFile);

    ProgramRun run(folder.program(), answers);
    if (started) {
        QVERIFY2(run.waitFor(atLogin), qPrintable(run.said()));
        // The folder is this process's now: a later start is sent to it.
        qint64 process = 0;
        QString hostname;
        QString application;
        QVERIFY(QLockFile(lockFile).getLockInfo(&process, &hostname, &application));
        QCOMPARE(process, run.processId());
        QCOMPARE(hostname, QSysInfo::machineHostName());
        QVERIFY(ui::knockAtRunningCopy(folder.path()));
    } else {
        QCOMPARE(run.finish(), 1);
        QVERIFY(stateOf(folder.localDatabase()) == local);
        QVERIFY(stateOf(lockFile) == lock);
        QVERIFY(!QFileInfo::exists(settings));
    }
    const QString said = run.said();
    // Enter, pressed out of habit, does not take the folder away from a computer that runs it.
    QCOMPARE(said.contains(takeOverQuestion + " [default No]"), asked);
    if (asked)
        QVERIFY2(said.contains("message: [询问]") && said.contains("“" + holder + "”")
                     && said.contains(QDir::toNativeSeparators(lockFile))
                     && said.contains(QDir::toNativeSeparators(folder.path())),
                 qPrintable(said));
    QVERIFY2(!said.contains(alreadyRunning), qPrintable(said));
    QVERIFY(!QFileInfo::exists(lockFile + ".takeover"));
}

void TestStartup::takingOverFindsTheLockAsItIsThen_data()
{
    QTest::addColumn<QString>("meanwhile"); // what became of the lock file after the question
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("holder");
    QTest::newRow("unchanged") << "" << int(LocalDatabaseLock::Taken)
                               << QSysInfo::machineHostName();
    QTest::newRow("deleted by hand")
        << "deleted" << int(LocalDatabaseLock::Taken) << QSysInfo::machineHostName();
    // Another start of this computer was told Yes as well, and took over first.
    QTest::newRow("taken over by another start")
        << "taken over" << int(LocalDatabaseLock::HeldByAnother) << QSysInfo::machineHostName();
    QTest::newRow("written by a third computer")
        << "third computer" << int(LocalDatabaseLock::HeldElsewhere) << "仓库-PC";
}

// Between the question and the answer the lock file may change; taking over removes only the
// file that the clerk was asked about.
void TestStartup::takingOverFindsTheLockAsItIsThen()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, outcome);
    QFETCH(QString, holder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dat"));
    const QString local = localDatabasePath(dir.path());
    const QByteArray there = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    writeFile(local + ".lock", lockFileText(4242, "财务部-PC", there));

    LocalDatabaseLock asked(local);
    QCOMPARE(asked.tryLock(), LocalDatabaseLock::HeldElsewhere);
    QCOMPARE(asked.holder().computer, QStringLiteral("财务部-PC"));
    LocalDatabaseLock other(local);
    if (meanwhile == "deleted") {
        QVERIFY(QFile::remove(local + ".lock"));
    } else if (meanwhile == "taken over") {
        QCOMPARE(other.tryLock(), LocalDatabaseLock::HeldElsewhere);
        QCOMPARE(other.takeOver(), LocalDatabaseLock::Taken);
    } else if (meanwhile == "third computer") {
        writeFile(local + ".lock", lockFileText(77, "仓库-PC", there));
    }
    const QByteArray before = readFile(local + ".lock");

    QCOMPARE(int(asked.takeOver()), outcome);
    QCOMPARE(asked.holder().computer, holder);
    if (outcome != LocalDatabaseLock::Taken)
        QCOMPARE(readFile(local + ".lock"), before);
    else
        QCOMPARE(asked.holder().process, QCoreApplication::applicationPid());
    QVERIFY(!QFileInfo::exists(local + ".lock.takeover"));
}

// Two starts of this computer on a folder copied from another one, both told Yes at once: one
// takes the folder, the other is sent to it.
void TestStartup::twoStartsTakingOverEndWithOneHolder()
{
    ProgramFolder folder;
    writeFile(folder.localDatabase() + ".lock",
              lockFileText(4242, "财务部-PC", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
    ProgramRun one(folder.program(), "yes");
    ProgramRun two(folder.program(), "yes");
    ProgramRun *refused = nullptr;
    ProgramRun *holding = nullptr;
    QDeadlineTimer deadline(30000);
    while (!refused && !deadline.hasExpired()) {
        for (ProgramRun *run : {&one, &two}) {
            if (run->said().contains(alreadyRunning))
                refused = run;
        }
        QTest::qWait(100);
    }
    QVERIFY2(refused, qPrintable(one.said() + two.said()));
    holding = refused == &one ? &two : &one;
    QCOMPARE(refused->finish(), 1);
    QVERIFY2(holding->waitFor(atLogin), qPrintable(holding->said()));
    QVERIFY2(holding->waitFor(knocked), qPrintable(holding->said()));
    qint64 process = 0;
    QString hostname;
    QString application;
    QVERIFY(
        QLockFile(folder.localDatabase() + ".lock").getLockInfo(&process, &hostname, &application));
    QCOMPARE(process, holding->processId());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
