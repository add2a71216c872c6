/*
 * Records a stored row as a dialog opened it and checks it again at save time, throwing RowChanged
 * when another workstation changed or deleted it meanwhile. openedRow copies the shown columns,
 * taking pre-edit texts from a TableDataset. requireRowUnchanged re-reads the row by iid and, when
 * it is gone, looks it up by key to tell a replaced row from a deleted one; updateOpenedRow runs
 * that check before its update inside one inWriteTurn call. KnownRows holds the sorted identities
 * a dialog has seen, which requireNoUnknownRowOfKey skips when checking the rows of a key before
 * replacing them.
 */
#include "common/openedrow.h"

#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/sql/tabledataset.h"

#include <algorithm>

namespace {

// Joins the non-empty key texts with '/': texts "A", "" and "C" give "A/C", and all-empty texts
// give an empty name, which rowChangedText then leaves out.
QString keyName(const QStringList &key, const std::function<QString(const QString &)> &textOf)
{
    QStringList parts;
    for (const QString &column : key) {
        const QString text = textOf(column);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char('/'));
}

// Opens the rows of `table` whose key columns hold the given texts. Table and column names come
// from the program's code, never from input.
void openKeyRows(Query &rows,
                 const QString &table,
                 const QStringList &key,
                 const std::function<QString(const QString &)> &textOf)
{
    // Each key column is bound as a parameter named after the column itself, e.g. key {"cphm"}
    // gives "cphm= :cphm".
    QStringList conditions;
    for (const QString &column : key)
        conditions.append(column + QStringLiteral("= :") + column);
    rows.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                + conditions.join(QStringLiteral(" and ")));
    for (const QString &column : key)
        rows.setText(column, textOf(column));
    rows.open();
}

} // namespace

OpenedRow openedRow(const Query &rows,
                    const QString &table,
                    const QStringList &columns,
                    const QStringList &key,
                    const QString &kind)
{
    // The operator screen types into its dataset: the row as read is the one before the edit.
    const auto *edited = qobject_cast<const TableDataset *>(&rows);
    const auto textOf = [&](const QString &column) {
        return edited ? edited->originalText(column) : rows.text(column);
    };
    OpenedRow opened;
    opened.table = table;
    opened.kind = kind;
    opened.key = key;
    // With no open result or no current row, the record keeps iid 0, and requireRowUnchanged then
    // compares nothing.
    if (!rows.isActive() || rows.currentRow() < 0)
        return opened;
    opened.iid = rows.toInt(QStringLiteral("iid"));
    for (const QString &column : columns)
        opened.values.append({column, textOf(column)});
    // The name is built from the same pre-edit texts, so a clerk retyping the key still sees the
    // name as opened.
    opened.name = keyName(key, textOf);
    return opened;
}

// The name appears in quotes only when non-empty; `deleted` chooses between the deleted and the
// changed message.
QString rowChangedText(const QString &kind, const QString &name, bool deleted)
{
    QString text = kind;
    if (!name.isEmpty())
        text += QStringLiteral("“") + name + QStringLiteral("”");
    if (deleted)
        return text
               + QStringLiteral("在本窗口打开后已被其他工作站删除，本次保存没有写入。"
                                "请关闭后重新打开查看，需要时再新增。");
    return text
           + QStringLiteral("在本窗口打开后已被其他工作站修改并保存，本次保存没有写入，"
                            "以免覆盖对方的修改。请关闭后重新打开再修改。");
}

