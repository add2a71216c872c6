#pragma once

#include <QString>

// Quick-search code of a text: each Chinese character becomes the capital initial of its pinyin
// ("长沙" → "CS", "京A12345" → "JA12345"). Other letters, digits and signs are kept as they are;
// blanks and control characters are left out. A character of GBK has its reading from the
// GB2312 level-1 order where it is there, else from its most common Mandarin reading; a
// character without any known reading is kept as it is.
QString PinyinInitials(const QString &text);
