#include "frame/programbody.h"

#include "data/dbhouse.h"
#include "data/localdatabaselock.h"
#include "frame/formmain.h"
#include "frame/programicon.h"
#include "platform/ui/application.h"
#include "platform/ui/prompter.h"
#include "platform/ui/runningcopy.h"
#include "settings/globalsettings.h"

#include <QDir>
#include <QScreen>
#include <QTimer>

namespace {

// A later start from this folder knocked: the window comes forward, as far as the desktop lets
// a program do that; the login, while it is up, before it.
void comeForward()
{
    if (!Formmain)
        return;
    Formmain->setWindowState(Formmain->windowState() & ~Qt::WindowMinimized);
    Formmain->raise();
    Formmain->activateWindow();
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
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
    if (lock.tryLock() == LocalDatabaseLock::HeldByAnother) {
        ui::showMessage(QStringLiteral("Quenlor 已经在运行（程序文件夹 %1）。\n"
                                       "同一个程序文件夹只能运行一个 Quenlor，请使用已经打开的"
                                       "窗口。")
                            .arg(QDir::toNativeSeparators(folder)));
        ui::knockAtRunningCopy(folder);
        return 1;
    }
    ui::listenForLaterStarts(folder, &application, comeForward);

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
    const int result = application.exec();
    // Freeing the settings writes them, whichever way the loop ended.
    delete GlobalSettings;
    GlobalSettings = nullptr;
    delete Formmain;
    delete dbhouse;
    return result;
}
