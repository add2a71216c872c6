#pragma once

#include "platform/sql/query.h"

// A table the screen edits row by row (the operator list): append or edit, set fields, post or
// cancel, delete. Rows are found again by their identity `iid`.
class TableDataset : public Query
{
    Q_OBJECT
public:
    enum class State { Browse, Insert, Edit };

    TableDataset(Connection *connection,
                 const QString &name,
                 const QString &table,
                 QObject *parent = nullptr);

    const QString &tableName() const { return m_table; }
    // Opens the whole table, or only the rows whose field equals the value, ordered by iid.
    void openTable();
    void openFiltered(const QString &field, const QVariant &value);

    State state() const { return m_state; }
    void append();
    void edit();
    void setField(const QString &field, const QVariant &value);
    // The current row's field as it was read, before the pending edit.
    QString originalText(const QString &field) const;
    // Writes the pending row; on failure the row stays pending and the error is thrown.
    void post();
    void cancel();
    // Deletes the current row from the table.
    void deleteRow();

private:
    QString m_table;
    State m_state = State::Browse;
    QVector<QVariant> m_saved;
};
