#pragma once

// The generated table behind PinyinInitials (pinyintable.cpp, made by tools/gen_pinyin_table.py).

namespace pinyin {

struct InitialEntry
{
    char16_t codePoint;
    char letter;
};

// Letters for the unified ideographs unifiedFirst..unifiedLast, '.' where none is known.
extern const char16_t unifiedFirst;
extern const char16_t unifiedLast;
extern const char unifiedInitials[];
// The other hanzi of GBK, sorted by code point.
extern const InitialEntry otherInitials[];
extern const int otherInitialCount;

// The initial letter ('A'-'Z') of a hanzi's reading, or 0 when the table has none.
char initialOf(char32_t codePoint);

} // namespace pinyin
