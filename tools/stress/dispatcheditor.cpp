/*
 * Replays one workstation's dispatch note editor through the dispatchediting and dispatchscratch
 * calls. Between steps it keeps the note's header, the stored version it opened (m_opened) and the
 * editor's holder. start must run first, because it settles what the workstation's last editor
 * left and takes the holder that later steps pass on. save and close run through the save log's
 * record, and adoptStored or resetNote sets up the editor for what follows. closeAndStartAgain
 * retries a refused close after deleting the rows that refusedRows picks out of the refusal text.
 */
#include "dispatcheditor.h"

#include "common/numbering.h"
#include "freight/dispatchediting.h"
#include "platform/error.h"

#include <QSet>

#include <algorithm>

namespace {

const QString noRows = QStringLiteral("至少输入一行记录！");
// The header table that carries a note's version, as the save log names the kind.
const QString noteKind = QStringLiteral("x_fhhzb");

} // namespace

DispatchEditorSteps::DispatchEditorSteps(const SaveInputs &inputs,
                                         Connection &local,
                                         const QString &plate,
                                         SaveLog &saves)
    : m_inputs(inputs)
    , m_local(local)
    , m_plate(plate)
    , m_saves(saves)
{
}

void DispatchEditorSteps::start()
{
    // The result of settling the previous editor's journal and rows becomes this editor's holder
    // for every later pick, deletion and save.
    m_holder = dispatchediting::discardRows(m_inputs.business, m_local, QString());
    resetNote();
}

void DispatchEditorSteps::resetNote()
{
    // The whole header is cleared before numbering, so no field of the previous note carries over;
    // with m_opened emptied, the next save stores a new note.
    m_header = DispatchNoteHeader{};
    m_header.djh = NextDispatchNumber(m_inputs);
    m_header.drq = m_inputs.day;
    m_header.toaddr = QStringLiteral("广州");
    m_header.cphm = m_plate;
    m_header.czxm = QStringLiteral("赵师傅");
    m_opened = {};
    dispatchscratch::clearRows(m_local);
    // The scratch rows are replaced by 30 blank rows under the new number.
    dispatchscratch::appendBlankRows(m_local, m_header.djh, 30);
}

qint64 DispatchEditorSteps::rowId(int row) const
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows(m_local);
    // An index outside the scratch rows gives iid 0, which deleteRow and clearGoodsName treat as
    // no row.
    return row >= 0 && row < rows.size() ? rows.at(row).iid : 0;
}

bool DispatchEditorSteps::pick(int row, const DispatchRow &picked, const QString &previousNote)
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows(m_local);
    if (row < 0 || row >= rows.size())
        return false;
    // The pick carries the scratch row's iid and current waybill, the note's number, the choice
    // and the picker's previous fhdh, under this editor's holder.
    return dispatchediting::pick(
        m_inputs.business,
        m_local,
        {rows.at(row).iid, rows.at(row).tydjh, m_header.djh, picked, previousNote},
        m_holder);
}

void DispatchEditorSteps::deleteRow(int row)
{
    const qint64 iid = rowId(row);
    if (iid != 0)
        dispatchediting::deleteRow(m_inputs.business, m_local, iid, m_holder);
}

void DispatchEditorSteps::clearGoodsName(int row)
{
    const qint64 iid = rowId(row);
    if (iid != 0)
        dispatchscratch::writeCell(m_local, iid, QStringLiteral("hwmc"), QString());
}

void DispatchEditorSteps::preview()
{
    // If no rows remain once the blank ones are dropped, the preview is refused with the same
    // message as an empty save; otherwise 15 blank rows are added back for further typing.
    dispatchediting::dropBlankRows(m_inputs.business, m_local, m_holder);
    if (dispatchscratch::readRows(m_local).isEmpty())
        throw Error(noRows);
    dispatchscratch::appendBlankRows(m_local, m_header.djh, 15);
}

void DispatchEditorSteps::adoptStored(const dispatchnote::StoreResult &stored)
{
    // After a store the editor holds the row just stored, with its version and number, so the next
    // save opens that version.
    m_opened = stored.held();
    m_header.djh = stored.djh;
}

