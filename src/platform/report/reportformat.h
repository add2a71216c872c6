#pragma once

#include "platform/sql/query.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The text of a report item: literal text with placeholders, and the display formats that
// turn a field's value into text.
namespace report {

struct TextPart
{
    enum Kind { Literal, Field, Page, Pages, Date };
    Kind kind = Literal;
    QString text;  // Literal: the text; Field: the dataset name
    QString field; // Field: the field name
};

// Splits an item's text into literal runs and placeholders: [dataset.field], [PAGE], [PAGES],
// [DATE]. Brackets that form no placeholder stay literal text.
QVector<TextPart> parseText(const QString &text);

// A value as the report prints it. Without a format: dates "yyyy-mm-dd", numbers in the
// general form. Numbers take the display formats of the grids (formatNumber): "0", "0.00",
// "0.##", "#,##0.00", with literal text around the digits ("¥0.00", "0.00元"); a second
// section after ';' is printed for zero ("0.00;" prints zero blank). Date formats use y, M, d, H,
// m, s ("yyyy年MM月dd日"). Text that reads as a number or a date takes the format too; other text
// prints as it is.
QString formatValue(const QVariant &value, FieldType type, const QString &format);

} // namespace report
