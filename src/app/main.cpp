#include "app/screens.h"
#include "frame/programbody.h"
#include "freight/dispatchprint.h"
#include "freight/waybillprint.h"
#include "logistics/printbuffers.h"
#include "platform/ui/application.h"

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    application.loadTranslations();
    registerScreens();
    // The datasets the report templates name, from the areas that fill their print tables.
    logisticsprint::registerPrintDatasets();
    waybillprint::registerPrintDatasets();
    dispatchprint::registerPrintDatasets();
    return runProgram(application);
}
