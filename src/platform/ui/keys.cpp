/*
 * Installs small event filters on widgets that change what typed characters, Enter and Esc do.
 * Typed characters can be filtered, Enter can move the focus or run an action, Enter on a focused
 * button clicks it, and a plain Esc can be swallowed. Each filter object is parented to the widget
 * it watches, so it goes when that widget goes. Filtered text is sent again as a new event to the
 * same widget, while a flag keeps the filter from handling that event a second time.
 * focusNextInForm walks the focus chain and also serves the Enter-as-Tab filter.
 */
#include "platform/ui/keys.h"

#include "platform/ui/guard.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace ui {
namespace {

bool isControlCharacter(QChar c)
{
    // C0 controls and DEL. A key text holding any of them, such as the texts of Backspace, Tab,
    // Enter and Esc, is passed on untouched.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

class KeyFilterObject : public QObject
{
public:
    KeyFilterObject(QWidget *edit, KeyFilter filter)
        : QObject(edit)
        , m_filter(std::move(filter))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The re-sent replacement comes back through this same filter; letting it pass stops
        // double filtering and endless recursion.
        if (m_resending)
            return false;
        if (event->type() == QEvent::KeyPress)
            return filterKey(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod)
            return filterCommit(watched, static_cast<QInputMethodEvent *>(event));
        return false;
    }

private:
    // The filtered text, or a null QString when nothing changed.
    QString apply(const QString &text) const
    {
        QString kept;
        kept.reserve(text.size());
        for (QChar c : text) {
            const QChar result = m_filter(c);
            if (!result.isNull())
                kept.append(result);
        }
        // Null means unchanged, empty but non-null means every character was dropped, and anything
        // else is the replacement. With an upper-casing filter, "a" gives "A"; with a
        // digit-dropping one, "5" gives "".
        return kept == text ? QString() : (kept.isEmpty() ? QStringLiteral("") : kept);
    }

    bool filterKey(QObject *watched, QKeyEvent *key)
    {
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        // Shortcuts keep their text but are never filtered.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        for (QChar c : text) {
            if (isControlCharacter(c))
                return false;
        }
        const QString kept = apply(text);
        if (kept.isNull())
            return false;
        // Every character was dropped: the press is consumed and the widget never sees it.
        if (kept.isEmpty())
            return true; // dropped
        // Only the text changes; the key code, modifiers, auto-repeat and count are carried over.
        QKeyEvent replaced(QEvent::KeyPress,
                           key->key(),
                           key->modifiers(),
                           kept,
                           key->isAutoRepeat(),
                           key->count());
        resend(watched, &replaced);
        return true;
    }

    bool filterCommit(QObject *watched, QInputMethodEvent *input)
    {
        if (input->commitString().isEmpty())
            return false;
        const QString kept = apply(input->commitString());
        if (kept.isNull())
            return false;
        // The composition still shows; only the committed text is filtered.
        QInputMethodEvent replaced(input->preeditString(), input->attributes());
        // The replacement range is kept so that the commit still replaces the same span of text.
        replaced.setCommitString(kept, input->replacementStart(), input->replacementLength());
        resend(watched, &replaced);
        return true;
    }

    void resend(QObject *watched, QEvent *event)
    {
        // sendEvent delivers at once, so the flag is set only for the replacement's own trip
        // through the filters.
        m_resending = true;
        QCoreApplication::sendEvent(watched, event);
        m_resending = false;
    }

    KeyFilter m_filter;
    bool m_resending = false;
};

class EnterAction : public QObject
{
public:
    EnterAction(QWidget *box, std::function<void()> action)
        : QObject(box)
        , m_action(std::move(action))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        // Enter is consumed even when the action throws or aborts, because guarded reports the
        // error and returns.
        guarded(m_action);
        return true;
    }

private:
    std::function<void()> m_action;
};

bool hasDefaultButton(QWidget *form)
{
    const auto buttons = form->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            return true;
    }
    return false;
}

class EnterAsTab : public QObject
{
public:
    explicit EnterAsTab(QWidget *form)
        : QObject(form)
        , m_form(form)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only Enter that the focused widget left unused propagates up to the form.
        if (event->type() != QEvent::KeyPress || !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        QWidget *focus = QApplication::focusWidget();
        // Enter passes on when the focus is outside the form, or when a visible, enabled default
        // button is there to take it.
        if (!focus || !m_form->isAncestorOf(focus) || hasDefaultButton(m_form))
            return false;
        focusNextInForm(m_form);
        return true;
    }

private:
    QWidget *m_form;
};

class ButtonEnter : public QObject
{
public:
    explicit ButtonEnter(QPushButton *button)
        : QObject(button)
        , m_button(button)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        // A disabled button still swallows Enter, so the Enter does not reach the form and move
        // the focus.
        if (m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPushButton *m_button;
};

// Swallows a plain Esc that reached the dialog unused.
class EscapeBlocker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Esc without modifiers is blocked; Shift+Esc and other keys pass.
        return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
    }
};

} // namespace

bool isEnterKey(const QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The keypad modifier is masked out so the keypad's Enter counts, while Shift+Enter or
    // Ctrl+Return does not.
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void installKeyFilter(QWidget *edit, KeyFilter filter)
{
    // The filter is copied here because the second filter object below takes it by move.
    auto *object = new KeyFilterObject(edit, filter);
    edit->installEventFilter(object);
    // An editable combo box may hand keys to its line edit directly.
    if (auto *combo = qobject_cast<QComboBox *>(edit); combo && combo->lineEdit()) {
        // The combo's inner line edit gets its own filter object, which has its own resend flag.
        auto *inner = new KeyFilterObject(combo->lineEdit(), std::move(filter));
        combo->lineEdit()->installEventFilter(inner);
    }
}

void installEnterMoves(const QVector<EnterMove> &moves)
{
    for (const EnterMove &move : moves) {
        QWidget *to = move.to;
        // `to` is captured as a plain pointer, and the action only gives it the focus with the Tab
        // reason.
        auto *object = new EnterAction(move.from, [to] { to->setFocus(Qt::TabFocusReason); });
        move.from->installEventFilter(object);
    }
}

void onEnter(QWidget *box, std::function<void()> action)
{
    box->installEventFilter(new EnterAction(box, std::move(action)));
}

void installEnterAsTab(QWidget *form)
{
    form->installEventFilter(new EnterAsTab(form));
}

void focusNextInForm(QWidget *form)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || !form->isAncestorOf(start))
        start = form;
    QWidget *candidate = start->nextInFocusChain();
    // The walk stops when it comes back to its start, so a form with no other candidate leaves the
    // focus where it is. Widgets with a focus proxy are skipped.
    while (candidate && candidate != start) {
        if (form->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    }
}

void disableAutoDefaultButtons(QWidget *form)
{
    const auto buttons = form->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        button->setAutoDefault(false);
        // The property marks buttons that already have a ButtonEnter, so a second call does not
        // stack filters, though auto-default is cleared each time.
        if (button->property("quenlorEnterClicks").toBool())
            continue;
        button->setProperty("quenlorEnterClicks", true);
        button->installEventFilter(new ButtonEnter(button));
    }
}

void ignoreEscape(QWidget *dialog)
{
    dialog->installEventFilter(new EscapeBlocker(dialog));
}

} // namespace ui
