#include "common/capitals.h"

#include "platform/text/conversions.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

static_assert(LDBL_MANT_DIG >= 64, "RoundDecimals needs an extended-precision long double");

namespace {

const QString digitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The word of an integer place counted from the units digit; past 亿 the places go round again
// (拾亿, 佰亿, 仟亿, 万亿, ...).
QString placeWord(int place)
{
    if (place == 0)
        return QStringLiteral("元");
    if (place % 8 == 0)
        return QStringLiteral("亿");
    if (place % 4 == 0)
        return QStringLiteral("万");
    return QStringLiteral("拾佰仟").mid(place % 4 - 1, 1);
}

// The words of a non-negative amount given as plain digits with exactly two decimals.
QString capitalWords(const QString &integerDigits, const QString &fractionDigits)
{
    QString result;
    bool pendingZero = false;
    const bool belowOne = integerDigits == QLatin1String("0");
    if (!belowOne) {
        const int count = int(integerDigits.size());
        for (int i = 0; i < count; ++i) {
            const int place = count - 1 - i;
            const int digit = integerDigits.at(i).digitValue();
            if (digit == 0) {
                pendingZero = true;
                if (place > 0 && place % 8 == 0) {
                    if (!result.isEmpty())
                        result += placeWord(place);
                } else if (place % 4 == 0 && place > 0) {
                    if (!result.isEmpty() && !result.endsWith(QStringLiteral("亿")))
                        result += placeWord(place);
                } else if (place == 0) {
                    result += placeWord(place);
                }
            } else {
                if (pendingZero)
                    result += digitWords.at(0);
                result += digitWords.at(digit) + placeWord(place);
                pendingZero = false;
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        const int digit = fractionDigits.at(i).digitValue();
        if (digit == 0) {
            pendingZero = true;
            continue;
        }
        // A first decimal never takes "零" before it; below one there is nothing to bridge.
        if (pendingZero && i == 1 && !result.isEmpty())
            result += digitWords.at(0);
        result += digitWords.at(digit) + (i == 0 ? QStringLiteral("角") : QStringLiteral("分"));
        pendingZero = false;
    }
    if (!result.contains(QStringLiteral("分")))
        result += QStringLiteral("整");
    if (result == QStringLiteral("整") || result == QStringLiteral("元整"))
        result = QStringLiteral("零元整");
    return result;
}

} // namespace

QString AmountInCapitals(const QString &amount)
{
    const QString text = amount.trimmed();
    double value = 0;
    if (!text.isEmpty()) {
        const auto parsed = tryTextToFloat(text);
        if (!parsed)
            return QString();
        value = *parsed;
    }
    value = RoundDecimals(2, value);
    const bool negative = value < 0;
    // Exactly two decimals: the rounded double is within its last bit of the cents.
    const QString digits = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString words = capitalWords(digits.left(point), digits.mid(point + 1));
    if (negative && words != QStringLiteral("零元整"))
        words.prepend(QStringLiteral("负"));
    return words;
}

double RoundDecimals(int places, double value)
{
    // A double holds no decimals that far down; the factor would also overflow.
    if (!std::isfinite(value) || places > 18)
        return value;
    long long factor = 1;
    for (int i = 0; i < places; ++i)
        factor *= 10;
    // The product is not rounded to double first: the double's exact value decides a half.
    const long double product = static_cast<long double>(value) * factor;
    // Beyond 64-bit integers there are no decimals left to round.
    if (std::fabs(product) >= 9.2e18L)
        return value;
    const long long whole = std::llrint(product);
    // Both operands are exact doubles here, so the quotient is the double nearest the decimal.
    if (std::llabs(whole) < (1LL << 53))
        return static_cast<double>(whole) / static_cast<double>(factor);
    return static_cast<double>(static_cast<long double>(whole) / factor);
}