void DispatchEditorSteps::save()
{
    std::optional<dispatchnote::StoreResult> stored;
    try {
        // record gets the opened version before the save runs, so the log ties the outcome to the
        // version it started from.
        stored = m_saves.record(noteKind, m_opened, [this] {
            return dispatchediting::save(m_inputs, m_local, m_header, m_opened, m_holder);
        });
    } catch (const DocumentChanged &) {
        // Told so, the clerk closes the editor and opens the note again as it is stored now.
        openStoredNote(m_opened.iid);
        throw;
    }
    // An empty result means nothing was stored, which the editor refuses as a note without rows.
    if (!stored)
        throw Error(noRows);
    adoptStored(*stored);
    if (stored->replaced) {
        close();
        start();
        return;
    }
    resetNote();
}

void DispatchEditorSteps::close()
{
    try {
        const auto stored = m_saves.record(noteKind, m_opened, [this] {
            return dispatchediting::close(
                m_inputs, m_local, m_header.djh, m_opened, m_holder, [this] { return m_header; });
        });
        if (stored)
            adoptStored(*stored);
        else
            m_opened = {};
    } catch (const DocumentChanged &) {
        // Asked whether to close without storing, the clerk says yes: the rows go, as after a
        // reset.
        dispatchediting::discardRows(m_inputs.business, m_local, m_holder);
        m_opened = {};
    }
}

// The rows the clerk deletes after the close was refused: those whose waybill is gone, on
// another note, held by another workstation's editor under the same number, or on a second
// row, and the last one carrying the waybill the refusal names.
QVector<int> DispatchEditorSteps::refusedRows(const QString &refusal) const
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows(m_local);
    QSet<QString> seen;
    QVector<int> refused;
    int named = -1;
    for (int row = 0; row < rows.size(); ++row) {
        // The number is lower-cased so the duplicate check treats the same waybill typed in
        // different case as one.
        const QString waybill = rows.at(row).tydjh.toLower();
        if (!carriesWaybill(rows.at(row)))
            continue;
        if (refusal.contains(waybill, Qt::CaseInsensitive))
            named = row;
        const dispatchnote::WaybillMark mark = dispatchnote::markOf(m_inputs.business, waybill);
        const bool gone = !mark.found;
        const bool heldElsewhere = !mark.holder.isEmpty() && !mark.heldBy(m_holder);
        // A waybill counts as elsewhere when it is dispatched on another note, or on this note
        // while a different holder has it.
        const bool elsewhere = mark.hwzt == dispatchedStatus()
                               && (!mark.dispatchedOn(m_header.djh) || heldElsewhere);
        // Only the second and later rows of a waybill are refused as duplicates; the first is
        // kept.
        if (gone || elsewhere || seen.contains(waybill))
            refused.append(row);
        seen.insert(waybill);
    }
    // The named row is added and the list re-sorted, so the bottom-up deletion still keeps the
    // remaining indices valid.
    if (named >= 0 && !refused.contains(named)) {
        refused.append(named);
        std::sort(refused.begin(), refused.end());
    }
    return refused;
}

void DispatchEditorSteps::closeAndStartAgain()
{
    // Attempts 0, 1 and 2 are allowed and the third refusal is rethrown; a DatabaseError is
    // rethrown at once, with no rows deleted.
    for (int attempt = 0;; ++attempt) {
        QString refusal;
        try {
            close();
            start();
            return;
        } catch (const DatabaseError &) {
            throw;
        } catch (const Error &error) {
            if (attempt == 2)
                throw;
            refusal = error.message();
        }
        // From the bottom up, so the rows above keep their places.
        const QVector<int> refused = refusedRows(refusal);
        for (auto row = refused.crbegin(); row != refused.crend(); ++row)
            deleteRow(*row);
    }
}

void DispatchEditorSteps::openStoredNote(qint64 iid)
{
    close();
    start();
    const auto stored = dispatchediting::openStoredNote(m_inputs.business, m_local, iid);
    // If the note was deleted meanwhile, the editor stays on the new note that start prepared.
    if (!stored)
        return;
    m_header = stored->header;
    m_opened = stored->opened;
}
