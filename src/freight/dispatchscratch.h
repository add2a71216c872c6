#pragma once

#include "freight/dispatchrow.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class Query;

// Statements on the workstation's local database for the dispatch-note editor: its scratch rows
// (x_fhmxbls, which the editor's grid shows), the journal of the waybills it picked or dropped
// (dispatch_journal) and the holder token of the last editor started (dispatch_holder). Each
// runs on the local connection its caller gives.
namespace dispatchscratch {

// The holder token of the last editor started on this workstation; empty when none was.
QString lastHolder(Connection &local);
// Draws a random holder token for an editor that starts and keeps it as the last one.
QString newHolder(Connection &local);

QString allRowsStatement(); // "select * from x_fhmxbls order by iid "
// Reopens the editor's grid dataset on all rows at its first row.
void reopenRows(Query &rows);
// Appends blank rows carrying the note number (in one local transaction).
void appendBlankRows(Connection &local, const QString &djh, int count);
void clearRows(Connection &local);
// Drops the rows without goods name or without waybill number; the waybills of dropped picked
// rows are journalled for the holder in the same local transaction.
void removeBlankRows(Connection &local, const QString &holder);
// The reset's discard: every picked row's waybill is journalled for the holder that picked the
// rows, then all rows go.
void journalAndClearRows(Connection &local, const QString &holder);
// Every row in iid order.
QVector<DispatchRow> readRows(Connection &local);
// True when a scratch row carries the waybill.
bool carries(Connection &local, const QString &waybill);
// Writes one edited cell of a row (column of x_fhmxbls) by iid.
void writeCell(Connection &local, qint64 iid, const QString &field, const QVariant &value);
// Fills a row from a picked waybill: goods columns and tydjh.
void fillRowFromWaybill(Connection &local, qint64 iid, const DispatchRow &values);
// Deletes one row; a waybill it carried is journalled for the holder to go back with the note
// number kept.
void deleteRow(Connection &local, qint64 iid, const QString &holder);
// A note that got another number: its rows and its hand-typed rows' waybill number follow.
void renumberRows(Connection &local, const QString &oldNumber, const QString &newNumber);
// Journals waybills of a note before the server is told, in one local transaction.
void journal(Connection &local, const QVector<JournalEntry> &entries);
QVector<JournalEntry> journalEntries(Connection &local);
void forget(Connection &local, const QVector<qint64> &iids);
// Empties the scratch rows and copies the stored note's rows (read on the business database, in
// their stored order) into them, then appends 15 blank rows; one local transaction.
void copyStoredNote(Connection &server, Connection &local, const QString &djh, const QDate &drq);

} // namespace dispatchscratch
