/*
 * Binds the menu name TFormfhdgl to a factory making a new TFormfhdgl.
 */
#include "freight/dispatchscreens.h"

#include "frame/commandregistry.h"
#include "freight/formfhdgl.h"

void registerDispatchScreens()
{
    frame::registerScreen(QStringLiteral("TFormfhdgl"), [] { return new TFormfhdgl; });
}
