#include "freight/dispatchediting.h"

#include "platform/sql/query.h"

using dispatchnote::CarriedEntries;
using dispatchnote::StoreOptions;
using dispatchnote::StoreResult;

namespace dispatchediting {

namespace {

// The rows a save stores: blank rows and rows without a goods name dropped first.
QVector<DispatchRow> rowsToStore(const QString &holder)
{
    dispatchscratch::removeBlankRows(holder);
    return dispatchscratch::readRows();
}

// The editor's stores replace the stored note it holds, and its picks are its own.
StoreOptions editorOptions(qint64 storedIid, const QString &holder)
{
    StoreOptions options;
    options.storedIid = storedIid;
    options.holder = holder;
    return options;
}

StoreResult store(const DispatchNoteHeader &header,
                  const QVector<DispatchRow> &rows,
                  const StoreOptions &options)
{
    const StoreResult stored = dispatchnote::storeNote(header, rows, options);
    // A new note that went under a fresh number: its rows follow, for the print and the close.
    if (stored.djh != header.djh)
        dispatchscratch::renumberRows(header.djh, stored.djh);
    return stored;
}

} // namespace

QString discardRows(const QString &holder)
{
    const QString rowsHolder = holder.isEmpty() ? dispatchscratch::lastHolder() : holder;
    dispatchscratch::journalAndClearRows(rowsHolder);
    dispatchnote::settleJournal(CarriedEntries::Forget);
    return holder.isEmpty() ? dispatchscratch::newHolder() : holder;
}

DispatchRow pickedRow(const Query &picker)
{
    DispatchRow picked = rowGoods(picker);
    picked.tydjh = picker.text(QStringLiteral("djh"));
    return picked;
}

bool pick(const WaybillPick &pick, const QString &holder)
{
    const QString &waybill = pick.picked.tydjh;
    // The journal learns of the pick (and of the waybill the row gives up) before the server
    // does, so a crash at any point leaves something to recover from.
    QVector<JournalEntry> entries{{0, pick.note, waybill, QString(), holder}};
    const bool replaces = !pick.rowWaybill.isEmpty()
                          && pick.rowWaybill.compare(pick.note, Qt::CaseInsensitive) != 0
                          && pick.rowWaybill.compare(waybill, Qt::CaseInsensitive) != 0;
    if (replaces)
        entries.append({0, pick.note, pick.rowWaybill, pick.note, holder});
    dispatchscratch::journal(entries);
    if (!dispatchnote::markWaybillDispatched(waybill, pick.note, holder)) {
        dispatchnote::settleJournal(CarriedEntries::Keep);
        return false;
    }
    try {
        dispatchscratch::fillRowFromWaybill(pick.rowIid, pick.picked);
    } catch (...) {
        dispatchnote::undoDispatch(waybill, pick.previousNote, holder);
        throw;
    }
    // The waybill the row carried goes back as deleting the row would, unless the stored note
    // still carries it: then it waits for a save that no longer does.
    dispatchnote::settleJournal(CarriedEntries::Keep);
    return true;
}

void deleteRow(qint64 iid, const QString &holder)
{
    dispatchscratch::deleteRow(iid, holder);
    dispatchnote::settleJournal(CarriedEntries::Keep);
}

void dropBlankRows(const QString &holder)
{
    dispatchscratch::removeBlankRows(holder);
    dispatchnote::settleJournal(CarriedEntries::Keep);
}

std::optional<StoreResult>
save(const DispatchNoteHeader &header, qint64 storedIid, const QString &holder)
{
    const QVector<DispatchRow> rows = rowsToStore(holder);
    if (rows.isEmpty()) {
        dispatchnote::settleJournal(CarriedEntries::Keep);
        return std::nullopt;
    }
    StoreOptions options = editorOptions(storedIid, holder);
    options.storeVehicle = true;
    return store(header, rows, options);
}

std::optional<StoreResult> close(const QString &djh,
                                 qint64 storedIid,
                                 const QString &holder,
                                 const std::function<DispatchNoteHeader()> &header)
{
    const QVector<DispatchRow> rows = rowsToStore(holder);
    if (rows.isEmpty()) {
        // A stored note whose rows were all deleted goes; a new note without rows stores
        // nothing and deletes nothing (its number may be another workstation's note).
        if (storedIid != 0)
            dispatchnote::removeStoredNote(djh, storedIid);
        else
            dispatchnote::settleJournal(CarriedEntries::Forget);
        return std::nullopt;
    }
    StoreOptions options = editorOptions(storedIid, holder);
    options.withReceipts = true;
    return store(header(), rows, options);
}

} // namespace dispatchediting