void requireRowUnchanged(Connection &business, const OpenedRow &opened)
{
    if (opened.iid == 0)
        return;
    Query now(&business, QStringLiteral("requireRowUnchanged"));
    now.setSql(QStringLiteral("select * from ") + opened.table
               + QStringLiteral(" where iid= :iid "));
    now.setInt(QStringLiteral("iid"), opened.iid);
    now.open();
    // The row under the opened iid is gone. Its key is looked up with the opened texts; a key
    // column not among the opened columns binds an empty text.
    if (now.isEmpty()) {
        bool keyStored = false;
        if (!opened.key.isEmpty()) {
            openKeyRows(now, opened.table, opened.key, [&opened](const QString &column) {
                for (const auto &[name, text] : opened.values) {
                    if (name == column)
                        return text;
                }
                return QString();
            });
            // A stored key means the row was replaced under a new iid, so the message says
            // changed; no key, or no key columns at all, says deleted.
            keyStored = !now.isEmpty();
        }
        throw RowChanged(rowChangedText(opened.kind, opened.name, !keyStored));
    }
    // Compares only the opened columns, as text; the first difference throws, and columns the
    // dialog did not open may differ freely.
    for (const auto &[column, text] : opened.values) {
        if (now.text(column) != text)
            throw RowChanged(rowChangedText(opened.kind, opened.name, false));
    }
}

void updateOpenedRow(Connection &business,
                     const OpenedRow &opened,
                     const QString &statement,
                     const QVector<QPair<QString, QString>> &parameters)
{
    // The check runs inside the same inWriteTurn call as the update and before it, so a RowChanged
    // throw leaves the statement unexecuted.
    inWriteTurn(business, {opened.table}, [&] {
        requireRowUnchanged(business, opened);
        Query update(&business, QStringLiteral("updateOpenedRow"));
        update.setSql(statement);
        for (const auto &[name, text] : parameters)
            update.setText(name, text);
        // :iid is bound only when the statement names it; every other parameter is bound as text.
        if (statement.contains(QLatin1String(":iid")))
            update.setInt(QStringLiteral("iid"), opened.iid);
        update.execute();
    });
}

qint64 newestIid(Connection &business, const QString &table)
{
    Query newest(&business, QStringLiteral("newestIid"));
    newest.setSql(QStringLiteral("select max(iid) as expr1001 from ") + table);
    newest.open();
    return newest.toInt(QStringLiteral("expr1001"));
}

KnownRows::KnownRows(Connection &business, const QString &table)
{
    Query rows(&business, QStringLiteral("knownRows"));
    rows.setSql(QStringLiteral("select iid from ") + table + QStringLiteral(" order by iid"));
    rows.open();
    // The query orders by iid, so m_sorted starts sorted, which the binary search in contains
    // needs.
    m_sorted.reserve(rows.recordCount());
    for (rows.first(); !rows.eof(); rows.next())
        m_sorted.append(rows.toInt(QStringLiteral("iid")));
}

bool KnownRows::contains(qint64 iid) const
{
    return std::binary_search(m_sorted.cbegin(), m_sorted.cend(), iid);
}

void KnownRows::add(qint64 iid)
{
    // lower_bound keeps the list sorted, and an identity already present is not inserted a second
    // time.
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), iid);
    if (at == m_sorted.end() || *at != iid)
        m_sorted.insert(at, iid);
}

void requireNoUnknownRowOfKey(Connection &business,
                              const QString &table,
                              const QStringList &key,
                              const QHash<QString, QString> &values,
                              const KnownRows &known,
                              const QString &kind)
{
    // A key column missing from `values` binds an empty text.
    const auto textOf = [&values](const QString &column) { return values.value(column); };
    Query rows(&business, QStringLiteral("requireNoUnknownRowOfKey"));
    openKeyRows(rows, table, key, textOf);
    // Rows the dialog knows are skipped. An unknown row passes only when every column of `values`
    // that the result has holds exactly the text the replacement would write.
    for (rows.first(); !rows.eof(); rows.next()) {
        if (known.contains(rows.toInt(QStringLiteral("iid"))))
            continue;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // hasField lets `values` hold columns the table lacks without failing the comparison.
            if (rows.hasField(it.key()) && rows.text(it.key()) != it.value())
                throw RowChanged(rowChangedText(kind, keyName(key, textOf), false));
        }
    }
}
