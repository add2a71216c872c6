/*
 * Registers a factory for each of six screens with the frame, keyed by its class name, so the
 * frame can build a screen on demand. Each lambda creates a fresh instance with no parent every
 * time it is called. Two of the six come from the freight headers.
 */
#include "accounts/accountsscreens.h"

#include "accounts/formclzccx.h"
#include "accounts/formkhhkmx.h"
#include "accounts/formkhysktj.h"
#include "accounts/formysyskgl.h"
#include "frame/commandregistry.h"
#include "freight/formhdgl.h"
#include "freight/formhwztcx.h"

void registerAccountsScreens()
{
    frame::registerScreen(QStringLiteral("TFormhdgl"), [] { return new TFormhdgl; });
    frame::registerScreen(QStringLiteral("TFormhwztcx"), [] { return new TFormhwztcx; });
    frame::registerScreen(QStringLiteral("TFormclzccx"), [] { return new TFormclzccx; });
    frame::registerScreen(QStringLiteral("TFormysyskgl"), [] { return new TFormysyskgl; });
    frame::registerScreen(QStringLiteral("TFormkhysktj"), [] { return new TFormkhysktj; });
    frame::registerScreen(QStringLiteral("TFormkhhkmx"), [] { return new TFormkhhkmx; });
}
