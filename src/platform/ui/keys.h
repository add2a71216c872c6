#pragma once

#include <QChar>
#include <QVector>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Decides what a typed character becomes: the character to keep (possibly another one) or
// QChar() to drop it.
using KeyFilter = std::function<QChar(QChar key)>;

// Filters every character typed into the box, by key or by an input method's commit. Navigation
// and editing keys (arrows, Backspace, Delete, Enter, Esc, Tab) and shortcuts with Ctrl, Alt or
// Meta pass untouched. The filter lives as long as the box.
void installKeyFilter(QWidget *edit, KeyFilter filter);

// True for an Enter or Return key press without modifiers (the keypad's Enter included).
bool isEnterKey(const QKeyEvent *event);

// Enter in `from` puts the focus on `to` and is consumed.
struct EnterMove
{
    QWidget *from;
    QWidget *to;
};
void installEnterMoves(const QVector<EnterMove> &moves);

// Enter in `box` runs the action, guarded, and is consumed.
void onEnter(QWidget *box, std::function<void()> action);

// Enter that no widget of the form used itself moves the focus on like Tab (multi-line editors
// and the form's default button keep their own Enter).
void installEnterAsTab(QWidget *form);

// Puts the focus on the next widget of the form's Tab order that can take it.
void focusNextInForm(QWidget *form);

// Every push button of the form: not auto-default, so Enter in a box never presses a button the
// screen did not make the default; Enter on a focused button presses it, as Space does.
void disableAutoDefaultButtons(QWidget *form);

// For an editor without a cancel button: Esc does not close it, so typed work is not lost to a
// stray key. The screen's own way out (its "返回" button, the close box) still closes it.
void ignoreEscape(QWidget *dialog);

} // namespace ui
