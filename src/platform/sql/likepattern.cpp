/*
 * Builds LIKE patterns that match typed text literally, backslash-escaping the wildcard and escape
 * characters before adding the wildcards.
 */
#include "platform/sql/likepattern.h"

namespace likepattern {

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Example: "50%_a" becomes "50\%\_a".
        if (c == u'%' || c == u'_' || c == u'\\')
            result.append(u'\\');
        result.append(c);
    }
    return result;
}

QString contains(const QString &text)
{
    return QLatin1Char('%') + escaped(text) + QLatin1Char('%');
}

QString startsWith(const QString &text)
{
    return escaped(text) + QLatin1Char('%');
}

} // namespace likepattern
