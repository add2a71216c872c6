/*
 * Moves waybills' goods status in x_tyb as dispatch notes pick, store and drop them. A pick marks
 * a waybill dispatched on the shown number and held by an editor token, storing a note claims it
 * under the stored number with no holder, and dropped picks go into the local journal. Settling
 * gives a journalled waybill back to stock only when its server mark still shows the entry's note
 * and holder and nothing carries it. Each update repeats the conditions it was decided on in its
 * where clause, so a change by another workstation between the read and the write touches zero
 * rows.
 */
#include "freight/dispatchwaybills.h"

#include "freight/dispatchscratch.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

namespace dispatchnote {

bool markWaybillDispatched(Connection &server,
                           const QString &waybill,
                           const QString &note,
                           const QString &holder)
{
    Query q(&server, QStringLiteral("markWaybillDispatched"));
    setStatement(q,
                 QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :holder "
                                "where djh= :djh and hwzt= :instock "));
    q.setText(QStringLiteral("hwzt"), dispatchedStatus());
    q.setText(QStringLiteral("fhdh"), note);
    q.setText(QStringLiteral("holder"), holder);
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("instock"), inStockStatus());
    // execute yields the affected row count, so false means the in-stock condition no longer held
    // and another pick got the waybill first.
    return q.execute() > 0;
}

void undoDispatch(Connection &server,
                  const QString &waybill,
                  const QString &previousNote,
                  const QString &holder)
{
    Query q(&server, QStringLiteral("undoDispatch"));
    setStatement(
        q,
        QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :none "
                       "where djh= :djh and hwzt= :dispatched and dispatch_holder= :holder "));
    q.setText(QStringLiteral("hwzt"), inStockStatus());
    q.setText(QStringLiteral("fhdh"), previousNote);
    q.setText(QStringLiteral("none"), QString());
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("dispatched"), dispatchedStatus());
    q.setText(QStringLiteral("holder"), holder);
    // The where clause needs the dispatched status and this holder, so if a store or another
    // editor took the waybill meanwhile, nothing changes; the count is not checked.
    q.execute();
}

const QStringList &noteTables()
{
    static const QStringList tables
        = {QStringLiteral("x_fhhzb"), QStringLiteral("x_fhmxb"), QStringLiteral("x_tyb")};
    return tables;
}

bool WaybillMark::dispatchedOn(const QString &note) const
{
    // Numbers compare case-insensitively, so "FH01" on the server matches a note shown as "fh01".
    return hwzt == dispatchedStatus() && fhdh.compare(note, Qt::CaseInsensitive) == 0;
}

bool WaybillMark::heldBy(const QString &editor) const
{
    // Two empty strings compare equal, so a waybill held by no editor counts as held by an empty
    // editor token.
    return holder.compare(editor, Qt::CaseInsensitive) == 0;
}

WaybillMark markOf(const Query &row)
{
    WaybillMark mark;
    // With no row the mark keeps found false and empty hwzt, fhdh and holder.
    if (!row.isEmpty()) {
        mark.found = true;
        mark.hwzt = row.text(QStringLiteral("hwzt"));
        mark.fhdh = row.text(QStringLiteral("fhdh"));
        mark.holder = row.text(QStringLiteral("dispatch_holder"));
    }
    return mark;
}

WaybillMark markOf(Connection &server, const QString &waybill)
{
    Query q(&server, QStringLiteral("markOf"));
    setStatement(q, QStringLiteral("select hwzt,fhdh,dispatch_holder from x_tyb where djh= :djh "));
    q.setText(QStringLiteral("djh"), waybill);
    q.open();
    const WaybillMark mark = markOf(q);
    q.close();
    return mark;
}

