/*
 * Formats numbers through their decimal text rather than binary arithmetic. scaledDigits writes
 * |value| with 15 significant digits in scientific form, shifts the point by the wanted decimals
 * and rounds half up on the first dropped digit, giving a digit string. formatNumber splits off an
 * optional zero section and finds the one run of digit places. formatDigits then lays the digits
 * out as integer and fraction parts under the pattern's 0, # and , rules. scaledAsShown returns
 * the same digits as a signed integer.
 */
#include "platform/grid/displayformat.h"

#include "platform/text/conversions.h"

#include <cmath>

namespace {

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    // The carry moves left through the nines; all nines grow a digit, e.g. "99" becomes "00" and
    // then "100".
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// |value| * 10^decimals rounded half away from zero, as a string of digits.
QString scaledDigits(double value, int decimals)
{
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const int e = scientific.indexOf(QLatin1Char('e'));
    QString mantissa = scientific.left(e);
    mantissa.remove(QLatin1Char('.')); // 15 digits
    // For example, 2.675 at two decimals: mantissa 267500000000000, exponent 0, shift 0 - 14 + 2 =
    // -12. Dropping 12 digits keeps "267"; the dropped digit '5' rounds it to "268".
    const int shift = scientific.mid(e + 1).toInt() - 14 + decimals;
    if (shift >= 0)
        return mantissa + QString(shift, QLatin1Char('0'));
    const int drop = -shift;
    // If every mantissa digit is dropped, kept is "0" and the first digit still decides. For
    // example, 0.006 at two decimals has shift -15, keeps "0", sees '6', and gives "1", i.e. 0.01.
    if (drop > mantissa.size())
        return QStringLiteral("0");
    QString kept = mantissa.left(mantissa.size() - drop);
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    if (mantissa[mantissa.size() - drop] >= QLatin1Char('5'))
        kept = incremented(kept);
    return kept;
}

QString grouped(const QString &digits)
{
    QString result;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three counted from the right: "1234567" becomes
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result.append(QLatin1Char(','));
        result.append(digits[i]);
    }
    return result;
}

} // namespace

qint64 scaledAsShown(double value, int decimals)
{
    // Infinity and NaN give 0.
    if (!std::isfinite(value))
        return 0;
    const qint64 magnitude = scaledDigits(value, decimals).toLongLong();
    return value < 0 ? -magnitude : magnitude;
}

namespace {

// The digits of a format without any text around them: "0.00", "#,##0", "0.##".
QString formatDigits(double value, const QString &format)
{
    const int point = format.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? format : format.left(point);
    const QString fractionPart = point < 0 ? QString() : format.mid(point + 1);
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minInteger = integerPart.count(QLatin1Char('0'));
    const int minDecimals = fractionPart.count(QLatin1Char('0'));
    const int maxDecimals = minDecimals + fractionPart.count(QLatin1Char('#'));

    QString digits = scaledDigits(value, maxDecimals);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const bool isZero = digits == QLatin1String("0");
    // Pads so at least one integer digit remains: "5" with two decimals becomes "005", giving
    // integer "0" and fraction "05".
    if (digits.size() <= maxDecimals)
        digits.prepend(QString(maxDecimals - digits.size() + 1, QLatin1Char('0')));
    QString integer = digits.left(digits.size() - maxDecimals);
    QString fraction = digits.right(maxDecimals);
    // Trailing zeros are trimmed down to the '0' places, e.g. 1.50 with "0.##" keeps fraction "5".
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer.size() < minInteger)
        integer.prepend(QString(minInteger - integer.size(), QLatin1Char('0')));
    // With no '0' place in the integer part, a zero integer is left out, e.g. 0.5 with "#.00"
    // gives ".50".
    if (minInteger == 0 && integer == QLatin1String("0"))
        integer.clear();
    if (grouping)
        integer = grouped(integer);

    // A negative value that rounds to zero gets no minus sign.
    QString result = (value < 0 && !isZero) ? QStringLiteral("-") : QString();
    result += integer;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    return result.isEmpty() ? QStringLiteral("0") : result;
}

bool isDigitPlace(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')
           || c == QLatin1Char('.');
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    // An empty format, infinity or NaN use the general form of floatToText.
    if (format.isEmpty() || !std::isfinite(value))
        return floatToText(value);
    const int semicolon = format.indexOf(QLatin1Char(';'));
    const QString pattern = semicolon < 0 ? format : format.left(semicolon);
    // With a second section, zero shows that section's text as it stands, e.g. "0.00;" shows zero
    // as an empty string.
    if (semicolon >= 0 && value == 0)
        return format.mid(semicolon + 1);
    // The digit places are one run of 0 # , . characters; text around them is literal.
    int from = 0;
    while (from < pattern.size() && !isDigitPlace(pattern.at(from)))
        ++from;
    int to = from;
    while (to < pattern.size() && isDigitPlace(pattern.at(to)))
        ++to;
    // A pattern without digit places is shown as it stands, whatever the value.
    if (from == to)
        return pattern;
    return pattern.left(from) + formatDigits(value, pattern.mid(from, to - from)) + pattern.mid(to);
}
