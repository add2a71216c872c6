#include "freight/dispatchediting.h"

#include "common/saveinputs.h"
#include "platform/sql/query.h"

using dispatchnote::CarriedEntries;
using dispatchnote::StoreOptions;
using dispatchnote::StoreResult;

namespace dispatchediting {

namespace {

// The rows a save stores: blank rows and rows without a goods name dropped first.
QVector<DispatchRow> rowsToStore(Connection &local, const QString &holder)
{
    dispatchscratch::removeBlankRows(local, holder);
    return dispatchscratch::readRows(local);
}

// The editor's stores replace the stored note it holds, and its picks are its own.
StoreOptions editorOptions(const OpenedVersion &opened, const QString &holder)
{
    StoreOptions options;
    options.opened = opened;
    options.holder = holder;
    return options;
}

StoreResult store(const SaveInputs &inputs,
                  Connection &local,
                  const DispatchNoteHeader &header,
                  const QVector<DispatchRow> &rows,
                  const StoreOptions &options)
{
    const StoreResult stored = dispatchnote::storeNote(inputs, local, header, rows, options);
    // A new note that went under a fresh number: its rows follow, for the print and the close.
    if (stored.djh != header.djh)
        dispatchscratch::renumberRows(local, header.djh, stored.djh);
    return stored;
}

} // namespace

QString discardRows(Connection &server, Connection &local, const QString &holder)
{
    const QString rowsHolder = holder.isEmpty() ? dispatchscratch::lastHolder(local) : holder;
    dispatchscratch::journalAndClearRows(local, rowsHolder);
    dispatchnote::settleJournal(server, local, CarriedEntries::Forget);
    return holder.isEmpty() ? dispatchscratch::newHolder(local) : holder;
}

DispatchRow pickedRow(const Query &picker)
{
    DispatchRow picked = rowGoods(picker);
    picked.tydjh = picker.text(QStringLiteral("djh"));
    return picked;
}

bool pick(Connection &server, Connection &local, const WaybillPick &pick, const QString &holder)
{
    const QString &waybill = pick.picked.tydjh;
    // The journal learns of the pick (and of the waybill the row gives up) before the server
    // does, so a crash at any point leaves something to recover from.
    QVector<JournalEntry> entries{{0, pick.note, waybill, QString(), holder}};
    const bool replaces = carriesWaybill(pick.rowWaybill, pick.note)
                          && pick.rowWaybill.compare(waybill, Qt::CaseInsensitive) != 0;
    if (replaces)
        entries.append({0, pick.note, pick.rowWaybill, pick.note, holder});
    dispatchscratch::journal(local, entries);
    if (!dispatchnote::markWaybillDispatched(server, waybill, pick.note, holder)) {
        dispatchnote::settleJournal(server, local, CarriedEntries::Keep);
        return false;
    }
    try {
        dispatchscratch::fillRowFromWaybill(local, pick.rowIid, pick.picked);
    } catch (...) {
        dispatchnote::undoDispatch(server, waybill, pick.previousNote, holder);
        throw;
    }
    // The waybill the row carried goes back as deleting the row would, unless the stored note
    // still carries it: then it waits for a save that no longer does.
    dispatchnote::settleJournal(server, local, CarriedEntries::Keep);
    return true;
}

void deleteRow(Connection &server, Connection &local, qint64 iid, const QString &holder)
{
    dispatchscratch::deleteRow(local, iid, holder);
    dispatchnote::settleJournal(server, local, CarriedEntries::Keep);
}

void dropBlankRows(Connection &server, Connection &local, const QString &holder)
{
    dispatchscratch::removeBlankRows(local, holder);
    dispatchnote::settleJournal(server, local, CarriedEntries::Keep);
}

std::optional<StoredNote> openStoredNote(Connection &server, Connection &local, qint64 iid)
{
    Query q(&server, QStringLiteral("openStoredNote"));
    setStatement(q, QStringLiteral("select * from x_fhhzb where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    const StoredNote note{noteHeaderOf(q), {iid, q.toInt(QStringLiteral("row_version"))}};
    q.close();
    dispatchscratch::copyStoredNote(server, local, note.header.djh, note.header.drq);
    return note;
}

std::optional<StoreResult> save(const SaveInputs &inputs,
                                Connection &local,
                                const DispatchNoteHeader &header,
                                const OpenedVersion &opened,
                                const QString &holder)
{
    const QVector<DispatchRow> rows = rowsToStore(local, holder);
    if (rows.isEmpty()) {
        dispatchnote::settleJournal(inputs.business, local, CarriedEntries::Keep);
        return std::nullopt;
    }
    StoreOptions options = editorOptions(opened, holder);
    options.storeVehicle = true;
    return store(inputs, local, header, rows, options);
}

std::optional<StoreResult> close(const SaveInputs &inputs,
                                 Connection &local,
                                 const QString &djh,
                                 const OpenedVersion &opened,
                                 const QString &holder,
                                 const std::function<DispatchNoteHeader()> &header)
{
    const QVector<DispatchRow> rows = rowsToStore(local, holder);
    if (rows.isEmpty()) {
        // A stored note whose rows were all deleted goes; a new note without rows stores
        // nothing and deletes nothing (its number may be another workstation's note).
        if (opened.iid != 0)
            dispatchnote::removeStoredNote(inputs, local, djh, opened);
        else
            dispatchnote::settleJournal(inputs.business, local, CarriedEntries::Forget);
        return std::nullopt;
    }
    StoreOptions options = editorOptions(opened, holder);
    options.withReceipts = true;
    return store(inputs, local, header(), rows, options);
}

} // namespace dispatchediting
