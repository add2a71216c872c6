/*
 * Checks text against a FieldLimit: first the total length, then for numbers the digit counts on
 * each side of the first point.
 */
#include "platform/text/fieldlimit.h"

#include <algorithm>

int FieldLimit::maxTextLength() const
{
    // Sign plus point when there are decimals: number(5,2) allows 9, as in "-12345.67".
    if (isNumber())
        return integerDigits + decimals + (decimals > 0 ? 2 : 1);
    return length;
}

bool FieldLimit::fits(const QString &text) const
{
    if (!isText() && !isNumber())
        return true;
    if (text.size() > maxTextLength())
        return false;
    if (isText())
        return true;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    auto digits = [](QStringView part) {
        // isDigit also counts non-ASCII Unicode digits.
        return std::count_if(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    return digits(whole) <= integerDigits && digits(fraction) <= decimals;
}
