#pragma once

#include <QDate>
#include <QString>

class Query;

// The "from ... to" date boxes of a search. Whatever the column holds, a date or a time of
// day, "to" takes the whole of its day: the statement says column < the day after.
namespace daterange {

// The date of a "from" box; throws the conversion error for text that is no date.
QDate firstDay(const QString &text);
// The day after the date of a "to" box; throws the conversion error for text that is no date.
QDate dayAfter(const QString &text);

// Adds " and <column>>= :rq0 " and " and <column>< :rq1 " for the boxes that hold text. Both
// boxes are converted before the query is touched.
void addTo(Query &query, const QString &column, const QString &from, const QString &to);

} // namespace daterange
