#include "platform/ui/boxlimit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace ui {
namespace {

// A number box gets no maximum length: that would cut a total the program writes into it, which
// the validator leaves alone (only edits are validated).
void limitLineEdit(QLineEdit *edit, const FieldLimit &limit)
{
    if (limit.isNumber())
        edit->setValidator(new NumberLimitValidator(limit, edit));
    else
        edit->setMaxLength(limit.length);
}

// A memo has no maximum length of its own: whatever an edit added past the length is taken off
// the end of what it added, so the text before and after it stays.
void limitMemo(QPlainTextEdit *memo, int length)
{
    QTextDocument *document = memo->document();
    QObject::connect(document,
                     &QTextDocument::contentsChange,
                     memo,
                     [document, length](int position, int, int added) {
                         const int excess = document->characterCount() - 1 - length;
                         if (excess <= 0 || added <= 0)
                             return;
                         QTextCursor cursor(document);
                         cursor.setPosition(position + added - qMin(excess, added));
                         cursor.setPosition(position + added, QTextCursor::KeepAnchor);
                         cursor.removeSelectedText();
                     });
}

} // namespace

NumberLimitValidator::NumberLimitValidator(const FieldLimit &limit, QObject *parent)
    : QValidator(parent)
    , m_limit(limit)
{
}

QValidator::State NumberLimitValidator::validate(QString &input, int &) const
{
    return m_limit.fits(input) ? Acceptable : Invalid;
}

void limitBox(QWidget *box, const FieldLimit &limit)
{
    if (!limit.isText() && !limit.isNumber())
        return;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        limitMemo(memo, limit.maxTextLength());
        return;
    }
    // A spin box keeps its own range: a validator in its line edit would fight it.
    if (qobject_cast<QAbstractSpinBox *>(box))
        return;
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (!edit) {
        if (auto *combo = qobject_cast<QComboBox *>(box))
            edit = combo->lineEdit();
        else
            edit = box->findChild<QLineEdit *>();
    }
    if (edit)
        limitLineEdit(edit, limit);
}

} // namespace ui
