#include "platform/ui/pickerbutton.h"

#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace {

// Focus changes that do not mean the operator left the box: another window or a pop-up menu took
// over for a while.
bool isPassingFocusChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

PickerButton::PickerButton(QLineEdit *box, std::function<void()> action)
    : QToolButton(box)
    , m_box(box)
    , m_action(std::move(action))
{
    setText(QStringLiteral(">>>"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    box->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, &PickerButton::run);
    // The button comes right after its box in the Tab order.
    QWidget::setTabOrder(box, this);
    place();
    setShown(false);
    // The box keeps room for what it holds beside the button.
    ui::refitBox(box);
}

void PickerButton::setAlwaysShown(bool alwaysShown)
{
    m_alwaysShown = alwaysShown;
    setShown(alwaysShown || (m_box && m_box->hasFocus()) || hasFocus());
}

void PickerButton::run()
{
    if (m_action)
        ui::guarded(m_action);
    if (!m_box)
        return;
    // The window's own focus widget: right after a modal dialog the window may not be active yet.
    QWidget *focus = m_box->window()->focusWidget();
    if (!focus || focus == this)
        m_box->setFocus(Qt::OtherFocusReason);
    followFocus(m_box->window()->focusWidget());
}

void PickerButton::place()
{
    if (!m_box)
        return;
    const int frame = m_box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_box);
    const int height = qMax(m_box->height() - 2 * frame, 1);
    const int width = qMax(fontMetrics().horizontalAdvance(text()) + 8, height);
    setGeometry(m_box->width() - frame - width, frame, width, height);
}

void PickerButton::setShown(bool shown)
{
    if (!m_box)
        return;
    setVisible(shown);
    // Typed text never runs under the button.
    QMargins margins = m_box->textMargins();
    margins.setRight(shown ? width() : 0);
    m_box->setTextMargins(margins);
}

void PickerButton::followFocus(QWidget *newFocus)
{
    if (m_alwaysShown)
        return;
    setShown(newFocus && (newFocus == m_box || newFocus == this));
}

bool PickerButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::FocusIn:
            if (!m_alwaysShown)
                setShown(true);
            break;
        case QEvent::FocusOut: {
            // The new focus widget is already set when the old one hears of its loss.
            auto *focus = static_cast<QFocusEvent *>(event);
            if (!isPassingFocusChange(focus->reason()))
                followFocus(QApplication::focusWidget());
            break;
        }
        default:
            break;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

void PickerButton::keyPressEvent(QKeyEvent *event)
{
    if (ui::isEnterKey(event)) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void PickerButton::focusOutEvent(QFocusEvent *event)
{
    QToolButton::focusOutEvent(event);
    if (!isPassingFocusChange(event->reason()))
        followFocus(QApplication::focusWidget());
}
