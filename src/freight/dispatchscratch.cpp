/*
 * Keeps the editor's scratch copy of a dispatch note on the local database: its rows in x_fhmxbls,
 * the editor's holder token in dispatch_holder, and a journal in dispatch_journal of waybills that
 * must go back. Grid edits go through writeCell and fillRowFromWaybill; deleting a row, dropping
 * blank rows or clearing the grid first journals the waybills those rows carried, since the rows'
 * waybill numbers are lost once they are deleted. The store in dispatchsave settles the journal on
 * the server and then calls forget with the settled entry iids. copyStoredNote fills the scratch
 * table from a stored note on the server and appends blank rows.
 */
#include "freight/dispatchscratch.h"

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QUuid>

namespace {

// One column list serves both blank rows and rows copied from a stored note; every named parameter
// is bound before each execute.
const QString scratchInsert = QStringLiteral(
    "insert into x_fhmxbls(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf,tydjh,shf)"
    " values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,:yfcdf,:tydjh,:shf)");

JournalEntry journalEntryOf(const DispatchRow &row, const QString &fhdh, const QString &holder)
{
    // The entry has iid 0 because it is not stored yet; the fields are iid, djh, tydjh, fhdh,
    // holder, in the order journalEntries reads them back.
    return {0, row.djh, row.tydjh, fhdh, holder};
}

} // namespace

