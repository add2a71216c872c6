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
    void aCopyThatDoesNotAnswerLeavesTheMessageToTheStart_data();
    void aCopyThatDoesNotAnswerLeavesTheMessageToTheStart();
    void startsOnALockFileLeftBehind_data();
    void startsOnALockFileLeftBehind();
    void twoStartsOnABrokenLockFileEndWithOneHolder_data();
    void twoStartsOnABrokenLockFileEndWithOneHolder();
    void aLockFileBeingWrittenIsWaitedFor_data();
    void aLockFileBeingWrittenIsWaitedFor();
    void theSetupToolTakesOverABrokenLockFile();
    void takingOverFindsTheLockAsItIsThen_data();
    void takingOverFindsTheLockAsItIsThen();
    void twoStartsTakingOverEndWithOneHolder();
};

namespace {

const QString knocked = QStringLiteral("a later start from this program folder knocked");
const QString alreadyRunning = QStringLiteral("Quenlor 已经在运行");
const QString takeOverQuestion = QStringLiteral("由这台电脑接管这个程序文件夹吗？");
const QString tookOverLeftBehind = QStringLiteral("took over the lock file");
const QByteArray otherMachine = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The box that the running copy shows in front of its window when a later start knocks.
QString toldByTheRunningCopy(const QString &folder)
{
    return QStringLiteral("message: [Quenlor ] Quenlor 已经在运行（程序文件夹 %1）。")
        .arg(QDir::toNativeSeparators(folder));
}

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

qint64 lockHolder(const QString &lockFile)
{
    qint64 process = 0;
    QString hostname;
    QString application;
    if (!QLockFile(lockFile).getLockInfo(&process, &hostname, &application))
        return 0;
    return process;
}

// A holder of the lock file: another process, holding the advisory lock that every holder keeps
// and, writtenAfterMs after it took it (never when -1), writing a lock text that names it as
// program; it ends when its input does. Returns that text.
QByteArray
holdLockFile(QProcess &holder, const QString &lockFile, const QString &program, int writtenAfterMs)
{
    const QString write = writtenAfterMs < 0
                              ? QString()
                              : QStringLiteral("sleep %1; printf '%s\\n%s\\n%s\\n%s\\n' "
                                               "$PPID \"$2\" \"$3\" \"$4\" >\"$1\"; ")
                                    .arg(writtenAfterMs / 1000.0);
    holder.start(
        "flock",
        {"-x",
         lockFile,
         "sh",
         "-c",
         writtenAfterMs == 0 ? write + "echo held; read end" : "echo held; " + write + "read end",
         "sh",
         lockFile,
         program,
         QSysInfo::machineHostName(),
         QString::fromLatin1(QSysInfo::machineUniqueId())});
    if (!holder.waitForReadyRead(10000))
        QTest::qFail("the holder did not start", __FILE__, __LINE__);
    if (writtenAfterMs < 0)
        return {};
    return QByteArray::number(holder.processId()) + '\n' + program.toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n';
}

// Two starts at once on one folder: one holds it and reaches the login, the other ends without
// one. The later start is sent to the holder, which tells in front of its window; where it told
// itself that the folder is in use, the holder ran then.
void checkOneOfTwoHolds(const ProgramFolder &folder, ProgramRun &one, ProgramRun &two)
{
    ProgramRun *refused = nullptr;
    QDeadlineTimer deadline(60000);
    while (!refused && !deadline.hasExpired()) {
        for (ProgramRun *run : {&one, &two}) {
            if (!run->isRunning())
                refused = run;
        }
        QTest::qWait(100);
    }
    const QString both = one.said() + "\n-----\n" + two.said();
    QVERIFY2(refused, qPrintable(both));
    ProgramRun *holding = refused == &one ? &two : &one;
    QCOMPARE(refused->finish(), 1);
    QVERIFY2(!refused->said().contains(atLogin), qPrintable(both));
    QVERIFY2(holding->waitFor(atLogin), qPrintable(both));
    QVERIFY2(holding->isRunning(), qPrintable(both));
    QCOMPARE(lockHolder(folder.localDatabase() + ".lock"), holding->processId());
    QVERIFY2(holding->waitFor(toldByTheRunningCopy(folder.path()))
                 || refused->said().contains(alreadyRunning),
             qPrintable(both));
    QVERIFY(!QFileInfo::exists(folder.localDatabase() + ".lock.takeover"));
}

} // namespace

