/*
 * Converts dates and numbers to and from the fixed text forms the program uses. Regular
 * expressions check the shape of the text before Qt parses the value. Each try function returns
 * nullopt where its plain counterpart throws ConversionError. floatToText takes the digits and
 * exponent from a scientific form and lays them out either plainly or with an E exponent.
 */
#include "platform/text/conversions.h"

#include "platform/error.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// ASCII digits only: \d would also take full-width and other Unicode digits.
const QRegularExpression &datePattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    return re;
}

const QRegularExpression &integerPattern()
{
    // The input is already trimmed, so only an optional sign and digits pass: no grouping, inner
    // blanks, or "0x".
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re;
}

const QRegularExpression &floatPattern()
{
    // Accepts "12", "12.", "12.5" and ".5", each with an optional exponent; rejects "." alone,
    // "1,5", "inf" and "nan".
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re;
}

// This one cap sets both how finely values are rounded and where the plain form gives way to the E
// form.
constexpr int significantDigits = 15;

} // namespace

QString dateToText(const QDate &d)
{
    if (!d.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // Outside 1000..9999 the year doesn't fit the four hand-built digits, so Qt formats it.
    if (year < 1000 || year > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // By hand: QDate::toString goes through the calendar and locale machinery.
    const QChar text[10] = {QChar(u'0' + year / 1000),
                            QChar(u'0' + year / 100 % 10),
                            QChar(u'0' + year / 10 % 10),
                            QChar(u'0' + year % 10),
                            QChar(u'-'),
                            QChar(u'0' + month / 10),
                            QChar(u'0' + month % 10),
                            QChar(u'-'),
                            QChar(u'0' + day / 10),
                            QChar(u'0' + day % 10)};
    return QString(text, 10);
}

std::optional<QDate> tryTextToDate(const QString &s)
{
    const QRegularExpressionMatch m = datePattern().match(s.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern admits "2026-2-30"; QDate rejects it here as an invalid day.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate textToDate(const QString &s)
{
    if (const auto date = tryTextToDate(s))
        return *date;
    throw ConversionError(QStringLiteral("'%1' 不是有效的日期").arg(s));
}

QString dateTimeToText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateToText(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString floatToText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (v == 0)
        return QStringLiteral("0"); // also for -0

    // "d.ddde±x" with the fewest digits that read back as v: when that needs at most 15
    // digits it is also the rounding to 15 digits, and it is far cheaper to find. Otherwise
    // round to 15 significant digits. Neither consults the C locale.
    char scientific[40];
    auto end = std::to_chars(scientific,
                             scientific + sizeof scientific,
                             std::fabs(v),
                             std::chars_format::scientific)
                   .ptr;
    // e - scientific is the mantissa length including the point, so more than 16 means more than
    // 15 digits. Example: 0.1+0.2 gives "3.0000000000000004e-01", which has 17 digits and is
    // rounded below to "3.00000000000000e-01".
    const char *e = std::find(scientific, end, 'e');
    // Subnormal values carry fewer digits than that, so their shortest text is no guide.
    if (e - scientific > significantDigits + 1
        || std::fabs(v) < std::numeric_limits<double>::min()) {
        // Qt's rounding, which takes an exact half away from zero.
        const QByteArray rounded = QByteArray::number(std::fabs(v), 'e', significantDigits - 1);
        // 15 digits, a point, 'e', a sign and up to three exponent digits fit easily in the
        // 40-byte buffer.
        std::memcpy(scientific, rounded.constData(), rounded.size());
        end = scientific + rounded.size();
        e = std::find(scientific, end, 'e');
    }
    char digits[20];
    int count = 0;
    for (const char *p = scientific; p < e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    // Trailing zeros are dropped but one digit is kept: "3.00000000000000" leaves "3".
    while (count > 1 && digits[count - 1] == '0')
        --count;
    int exponent = 0;
    // from_chars takes a leading '-' but not '+', so a '+' is skipped.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);

    char text[48];
    int n = 0;
    if (v < 0)
        text[n++] = '-';
    auto put = [&](const char *from, int size) {
        std::memcpy(text + n, from, size);
        n += size;
    };
    // For exponents 0..14 the text is plain: "2e+02" gives digits "2" padded to "200", and
    // "1.25e+01" splits into "12.5".
    if (exponent >= 0 && exponent < significantDigits) {
        if (count <= exponent + 1) {
            put(digits, count);
            std::memset(text + n, '0', exponent + 1 - count);
            n += exponent + 1 - count;
        } else {
            put(digits, exponent + 1);
            text[n++] = '.';
            put(digits + exponent + 1, count - exponent - 1);
        }
    } else if (exponent < 0 && count - exponent - 1 <= significantDigits) {
        // Plain only while the leading zeros plus the digits stay within 15: 0.3 (exponent -1, one
        // digit) becomes "0.3", while 1.5e-20 would need 21 and takes the E form.
        text[n++] = '0';
        text[n++] = '.';
        std::memset(text + n, '0', -exponent - 1);
        n += -exponent - 1;
        put(digits, count);
    } else {
        // The E form uses an uppercase E with no '+', so 1e20 gives "1E20" and 1.5e-20 gives
        // "1.5E-20".
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            put(digits + 1, count - 1);
        }
        n += std::snprintf(text + n, sizeof text - n, "E%d", exponent);
    }
    return QString::fromLatin1(text, n);
}

std::optional<int> tryTextToInt(const QString &s)
{
    const QString trimmed = s.trimmed();
    if (!integerPattern().match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Once the pattern matches, toLongLong fails only when the value is beyond 64 bits; the range
    // check then narrows it to int.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

int textToInt(const QString &s)
{
    if (const auto value = tryTextToInt(s))
        return *value;
    throw ConversionError(QStringLiteral("'%1' 不是有效的整数").arg(s));
}

std::optional<double> tryTextToFloat(const QString &s)
{
    const QString trimmed = s.trimmed();
    if (!floatPattern().match(trimmed).hasMatch())
        return std::nullopt;
    // The pattern has ruled out everything but range: overflow gives infinity and is refused,
    // while a value too small to hold is simply 0 (Qt would call that a failure too).
    const double value = trimmed.toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

double textToFloat(const QString &s)
{
    if (const auto value = tryTextToFloat(s))
        return *value;
    throw ConversionError(QStringLiteral("'%1' 不是有效的数值").arg(s));
}

double valueToFloat(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default: {
        const QString text = value.toString();
        // Empty text counts as 0; any other text that is not a number throws through textToFloat.
        return text.isEmpty() ? 0 : textToFloat(text);
    }
    }
}
