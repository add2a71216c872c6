#include "app/screens.h"

void registerScreens() {}
