#include "frame/childscreen.h"

#include "platform/ui/guard.h"

void ChildScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded([this] { FormShow(); });
}
