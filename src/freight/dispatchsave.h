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
};

class Query;

// Binds a row's own values: hwbh, hwmc, js, zl, tj, yfje, bzsm, sfxhd, yfcdf.
void bindRowGoods(Query &q, const DispatchRow &row);
// Binds the header's values: djh, drq, toaddr, cphm, czxm, lxdh, the five amounts, bzsm.
void bindNoteHeader(Query &q, const DispatchNoteHeader &header);

// Goods status texts of x_tyb.hwzt.
QString inStockStatus();    // "在库"
QString dispatchedStatus(); // "已发货"

// Statements on the workstation's scratch rows (x_fhmxbls, shown through qfhmxbd).
namespace dispatchscratch {

QString allRowsStatement(); // "select * from x_fhmxbls order by iid "
// Reopens qfhmxbd on all rows at its first row.
void reopenRows();
// Appends blank rows carrying the note number (in one local transaction).
void appendBlankRows(const QString &djh, int count);
void clearRows();
// Drops the rows without goods name or without waybill number.
void removeBlankRows();
// Every row in iid order.
QVector<DispatchRow> readRows();
// Writes one edited cell of a row (column of x_fhmxbls) by iid.
void writeCell(qint64 iid, const QString &field, const QVariant &value);
// Fills a row from a picked waybill: goods columns and tydjh.
void fillRowFromWaybill(qint64 iid, const DispatchRow &values);
void deleteRow(qint64 iid);
// A note that got another number: its rows and its hand-typed rows' waybill number follow.
void renumberRows(const QString &oldNumber, const QString &newNumber);
// Empties the scratch rows and copies the stored note's rows (in their stored order) into
// them, then appends 15 blank rows; one local transaction.
void copyStoredNote(const QString &djh, const QDate &drq);

} // namespace dispatchscratch

namespace dispatchnote {

// Marks the waybill dispatched on this note, only while it is still in stock, so two
// workstations can never load one waybill onto two notes. False when it was no longer in stock.
bool markWaybillDispatched(const QString &waybill, const QString &note);
// Takes back a pick whose scratch row could not be written: in stock again with the note
// number it had before.
void undoDispatch(const QString &waybill, const QString &previousNote);
// Puts a waybill back in stock as the note's row deletion does (fhdh keeps the note number);
// only a waybill this note carries is touched.
void returnWaybillToStock(const QString &waybill, const QString &note);
// Rows about to be discarded (reset): their picked waybills go back to stock with an empty
// fhdh unless a stored note carries them, so no waybill stays "已发货" on a note that was
// never stored.
void returnUnstoredPicks(const QVector<DispatchRow> &rows);

struct StoreOptions
{
    bool storedByEditor = false; // the editor holds this stored note: replace it by number
    bool withReceipts = false;   // rows carry their waybill's receipts (the close-time save)
    bool storeVehicle = false;   // the vehicle list keeps the plate, owner and telephone
};

struct StoreResult
{
    QString djh;           // the number the note was stored under
    bool replaced = false; // a stored note of that number was replaced
};

// Stores the note in one transaction on the business database: a stored note of its number is
// replaced (its rows' receipt-return tick and flag carried over by waybill), every row inserted
// with the waybill's settlement and parties, then the header and optionally the vehicle. A new
// note whose number another note took meanwhile gets a fresh number; its waybills follow.
StoreResult storeNote(const DispatchNoteHeader &header,
                      const QVector<DispatchRow> &rows,
                      const StoreOptions &options);
// Removes a stored note's header and rows (the editor closed on a note without rows).
void removeStoredNote(const QString &djh);
// The list's delete: the note's waybills back in stock with an empty fhdh, then its header
// and rows, in one transaction.
void deleteNote(const QString &djh);

} // namespace dispatchnote
