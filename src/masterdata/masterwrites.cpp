/*
 * Runs the KeyedStatements of a master table against the business connection. replaceRow deletes
 * the key's rows and inserts the new one inside one inWriteTurn, then reads back the newest iid.
 * insertNewRow counts the key and inserts only when none is found, also in one turn.
 */
#include "masterdata/masterwrites.h"

#include "common/openedrow.h"
#include "data/dbhouse.h"
#include "platform/error.h"

namespace {

void prepare(Query &query, const QStringList &lines)
{
    // Clears the previous SQL first, because addSql appends and the lines would otherwise follow
    // the old statement.
    query.clearSql();
    for (const QString &line : lines)
        query.addSql(line);
}

void bindKey(Query &query, const KeyedStatements &statements, const RowValues &values)
{
    // Binds only the key parameters; a key missing from `values` binds the empty string that
    // QHash::value returns.
    for (const QString &parameter : statements.key)
        query.setText(parameter, values.value(parameter));
}

bool keyHasRows(const KeyedStatements &statements, const RowValues &values)
{
    Query count(&dbhouse->adoacccon, QStringLiteral("keyCount"));
    prepare(count, {statements.count});
    bindKey(count, statements, values);
    count.open();
    // Any nonzero count under the alias expr1001 means the key already has rows.
    return count.toInt(QStringLiteral("expr1001")) != 0;
}

void insertRow(const KeyedStatements &statements, const RowValues &values)
{
    Query insert(&dbhouse->adoacccon, QStringLiteral("insertRow"));
    prepare(insert, statements.insert);
    // Binds every value under its own name, so the keys of `values` must match the insert's
    // parameter names.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        insert.setText(it.key(), it.value());
    insert.execute();
}

} // namespace

OpenedRow
openedRow(const Query &rows, const QStringList &columns, const KeyedStatements &statements)
{
    // Passes the table, key and kind of `statements` through to the general openedRow.
    return openedRow(rows, statements.table, columns, statements.key, statements.kind);
}

ReplacedRow replaceRow(const KeyedStatements &statements,
                       const RowValues &values,
                       const std::function<void(Connection &business)> &check)
{
    Connection &business = dbhouse->adoacccon;
    return inWriteTurn(business, {statements.table}, [&] {
        if (check)
            check(business);
        ReplacedRow replaced;
        // An empty count statement counts as rows existing, so the delete always runs for such
        // tables.
        replaced.existed = statements.count.isEmpty() || keyHasRows(statements, values);
        if (replaced.existed) {
            Query remove(&business, QStringLiteral("removeKey"));
            prepare(remove, {statements.remove});
            bindKey(remove, statements, values);
            remove.execute();
        }
        insertRow(statements, values);
        // Nobody else writes the table during the turn: its newest row is this one.
        replaced.iid = newestIid(business, statements.table);
        return replaced;
    });
}

bool insertNewRow(const KeyedStatements &statements, const RowValues &values)
{
    // The count must see an add of the same key that another workstation has not committed yet.
    return inWriteTurn(dbhouse->adoacccon, {statements.table}, [&] {
        if (keyHasRows(statements, values))
            return false;
        insertRow(statements, values);
        return true;
    });
}

void reopenQuery(Query *query, bool moveToLastRow, bool ignoreErrors)
{
    try {
        query->close();
        query->open();
        // Runs only after a successful open; an error from last() is swallowed too when
        // ignoreErrors is set.
        if (moveToLastRow)
            query->last();
    } catch (const Error &) {
        if (!ignoreErrors)
            throw;
    }
}