namespace {

bool storedNoteCarries(Connection &server, const QString &note, const QString &waybill)
{
    Query q(&server, QStringLiteral("storedNoteCarries"));
    setStatement(q,
                 QStringLiteral("select count(*) as expr1001 from x_fhmxb where djh= :djh "
                                "and tydjh= :tydjh "));
    q.setText(QStringLiteral("djh"), note);
    q.setText(QStringLiteral("tydjh"), waybill);
    q.open();
    // Reads the count back under its alias; any matching x_fhmxb row means the stored note still
    // carries the waybill.
    const bool stored = q.toInt(QStringLiteral("expr1001")) > 0;
    q.close();
    return stored;
}

void settleJournalOnce(Connection &server, Connection &local, CarriedEntries carried)
{
    // An empty journal returns before a server turn is taken, so no note tables are locked for
    // nothing.
    if (dispatchscratch::journalEntries(local).isEmpty())
        return;
    // The turn covers the note tables, so no save or delete can change the notes, their rows or
    // the waybills while the entries are checked and given back.
    WriteTurn transaction(server, noteTables());
    const QVector<qint64> settled = returnJournalledWaybills(server, local, carried);
    transaction.commit();
    // Forgotten only once the server agreed; a crash before this settles them again.
    dispatchscratch::forget(local, settled);
}

} // namespace

// The proposed number alone proves nothing: another editor may show the same one, so a waybill
// held by another editor is that editor's, never given back from here.
QVector<qint64>
returnJournalledWaybills(Connection &server, Connection &local, CarriedEntries carried)
{
    QVector<qint64> settled;
    Query update(&server, QStringLiteral("update"));
    for (const JournalEntry &entry : dispatchscratch::journalEntries(local)) {
        const WaybillMark mark = markOf(server, entry.tydjh);
        const bool heldElsewhere = !mark.holder.isEmpty() && !mark.heldBy(entry.holder);
        // Settled without an update: a waybill no longer dispatched on the entry's note, one
        // another editor holds, or one a scratch row picked again.
        if (!mark.dispatchedOn(entry.djh) || heldElsewhere
            || dispatchscratch::carries(local, entry.tydjh)) {
            settled.append(entry.iid);
            continue;
        }
        // The stored note still has the waybill, so it is not given back; Keep leaves the entry so
        // a later settle can return it once the note drops the row, Forget drops it.
        if (storedNoteCarries(server, entry.djh, entry.tydjh)) {
            if (carried == CarriedEntries::Forget)
                settled.append(entry.iid);
            continue;
        }
        // The where clause repeats the note, status and holder just read, so a waybill changed
        // since markOf stays untouched; it goes back to stock with entry.fhdh, the note number it
        // had before the pick.
        setStatement(
            update,
            QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :newfhdh,dispatch_holder= :none "
                           "where djh= :djh and fhdh= :fhdh and hwzt= :dispatched "
                           "and dispatch_holder= :holder "));
        update.setText(QStringLiteral("hwzt"), inStockStatus());
        update.setText(QStringLiteral("newfhdh"), entry.fhdh);
        update.setText(QStringLiteral("none"), QString());
        update.setText(QStringLiteral("djh"), entry.tydjh);
        update.setText(QStringLiteral("fhdh"), entry.djh);
        update.setText(QStringLiteral("dispatched"), dispatchedStatus());
        // Binds the holder as the server spells it, which passed the case-insensitive check, or
        // empty when no editor holds it.
        update.setText(QStringLiteral("holder"), mark.holder);
        update.execute();
        // Settled even when the update touched no row, since the waybill had then already moved
        // elsewhere.
        settled.append(entry.iid);
    }
    return settled;
}

QStringList storedWaybills(Connection &server, const QString &djh)
{
    Query rows(&server, QStringLiteral("storedWaybills"));
    setStatement(rows, QStringLiteral("select tydjh from x_fhmxb where djh= :djh order by iid "));
    rows.setText(QStringLiteral("djh"), djh);
    rows.open();
    QStringList waybills;
    for (rows.first(); !rows.eof(); rows.next()) {
        // Lower case so the list matches ClaimingNote::replaced, which claimWaybill checks with
        // lowered numbers.
        const QString waybill = rows.text(QStringLiteral("tydjh")).toLower();
        // Rows carriesWaybill rejects are left out, and a waybill on several rows is listed once,
        // at its first row.
        if (carriesWaybill(waybill, djh) && !waybills.contains(waybill))
            waybills.append(waybill);
    }
    rows.close();
    return waybills;
}

