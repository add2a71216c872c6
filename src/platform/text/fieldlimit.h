#pragma once

#include <QString>

// How much one value may hold: a text of at most `length` characters, or a number with at most
// `integerDigits` digits before its point and `decimals` after it. The default holds anything.
struct FieldLimit
{
    int length = 0;
    int integerDigits = 0;
    int decimals = 0;

    static constexpr FieldLimit text(int length) { return {length, 0, 0}; }
    static constexpr FieldLimit number(int integerDigits, int decimals)
    {
        return {0, integerDigits, decimals};
    }

    bool isText() const { return length > 0; }
    bool isNumber() const { return integerDigits > 0; }
    // The longest text the value can take: a number's sign, digits and point.
    int maxTextLength() const;
    // Whether the text fits. A number is counted by its digits before and after the first point;
    // its other characters are left to the conversion.
    bool fits(const QString &text) const;
};
