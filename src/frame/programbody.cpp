#include "frame/programbody.h"

#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "frame/programicon.h"
#include "platform/ui/application.h"
#include "settings/globalsettings.h"

#include <QScreen>
#include <QTimer>

int runProgram(QuenlorApplication &application)
{
    GlobalSettings = new TGlobal();
    setProgramIcon();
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
