#pragma once

#include "platform/text/fieldlimit.h"

#include <QValidator>

class QLineEdit;
class QWidget;

namespace ui {

// Holds a line edit's edits to its limit: typing past a text's length stops, a paste is cut to
// what fits, a number takes no digit too many. The text the program puts in (setText, a chosen
// list item, a cell's stored value) is taken whole, whatever its length: a value stored longer
// by an earlier version shows and saves as it is, and the operator may shorten it but not make
// it longer.
class LimitValidator : public QValidator
{
    Q_OBJECT
public:
    LimitValidator(const FieldLimit &limit, QLineEdit *edit);
    State validate(QString &input, int &pos) const override;
    const FieldLimit &limit() const { return m_limit; }

private:
    // How long an edit may leave the text: the limit's length, or the longer text the program
    // last put in.
    int room() const;

    FieldLimit m_limit;
    QLineEdit *m_edit;
    mutable QString m_programText; // what the program last put in
    mutable QString m_accepted;    // the text before the edit being validated
    mutable bool m_cut = false;    // a paste was just cut to fit
};

// Makes the box take no more than the limit (see LimitValidator). Works on line edits, editable
// combo boxes, plain-text memos and any editor whose text is held by a line edit inside it (grid
// cell editors); a default limit leaves the box as it is.
void limitBox(QWidget *box, const FieldLimit &limit);

// The limit limitBox gave the box; the default limit for a box it left as it was.
FieldLimit boxLimit(const QWidget *box);

} // namespace ui
