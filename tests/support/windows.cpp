/*
 * Helpers for GUI tests: settle drains pending events after running deferred deletions, and
 * showActive shows a window and fails the test unless it becomes active.
 */
#include "support/windows.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void showActive(QWidget *window, const char *what)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        QTest::qFail(qPrintable(QStringLiteral("%1 not active").arg(QLatin1String(what))),
                     __FILE__,
                     __LINE__);
}