namespace dispatchscratch {

QString lastHolder(Connection &local)
{
    Query q(&local, QStringLiteral("lastHolder"));
    // The newest holder by iid is returned; with no row the result is a null QString.
    setStatement(q, QStringLiteral("select holder from dispatch_holder order by iid desc "));
    q.open();
    const QString holder = q.isEmpty() ? QString() : q.text(QStringLiteral("holder"));
    q.close();
    return holder;
}

QString newHolder(Connection &local)
{
    // Random, so that no other workstation's editor, nor a restarted one, can hold the same.
    const QString holder = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The delete and the insert share one transaction, so dispatch_holder ends with exactly the
    // new holder as its only row.
    Transaction transaction(local);
    Query q(&local, QStringLiteral("newHolder"));
    setStatement(q, QStringLiteral("delete from dispatch_holder "));
    q.execute();
    setStatement(q, QStringLiteral("insert into dispatch_holder(holder) values(:holder)"));
    q.setText(QStringLiteral("holder"), holder);
    q.execute();
    transaction.commit();
    return holder;
}

QString allRowsStatement()
{
    return QStringLiteral("select * from x_fhmxbls order by iid ");
}

void reopenRows(Query &rows)
{
    setStatement(rows, allRowsStatement());
    rows.open();
    rows.first();
}

// A blank row carries the note number as its tydjh, the mark of a hand-typed row with no waybill.
// Its number cells are null, not zero. The parameters are bound once and reused by each execute; a
// count of 0 inserts nothing.
static void insertBlankRows(Connection &local, const QString &djh, int count)
{
    Query q(&local, QStringLiteral("insertBlankRows"));
    setStatement(q, scratchInsert);
    q.setText(QStringLiteral("djh"), djh);
    q.setNull(QStringLiteral("drq"));
    for (const char *text : {"hwbh", "hwmc", "bzsm", "sfxhd", "yfcdf"})
        q.setText(QLatin1String(text), QString());
    for (const char *number : {"js", "zl", "tj", "yfje"})
        q.setNull(QLatin1String(number));
    q.setText(QStringLiteral("tydjh"), djh);
    q.setText(QStringLiteral("shf"), QString());
    for (int i = 0; i < count; ++i)
        q.execute();
}

void appendBlankRows(Connection &local, const QString &djh, int count)
{
    // The transaction is taken here and not in insertBlankRows, because copyStoredNote calls
    // insertBlankRows inside its own transaction.
    Transaction transaction(local);
    insertBlankRows(local, djh, count);
    transaction.commit();
}

void clearRows(Connection &local)
{
    Query q(&local, QStringLiteral("clearRows"));
    setStatement(q, QStringLiteral("delete from x_fhmxbls "));
    q.execute();
}

void removeBlankRows(Connection &local, const QString &holder)
{
    Transaction transaction(local);
    // A picked row whose goods name was emptied is dropped too: its waybill must go back.
    Query dropped(&local, QStringLiteral("dropped"));
    // This selects rows with an empty or null goods name whose tydjh is neither empty nor the note
    // number, which are the rows that carry a picked waybill. In SQL a null tydjh fails both <>
    // tests, so such rows are not journalled.
    setStatement(dropped,
                 QStringLiteral("select * from x_fhmxbls where (hwmc= :hwmc or hwmc is null) "
                                "and tydjh<> :tydjh and tydjh<>djh order by iid "));
    dropped.setText(QStringLiteral("hwmc"), QString());
    dropped.setText(QStringLiteral("tydjh"), QString());
    dropped.open();
    QVector<JournalEntry> entries;
    for (dropped.first(); !dropped.eof(); dropped.next())
        entries.append(journalEntryOf(dispatchRowOf(dropped), QString(), holder));
    dropped.close();
    // The journal is written before the deletes so the waybill numbers are recorded while the rows
    // still exist.
    journal(local, entries);

    Query q(&local, QStringLiteral("removeBlankRows"));
    // Empty and null are deleted separately because "= :hwmc" never matches a null; the same split
    // applies to tydjh below.
    setStatement(q, QStringLiteral("delete from x_fhmxbls where hwmc= :hwmc "));
    q.setText(QStringLiteral("hwmc"), QString());
    q.execute();
    setStatement(q, QStringLiteral("delete from x_fhmxbls where hwmc is null "));
    q.execute();
    setStatement(q, QStringLiteral("delete from x_fhmxbls where tydjh= :tydjh "));
    q.setText(QStringLiteral("tydjh"), QString());
    q.execute();
    setStatement(q, QStringLiteral("delete from x_fhmxbls where tydjh is null "));
    q.execute();
    transaction.commit();
}

void journalAndClearRows(Connection &local, const QString &holder)
{
    // The rows are read before the transaction starts; every row that carries a waybill is
    // journalled with an empty fhdh, and then the whole grid is cleared.
    const QVector<DispatchRow> rows = readRows(local);
    Transaction transaction(local);
    QVector<JournalEntry> entries;
    for (const DispatchRow &row : rows) {
        if (carriesWaybill(row))
            entries.append(journalEntryOf(row, QString(), holder));
    }
    journal(local, entries);
    clearRows(local);
    transaction.commit();
}

bool carries(Connection &local, const QString &waybill)
{
    Query q(&local, QStringLiteral("carries"));
    setStatement(q,
                 QStringLiteral("select count(*) as expr1001 from x_fhmxbls where tydjh= :tydjh "));
    q.setText(QStringLiteral("tydjh"), waybill);
    q.open();
    // Any count above zero means at least one scratch row has exactly this tydjh.
    const bool found = q.toInt(QStringLiteral("expr1001")) > 0;
    q.close();
    return found;
}

void journal(Connection &local, const QVector<JournalEntry> &entries)
{
    // With no entries, no transaction is opened and nothing is written.
    if (entries.isEmpty())
        return;
    Transaction transaction(local);
    Query q(&local, QStringLiteral("journal"));
    setStatement(q,
                 QStringLiteral("insert into dispatch_journal(djh,tydjh,fhdh,holder) "
                                "values(:djh,:tydjh,:fhdh,:holder)"));
    for (const JournalEntry &entry : entries) {
        q.setText(QStringLiteral("djh"), entry.djh);
        q.setText(QStringLiteral("tydjh"), entry.tydjh);
        q.setText(QStringLiteral("fhdh"), entry.fhdh);
        q.setText(QStringLiteral("holder"), entry.holder);
        q.execute();
    }
    q.close();
    transaction.commit();
}

QVector<JournalEntry> journalEntries(Connection &local)
{
    Query q(&local, QStringLiteral("journalEntries"));
    setStatement(q, QStringLiteral("select * from dispatch_journal order by iid "));
    q.open();
    QVector<JournalEntry> entries;
    for (q.first(); !q.eof(); q.next()) {
        entries.append({q.toInt(QStringLiteral("iid")),
                        q.text(QStringLiteral("djh")),
                        q.text(QStringLiteral("tydjh")),
                        q.text(QStringLiteral("fhdh")),
                        q.text(QStringLiteral("holder"))});
    }
    q.close();
    return entries;
}

void forget(Connection &local, const QVector<qint64> &iids)
{
    if (iids.isEmpty())
        return;
    Transaction transaction(local);
    Query q(&local, QStringLiteral("forget"));
    setStatement(q, QStringLiteral("delete from dispatch_journal where iid= :iid "));
    for (qint64 iid : iids) {
        q.setInt(QStringLiteral("iid"), iid);
        q.execute();
    }
    transaction.commit();
}

QVector<DispatchRow> readRows(Connection &local)
{
    Query q(&local, QStringLiteral("readRows"));
    setStatement(q, allRowsStatement());
    q.open();
    QVector<DispatchRow> rows;
    // recordCount is used only to reserve capacity; the loop below decides the real length.
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        rows.append(dispatchRowOf(q));
    q.close();
    return rows;
}

void writeCell(Connection &local, qint64 iid, const QString &field, const QVariant &value)
{
    static const QStringList editable = {QStringLiteral("hwbh"),
                                         QStringLiteral("hwmc"),
                                         QStringLiteral("js"),
                                         QStringLiteral("zl"),
                                         QStringLiteral("tj"),
                                         QStringLiteral("yfje"),
                                         QStringLiteral("bzsm"),
                                         QStringLiteral("sfxhd"),
                                         QStringLiteral("yfcdf")};
    // The column name comes from this fixed list only, never from input.
    const int column = editable.indexOf(field);
    // Any field not in the list throws, so the statement below only ever joins a column name taken
    // from the fixed list.
    if (column < 0)
        throw Error(QStringLiteral("该列不能修改。"));
    Query q(&local, QStringLiteral("writeCell"));
    setStatement(q,
                 QStringLiteral("update x_fhmxbls set ") + editable.at(column)
                     + QStringLiteral("= :v where iid= :iid "));
    // A null value writes SQL null, which is how a number cell is emptied.
    if (value.isNull())
        q.setNull(QStringLiteral("v"));
    else
        q.setValue(QStringLiteral("v"), value);
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void fillRowFromWaybill(Connection &local, qint64 iid, const DispatchRow &values)
{
    Query q(&local, QStringLiteral("fillRowFromWaybill"));
    setStatement(
        q,
        QStringLiteral("update x_fhmxbls set hwbh= :hwbh,hwmc= :hwmc,js= :js,zl= :zl,tj= :tj,"
                       "yfje= :yfje,bzsm= :bzsm,sfxhd= :sfxhd,yfcdf= :yfcdf,tydjh= :tydjh "
                       "where iid= :iid "));
    bindRowGoods(q, values);
    q.setText(QStringLiteral("tydjh"), values.tydjh);
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void deleteRow(Connection &local, qint64 iid, const QString &holder)
{
    Query q(&local, QStringLiteral("deleteRow"));
    setStatement(q, QStringLiteral("select * from x_fhmxbls where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.open();
    // A row that is already gone gives a default DispatchRow; the delete below then matches
    // nothing.
    const DispatchRow row = q.isEmpty() ? DispatchRow{} : dispatchRowOf(q);
    q.close();

    // The row deletion gives its waybill back with the note number kept in fhdh.
    Transaction transaction(local);
    // Unlike removeBlankRows, this entry keeps the row's note number in fhdh.
    if (carriesWaybill(row))
        journal(local, {journalEntryOf(row, row.djh, holder)});
    Query del(&local, QStringLiteral("deleteRow"));
    setStatement(del, QStringLiteral("delete from x_fhmxbls where iid= :iid "));
    del.setInt(QStringLiteral("iid"), iid);
    del.execute();
    transaction.commit();
}

void renumberRows(Connection &local, const QString &oldNumber, const QString &newNumber)
{
    Transaction transaction(local);
    Query q(&local, QStringLiteral("renumberRows"));
    // A typed row holds the note number in tydjh, so tydjh moves together with djh and the row
    // stays marked as typed under the new number. Picked rows keep their own waybill number.
    setStatement(q, QStringLiteral("update x_fhmxbls set tydjh= :new where tydjh= :old "));
    q.setText(QStringLiteral("new"), newNumber);
    q.setText(QStringLiteral("old"), oldNumber);
    q.execute();
    setStatement(q, QStringLiteral("update x_fhmxbls set djh= :new where djh= :old "));
    q.setText(QStringLiteral("new"), newNumber);
    q.setText(QStringLiteral("old"), oldNumber);
    q.execute();
    transaction.commit();
}

void copyStoredNote(Connection &server, Connection &local, const QString &djh, const QDate &drq)
{
    // The rows keep the order in which they were stored.
    Query stored(&server, QStringLiteral("stored"));
    // The stored rows are read from the server before the local transaction opens, so the server
    // read runs outside that transaction.
    setStatement(stored, QStringLiteral("select * from x_fhmxb where djh= :djh order by iid "));
    stored.setText(QStringLiteral("djh"), djh);
    stored.open();
    QVector<DispatchRow> rows;
    for (stored.first(); !stored.eof(); stored.next())
        rows.append(dispatchRowOf(stored));
    stored.close();

    Transaction transaction(local);
    clearRows(local);
    Query q(&local, QStringLiteral("copyStoredNote"));
    setStatement(q, scratchInsert);
    // Every copied row takes the given djh and drq, bound once here, rather than the stored row's
    // own values; the loop rebinds only goods, tydjh and shf.
    q.setText(QStringLiteral("djh"), djh);
    q.setDate(QStringLiteral("drq"), drq);
    for (const DispatchRow &row : rows) {
        bindRowGoods(q, row);
        q.setText(QStringLiteral("tydjh"), row.tydjh);
        q.setText(QStringLiteral("shf"), row.shf);
        q.execute();
    }
    // Fifteen blank rows follow the copied rows, giving the grid free lines to type into.
    insertBlankRows(local, djh, 15);
    transaction.commit();
}

} // namespace dispatchscratch
