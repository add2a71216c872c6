#include "platform/report/reportformat.h"

#include "platform/text/conversions.h"

#include <QDateTime>
#include <cmath>

namespace report {
namespace {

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
    const int close = text.indexOf(QLatin1Char(']'), start + 1);
    if (close < 0)
        return false;
    const QString inner = text.mid(start + 1, close - start - 1);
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

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString formatNumber(double v, const QString &format)
{
    const int semicolon = format.indexOf(QLatin1Char(';'));
    const QString pattern = semicolon < 0 ? format : format.left(semicolon);
    if (semicolon >= 0 && v == 0)
        return format.mid(semicolon + 1);

    // The numeric core is the run of 0 # , . characters; text around it is literal.
    auto isCore = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')
               || c == QLatin1Char('.');
    };
    int from = 0;
    while (from < pattern.size() && !isCore(pattern.at(from)))
        ++from;
    int to = from;
    while (to < pattern.size() && isCore(pattern.at(to)))
        ++to;
    if (from == to)
        return pattern; // no digits at all: the format is the text
    const QString core = pattern.mid(from, to - from);
    const int point = core.indexOf(QLatin1Char('.'));
    int fixed = 0;
    int optional = 0;
    if (point >= 0) {
        for (int i = point + 1; i < core.size(); ++i) {
            if (core.at(i) == QLatin1Char('0'))
                ++fixed;
            else if (core.at(i) == QLatin1Char('#'))
                ++optional;
        }
    }
    const bool grouping = core.contains(QLatin1Char(','));

    QString text = QString::number(std::fabs(v), 'f', fixed + optional);
    if (optional > 0) {
        const int dot = text.indexOf(QLatin1Char('.'));
        int keep = text.size();
        while (keep > dot + 1 + fixed && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep == dot + 1)
            --keep; // no decimals left: drop the point too
        text.truncate(keep);
    }
    QString whole = text;
    QString fraction;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        fraction = text.mid(dot);
    }
    if (grouping)
        whole = groupThousands(whole);
    // A value that rounds to zero prints without a sign.
    bool nonZero = false;
    for (QChar c : text)
        nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    const bool negative = v < 0 && nonZero;
    return pattern.left(from) + (negative ? QStringLiteral("-") : QString()) + whole + fraction
           + pattern.mid(to);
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
    if (value.isNull())
        return QString();
    if (format.isEmpty())
        return Query::displayText(value, type);

    if (isDateFormat(format)) {
        QDateTime dt;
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

    switch (type) {
    case FieldType::Float:
    case FieldType::Integer:
        return formatNumber(value.toDouble(), format);
    case FieldType::Bool:
    case FieldType::DateTime:
        return Query::displayText(value, type);
    case FieldType::Text:
        break;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::Int)
        return formatNumber(value.toDouble(), format);
    // Totals kept as text in the print tables still take a number format.
    const QString text = value.toString();
    if (const auto number = tryTextToFloat(text))
        return formatNumber(*number, format);
    return text;
}

} // namespace report
