#include "frame/programbody.h"

#include "data/dbhouse.h"
#include "data/localdatabaselock.h"
#include "frame/formmain.h"
#include "frame/programicon.h"
#include "frame/session.h"
#include "platform/ui/application.h"
#include "platform/ui/prompter.h"
#include "platform/ui/runningcopy.h"
#include "settings/globalsettings.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

namespace {

QString alreadyRunning(const QString &folder)
{
    return QStringLiteral("Quenlor 已经在运行（程序文件夹 %1）。\n"
                          "同一个程序文件夹只能运行一个 Quenlor，请使用已经打开的窗口。")
        .arg(QDir::toNativeSeparators(folder));
}

// A later start from this folder knocked: the window comes forward, as far as the desktop lets
// a program do that, and says why in front of whatever it has open (the login, which stays on
// top, included), where the later start's own box could be hidden behind it. The log line is
// there for whoever looks at why a window came forward.
void comeForward(const QString &folder)
{
    qInfo("Quenlor: a later start from this program folder knocked");
    static bool telling = false;
    QWidget *front = QApplication::activeModalWidget();
    if (Formmain) {
        Formmain->setWindowState(Formmain->windowState() & ~Qt::WindowMinimized);
        Formmain->raise();
        Formmain->activateWindow();
        if (!front)
            front = Formmain;
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
    // Knocks while the box is open only bring it forward again.
    if (telling)
        return;
    const QScopedValueRollback<bool> tellingNow(telling, true);
    ui::MessageBox box{ui::applicationTitle(), ui::Icon::None, alreadyRunning(folder)};
    box.over = front;
    ui::prompter().message(box);
}

// A lock file from another computer: the folder was copied or restored from it while the program
// ran there, or that computer runs the program from this shared folder now. Only the clerk can
// tell; No leaves everything as it is.
bool mayTakeOver(const QString &folder, const LocalDatabaseLock &lock)
{
    return ui::askYesNoDefaultNo(
        QStringLiteral("程序文件夹 %1 被%2上的 Quenlor 占用（锁文件 %3）。\n\n"
                       "如果那台电脑正在从这个文件夹运行 Quenlor，请选“否”，在那台电脑上使用它。\n"
                       "如果那台电脑已经不再运行它（例如这个文件夹是从那台电脑复制或恢复过来的），"
                       "可以选“是”由这台电脑接管；也可以先删除锁文件 %3，再启动 Quenlor。\n\n"
                       "由这台电脑接管这个程序文件夹吗？")
            .arg(QDir::toNativeSeparators(folder),
                 otherComputerText(lock.holder()),
                 QDir::toNativeSeparators(lock.lockFilePath())));
}

// Takes the folder's lock, asking first where another computer holds it. False when this start
// must end; it has then said why, or the running copy has.
bool holdProgramFolder(const QString &folder, LocalDatabaseLock &lock)
{
    LocalDatabaseLock::Outcome outcome = lock.tryLock();
    bool tookOver = false;
    while (outcome == LocalDatabaseLock::HeldElsewhere) {
        if (!mayTakeOver(folder, lock))
            return false;
        outcome = lock.takeOver();
        tookOver = true;
    }
    if (outcome == LocalDatabaseLock::HeldByAnother) {
        // The running copy tells in front of its own window; a copy that does not answer (it
        // hangs) leaves it to this start, and so does the setup tool, which takes no knocks.
        if (ui::knockAtRunningCopy(folder))
            qInfo("Quenlor: the copy running from this program folder was told; this start ends");
        else if (lock.holder().program == QLatin1String("quenlor-db"))
            ui::showMessage(QStringLiteral("quenlor-db 正在处理程序文件夹 %1 中的数据库。\n"
                                           "请等它结束后再启动 Quenlor。")
                                .arg(QDir::toNativeSeparators(folder)));
        else
            ui::showMessage(alreadyRunning(folder));
        return false;
    }
    if (outcome == LocalDatabaseLock::NotPossible && tookOver) {
        ui::showMessage(QStringLiteral("无法删除锁文件 %1，程序文件夹没有接管。\n"
                                       "请检查这个文件夹是否可以写入，或者手工删除这个文件后再"
                                       "启动 Quenlor。")
                            .arg(QDir::toNativeSeparators(lock.lockFilePath())));
        return false;
    }
    return true;
}

} // namespace

int runProgram(QuenlorApplication &application)
{
    // One program per program folder, since its local database is the workstation's scratch
    // space: a second copy would empty the first's lines. Taken before anything opens that
    // database, and before the settings, which a second copy must not write either. Where no
    // lock can be made (a missing or read-only dat/), the start-up says so before it opens.
    setProgramIcon();
    const QString folder = QCoreApplication::applicationDirPath();
    LocalDatabaseLock lock(localDatabasePath(folder));
    if (!holdProgramFolder(folder, lock))
        return 1;
    ui::listenForLaterStarts(folder, &application, [folder] { comeForward(folder); });

    GlobalSettings = new TGlobal();
    Formmain = new TFormmain();
    dbhouse = new Tdbhouse();
    // The message loop shows the main window, so that a start-up failure in its first show can
    // end the loop it runs in.
    QTimer::singleShot(0, Formmain, [] {
        // Without a window manager "maximised" means nothing: start at the screen's size anyway.
        if (QScreen *screen = Formmain->screen())
            Formmain->setGeometry(screen->availableGeometry());
        Formmain->showMaximized();
    });
    int result = application.exec();
    // A start that stopped says so to whoever started it, a script included.
    if (result == 0)
        result = programExitCode();
    // Freeing the settings writes them, whichever way the loop ended.
    delete GlobalSettings;
    GlobalSettings = nullptr;
    delete Formmain;
    delete dbhouse;
    return result;
}
