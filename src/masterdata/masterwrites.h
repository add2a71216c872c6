#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class Query;

// The statements that keep one row per key in a master table. `count` answers under the alias
// expr1001; `remove` and `count` take the key parameters, `insert` every value of the row.
struct KeyedStatements
{
    QString table; // the master table written (its columns' lengths limit the values)
    QString count; // empty: the rows of the key are deleted without counting them first
    QString remove;
    QStringList insert;
    QStringList key;
    QString kind; // what the clerk calls a row of the table, "车辆"
};

// Parameter name (without colon) -> text, as typed or as read from a workbook.
using RowValues = QHash<QString, QString>;

struct OpenedRow;

// The current row of `rows` as a dialog opened it, in the table, key and kind of `statements`;
// `columns` are those the dialog shows and writes.
OpenedRow
openedRow(const Query &rows, const QStringList &columns, const KeyedStatements &statements);

// What a replace stored: whether the key had rows (always true when there is no count
// statement), and the identity of the new row.
struct ReplacedRow
{
    bool existed = false;
    qint64 iid = 0;
};

// Replaces the rows of a key by one new row, in one write turn: a failing insert leaves the old
// rows in place. `check` runs first in the turn and throws to write nothing. Throws
// DatabaseError.
ReplacedRow replaceRow(const KeyedStatements &statements,
                       const RowValues &values,
                       const std::function<void(Connection &business)> &check = {});

// Inserts the row unless its key has rows already; returns false (writing nothing) when it has.
// The count and the insert run in one write turn. Throws DatabaseError.
bool insertNewRow(const KeyedStatements &statements, const RowValues &values);

// Closes and opens a query with its unchanged statement and parameters, optionally moving to its
// last row. With `ignoreErrors` a failure is swallowed.
void reopenQuery(Query *query, bool moveToLastRow = false, bool ignoreErrors = false);
