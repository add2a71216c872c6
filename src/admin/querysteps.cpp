/*
 * Runs single SQL statements through a Query. A shared prepare step resets the query, loads the
 * text and binds the named parameters; the wrappers then execute it or open it. The Connection
 * overload makes a temporary Query for a single write.
 */
#include "admin/querysteps.h"

#include "platform/sql/query.h"

namespace {

void prepare(Query &query, const QString &sql, const QueryParameters &parameters)
{
    // Closing and clearing first lets one Query be reused without its earlier result set or SQL
    // remaining.
    query.close();
    query.clearSql();
    query.addSql(sql);
    for (const auto &[name, value] : parameters) {
        // Strings are bound through setText and every other type through setValue.
        if (value.typeId() == QMetaType::QString)
            query.setText(name, value.toString());
        else
            query.setValue(name, value);
    }
}

} // namespace

int executeStatement(Query &query, const QString &sql, const QueryParameters &parameters)
{
    prepare(query, sql, parameters);
    return query.execute();
}

void openStatement(Query &query, const QString &sql, const QueryParameters &parameters)
{
    prepare(query, sql, parameters);
    query.open();
}

int executeStatement(Connection &connection, const QString &sql, const QueryParameters &parameters)
{
    Query query(&connection, QStringLiteral("executeStatement"));
    return executeStatement(query, sql, parameters);
}
