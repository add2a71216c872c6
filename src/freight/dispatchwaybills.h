#pragma once

#include "freight/dispatchrow.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class Query;

// The goods status of waybills on the business database as dispatch notes move them: marked
// "已发货" on a note and held by the editor that picked them, taken by the note that stores them,
// given back to stock when nothing carries them any more. Each statement runs on the business
// connection its caller gives; the journal is read and settled on the local one.
namespace dispatchnote {

// Marks the waybill dispatched on this note and held by the editor `holder`, only while it is
// still in stock, so two workstations can never load one waybill onto two notes, even under one
// proposed number. False when it was no longer in stock.
bool markWaybillDispatched(Connection &server,
                           const QString &waybill,
                           const QString &note,
                           const QString &holder = QString());
// Takes back a pick whose scratch row could not be written: in stock again with the note
// number it had before, while the holder still holds it.
void undoDispatch(Connection &server,
                  const QString &waybill,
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
void settleJournal(Connection &server, Connection &local, CarriedEntries carried);

// ---- the steps the note saves share, each inside the caller's turn ----

// The tables a note's save and delete lock to take their turn: the notes, their rows and the
// waybills whose status and note number they set. The count, the replace and a fresh number
// see every note stored before them.
const QStringList &noteTables();

// The goods status of a waybill as the server has it; found is false when there is no waybill.
struct WaybillMark
{
    bool found = false;
    QString hwzt, fhdh, holder;

    bool dispatchedOn(const QString &note) const;
    bool heldBy(const QString &editor) const;
};

// The mark of the current row of a query on x_tyb that selects hwzt, fhdh and dispatch_holder;
// not found when the query found no row.
WaybillMark markOf(const Query &row);
// The mark of the waybill as the server has it now.
WaybillMark markOf(Connection &server, const QString &waybill);

// Who a row's waybill may be taken from by the note being stored.
struct ClaimingNote
{
    QString shown;        // the number the editor showed, which its picks carry
    QString storedAs;     // the number the note is stored under
    QString holder;       // the editor whose picks the rows carry
    QStringList replaced; // waybills of the stored note being replaced, lower case
};

// Takes the waybill, as its mark was read, for the note being stored: dispatched on the stored
// number and held by no editor. Refuses (Error) a waybill that is gone, on another note, held by
// another editor, or changed by another workstation since the mark was read.
void claimWaybill(Connection &server,
                  const QString &waybill,
                  const WaybillMark &mark,
                  const ClaimingNote &note);

// Inside the caller's server transaction, after the notes were locked: gives back the
// journalled waybills that nothing carries any more; the entries that are settled, to be
// forgotten once the transaction is committed.
QVector<qint64>
returnJournalledWaybills(Connection &server, Connection &local, CarriedEntries carried);

// The waybills of the stored note's rows, typed rows left out, in lower case.
QStringList storedWaybills(Connection &server, const QString &djh);

// Waybills a stored note carried and carries no more go back to stock with fhdh as given. One
// that an editor holds under the same number is that editor's pick, not the note's: it stays.
void giveBackStoredWaybills(Connection &server,
                            const QStringList &waybills,
                            const QString &note,
                            const QString &fhdh);

} // namespace dispatchnote
