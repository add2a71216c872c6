#include "platform/text/conversions.h"

#include "platform/error.h"

#include <QRegularExpression>
#include <cmath>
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
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re;
}

const QRegularExpression &floatPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re;
}

constexpr int significantDigits = 15;

} // namespace

QString dateToText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

std::optional<QDate> tryTextToDate(const QString &s)
{
    const QRegularExpressionMatch m = datePattern().match(s.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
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

    // Qt's own conversion rounds to 15 significant digits without consulting the C locale:
    // "d.dddddddddddddde±x".
    const QByteArray scientific = QByteArray::number(std::fabs(v), 'e', significantDigits - 1);
    const qsizetype ePos = scientific.indexOf('e');
    QByteArray digits = scientific.left(ePos);
    digits.remove(1, 1); // the point
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int exponent = scientific.mid(ePos + 1).toInt();
    const int count = int(digits.size());

    QByteArray text;
    if (exponent >= 0 && exponent < significantDigits) {
        if (count <= exponent + 1) {
            text = digits + QByteArray(exponent + 1 - count, '0');
        } else {
            text = digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
        }
    } else if (exponent < 0 && count - exponent - 1 <= significantDigits) {
        text = "0." + QByteArray(-exponent - 1, '0') + digits;
    } else {
        text = digits.left(1);
        if (count > 1)
            text += '.' + digits.mid(1);
        text += 'E' + QByteArray::number(exponent);
    }
    if (v < 0)
        text.prepend('-');
    return QString::fromLatin1(text);
}

std::optional<int> tryTextToInt(const QString &s)
{
    const QString trimmed = s.trimmed();
    if (!integerPattern().match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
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