void giveBackStoredWaybills(Connection &server,
                            const QStringList &waybills,
                            const QString &note,
                            const QString &fhdh)
{
    Query q(&server, QStringLiteral("giveBackStoredWaybills"));
    setStatement(
        q,
        QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh where djh= :djh "
                       "and fhdh= :note and hwzt= :dispatched and dispatch_holder= :none "));
    for (const QString &waybill : waybills) {
        q.setText(QStringLiteral("hwzt"), inStockStatus());
        q.setText(QStringLiteral("fhdh"), fhdh);
        q.setText(QStringLiteral("djh"), waybill);
        q.setText(QStringLiteral("note"), note);
        q.setText(QStringLiteral("dispatched"), dispatchedStatus());
        q.setText(QStringLiteral("none"), QString());
        // Each waybill is its own statement; one that no longer matches changes nothing and raises
        // no error.
        q.execute();
    }
}

// A stored note carries only waybills dispatched on it and held by no editor. A waybill in
// stock is taken (another workstation holding the same stored note may have given it back);
// one dispatched on the shown number is taken only from this editor's pick or from the stored
// note being replaced: another editor may show the same number. A waybill that is gone stays
// only as a row the replaced note already had. Everything else is refused.
void claimWaybill(Connection &server,
                  const QString &waybill,
                  const WaybillMark &mark,
                  const ClaimingNote &note)
{
    // A waybill with no row passes only when the replaced stored note had it, and then nothing is
    // updated.
    if (!mark.found) {
        // Given back by another workstation's save of this note and then deleted meanwhile.
        if (!note.replaced.contains(waybill.toLower()))
            throw Error(
                QStringLiteral("托运单%1已被删除，请先从本发货单中删除这一行！").arg(waybill));
        return;
    }
    Query q(&server, QStringLiteral("claimWaybill"));
    // In stock or with no status: taken whoever held it, and the where clause excludes dispatched
    // so a concurrent pick leaves zero rows.
    if (mark.hwzt != dispatchedStatus()) {
        setStatement(
            q,
            QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :none "
                           "where djh= :djh and (hwzt is null or hwzt<> :dispatched) "));
        q.setText(QStringLiteral("hwzt"), dispatchedStatus());
    } else if (!mark.dispatchedOn(note.shown)) {
        throw Error(QStringLiteral("托运单%1已装在装车发货单%2上，请先从本发货单中删除这一行！")
                        .arg(waybill, mark.fhdh));
    } else if (mark.heldBy(note.holder)
               || (mark.holder.isEmpty() && note.replaced.contains(waybill.toLower()))) {
        setStatement(q,
                     QStringLiteral("update x_tyb set fhdh= :fhdh,dispatch_holder= :none "
                                    "where djh= :djh and hwzt= :dispatched and fhdh= :shown "
                                    "and dispatch_holder= :holder "));
        q.setText(QStringLiteral("shown"), note.shown);
        q.setText(QStringLiteral("holder"), mark.holder);
    } else {
        throw Error(QStringLiteral("托运单%1已被其他工作站装在同号的装车发货单%2上，"
                                   "请先从本发货单中删除这一行！")
                        .arg(waybill, mark.fhdh));
    }
    // Bound after the branch because every update statement above uses these four parameters.
    q.setText(QStringLiteral("fhdh"), note.storedAs);
    q.setText(QStringLiteral("none"), QString());
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("dispatched"), dispatchedStatus());
    // Zero rows: a pick elsewhere marked it between the read and this statement.
    if (q.execute() == 0)
        throw Error(
            QStringLiteral("托运单%1的货物状态已被其他工作站改变，请重新保存！").arg(waybill));
}

// Each takes its turn and is run once more when another workstation got in the way.
void settleJournal(Connection &server, Connection &local, CarriedEntries carried)
{
    // The lambda captures by reference, and each retry repeats the whole pass, including the
    // empty-journal check and the reread of every mark.
    retryingTurnConflicts(server, [&] { settleJournalOnce(server, local, carried); });
}

} // namespace dispatchnote
