#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QString>

// The identity (iid) of the header stored under a document number on the business connection, 0
// when none is. An editor that opened a stored document remembers it, so that its save replaces
// that row only, never another document that took the number after it was deleted. `table` and
// `numberColumn` are fixed names from the caller's code, never input.
inline qint64 storedHeaderIid(Connection &business,
                              const QString &table,
                              const QString &numberColumn,
                              const QString &number)
{
    Query q(&business, QStringLiteral("storedHeaderIid"));
    q.setSql(QStringLiteral("select iid from ") + table + QStringLiteral(" where ") + numberColumn
             + QStringLiteral("= :number "));
    q.setText(QStringLiteral("number"), number);
    q.open();
    const qint64 iid = q.isEmpty() ? 0 : q.toInt(QStringLiteral("iid"));
    q.close();
    return iid;
}
