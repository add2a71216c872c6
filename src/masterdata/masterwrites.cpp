#include "masterdata/masterwrites.h"

#include "data/dbhouse.h"
#include "platform/error.h"

Query *sharedQuery(SharedQuery which)
{
    if (!dbhouse)
        throw Error(QStringLiteral("数据模块未创建"));
    return dbhouse->*which;
}

namespace {

void prepare(Query *query, const QStringList &lines)
{
    query->close();
    query->clearSql();
    for (const QString &line : lines)
        query->addSql(line);
}

void bindKey(Query *query, const KeyedStatements &statements, const RowValues &values)
{
    for (const QString &parameter : statements.key)
        query->setText(parameter, values.value(parameter));
}

bool keyHasRows(const KeyedStatements &statements, const RowValues &values)
{
    Query *qcx = dbhouse->qcx;
    prepare(qcx, {statements.count});
    bindKey(qcx, statements, values);
    qcx->open();
    const bool found = qcx->toInt(QStringLiteral("expr1001")) != 0;
    qcx->close();
    return found;
}

void insertRow(const KeyedStatements &statements, const RowValues &values)
{
    Query *qins = dbhouse->qins;
    prepare(qins, statements.insert);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qins->setText(it.key(), it.value());
    qins->execute();
}

} // namespace

bool replaceRow(const KeyedStatements &statements, const RowValues &values)
{
    Transaction transaction(dbhouse->adoacccon);
    const bool existed = statements.count.isEmpty() || keyHasRows(statements, values);
    if (existed) {
        Query *qup = dbhouse->qup;
        prepare(qup, {statements.remove});
        bindKey(qup, statements, values);
        qup->execute();
    }
    insertRow(statements, values);
    transaction.commit();
    return existed;
}

bool insertNewRow(const KeyedStatements &statements, const RowValues &values)
{
    Transaction transaction(dbhouse->adoacccon);
    if (keyHasRows(statements, values))
        return false;
    insertRow(statements, values);
    transaction.commit();
    return true;
}

void reopenQuery(Query *query, bool moveToLastRow, bool ignoreErrors)
{
    try {
        query->close();
        query->open();
        if (moveToLastRow)
            query->last();
    } catch (const Error &) {
        if (!ignoreErrors)
            throw;
    }
}
