/*
 * Helpers that run fixture SQL and read query results for assertions, on any Connection or on the
 * data module's business connection.
 */
#include "support/queries.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "support/files.h"

namespace {

void bind(Query &query, const Values &values)
{
    for (const auto &[name, value] : values)
        query.setValue(name, value);
}

} // namespace

void execOn(Connection &connection, const QString &sql, const Values &values)
{
    Query q(&connection, QStringLiteral("fixture"));
    q.setSql(sql);
    bind(q, values);
    q.execute();
}

void runScript(Connection &connection, const QString &path)
{
    // Statements go through executeRaw, so no parameters are bound.
    for (const QString &statement : schema::splitStatements(QString::fromUtf8(readFile(path))))
        connection.executeRaw(statement);
}

std::unique_ptr<Query> rowsOn(Connection &connection, const QString &sql, const Values &values)
{
    auto q = std::make_unique<Query>(&connection, QStringLiteral("check"));
    q->setSql(sql);
    bind(*q, values);
    q->open();
    return q;
}

Query *testDataset(const QString &name)
{
    // A second call with the same name returns the kept dataset, not a new one, because dbhouse
    // holds it as a direct child.
    if (auto *kept = dbhouse->findChild<Query *>(name, Qt::FindDirectChildrenOnly))
        return kept;
    return new Query(&dbhouse->adoacccon, name, dbhouse);
}

QStringList fieldTexts(const Query &query, const QString &field)
{
    QStringList texts;
    // A query that is not open gives an empty list instead of reading fields.
    if (!query.isActive())
        return texts;
    const int column = query.fieldIndex(field);
    for (int row = 0; row < query.recordCount(); ++row)
        texts << Query::displayText(query.valueAt(row, column), query.fieldTypeAt(column));
    return texts;
}

QStringList columnTexts(Query &query, const QString &field)
{
    QStringList texts;
    // Unlike fieldTexts, this moves the query's cursor and leaves it at eof.
    for (query.first(); !query.eof(); query.next())
        texts << query.text(field);
    return texts;
}
