#include "app/screens.h"

#include "accounts/accountsscreens.h"
#include "accounts/statisticsscreens.h"
#include "admin/qtcs.h"
#include "admin/userfm.h"
#include "admin/xtcsh.h"
#include "admin/yhsqglfm.h"
#include "admin/zxbz.h"
#include "frame/commandregistry.h"
#include "frame/loginfm.h"
#include "frame/session.h"
#include "freight/dispatchscreens.h"
#include "freight/waybillscreens.h"
#include "logistics/formrkgl.h"
#include "logistics/formtydcx.h"
#include "masterdata/masterscreens.h"

void registerScreens()
{
    setLoginEntry(&showLoginDialog);

    frame::registerScreen(QStringLiteral("TFormqtcs"), [] { return new TFormqtcs; });
    frame::registerScreen(QStringLiteral("TFormxtcsh"), [] { return new TFormxtcsh; });
    frame::registerScreen(QStringLiteral("TFormzxbz"), [] { return new TFormzxbz; });
    frame::registerScreen(QStringLiteral("Tuserfm"), [] { return new Tuserfm; });
    frame::registerScreen(QStringLiteral("Tyhsqglfm"), [] { return new Tyhsqglfm; });
    registerMasterDataScreens();
    frame::registerScreen(QStringLiteral("TFormrkgl"), [] { return new TFormrkgl; });
    frame::registerScreen(QStringLiteral("TFormtydcx"), [] { return new TFormtydcx; });
    registerWaybillScreens();
    registerDispatchScreens();
    registerAccountsScreens();
    registerStatisticsScreens();
}
