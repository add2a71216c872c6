/*
 * Maps each menu command name to a function that builds its screen, then hands every pair to the
 * frame's registry together with the login entry and the print datasets. Fixed screens come from
 * create<T>, which default-constructs the class. List screens come from list<describe>, which
 * builds a ListScreen from the description function given as the template argument.
 * registerScreens walks the table once, in order.
 */
#include "app/screens.h"

#include "accounts/accountslists.h"
#include "accounts/statisticsscreens.h"
#include "admin/qtcs.h"
#include "admin/userfm.h"
#include "admin/xtcsh.h"
#include "admin/yhsqglfm.h"
#include "admin/zxbz.h"
#include "common/listscreen.h"
#include "frame/commandregistry.h"
#include "frame/loginfm.h"
#include "frame/session.h"
#include "freight/dispatchprint.h"
#include "freight/formfhdgl.h"
#include "freight/formhdgl.h"
#include "freight/formhwztcx.h"
#include "freight/formtydgl.h"
#include "freight/waybillprint.h"
#include "logistics/formrkgl.h"
#include "logistics/formtydcx.h"
#include "logistics/printbuffers.h"
#include "masterdata/masterscreens.h"

namespace {

// Each instantiation is a plain function without captures, so its address fits Entry::create.
template<typename Screen>
QWidget *create()
{
    return new Screen;
}

// A list screen made from its description.
template<ListScreen::Description (*describe)()>
QWidget *list()
{
    // describe runs on every call, so each list screen that opens gets a Description of its own.
    return new ListScreen(describe());
}

struct Entry
{
    // The string is matched against the menu's command names, which is why it keeps each class
    // name exactly as the menu table writes it, including its case.
    const char *command; // the screen's class name, as the menu table names it
    // The function is called each time the command opens its screen, and the caller receives the
    // new widget.
    QWidget *(*create)();
};

// Every screen the main window opens, under the command the menu table gives it.
const Entry screens[] = {
    {"TFormqtcs", &create<TFormqtcs>},
    {"TFormxtcsh", &create<TFormxtcsh>},
    {"TFormzxbz", &create<TFormzxbz>},
    {"Tuserfm", &create<Tuserfm>},
    {"Tyhsqglfm", &create<Tyhsqglfm>},
    {"TFormksaddrgl", &create<TFormksaddrgl>},
    {"TFormjsaddrgl", &create<TFormjsaddrgl>},
    {"TFormclxxgl", &create<TFormclxxgl>},
    {"TFormwdclgl", &create<TFormwdclgl>},
    {"TFormhwmcgl", &create<TFormhwmcgl>},
    {"TFormsfxmgl", &create<TFormsfxmgl>},
    {"TFormjjgl", &create<TFormjjgl>},
    {"TFormcxgl", &create<TFormcxgl>},
    {"TFormygcx", &create<TFormygcx>},
    {"TFormrkgl", &list<logisticsBillList>},
    {"TFormtydcx", &list<logisticsLineQuery>},
    {"Tformtydgl", &list<waybillList>},
    {"TFormfhdgl", &list<dispatchList>},
    {"TFormhdgl", &list<receiptReturns>},
    {"TFormhwztcx", &list<goodsStatus>},
    {"TFormclzccx", &list<accounts::vehicleExpenses>},
    {"TFormysyskgl", &list<accounts::receivables>},
    {"TFormkhysktj", &list<accounts::freightPerConsignor>},
    {"TFormkhhkmx", &list<accounts::customerReceipts>},
    {"TFormclyscx", &list<statistics::trips>},
    {"TFormclllcx", &list<statistics::profit>},
    {"TFormsjgzcx", &list<statistics::pay>},
    {"TFormwdhcmx", &list<statistics::returnTrips>},
    {"TFormclwxcx", &list<statistics::repairsByShop>},
    {"TFormclwxcxgys", &list<statistics::repairsBySupplier>},
};

} // namespace

void registerScreens()
{
    // The login entry is set first, and the screens from the table are then registered in the
    // order the table lists them.
    setLoginEntry(&showLoginDialog);
    for (const Entry &entry : screens)
        frame::registerScreen(QLatin1String(entry.command), entry.create);
    // The datasets the report templates name, from the areas that fill their print tables.
    logisticsprint::registerPrintDatasets();
    // Each area registers its own datasets, so a template can name only those datasets whose area
    // is called here.
    waybillprint::registerPrintDatasets();
    dispatchprint::registerPrintDatasets();
}
