/*
 * TableDataset adds a row-editing state (Browse, Insert, Edit) on top of Query. append adds an
 * all-null local row, edit snapshots the current row into m_saved, and setField starts an edit by
 * itself. post writes the pending row as an INSERT ... RETURNING iid or as an UPDATE keyed by iid,
 * then returns to Browse. cancel drops a pending insert or restores the snapshot, and deleteRow
 * removes a row from the table and then from the local rows.
 */
#include "platform/sql/tabledataset.h"

#include "platform/error.h"

TableDataset::TableDataset(Connection *connection,
                           const QString &name,
                           const QString &table,
                           QObject *parent)
    : Query(connection, name, parent)
    , m_table(table)
{
}

// Table and field names come from the program, never from input.
void TableDataset::openTable()
{
    // Reopening sets Browse, so no pending insert or edit carries over to the newly loaded rows.
    m_state = State::Browse;
    setSql(QStringLiteral("SELECT * FROM %1 ORDER BY iid").arg(m_table));
    open();
}

void TableDataset::openFiltered(const QString &field, const QVariant &value)
{
    m_state = State::Browse;
    setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :filtervalue ORDER BY iid")
               .arg(m_table, field));
    setValue(QStringLiteral("filtervalue"), value);
    open();
}

void TableDataset::append()
{
    // A pending row is written first; if post throws, no row is added and the state stays as it
    // was.
    if (m_state != State::Browse)
        post();
    const int row = recordCount();
    // Every field starts null, and post leaves null fields out of the INSERT so the table's column
    // defaults fill them.
    insertRow(row, QVector<QVariant>(fieldCount()));
    m_state = State::Insert;
    // The reset announces the new row count before the current row moves to the new last row.
    emitReset();
    setCurrentRow(row);
}

void TableDataset::edit()
{
    // Does nothing during Insert or Edit, so m_saved keeps the first snapshot and cancel restores
    // the row as read, not as it was after earlier setField calls.
    if (m_state != State::Browse)
        return;
    requireCurrentRow("edit");
    m_saved = rowValues(currentRow());
    m_state = State::Edit;
}

void TableDataset::setField(const QString &field, const QVariant &value)
{
    if (m_state == State::Browse)
        edit();
    // In Insert the value goes only into the new local row; the table changes only on post.
    setValueAt(currentRow(), requireField(field), value);
}

QString TableDataset::originalText(const QString &field) const
{
    // Without an edit there is no snapshot, so the current text is the original.
    if (m_state != State::Edit)
        return text(field);
    const int column = requireField(field);
    return displayText(m_saved.value(column), fieldTypeAt(column));
}

void TableDataset::post()
{
    if (m_state == State::Browse)
        return;
    requireCurrentRow("post");
    const int row = currentRow();
    QStringList columns;
    QStringList placeholders;
    QStringList assignments;
    QVector<QPair<QString, QVariant>> values;
    for (int i = 0; i < fieldCount(); ++i) {
        const QString field = fieldName(i);
        // iid is never written: an insert gets it back through RETURNING, and an update only uses
        // it as the key.
        if (field.compare(QLatin1String("iid"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant value = valueAt(row, i);
        // Example: a new row with only name set becomes INSERT INTO t (name) VALUES (:name).
        if (m_state == State::Insert && value.isNull())
            continue; // let the column default apply
        columns.append(field);
        placeholders.append(QLatin1Char(':') + field);
        assignments.append(field + QStringLiteral(" = :") + field);
        values.append({field, value});
    }
    Query statement(connection(), objectName() + QStringLiteral("_post"));
    if (m_state == State::Insert) {
        // If every field is null the column list would be empty, so DEFAULT VALUES is used
        // instead.
        if (columns.isEmpty())
            statement.setSql(
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING iid").arg(m_table));
        else
            statement.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING iid")
                                 .arg(m_table,
                                      columns.join(QStringLiteral(", ")),
                                      placeholders.join(QStringLiteral(", "))));
        for (const auto &[field, value] : values)
            statement.setValue(field, value);
        // RETURNING gives this row's identity even while other workstations insert.
        statement.open();
        // The new identity is stored locally so that later posts and deletes of this row can find
        // it.
        setValueAt(
            row, requireField(QStringLiteral("iid")), statement.value(QStringLiteral("iid")));
    } else {
        statement.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE iid = :old_iid")
                             .arg(m_table, assignments.join(QStringLiteral(", "))));
        for (const auto &[field, value] : values)
            statement.setValue(field, value);
        statement.setValue(QStringLiteral("old_iid"),
                           valueAt(row, requireField(QStringLiteral("iid"))));
        statement.execute();
    }
    // Reached only when the statement succeeded; if it throws, the state and m_saved keep the row
    // pending.
    m_state = State::Browse;
    m_saved.clear();
}

void TableDataset::cancel()
{
    if (m_state == State::Insert) {
        // The inserted row was never written, so removing it locally is enough.
        removeRowAt(currentRow());
        m_state = State::Browse;
        emitReset();
    } else if (m_state == State::Edit) {
        // The row count is unchanged, so only this row is announced rather than a full reset.
        setRowValues(currentRow(), m_saved);
        m_state = State::Browse;
        emit rowChanged(currentRow());
    }
    m_saved.clear();
}

void TableDataset::deleteRow()
{
    // A pending insert or edit is dropped, not written, before the delete.
    if (m_state != State::Browse)
        cancel();
    requireCurrentRow("delete");
    const int row = currentRow();
    Query statement(connection(), objectName() + QStringLiteral("_delete"));
    statement.setSql(QStringLiteral("DELETE FROM %1 WHERE iid = :iid").arg(m_table));
    statement.setValue(QStringLiteral("iid"), valueAt(row, requireField(QStringLiteral("iid"))));
    statement.execute();
    // The local row goes only after the DELETE succeeded, so a failure leaves the grid matching
    // the table.
    removeRowAt(row);
    emitReset();
}
