#pragma once

#include "platform/text/fieldlimit.h"

#include <QValidator>

class QWidget;

namespace ui {

// Refuses an edit that would give a number more digits than its limit allows.
class NumberLimitValidator : public QValidator
{
    Q_OBJECT
public:
    NumberLimitValidator(const FieldLimit &limit, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const FieldLimit &limit() const { return m_limit; }

private:
    FieldLimit m_limit;
};

// Makes the box take no more than the limit: typing or pasting past a text's length simply
// stops there, and a number box refuses a digit too many. Works on line edits, editable combo
// boxes, plain-text memos and any editor whose text is held by a line edit inside it (grid cell
// editors); a default limit leaves the box as it is.
void limitBox(QWidget *box, const FieldLimit &limit);

} // namespace ui
