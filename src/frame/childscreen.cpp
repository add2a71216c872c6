/*
 * Runs the screen's FormShow once, on its first show.
 */
#include "frame/childscreen.h"

#include "platform/ui/firstshow.h"

ChildScreen::ChildScreen(QWidget *parent)
    : QWidget(parent)
{
    ui::onFirstShow(this, [this] { FormShow(); });
}
