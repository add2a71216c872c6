#include "dispatcheditor.h"

#include "common/numbering.h"
#include "platform/error.h"
#include "platform/sql/query.h"

using dispatchnote::CarriedEntries;

DispatchRow pickedWaybill(const Query &picker)
{
    DispatchRow picked;
    picked.hwbh = picker.text(QStringLiteral("hwbh"));
    picked.hwmc = picker.text(QStringLiteral("hwmc"));
    picked.js = picker.toFloat(QStringLiteral("js"));
    picked.zl = picker.toFloat(QStringLiteral("zl"));
    picked.tj = picker.toFloat(QStringLiteral("tj"));
    picked.yfje = picker.toFloat(QStringLiteral("yfje"));
    picked.bzsm = picker.text(QStringLiteral("bzsm"));
    picked.sfxhd = picker.text(QStringLiteral("sfxhd"));
    picked.yfcdf = picker.text(QStringLiteral("yfcdf"));
    picked.tydjh = picker.text(QStringLiteral("djh"));
    return picked;
}

DispatchEditorSteps::DispatchEditorSteps(const QString &plate)
    : m_plate(plate)
{
}

void DispatchEditorSteps::start()
{
    dispatchscratch::journalAndClearRows();
    dispatchnote::settleJournal(CarriedEntries::Forget);
    resetNote();
}

void DispatchEditorSteps::resetNote()
{
    m_header = DispatchNoteHeader{};
    m_header.djh = NextDispatchNumber();
    m_header.drq = QDate::currentDate();
    m_header.toaddr = QStringLiteral("广州");
    m_header.cphm = m_plate;
    m_header.czxm = QStringLiteral("赵师傅");
    m_storedNote = false;
    dispatchscratch::clearRows();
    dispatchscratch::appendBlankRows(m_header.djh, 30);
}

qint64 DispatchEditorSteps::rowId(int row) const
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    return row >= 0 && row < rows.size() ? rows.at(row).iid : 0;
}

bool DispatchEditorSteps::pick(int row, const DispatchRow &picked, const QString &previousNote)
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    if (row < 0 || row >= rows.size())
        return false;
    const qint64 iid = rows.at(row).iid;
    const QString rowWaybill = rows.at(row).tydjh;
    const QString &note = m_header.djh;

    // Journalled before the server is told, so a kill at any point leaves something to recover.
    QVector<JournalEntry> entries{{0, note, picked.tydjh, QString()}};
    const bool replaces = !rowWaybill.isEmpty()
                          && rowWaybill.compare(note, Qt::CaseInsensitive) != 0
                          && rowWaybill.compare(picked.tydjh, Qt::CaseInsensitive) != 0;
    if (replaces)
        entries.append({0, note, rowWaybill, note});
    dispatchscratch::journal(entries);
    if (!dispatchnote::markWaybillDispatched(picked.tydjh, note)) {
        dispatchnote::settleJournal(CarriedEntries::Keep);
        return false;
    }

    try {
        dispatchscratch::fillRowFromWaybill(iid, picked);
    } catch (...) {
        dispatchnote::undoDispatch(picked.tydjh, previousNote);
        throw;
    }
    dispatchnote::settleJournal(CarriedEntries::Keep);
    return true;
}

void DispatchEditorSteps::deleteRow(int row)
{
    const qint64 iid = rowId(row);
    if (iid == 0)
        return;
    dispatchscratch::deleteRow(iid);
    dispatchnote::settleJournal(CarriedEntries::Keep);
}

void DispatchEditorSteps::clearGoodsName(int row)
{
    const qint64 iid = rowId(row);
    if (iid != 0)
        dispatchscratch::writeCell(iid, QStringLiteral("hwmc"), QString());
}

void DispatchEditorSteps::preview()
{
    dispatchscratch::removeBlankRows();
    dispatchnote::settleJournal(CarriedEntries::Keep);
    if (dispatchscratch::readRows().isEmpty())
        throw Error(QStringLiteral("至少输入一行记录！"));
    dispatchscratch::appendBlankRows(m_header.djh, 15);
}

void DispatchEditorSteps::adoptNumber(const QString &djh)
{
    m_storedNote = true;
    if (djh == m_header.djh)
        return;
    dispatchscratch::renumberRows(m_header.djh, djh);
    m_header.djh = djh;
}

void DispatchEditorSteps::save()
{
    dispatchscratch::removeBlankRows();
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    if (rows.isEmpty()) {
        dispatchnote::settleJournal(CarriedEntries::Keep);
        throw Error(QStringLiteral("至少输入一行记录！"));
    }
    dispatchnote::StoreOptions options;
    options.storedByEditor = m_storedNote;
    options.storeVehicle = true;
    const dispatchnote::StoreResult stored = dispatchnote::storeNote(m_header, rows, options);
    adoptNumber(stored.djh);
    if (stored.replaced) {
        close();
        start();
        return;
    }
    resetNote();
}

void DispatchEditorSteps::close()
{
    dispatchscratch::removeBlankRows();
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    if (rows.isEmpty()) {
        if (m_storedNote)
            dispatchnote::removeStoredNote(m_header.djh);
        else
            dispatchnote::settleJournal(CarriedEntries::Forget);
        m_storedNote = false;
        return;
    }
    dispatchnote::StoreOptions options;
    options.storedByEditor = m_storedNote;
    options.withReceipts = true;
    adoptNumber(dispatchnote::storeNote(m_header, rows, options).djh);
}

void DispatchEditorSteps::openStoredNote(const DispatchNoteHeader &header)
{
    close();
    start();
    dispatchscratch::copyStoredNote(header.djh, header.drq);
    m_header = header;
    m_storedNote = true;
}
