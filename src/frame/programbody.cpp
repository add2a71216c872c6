#include "frame/programbody.h"

#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "platform/ui/application.h"
#include "platform/ui/prompter.h"
#include "settings/globalsettings.h"

int runProgram(QuenlorApplication &application)
{
    GlobalSettings = new TGlobal();
    application.setApplicationDisplayName(ui::applicationTitle());
    Formmain = new TFormmain();
    dbhouse = new Tdbhouse();
    Formmain->showMaximized();
    const int result = application.exec();
    // Freeing the settings writes them, whichever way the loop ended.
    delete GlobalSettings;
    GlobalSettings = nullptr;
    delete Formmain;
    delete dbhouse;
    return result;
}
