#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>

// The small ">>>" button inside the right end of a date or lookup box. It is hidden until its box
// gets the focus and hides again when the focus leaves the box for anything but the button
// itself, so the operator can move onto it (Tab) or click it. Clicking it, or Enter on it, runs
// the action guarded; afterwards it follows the same rule (focus still on the button goes back to
// the box). An always-shown button stays visible whatever has the focus.
class PickerButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PickerButton(QLineEdit *box, std::function<void()> action = {});

    QLineEdit *box() const { return m_box; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setAlwaysShown(bool alwaysShown);
    bool isAlwaysShown() const { return m_alwaysShown; }

    // Runs the action as a click does.
    void run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void place();
    void setShown(bool shown);
    void followFocus(QWidget *newFocus);

    QPointer<QLineEdit> m_box;
    std::function<void()> m_action;
    bool m_alwaysShown = false;
};
