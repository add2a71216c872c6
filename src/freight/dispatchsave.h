#pragma once

#include "common/documentversion.h"
#include "freight/dispatchrow.h"
#include "freight/dispatchscratch.h"
#include "freight/dispatchwaybills.h"

#include <QString>
#include <QVector>

class Connection;
struct SaveInputs;

// The saves of loading-and-dispatch notes on the business database. Each is one transaction
// that takes its turn with the other workstations (retried once when one got in the way), on
// the connection its caller gives; the workstation's journal is settled on the local one.
namespace dispatchnote {

struct StoreOptions
{
    OpenedVersion opened;      // the stored header the editor opened or stored (iid 0: a new note)
    bool withReceipts = false; // rows carry their waybill's receipts (the close-time save)
    bool storeVehicle = false; // the vehicle list keeps the plate, owner and telephone
    QString holder;            // the editor whose picks the rows carry
};

struct StoreResult
{
    QString djh;             // the number the note was stored under
    qint64 iid = 0;          // the header row it was stored as
    qint64 version = 0;      // the version it was stored with
    bool replaced = false;   // a stored note of that number was replaced
    bool renumbered = false; // a new note whose number another note had taken meanwhile

    // What the editor holds once the note is stored, so that it can save it again.
    OpenedVersion held() const { return {iid, version}; }
};

// Stores the note in one transaction on the business database. The stored note the options name
// is replaced only while its header row still holds the version the editor opened: that version
// moves on first, in the same turn; a note another workstation saved or deleted meanwhile throws
// DocumentChanged and nothing is written. The replaced header keeps its row, the rows' receipt-
// return tick and flag are carried over by waybill (a typed row's flag from the scratch row),
// every row is inserted with the waybill's settlement and parties, then the header and optionally
// the vehicle (its stored remark and kind kept). A row's waybill is taken only from stock, from
// the options' holder, or from the stored note being replaced; one that another note or another
// editor holds is refused. A new note is stored at version 1; one whose number another note took
// meanwhile gets a fresh number, drawn for the inputs' operator and day, and its waybills follow.
// The stored waybills are held by no editor. Journalled waybills the note no longer carries go
// back to stock in the same transaction.
StoreResult storeNote(const SaveInputs &inputs,
                      Connection &local,
                      const DispatchNoteHeader &header,
                      const QVector<DispatchRow> &rows,
                      const StoreOptions &options);
// Removes a stored note's header and rows (the editor closed on a note without rows) while its
// header row still holds the version the editor opened (else DocumentChanged, nothing written),
// and gives back the journalled waybills, in one transaction.
void removeStoredNote(const SaveInputs &inputs,
                      Connection &local,
                      const QString &djh,
                      const OpenedVersion &opened);
// The list's delete: the note's waybills back in stock with an empty fhdh, then its header
// and rows, in one transaction.
void deleteNote(Connection &server, const QString &djh);
// The receipt-return screen's flag: sets shf of the stored rows `iids` to `returned`, in one
// transaction in the notes' turn; a row gone meanwhile is left out. A note's save keeps the flag
// of a row that carries a waybill, but writes a hand-typed row's flag back from the editor's own
// copy: a flag that changes on such a row moves its note's version (stamped with the operator of
// `inputs`), so an editor that opened the note before is refused instead.
void setReturnedFlag(const SaveInputs &inputs,
                     const QVector<qint64> &iids,
                     const QString &returned);
// The waybill list's delete of a waybill with its receipts, in one transaction. A waybill that
// a stored note or an open editor carries stays: the result is that note's number (empty when
// the waybill was deleted).
QString deleteWaybill(Connection &server, qint64 iid, const QString &djh);

} // namespace dispatchnote
