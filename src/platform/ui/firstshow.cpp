/*
 * Runs work once, guarded, the first time a widget gets a Show event, through a helper that is the
 * widget's child and event filter and deletes itself afterwards.
 */
#include "platform/ui/firstshow.h"

#include "platform/ui/guard.h"

#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

class FirstShow : public QObject
{
public:
    FirstShow(QWidget *widget, std::function<void()> work)
        : QObject(widget)
        , m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // Unhooks the filter and moves the work out before it runs, so work that reshows or
            // destroys the widget cannot rerun it.
            watched->removeEventFilter(this);
            const std::function<void()> work = std::move(m_work);
            deleteLater();
            guarded(work);
        }
        // Returning false lets the widget still handle its Show event.
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void onFirstShow(QWidget *widget, std::function<void()> work)
{
    new FirstShow(widget, std::move(work));
}

} // namespace ui
