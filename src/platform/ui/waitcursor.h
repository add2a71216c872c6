#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace ui {

// The hourglass for the length of a long step; the normal cursor returns however the step
// ends. Does nothing without a GUI (tools, some tests).
class WaitCursor
{
public:
    WaitCursor()
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active;
};

} // namespace ui
