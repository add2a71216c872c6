#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// The header of a loading-and-dispatch note, converted from the editor's boxes.
struct DispatchNoteHeader
{
    QString djh;
    QDate drq;
    QString toaddr, cphm, czxm, lxdh, bzsm;
    double zxje = 0, thje = 0, glje = 0, qtje = 0;
    double kzhjje = 0; // the total box as it shows, not summed again
};

// One row of the note as the scratch table x_fhmxbls holds it; NULL numbers read as 0.
struct DispatchRow
{
    qint64 iid = 0;
    QString djh, hwbh, hwmc, bzsm, sfxhd, yfcdf, tydjh;
    double js = 0, zl = 0, tj = 0, yfje = 0;
    QString shf; // receipt returned, carried for rows typed by hand
};

// A waybill the editor picked or dropped on this workstation (local dispatch_journal): its
// goods status may still have to go back to stock, with fhdh as given, while the editor named
// by holder (or no editor) holds it on the note djh.
struct JournalEntry
{
    qint64 iid = 0;
    QString djh, tydjh, fhdh;
    QString holder;
};

class Query;

// Binds a row's own values: hwbh, hwmc, js, zl, tj, yfje, bzsm, sfxhd, yfcdf.
void bindRowGoods(Query &q, const DispatchRow &row);
// Reads those values from the current row of a scratch, stored or waybill row.
DispatchRow rowGoods(const Query &q);
// Binds the header's values: djh, drq, toaddr, cphm, czxm, lxdh, the five amounts, bzsm.
void bindNoteHeader(Query &q, const DispatchNoteHeader &header);

// Goods status texts of x_tyb.hwzt.
QString inStockStatus();    // "在库"
QString dispatchedStatus(); // "已发货"

// Statements on the workstation's scratch rows (x_fhmxbls, shown through qfhmxbd).
namespace dispatchscratch {

// The holder token of the last editor started on this workstation; empty when none was.
QString lastHolder();
// Draws a random holder token for an editor that starts and keeps it as the last one.
QString newHolder();

QString allRowsStatement(); // "select * from x_fhmxbls order by iid "
// Reopens qfhmxbd on all rows at its first row.
void reopenRows();
// Appends blank rows carrying the note number (in one local transaction).
void appendBlankRows(const QString &djh, int count);
void clearRows();
// Drops the rows without goods name or without waybill number; the waybills of dropped picked
// rows are journalled for the holder in the same local transaction.
void removeBlankRows(const QString &holder);
// The reset's discard: every picked row's waybill is journalled for the holder that picked the
// rows, then all rows go.
void journalAndClearRows(const QString &holder);
// Every row in iid order.
QVector<DispatchRow> readRows();
// True when a scratch row carries the waybill.
bool carries(const QString &waybill);
// Writes one edited cell of a row (column of x_fhmxbls) by iid.
void writeCell(qint64 iid, const QString &field, const QVariant &value);
// Fills a row from a picked waybill: goods columns and tydjh.
void fillRowFromWaybill(qint64 iid, const DispatchRow &values);
// Deletes one row; a waybill it carried is journalled for the holder to go back with the note
// number kept.
void deleteRow(qint64 iid, const QString &holder);
// A note that got another number: its rows and its hand-typed rows' waybill number follow.
void renumberRows(const QString &oldNumber, const QString &newNumber);
// Journals waybills of a note before the server is told, in one local transaction.
void journal(const QVector<JournalEntry> &entries);
QVector<JournalEntry> journalEntries();
void forget(const QVector<qint64> &iids);
// Empties the scratch rows and copies the stored note's rows (in their stored order) into
// them, then appends 15 blank rows; one local transaction.
void copyStoredNote(const QString &djh, const QDate &drq);

} // namespace dispatchscratch

namespace dispatchnote {

// Marks the waybill dispatched on this note and held by the editor `holder`, only while it is
// still in stock, so two workstations can never load one waybill onto two notes, even under one
// proposed number. False when it was no longer in stock.
bool markWaybillDispatched(const QString &waybill,
                           const QString &note,
                           const QString &holder = QString());
// Takes back a pick whose scratch row could not be written: in stock again with the note
// number it had before, while the holder still holds it.
void undoDispatch(const QString &waybill,
                  const QString &previousNote,
                  const QString &holder = QString());

// What settling does with an entry whose waybill the stored note still carries: keep it while
// the editor's rows may still drop the waybill, forget it once the stored note and the editor
// agree (after a store, or when the rows are discarded).
enum class CarriedEntries { Keep, Forget };
// Gives back every journalled waybill that is still "已发货" on its note and held by the
// entry's holder (or by no editor) while neither the stored note nor a scratch row carries it;
// one server transaction, then the settled entries are forgotten. A waybill that another
// editor holds under the same proposed number stays with it. Also the editor's start-up
// recovery after a crash.
void settleJournal(CarriedEntries carried);

struct StoreOptions
{
    qint64 storedIid = 0;      // the stored header the editor opened or stored (0: a new note)
    bool withReceipts = false; // rows carry their waybill's receipts (the close-time save)
    bool storeVehicle = false; // the vehicle list keeps the plate, owner and telephone
    QString holder;            // the editor whose picks the rows carry
};

struct StoreResult
{
    QString djh;             // the number the note was stored under
    qint64 iid = 0;          // the header row it was stored as
    bool replaced = false;   // a stored note of that number was replaced
    bool renumbered = false; // a new note whose number another note had taken meanwhile
};

// Stores the note in one transaction on the business database: the stored note of its number is
// replaced while it is still the header row the options name (its rows' receipt-return tick and
// flag carried over by waybill, a typed row's flag from the scratch row), every row inserted with
// the waybill's settlement and parties, then the header and optionally the vehicle (its stored
// remark and kind kept). A row's waybill is taken only from stock, from the options' holder, or
// from the stored note being replaced; one that another note or another editor holds is refused. A
// new note whose number another note took meanwhile gets a fresh number; its waybills follow. The
// stored waybills are held by no editor. Journalled waybills the note no longer carries go back to
// stock in the same transaction. A note whose stored header is gone or now another note's is stored
// as a new one.
StoreResult storeNote(const DispatchNoteHeader &header,
                      const QVector<DispatchRow> &rows,
                      const StoreOptions &options);
// Removes a stored note's header and rows (the editor closed on a note without rows) while its
// number still names the header row iid, and gives back the journalled waybills, in one
// transaction.
void removeStoredNote(const QString &djh, qint64 iid);
// The list's delete: the note's waybills back in stock with an empty fhdh, then its header
// and rows, in one transaction.
void deleteNote(const QString &djh);
// The waybill list's delete of a waybill with its receipts, in one transaction. A waybill that
// a stored note or an open editor carries stays: the result is that note's number (empty when
// the waybill was deleted).
QString deleteWaybill(qint64 iid, const QString &djh);

} // namespace dispatchnote
