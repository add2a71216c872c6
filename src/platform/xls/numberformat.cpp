#include "platform/xls/numberformat.h"

#include "platform/text/conversions.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// Past 9999-12-31 a spreadsheet shows no date or time, only the number.
constexpr double lastDay = 2958466;

// "[h]", "[mm]", "[ss]": hours, minutes or seconds counted on past a day. Null when `inside`
// (the text between the brackets) is a colour, a condition or a locale.
QChar elapsedUnit(QStringView inside)
{
    if (inside.isEmpty())
        return QChar();
    const QChar unit = inside.at(0).toLower();
    if (unit != u'h' && unit != u'm' && unit != u's')
        return QChar();
    const bool same
        = std::all_of(inside.begin(), inside.end(), [&](QChar c) { return c.toLower() == unit; });
    return same ? unit : QChar();
}

// The first section of a format: the one that speaks for positive numbers.
QString firstSection(const QString &format)
{
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"') {
            while (++i < format.size() && format.at(i) != u'"') {
            }
        } else if (c == u'\\') {
            ++i;
        } else if (c == u';') {
            return format.left(i);
        }
    }
    return format;
}

// The elapsed time `value` (in days) laid out as `format` says: the bracketed unit counts on
// past a day, hours, minutes and seconds after it as a clock shows them, "ss.00" with hundredths.
QString durationText(double value, const QString &format)
{
    int decimals = 0;
    for (int i = format.indexOf(QLatin1String("s.0"), 0, Qt::CaseInsensitive) + 2;
         i > 1 && i < format.size() && format.at(i) == u'0' && decimals < 3;
         ++i)
        ++decimals;
    const qint64 scale = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    const qint64 ticks = std::llround(value * 86400.0 * double(scale));
    const qint64 seconds = ticks / scale;
    QChar counted;
    QString out;
    auto number = [&](qint64 n, int width) {
        out += QString::number(n).rightJustified(qMax(width, 1), u'0');
    };
    auto unitValue = [&](QChar unit) {
        if (unit == u'h')
            return counted == u'h' ? seconds / 3600 : seconds / 3600 % 24;
        if (unit == u'm')
            return counted == u'm' ? seconds / 60 : seconds / 60 % 60;
        return counted == u's' ? seconds : seconds % 60;
    };
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == u'"') {
            while (++i < format.size() && format.at(i) != u'"')
                out += format.at(i);
        } else if (c == u'\\' && i + 1 < format.size()) {
            out += format.at(++i);
        } else if (c == u'_' || c == u'*') {
            ++i; // padding and fill: no character of their own
        } else if (QStringView(format).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            i += 4; // an elapsed time has no half of the day
        } else if (c == u'[') {
            const int close = format.indexOf(u']', i);
            const QStringView inside
                = QStringView(format).mid(i + 1, close < 0 ? -1 : close - i - 1);
            const QChar unit = elapsedUnit(inside);
            if (!unit.isNull()) {
                counted = counted.isNull() ? unit : counted;
                number(unitValue(unit), int(inside.size()));
            }
            i = close < 0 ? int(format.size()) : close;
        } else if (lower == u'h' || lower == u'm' || lower == u's') {
            int run = 1;
            while (i + run < format.size() && format.at(i + run).toLower() == lower)
                ++run;
            number(unitValue(lower), qMin(run, 2));
            i += run - 1;
            if (lower == u's' && decimals > 0 && i + 1 < format.size()
                && format.at(i + 1) == u'.') {
                out += u'.';
                number(ticks % scale, decimals);
                i += 1 + decimals;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The date or time text, or a null string when the number is no date a sheet can show.
QString dateText(double value, bool withDate, bool withTime, bool from1904)
{
    if (!(value >= 0) || value >= lastDay)
        return QString();
    const qint64 seconds = qint64(std::llround(value * 86400.0));
    const qint64 days = seconds / 86400;
    const QString time
        = QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
    if (!withDate)
        return time;
    QDate date;
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 1 && days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days > 60)
        date = QDate(1899, 12, 30).addDays(days);
    // Day 0 of 1900 and its 29 February are days no calendar has.
    if (!date.isValid())
        return QString();
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return withTime ? day + u' ' + time : day;
}

} // namespace

NumberFormat NumberFormat::builtIn(int index)
{
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || index == 36
        || (index >= 50 && index <= 54) || index == 57 || index == 58)
        return NumberFormat(Kind::Date);
    if (index == 46)
        return NumberFormat(Kind::Duration, QStringLiteral("[h]:mm:ss"));
    if ((index >= 18 && index <= 21) || (index >= 32 && index <= 35) || index == 55 || index == 56
        || index == 45 || index == 47)
        return NumberFormat(Kind::Time);
    if (index == 22)
        return NumberFormat(Kind::DateTime);
    return NumberFormat();
}

// The date and time letters that remain once quoted text, escaped characters, colours,
// conditions and AM/PM markers are taken out decide.
NumberFormat NumberFormat::custom(const QString &format)
{
    if (format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return NumberFormat();
    const QString section = firstSection(format);
    bool date = false, time = false, month = false, elapsed = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i).toLower();
        if (c == u'"') {
            while (++i < section.size() && section.at(i) != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int close = section.indexOf(u']', i);
            if (!elapsedUnit(QStringView(section).mid(i + 1, close < 0 ? -1 : close - i - 1))
                     .isNull())
                elapsed = true;
            i = close < 0 ? int(section.size()) : close;
        } else if (QStringView(section).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            i += 4;
        } else if (QStringView(section).mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            i += 2;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (elapsed)
        return NumberFormat(Kind::Duration, section);
    // "m" is the minute next to hours or seconds, and the month otherwise.
    if (month && !time)
        date = true;
    if (date && time)
        return NumberFormat(Kind::DateTime);
    if (date)
        return NumberFormat(Kind::Date);
    return time ? NumberFormat(Kind::Time) : NumberFormat();
}

QString NumberFormat::text(double value, bool from1904) const
{
    QString shown;
    if (m_kind == Kind::Duration && value >= 0 && value < lastDay)
        shown = durationText(value, m_duration);
    else if (m_kind != Kind::Plain && m_kind != Kind::Duration)
        shown = dateText(value, m_kind != Kind::Time, m_kind != Kind::Date, from1904);
    return shown.isNull() ? floatToText(value) : shown;
}

} // namespace xls
