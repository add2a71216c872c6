/*
 * Registers a factory so the frame can build a new Tformtydgl when its screen name is asked for.
 */
#include "freight/waybillscreens.h"

#include "frame/commandregistry.h"
#include "freight/formtydgl.h"

void registerWaybillScreens()
{
    frame::registerScreen(QStringLiteral("Tformtydgl"), [] { return new Tformtydgl; });
}
