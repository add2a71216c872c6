/*
 * Turns a search's from and to box texts into query conditions: from binds :rq0 with >=, and to
 * binds the next day as :rq1 with <, so a to on a month's last day binds the next month's first.
 * An empty box adds nothing.
 */
#include "common/daterange.h"

#include "platform/sql/query.h"
#include "platform/text/conversions.h"

#include <optional>

namespace daterange {

QDate firstDay(const QString &text)
{
    return textToDate(text);
}

QDate dayAfter(const QString &text)
{
    return textToDate(text).addDays(1);
}

void addTo(Query &query, const QString &column, const QString &from, const QString &to)
{
    std::optional<QDate> first, end;
    if (!from.isEmpty())
        first = firstDay(from);
    if (!to.isEmpty())
        end = dayAfter(to);
    if (first) {
        query.addSql(QStringLiteral(" and %1>= :rq0 ").arg(column));
        query.setDate(QStringLiteral("rq0"), *first);
    }
    if (end) {
        query.addSql(QStringLiteral(" and %1< :rq1 ").arg(column));
        query.setDate(QStringLiteral("rq1"), *end);
    }
}

} // namespace daterange
