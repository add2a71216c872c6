#pragma once

#include <QString>

// An amount in Chinese financial capitals, as printed on joint forms and waybills:
// "1234.56" → "壹仟贰佰叁拾肆元伍角陆分", "10" → "壹拾元整", "0" → "零元整".
// The text is trimmed, read as a number and rounded to two places first; amounts below one
// start at 角 or 分 ("伍角整"), negative ones get "负" before the words. An empty text counts as
// 0; a text that is not a number gives empty text.
QString AmountInCapitals(const QString &amount);

// The value rounded to `places` decimals, halves to the even neighbour. The value is scaled in
// extended precision, so the decision follows the double's exact value: 0.125 → 0.12, but
// 0.135 → 0.14 and 2.675 → 2.67, since the doubles nearest those lie above and below the half.
// Places of 0 or less round to whole numbers.
double RoundDecimals(int places, double value);