void TestStartup::oneProgramPerFolder()
{
    ProgramFolder folder;
    const QString settings = folder.path() + "/quenlor.ini";
    ProgramRun first(folder.program());
    QVERIFY2(first.waitFor(atLogin), qPrintable(first.said()));
    const FileState local = stateOf(folder.localDatabase());

    // A double click too many: the second start ends, and touches neither the local database
    // nor the settings. The running copy comes forward and says why in front of its login,
    // which stays on top of every other window, so a box of the second start's own would be
    // hidden behind it.
    ProgramRun second(folder.program());
    const int status = second.finish();
    QVERIFY2(status > 0, qPrintable(QString::number(status)));
    const QString said = second.said();
    QVERIFY2(!said.contains(atLogin) && !said.contains("message:"), qPrintable(said));
    QVERIFY2(first.waitFor(knocked), qPrintable(first.said()));
    QVERIFY2(first.waitFor(toldByTheRunningCopy(folder.path())), qPrintable(first.said()));
    const QString told
        = first.said().mid(first.said().indexOf(toldByTheRunningCopy(folder.path())));
    QVERIFY2(told.left(told.indexOf('\n', told.indexOf("请使用"))).endsWith(" [over loginfm]"),
             qPrintable(told));
    QVERIFY(stateOf(folder.localDatabase()) == local);
    QVERIFY(!QFileInfo::exists(settings));

    // Nor does the setup tool upgrade the database under the running program: it names the
    // process that the system says holds the lock, and the lock file.
    QProcess tool;
    tool.start(QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor-db"),
               {"upgrade", "--dir", folder.path()});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 5);
    const QString toolSaid
        = QString::fromUtf8(tool.readAllStandardError() + tool.readAllStandardOutput());
    QVERIFY2(toolSaid.contains("（进程 " + QString::number(first.processId()) + "，锁文件 "
                               + QDir::toNativeSeparators(folder.localDatabase() + ".lock")),
             qPrintable(toolSaid));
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

// A copy that holds the folder but does not take in knocks (it hangs, or the setup tool holds
// the folder): the later start tells the clerk itself.
void TestStartup::aCopyThatDoesNotAnswerLeavesTheMessageToTheStart_data()
{
    QTest::addColumn<QString>("program"); // that holds the folder
    QTest::addColumn<QString>("message");
    QTest::newRow("a copy that hangs") << "quenlor"
                                       << "Quenlor 已经在运行（程序文件夹 %1）";
    // The setup tool takes no knocks; the program is not said to run while only the tool does.
    QTest::newRow("the setup tool") << "quenlor-db"
                                    << "quenlor-db 正在处理程序文件夹 %1 中的数据库";
}

// A process that holds the folder but does not take in knocks: the later start tells the clerk
// itself.
void TestStartup::aCopyThatDoesNotAnswerLeavesTheMessageToTheStart()
{
    QFETCH(QString, program);
    QFETCH(QString, message);
    ProgramFolder folder;
    QProcess holder;
    holdLockFile(holder, folder.localDatabase() + ".lock", program, 0);
    ProgramRun run(folder.program());
    QCOMPARE(run.finish(), 1);
    const QString said = run.said();
    QVERIFY2(
        said.contains("message: [Quenlor ] " + message.arg(QDir::toNativeSeparators(folder.path())))
            && !said.contains(atLogin),
        qPrintable(said));
    if (program != "quenlor")
        QVERIFY2(!said.contains(alreadyRunning), qPrintable(said));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
}

void TestStartup::startsOnALockFileLeftBehind_data()
{
    QTest::addColumn<QString>("computer"); // in the lock file; empty: this one
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("named"); // how the question names the holder
    const QByteArray here = QSysInfo::machineUniqueId();
    const QByteArray there = otherMachine;
    const QString other = QStringLiteral("另一台电脑“财务部-PC”");
    // A process of this computer that has ended is not asked about: as after a crash.
    QTest::newRow("this computer, process ended")
        << QString() << here << QString() << false << true << QString();
    QTest::newRow("another computer, closed (Esc)")
        << "财务部-PC" << there << "" << true << false << other;
    QTest::newRow("another computer, No") << "财务部-PC" << there << "no" << true << false << other;
    QTest::newRow("another computer, Yes")
        << "财务部-PC" << there << "yes" << true << true << other;
    // A copied installation keeps the computer's name; its machine differs all the same, and it
    // is not called another computer by this one's own name.
    QTest::newRow("another machine of the same name, Yes")
        << QString() << there << "yes" << true << true
        << "另一台同名的电脑（它也叫“" + QSysInfo::machineHostName() + "”";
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
    QFETCH(QString, named);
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
                     && said.contains(QDir::toNativeSeparators(folder.path()))
                     && said.contains("被" + named)
                     && !said.contains("另一台电脑“" + QSysInfo::machineHostName() + "”"),
                 qPrintable(said));
    QVERIFY2(!said.contains(alreadyRunning), qPrintable(said));
    QVERIFY(!QFileInfo::exists(lockFile + ".takeover"));
}

