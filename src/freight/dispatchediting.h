#pragma once

#include "freight/dispatchsave.h"

#include <functional>
#include <optional>

class Connection;
class Query;
struct SaveInputs;

// The dispatch-note editor's steps without its widgets, each on the workstation's scratch rows,
// its journal and the server in the one order that a kill at any point can recover from. The
// editor runs them; so does every other caller that must meet other workstations exactly as
// the editor does. `holder` is the editor's holder token. Each step runs on the business
// (`server`, or that of `inputs`) and local connections its caller gives.
namespace dispatchediting {

// The reset ("重填") and the start of every editor: the scratch rows are thrown away and the
// waybills no stored note carries go back. An editor without a holder yet takes the rows as the
// last editor of this workstation left them (after a crash too) and gets a new holder. Returns
// the editor's holder.
QString discardRows(Connection &server, Connection &local, const QString &holder);

// What the editor takes from the picker's current row: the goods and the waybill's number.
DispatchRow pickedRow(const Query &picker);

// A waybill the picker offered, going onto one scratch row of the editor's note.
struct WaybillPick
{
    qint64 rowIid = 0;
    QString rowWaybill;   // the row's tydjh before the pick
    QString note;         // the number the editor shows
    DispatchRow picked;   // see pickedRow
    QString previousNote; // the waybill's fhdh as the picker listed it
};

// Journals the pick, marks the waybill and fills the row; a waybill the row carried goes back
// unless the stored note carries it. False when another editor dispatched the waybill first:
// then nothing of the pick is left.
bool pick(Connection &server, Connection &local, const WaybillPick &pick, const QString &holder);

// "删除一行": the row goes, and its waybill back unless the stored note carries it.
void deleteRow(Connection &server, Connection &local, qint64 iid, const QString &holder);

// Before a preview: blank rows and rows without a goods name go, with their picks.
void dropBlankRows(Connection &server, Connection &local, const QString &holder);

// A stored note opened for change (the list's "修改"): the header row `iid` and the version it
// holds, read together, and its rows copied into the scratch table with 15 blank rows below
// them. Nothing when the note is gone.
struct StoredNote
{
    DispatchNoteHeader header;
    OpenedVersion opened;
};
std::optional<StoredNote> openStoredNote(Connection &server, Connection &local, qint64 iid);

// "保存": blank rows go and the rest is stored; the scratch rows follow a fresh number. Nothing
// when no row is left: the picks cleared went back, those the stored note carries wait for the
// close. `opened` is the stored note the editor holds with its version, iid 0 for a new note; a
// note changed or deleted elsewhere since throws DocumentChanged and nothing is written.
std::optional<dispatchnote::StoreResult> save(const SaveInputs &inputs,
                                              Connection &local,
                                              const DispatchNoteHeader &header,
                                              const OpenedVersion &opened,
                                              const QString &holder);

// The close-time save: the note is stored as it stands, with its receipts; the header is read
// only then. Nothing when no row is left: a stored note is removed, a new one stores nothing.
// Like the save, it throws DocumentChanged for a note changed or deleted elsewhere.
std::optional<dispatchnote::StoreResult> close(const SaveInputs &inputs,
                                               Connection &local,
                                               const QString &djh,
                                               const OpenedVersion &opened,
                                               const QString &holder,
                                               const std::function<DispatchNoteHeader()> &header);

} // namespace dispatchediting
