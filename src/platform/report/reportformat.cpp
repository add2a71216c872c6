/*
 * Splits an item's text into literal runs and placeholders, and turns field values into printed
 * text. parseText walks the text once. At each '[' it asks readPlaceholder whether the next ']'
 * closes one of the fixed placeholders or a dataset.field pair. If not, the bracket is kept as
 * literal text and scanning goes on from the next character. formatValue picks its path from the
 * format string: an empty format gives the query's default display text, a format with date
 * letters and no digit signs formats a date, and any other format goes to the grid number
 * formatter.
 */
#include "platform/report/reportformat.h"

#include "platform/grid/displayformat.h"
#include "platform/text/conversions.h"

#include <QDateTime>

namespace report {
namespace {

// ASCII letters and underscore only, so a name with any other letter fails and its brackets stay
// literal.
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Reads "[...]" at `start`; false when it is no placeholder.
bool readPlaceholder(const QString &text, int start, TextPart &part, int &end)
{
    // Searches from just after '[' for the nearest ']': in "[a[b.c]" the first bracket reads inner
    // "a[b.c", which fails the name check, and the second bracket then reads "b.c".
    const int close = text.indexOf(QLatin1Char(']'), start + 1);
    if (close < 0)
        return false;
    const QString inner = text.mid(start + 1, close - start - 1);
    // end is set before the kind is known; parseText uses it only when this returns true.
    end = close + 1;
    if (inner == QLatin1String("PAGE")) {
        part.kind = TextPart::Page;
        return true;
    }
    if (inner == QLatin1String("PAGES")) {
        part.kind = TextPart::Pages;
        return true;
    }
    if (inner == QLatin1String("DATE")) {
        part.kind = TextPart::Date;
        return true;
    }
    // dot <= 0 rejects a missing or leading dot and the second test a trailing one, so both names
    // are non-empty; only the first dot splits, and any later dot fails the character check, e.g.
    // "[a.b.c]" stays literal.
    const int dot = inner.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == inner.size() - 1)
        return false;
    for (int i = 0; i < inner.size(); ++i) {
        if (i == dot)
            continue;
        const bool first = i == 0 || i == dot + 1;
        if (first ? !isNameStart(inner.at(i)) : !isNameChar(inner.at(i)))
            return false;
    }
    part.kind = TextPart::Field;
    part.text = inner.left(dot);
    part.field = inner.mid(dot + 1);
    return true;
}

// A date format needs at least one of y, M, d, H, m, s and no '0' or '#': "yyyy年MM月dd日" is one,
// "0.00元" is not, and a format with neither takes the number path.
bool isDateFormat(const QString &format)
{
    bool date = false;
    for (QChar c : format) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')
            || c == QLatin1Char('H') || c == QLatin1Char('m') || c == QLatin1Char('s'))
            date = true;
    }
    return date;
}

} // namespace

QVector<TextPart> parseText(const QString &text)
{
    QVector<TextPart> parts;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('[')) {
            TextPart part;
            int end = 0;
            // On failure the '[' falls through to the literal below and scanning resumes at the
            // next character, which may start another placeholder.
            if (readPlaceholder(text, i, part, end)) {
                if (!literal.isEmpty()) {
                    parts.append({TextPart::Literal, literal, {}});
                    literal.clear();
                }
                parts.append(part);
                i = end;
                continue;
            }
        }
        literal += text.at(i);
        ++i;
    }
    if (!literal.isEmpty())
        parts.append({TextPart::Literal, literal, {}});
    return parts;
}

QString formatValue(const QVariant &value, FieldType type, const QString &format)
{
    // A null value prints empty whatever the format.
    if (value.isNull())
        return QString();
    if (format.isEmpty())
        return Query::displayText(value, type);

    if (isDateFormat(format)) {
        QDateTime dt;
        // A date format takes date-times as they are, dates at midnight, and other values as text
        // whose first ten characters read as a date; anything else prints its default display
        // text.
        if (type == FieldType::DateTime || value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (const auto d = tryTextToDate(value.toString().left(10)))
            dt = d->startOfDay();
        if (!dt.isValid())
            return Query::displayText(value, type);
        return dt.toString(format);
    }

    // Bool and DateTime ignore a number format; Text falls through to look at the value itself.
    switch (type) {
    case FieldType::Float:
    case FieldType::Integer:
        return ::formatNumber(value.toDouble(), format);
    case FieldType::Bool:
    case FieldType::DateTime:
        return Query::displayText(value, type);
    case FieldType::Text:
        break;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::Int)
        return ::formatNumber(value.toDouble(), format);
    // Totals kept as text in the print tables still take a number format.
    const QString text = value.toString();
    if (const auto number = tryTextToFloat(text))
        return ::formatNumber(*number, format);
    return text;
}

} // namespace report