void TestStartup::twoStartsOnABrokenLockFileEndWithOneHolder_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QByteArray>("turn"); // a take-over turn file left beside it; null: none
    QTest::addColumn<QString>("answers");
    const QString computer = QSysInfo::machineHostName();
    const QByteArray written = lockFileText(endedProcess(), computer, QSysInfo::machineUniqueId());
    const QByteArray living = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray elsewhere = lockFileText(4242, "财务部-PC", otherMachine);
    // What a power cut while the file is written commonly leaves on ext4.
    QTest::newRow("empty") << QByteArray("") << QByteArray() << QString();
    QTest::newRow("zeros") << QByteArray(written.size(), '\0') << QByteArray() << QString();
    QTest::newRow("cut short") << written.left(9) << QByteArray() << QString();
    // Its process number is of a running process: a number alone proves no holder.
    QTest::newRow("cut short, naming a running process")
        << living + "\ntst_startup\n" + computer.toUtf8() << QByteArray() << QString();
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR garbage\n")
                             << QByteArray() << QString();
    // A crashed copy's process number taken by a running program of the same name (here this
    // test, named so in the file): that program does not hold the lock.
    QTest::newRow("process number reused")
        << living + "\ntst_startup\n" + computer.toUtf8() + '\n' + QSysInfo::machineUniqueId()
               + '\n' + readFile("/proc/sys/kernel/random/boot_id").trimmed() + '\n'
        << QByteArray() << QString();
    // Turn files of take-overs that died, on this computer or another one.
    QTest::newRow("empty, with a turn file") << QByteArray("") << QByteArray("") << QString();
    QTest::newRow("another computer, with its turn file")
        << elsewhere << lockFileText(4242, "财务部-PC", otherMachine) << "yes";
}

// A lock file that names no live holder of this computer is in nobody's way: the start takes it
// over without a question and logs it, also when two start at once.
void TestStartup::twoStartsOnABrokenLockFileEndWithOneHolder()
{
    QFETCH(QByteArray, lock);
    QFETCH(QByteArray, turn);
    QFETCH(QString, answers);
    ProgramFolder folder;
    const QString lockFile = folder.localDatabase() + ".lock";
    writeFile(lockFile, lock);
    if (!turn.isNull())
        writeFile(lockFile + ".takeover", turn);

    ProgramRun one(folder.program(), answers);
    ProgramRun two(folder.program(), answers);
    checkOneOfTwoHolds(folder, one, two);
    if (QTest::currentTestFailed())
        return;
    const QString said = one.said() + two.said();
    QVERIFY2(said.contains(answers.isEmpty() ? tookOverLeftBehind : "as confirmed"),
             qPrintable(said));
    if (answers.isEmpty())
        QVERIFY2(!said.contains("message: [询问]"), qPrintable(said));
    if (!turn.isNull())
        QVERIFY2(said.contains("removed the take-over turn file"), qPrintable(said));
}

void TestStartup::aLockFileBeingWrittenIsWaitedFor_data()
{
    QTest::addColumn<int>("writtenAfterMs"); // -1: never
    QTest::newRow("written a moment later") << 400;
    QTest::newRow("held unwritten") << -1;
}

// A start that has made its lock file and holds it but has not written it yet: a start at that
// moment waits and looks again, and neither removes the file nor takes the lock.
void TestStartup::aLockFileBeingWrittenIsWaitedFor()
{
    QFETCH(int, writtenAfterMs);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dat"));
    const QString local = localDatabasePath(dir.path());
    const QString lockFile = local + ".lock";
    QProcess holder;
    const QByteArray text = holdLockFile(holder, lockFile, "quenlor", writtenAfterMs);

    LocalDatabaseLock lock(local);
    QCOMPARE(lock.tryLock(), LocalDatabaseLock::HeldByAnother);
    QVERIFY(QFileInfo::exists(lockFile));
    QCOMPARE(readFile(lockFile), text);
    // The system names the process that holds it, whatever the file says.
    QCOMPARE(lock.holder().process, holder.processId());
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
}

// What a power cut left does not stop the setup tool either: it goes on and says what it removed.
void TestStartup::theSetupToolTakesOverABrokenLockFile()
{
    ProgramFolder folder;
    const QString lockFile = folder.localDatabase() + ".lock";
    writeFile(lockFile, QByteArray(87, '\0'));
    QProcess tool;
    tool.start(QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor-db"),
               {"upgrade", "--dir", folder.path()});
    QVERIFY(tool.waitForFinished(60000));
    const QString said
        = QString::fromUtf8(tool.readAllStandardError() + tool.readAllStandardOutput());
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY2(said.contains("took over the lock file " + QDir::toNativeSeparators(lockFile)
                           + " left behind: it holds only zero bytes"),
             qPrintable(said));
    QVERIFY(!QFileInfo::exists(lockFile));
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
    const QByteArray there = otherMachine;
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
    writeFile(folder.localDatabase() + ".lock", lockFileText(4242, "财务部-PC", otherMachine));
    ProgramRun one(folder.program(), "yes");
    ProgramRun two(folder.program(), "yes");
    checkOneOfTwoHolds(folder, one, two);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
