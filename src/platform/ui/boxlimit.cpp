#include "platform/ui/boxlimit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace ui {
namespace {

// A memo has no maximum length of its own: whatever an edit added past its room is taken off
// the end of what it added, so the text before and after it stays.
class MemoLimit : public QObject
{
    Q_OBJECT
public:
    MemoLimit(int length, QPlainTextEdit *memo)
        : QObject(memo)
        , m_length(length)
        , m_room(qMax(length, textLength(memo->document())))
    {
        QTextDocument *document = memo->document();
        connect(document,
                &QTextDocument::contentsChange,
                this,
                [this, document](int position, int, int added) {
                    contentsChange(document, position, added);
                });
    }

    int length() const { return m_length; }

private:
    static int textLength(const QTextDocument *document) { return document->characterCount() - 1; }

    void contentsChange(QTextDocument *document, int position, int added)
    {
        // The program writes a memo's whole text with the undo stack off (setPlainText): that
        // text is taken whole and is as long as later edits may make it again.
        if (!document->isUndoRedoEnabled()) {
            m_room = qMax(m_length, textLength(document));
            return;
        }
        const int excess = textLength(document) - m_room;
        if (excess <= 0 || added <= 0)
            return;
        // What a change reports as added can take in the document's closing paragraph mark.
        const int end = qMin(position + added, textLength(document));
        QTextCursor cursor(document);
        cursor.setPosition(end - qMin(excess, end - position));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    int m_length;
    int m_room;
};

QLineEdit *lineEditOf(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit();
    return box->findChild<QLineEdit *>();
}

} // namespace

LimitValidator::LimitValidator(const FieldLimit &limit, QLineEdit *edit)
    : QValidator(edit)
    , m_limit(limit)
    , m_edit(edit)
    , m_programText(edit->text())
    , m_accepted(edit->text())
{
    // Cutting a paste sets the box's text anew, which clears its modified flag.
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (std::exchange(m_cut, false))
            m_edit->setModified(true);
    });
}

int LimitValidator::room() const
{
    return m_limit.fits(m_programText) ? m_limit.maxTextLength() : int(m_programText.size());
}

QValidator::State LimitValidator::validate(QString &input, int &pos) const
{
    // setText clears the modified flag before the new text is validated; an undo back to it
    // clears it as well.
    if (!m_edit->isModified()) {
        m_programText = input;
        m_accepted = input;
        return Acceptable;
    }
    if (m_limit.fits(input) || (!m_limit.fits(m_programText) && input.size() <= room())) {
        m_accepted = input;
        return Acceptable;
    }
    if (m_limit.isNumber())
        return Invalid;
    // Past the room, an edit keeps the beginning of what it inserted just before the cursor,
    // as a maximum length would; a key typed at the end of a full box changes nothing.
    const int excess = int(input.size()) - room();
    if (pos < excess)
        return Invalid;
    QString cut = input;
    cut.remove(pos - excess, excess);
    if (cut == m_accepted)
        return Invalid;
    input = cut;
    pos -= excess;
    m_accepted = input;
    m_cut = true;
    return Acceptable;
}

void limitBox(QWidget *box, const FieldLimit &limit)
{
    if (!limit.isText() && !limit.isNumber())
        return;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        new MemoLimit(limit.maxTextLength(), memo);
        return;
    }
    // A spin box keeps its own range: a validator in its line edit would fight it.
    if (qobject_cast<QAbstractSpinBox *>(box))
        return;
    if (QLineEdit *edit = lineEditOf(box))
        edit->setValidator(new LimitValidator(limit, edit));
}

FieldLimit boxLimit(const QWidget *box)
{
    auto *widget = const_cast<QWidget *>(box);
    if (qobject_cast<QPlainTextEdit *>(widget)) {
        const auto *memoLimit
            = widget->findChild<MemoLimit *>(QString(), Qt::FindDirectChildrenOnly);
        return memoLimit ? FieldLimit::text(memoLimit->length()) : FieldLimit{};
    }
    const QLineEdit *edit = lineEditOf(widget);
    const auto *validator
        = edit ? qobject_cast<const LimitValidator *>(edit->validator()) : nullptr;
    return validator ? validator->limit() : FieldLimit{};
}

} // namespace ui

#include "boxlimit.moc"
