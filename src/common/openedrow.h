#pragma once

#include "platform/error.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class Query;

// A stored master or operator row as a dialog opened it. Master tables carry no version: the save
// compares these values with the row as stored now, inside its write turn, so that it never
// undoes unseen what another workstation saved to that row meanwhile.
struct OpenedRow
{
    QString table;  // a fixed name from the program's code, never input
    qint64 iid = 0; // 0: no stored row was opened, there is nothing to compare
    QVector<QPair<QString, QString>> values; // column -> text as opened
    // The columns that name the row. A row replaced by key gets a new iid: when the opened iid is
    // gone but its key is stored, the row was changed rather than deleted.
    QStringList key;
    QString kind; // what the clerk calls such a row, "车辆"
    QString name; // and this one: its key values
};

// Another workstation changed or deleted the row after the dialog opened it: nothing was written.
class RowChanged : public Error
{
public:
    using Error::Error;
};

// The current row of `rows`, read from `table`, as it was read: a row the clerk is typing into
// counts as it was before the typing. `columns` are those the dialog shows and writes.
OpenedRow openedRow(const Query &rows,
                    const QString &table,
                    const QStringList &columns,
                    const QStringList &key,
                    const QString &kind);

// The message of RowChanged: exported so that a test can tell the text.
QString rowChangedText(const QString &kind, const QString &name, bool deleted);

// Inside the caller's write turn, before anything is written: throws RowChanged when the opened
// row is no longer stored or one of its columns holds another value than when it was opened.
void requireRowUnchanged(Connection &business, const OpenedRow &opened);

// Writes a change to the opened row in a write turn of its own, after requireRowUnchanged. A
// `:iid` in `statement` is bound to the opened row's identity; the parameters are texts.
void updateOpenedRow(Connection &business,
                     const OpenedRow &opened,
                     const QString &statement,
                     const QVector<QPair<QString, QString>> &parameters);

// The newest identity stored in `table`: inside a write turn, the row just inserted there.
qint64 newestIid(Connection &business, const QString &table);

// The rows of a table that a dialog knows, by identity: those stored when it opened and those it
// stored itself. An identity is drawn at insert, not at commit: a transaction still open when
// the dialog opened may commit a row under a lower identity than rows already visible, so the
// newest identity alone cannot tell which rows were there.
class KnownRows
{
public:
    // Every row of `table` as stored now. Table names come from the program's code.
    KnownRows(Connection &business, const QString &table);
    bool contains(qint64 iid) const;
    void add(qint64 iid);

private:
    QVector<qint64> m_sorted;
};

// Inside the caller's write turn, before the rows of a key are replaced by a row of `values`
// (column -> text, the key columns among them): throws RowChanged when a row of that key that
// the dialog does not know holds something else than the replacement would write. A dialog that
// adds by replacing never overwrites a row it could not have seen.
void requireNoUnknownRowOfKey(Connection &business,
                              const QString &table,
                              const QStringList &key,
                              const QHash<QString, QString> &values,
                              const KnownRows &known,
                              const QString &kind);
