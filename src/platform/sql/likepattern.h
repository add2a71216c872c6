#pragma once

#include <QString>

// Patterns for LIKE searches that find the typed text literally: '%', '_' and '\' in the text are
// escaped with a backslash, so every LIKE that takes one of these patterns ends in ESCAPE '\'
// (SQLite knows no escape character otherwise).
namespace likepattern {

// The text with '%', '_' and '\' escaped.
QString escaped(const QString &text);
// A contains match: '%' + text + '%'.
QString contains(const QString &text);
// A prefix match: text + '%'.
QString startsWith(const QString &text);

} // namespace likepattern
