/*
 * Turns text into pinyin initials by looking up each code point in the generated tables. One
 * contiguous ideograph range uses a dense array of letters; all other code points are found by
 * binary search in a sorted list.
 */
#include "platform/pinyin/pinyin.h"

#include "platform/pinyin/pinyintable.h"

#include <QList>
#include <algorithm>

namespace pinyin {

char initialOf(char32_t codePoint)
{
    if (codePoint >= unifiedFirst && codePoint <= unifiedLast) {
        const char letter = unifiedInitials[codePoint - unifiedFirst];
        // '.' marks an ideograph with no known letter; it becomes 0, so the caller keeps the
        // character itself.
        return letter == '.' ? 0 : letter;
    }
    const InitialEntry *end = otherInitials + otherInitialCount;
    const InitialEntry *found = std::lower_bound(
        otherInitials, end, codePoint, [](const InitialEntry &entry, char32_t cp) {
            return entry.codePoint < cp;
        });
    return found != end && found->codePoint == codePoint ? found->letter : 0;
}

} // namespace pinyin

QString PinyinInitials(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Code points are taken from UCS-4, so a character beyond the BMP stays whole instead of
    // splitting into two surrogates.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        if (const char letter = pinyin::initialOf(cp)) {
            result += QLatin1Char(letter);
            continue;
        }
        if (QChar::isSpace(cp) || QChar::category(cp) == QChar::Other_Control)
            continue;
        const char32_t character = cp;
        result += QString::fromUcs4(&character, 1);
    }
    return result;
}
