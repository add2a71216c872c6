#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
};

// Parameter name (without colon) -> text, as typed or as read from a workbook.
using RowValues = QHash<QString, QString>;

// Replaces the rows of a key by one new row, in one transaction: a failing insert leaves the old
// rows in place. Returns whether the key had rows (always true when there is no count statement).
// Throws DatabaseError.
bool replaceRow(const KeyedStatements &statements, const RowValues &values);

// Inserts the row unless its key has rows already; returns false (writing nothing) when it has.
// The count and the insert run in one transaction. Throws DatabaseError.
bool insertNewRow(const KeyedStatements &statements, const RowValues &values);

// Closes and opens a query with its unchanged statement and parameters, optionally moving to its
// last row. With `ignoreErrors` a failure is swallowed.
void reopenQuery(Query *query, bool moveToLastRow = false, bool ignoreErrors = false);
