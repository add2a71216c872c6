/*
 * Starts the program: it loads the translations and registers the screens before runProgram takes
 * over.
 */
#include "app/screens.h"
#include "frame/programbody.h"
#include "platform/ui/application.h"

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    application.loadTranslations();
    registerScreens();
    return runProgram(application);
}
