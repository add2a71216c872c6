#include "freight/dispatchsave.h"

#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "data/dbhouse.h"
#include "freight/waybillsave.h"
#include "platform/error.h"
#include "platform/text/conversions.h"

#include <QHash>
#include <QSet>
#include <QUuid>

QString inStockStatus()
{
    return QStringLiteral("在库");
}

QString dispatchedStatus()
{
    return QStringLiteral("已发货");
}

namespace {

const QString scratchInsert = QStringLiteral(
    "insert into x_fhmxbls(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf,tydjh,shf)"
    " values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,:yfcdf,:tydjh,:shf)");

DispatchRow rowOf(const Query &q)
{
    DispatchRow row = rowGoods(q);
    if (q.hasField(QStringLiteral("iid")))
        row.iid = q.toInt(QStringLiteral("iid"));
    row.djh = q.text(QStringLiteral("djh"));
    row.tydjh = q.text(QStringLiteral("tydjh"));
    if (q.hasField(QStringLiteral("shf")))
        row.shf = q.text(QStringLiteral("shf"));
    return row;
}

void runOn(Query &q, const QString &statement)
{
    q.close();
    q.setSql(statement);
}

// A row that carries a picked waybill, not a blank or hand-typed one (those keep the note
// number in tydjh).
bool carriesWaybill(const DispatchRow &row)
{
    return !row.tydjh.isEmpty() && row.tydjh.compare(row.djh, Qt::CaseInsensitive) != 0;
}

JournalEntry journalEntryOf(const DispatchRow &row, const QString &fhdh, const QString &holder)
{
    return {0, row.djh, row.tydjh, fhdh, holder};
}

qint64 storedNoteIid(const QString &djh)
{
    return storedHeaderIid(QStringLiteral("x_fhhzb"), QStringLiteral("djh"), djh);
}

void deleteHeaderAndRows(const QString &djh)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("deleteHeaderAndRows"));
    runOn(q, QStringLiteral("delete from x_fhhzb where djh= :djh "));
    q.setText(QStringLiteral("djh"), djh);
    q.execute();
    runOn(q, QStringLiteral("delete from x_fhmxb where djh= :djh "));
    q.setText(QStringLiteral("djh"), djh);
    q.execute();
}

// The tables a note's save and delete lock to take their turn: the notes, their rows and the
// waybills whose status and note number they set. The count, the replace and a fresh number
// see every note stored before them.
const QStringList noteTables
    = {QStringLiteral("x_fhhzb"), QStringLiteral("x_fhmxb"), QStringLiteral("x_tyb")};

struct ReturnFlags
{
    bool sfxz = false;
    QString shf;
};

} // namespace

void bindRowGoods(Query &q, const DispatchRow &row)
{
    q.setText(QStringLiteral("hwbh"), row.hwbh);
    q.setText(QStringLiteral("hwmc"), row.hwmc);
    q.setFloat(QStringLiteral("js"), row.js);
    q.setFloat(QStringLiteral("zl"), row.zl);
    q.setFloat(QStringLiteral("tj"), row.tj);
    setMoney(q, QStringLiteral("yfje"), row.yfje);
    q.setText(QStringLiteral("bzsm"), row.bzsm);
    q.setText(QStringLiteral("sfxhd"), row.sfxhd);
    q.setText(QStringLiteral("yfcdf"), row.yfcdf);
}

DispatchRow rowGoods(const Query &q)
{
    DispatchRow row;
    row.hwbh = q.text(QStringLiteral("hwbh"));
    row.hwmc = q.text(QStringLiteral("hwmc"));
    row.bzsm = q.text(QStringLiteral("bzsm"));
    row.sfxhd = q.text(QStringLiteral("sfxhd"));
    row.yfcdf = q.text(QStringLiteral("yfcdf"));
    row.js = valueToFloat(q.value(QStringLiteral("js")));
    row.zl = valueToFloat(q.value(QStringLiteral("zl")));
    row.tj = valueToFloat(q.value(QStringLiteral("tj")));
    row.yfje = valueToFloat(q.value(QStringLiteral("yfje")));
    return row;
}

void bindNoteHeader(Query &q, const DispatchNoteHeader &header)
{
    q.setText(QStringLiteral("djh"), header.djh);
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("toaddr"), header.toaddr);
    q.setText(QStringLiteral("cphm"), header.cphm);
    q.setText(QStringLiteral("czxm"), header.czxm);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    setMoney(q, QStringLiteral("zxje"), header.zxje);
    setMoney(q, QStringLiteral("thje"), header.thje);
    setMoney(q, QStringLiteral("glje"), header.glje);
    setMoney(q, QStringLiteral("qtje"), header.qtje);
    setMoney(q, QStringLiteral("kzhjje"), header.kzhjje);
    q.setText(QStringLiteral("bzsm"), header.bzsm);
}

namespace dispatchscratch {

QString lastHolder()
{
    Query q(&dbhouse->bdado, QStringLiteral("lastHolder"));
    runOn(q, QStringLiteral("select holder from dispatch_holder order by iid desc "));
    q.open();
    const QString holder = q.isEmpty() ? QString() : q.text(QStringLiteral("holder"));
    q.close();
    return holder;
}

QString newHolder()
{
    // Random, so that no other workstation's editor, nor a restarted one, can hold the same.
    const QString holder = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Transaction transaction(dbhouse->bdado);
    Query q(&dbhouse->bdado, QStringLiteral("newHolder"));
    runOn(q, QStringLiteral("delete from dispatch_holder "));
    q.execute();
    runOn(q, QStringLiteral("insert into dispatch_holder(holder) values(:holder)"));
    q.setText(QStringLiteral("holder"), holder);
    q.execute();
    transaction.commit();
    return holder;
}

QString allRowsStatement()
{
    return QStringLiteral("select * from x_fhmxbls order by iid ");
}

void reopenRows()
{
    Query *q = dbhouse->qfhmxbd;
    q->close();
    q->setSql(allRowsStatement());
    q->open();
    q->first();
}

static void insertBlankRows(const QString &djh, int count)
{
    Query q(&dbhouse->bdado, QStringLiteral("insertBlankRows"));
    runOn(q, scratchInsert);
    q.setText(QStringLiteral("djh"), djh);
    q.setNull(QStringLiteral("drq"));
    for (const char *text : {"hwbh", "hwmc", "bzsm", "sfxhd", "yfcdf"})
        q.setText(QLatin1String(text), QString());
    for (const char *number : {"js", "zl", "tj", "yfje"})
        q.setNull(QLatin1String(number));
    q.setText(QStringLiteral("tydjh"), djh);
    q.setText(QStringLiteral("shf"), QString());
    for (int i = 0; i < count; ++i)
        q.execute();
}

void appendBlankRows(const QString &djh, int count)
{
    Transaction transaction(dbhouse->bdado);
    insertBlankRows(djh, count);
    transaction.commit();
}

void clearRows()
{
    Query q(&dbhouse->bdado, QStringLiteral("clearRows"));
    runOn(q, QStringLiteral("delete from x_fhmxbls "));
    q.execute();
}

void removeBlankRows(const QString &holder)
{
    Transaction transaction(dbhouse->bdado);
    // A picked row whose goods name was emptied is dropped too: its waybill must go back.
    Query dropped(&dbhouse->bdado, QStringLiteral("dropped"));
    runOn(dropped,
          QStringLiteral("select * from x_fhmxbls where (hwmc= :hwmc or hwmc is null) "
                         "and tydjh<> :tydjh and tydjh<>djh order by iid "));
    dropped.setText(QStringLiteral("hwmc"), QString());
    dropped.setText(QStringLiteral("tydjh"), QString());
    dropped.open();
    QVector<JournalEntry> entries;
    for (dropped.first(); !dropped.eof(); dropped.next())
        entries.append(journalEntryOf(rowOf(dropped), QString(), holder));
    dropped.close();
    journal(entries);

    Query q(&dbhouse->bdado, QStringLiteral("removeBlankRows"));
    runOn(q, QStringLiteral("delete from x_fhmxbls where hwmc= :hwmc "));
    q.setText(QStringLiteral("hwmc"), QString());
    q.execute();
    runOn(q, QStringLiteral("delete from x_fhmxbls where hwmc is null "));
    q.execute();
    runOn(q, QStringLiteral("delete from x_fhmxbls where tydjh= :tydjh "));
    q.setText(QStringLiteral("tydjh"), QString());
    q.execute();
    runOn(q, QStringLiteral("delete from x_fhmxbls where tydjh is null "));
    q.execute();
    transaction.commit();
}

void journalAndClearRows(const QString &holder)
{
    const QVector<DispatchRow> rows = readRows();
    Transaction transaction(dbhouse->bdado);
    QVector<JournalEntry> entries;
    for (const DispatchRow &row : rows) {
        if (carriesWaybill(row))
            entries.append(journalEntryOf(row, QString(), holder));
    }
    journal(entries);
    clearRows();
    transaction.commit();
}

bool carries(const QString &waybill)
{
    Query q(&dbhouse->bdado, QStringLiteral("carries"));
    runOn(q, QStringLiteral("select count(*) as expr1001 from x_fhmxbls where tydjh= :tydjh "));
    q.setText(QStringLiteral("tydjh"), waybill);
    q.open();
    const bool found = q.toInt(QStringLiteral("expr1001")) > 0;
    q.close();
    return found;
}

void journal(const QVector<JournalEntry> &entries)
{
    if (entries.isEmpty())
        return;
    Transaction transaction(dbhouse->bdado);
    Query q(&dbhouse->bdado, QStringLiteral("journal"));
    runOn(q,
          QStringLiteral("insert into dispatch_journal(djh,tydjh,fhdh,holder) "
                         "values(:djh,:tydjh,:fhdh,:holder)"));
    for (const JournalEntry &entry : entries) {
        q.setText(QStringLiteral("djh"), entry.djh);
        q.setText(QStringLiteral("tydjh"), entry.tydjh);
        q.setText(QStringLiteral("fhdh"), entry.fhdh);
        q.setText(QStringLiteral("holder"), entry.holder);
        q.execute();
    }
    q.close();
    transaction.commit();
}

QVector<JournalEntry> journalEntries()
{
    Query q(&dbhouse->bdado, QStringLiteral("journalEntries"));
    runOn(q, QStringLiteral("select * from dispatch_journal order by iid "));
    q.open();
    QVector<JournalEntry> entries;
    for (q.first(); !q.eof(); q.next()) {
        entries.append({q.toInt(QStringLiteral("iid")),
                        q.text(QStringLiteral("djh")),
                        q.text(QStringLiteral("tydjh")),
                        q.text(QStringLiteral("fhdh")),
                        q.text(QStringLiteral("holder"))});
    }
    q.close();
    return entries;
}

void forget(const QVector<qint64> &iids)
{
    if (iids.isEmpty())
        return;
    Transaction transaction(dbhouse->bdado);
    Query q(&dbhouse->bdado, QStringLiteral("forget"));
    runOn(q, QStringLiteral("delete from dispatch_journal where iid= :iid "));
    for (qint64 iid : iids) {
        q.setInt(QStringLiteral("iid"), iid);
        q.execute();
    }
    transaction.commit();
}

QVector<DispatchRow> readRows()
{
    Query q(&dbhouse->bdado, QStringLiteral("readRows"));
    runOn(q, allRowsStatement());
    q.open();
    QVector<DispatchRow> rows;
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        rows.append(rowOf(q));
    q.close();
    return rows;
}

void writeCell(qint64 iid, const QString &field, const QVariant &value)
{
    static const QStringList editable = {QStringLiteral("hwbh"),
                                         QStringLiteral("hwmc"),
                                         QStringLiteral("js"),
                                         QStringLiteral("zl"),
                                         QStringLiteral("tj"),
                                         QStringLiteral("yfje"),
                                         QStringLiteral("bzsm"),
                                         QStringLiteral("sfxhd"),
                                         QStringLiteral("yfcdf")};
    // The column name comes from this fixed list only, never from input.
    const int column = editable.indexOf(field);
    if (column < 0)
        throw Error(QStringLiteral("该列不能修改。"));
    Query q(&dbhouse->bdado, QStringLiteral("writeCell"));
    runOn(q,
          QStringLiteral("update x_fhmxbls set ") + editable.at(column)
              + QStringLiteral("= :v where iid= :iid "));
    if (value.isNull())
        q.setNull(QStringLiteral("v"));
    else
        q.setValue(QStringLiteral("v"), value);
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void fillRowFromWaybill(qint64 iid, const DispatchRow &values)
{
    Query q(&dbhouse->bdado, QStringLiteral("fillRowFromWaybill"));
    runOn(q,
          QStringLiteral("update x_fhmxbls set hwbh= :hwbh,hwmc= :hwmc,js= :js,zl= :zl,tj= :tj,"
                         "yfje= :yfje,bzsm= :bzsm,sfxhd= :sfxhd,yfcdf= :yfcdf,tydjh= :tydjh "
                         "where iid= :iid "));
    bindRowGoods(q, values);
    q.setText(QStringLiteral("tydjh"), values.tydjh);
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void deleteRow(qint64 iid, const QString &holder)
{
    Query q(&dbhouse->bdado, QStringLiteral("deleteRow"));
    runOn(q, QStringLiteral("select * from x_fhmxbls where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.open();
    const DispatchRow row = q.isEmpty() ? DispatchRow{} : rowOf(q);
    q.close();

    // The row deletion gives its waybill back with the note number kept in fhdh.
    Transaction transaction(dbhouse->bdado);
    if (carriesWaybill(row))
        journal({journalEntryOf(row, row.djh, holder)});
    Query del(&dbhouse->bdado, QStringLiteral("deleteRow"));
    runOn(del, QStringLiteral("delete from x_fhmxbls where iid= :iid "));
    del.setInt(QStringLiteral("iid"), iid);
    del.execute();
    transaction.commit();
}

void renumberRows(const QString &oldNumber, const QString &newNumber)
{
    Transaction transaction(dbhouse->bdado);
    Query q(&dbhouse->bdado, QStringLiteral("renumberRows"));
    runOn(q, QStringLiteral("update x_fhmxbls set tydjh= :new where tydjh= :old "));
    q.setText(QStringLiteral("new"), newNumber);
    q.setText(QStringLiteral("old"), oldNumber);
    q.execute();
    runOn(q, QStringLiteral("update x_fhmxbls set djh= :new where djh= :old "));
    q.setText(QStringLiteral("new"), newNumber);
    q.setText(QStringLiteral("old"), oldNumber);
    q.execute();
    transaction.commit();
}

void copyStoredNote(const QString &djh, const QDate &drq)
{
    // The rows keep the order in which they were stored.
    Query stored(&dbhouse->adoacccon, QStringLiteral("stored"));
    runOn(stored, QStringLiteral("select * from x_fhmxb where djh= :djh order by iid "));
    stored.setText(QStringLiteral("djh"), djh);
    stored.open();
    QVector<DispatchRow> rows;
    for (stored.first(); !stored.eof(); stored.next())
        rows.append(rowOf(stored));
    stored.close();

    Transaction transaction(dbhouse->bdado);
    clearRows();
    Query q(&dbhouse->bdado, QStringLiteral("copyStoredNote"));
    runOn(q, scratchInsert);
    q.setText(QStringLiteral("djh"), djh);
    q.setDate(QStringLiteral("drq"), drq);
    for (const DispatchRow &row : rows) {
        bindRowGoods(q, row);
        q.setText(QStringLiteral("tydjh"), row.tydjh);
        q.setText(QStringLiteral("shf"), row.shf);
        q.execute();
    }
    insertBlankRows(djh, 15);
    transaction.commit();
}

} // namespace dispatchscratch

namespace dispatchnote {

bool markWaybillDispatched(const QString &waybill, const QString &note, const QString &holder)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("markWaybillDispatched"));
    runOn(q,
          QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :holder "
                         "where djh= :djh and hwzt= :instock "));
    q.setText(QStringLiteral("hwzt"), dispatchedStatus());
    q.setText(QStringLiteral("fhdh"), note);
    q.setText(QStringLiteral("holder"), holder);
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("instock"), inStockStatus());
    return q.execute() > 0;
}

void undoDispatch(const QString &waybill, const QString &previousNote, const QString &holder)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("undoDispatch"));
    runOn(q,
          QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :none "
                         "where djh= :djh and hwzt= :dispatched and dispatch_holder= :holder "));
    q.setText(QStringLiteral("hwzt"), inStockStatus());
    q.setText(QStringLiteral("fhdh"), previousNote);
    q.setText(QStringLiteral("none"), QString());
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("dispatched"), dispatchedStatus());
    q.setText(QStringLiteral("holder"), holder);
    q.execute();
}

namespace {

bool storedNoteCarries(const QString &note, const QString &waybill)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("storedNoteCarries"));
    runOn(q,
          QStringLiteral("select count(*) as expr1001 from x_fhmxb where djh= :djh "
                         "and tydjh= :tydjh "));
    q.setText(QStringLiteral("djh"), note);
    q.setText(QStringLiteral("tydjh"), waybill);
    q.open();
    const bool stored = q.toInt(QStringLiteral("expr1001")) > 0;
    q.close();
    return stored;
}

// The goods status of a waybill as the server has it; found is false when there is no waybill.
struct WaybillMark
{
    bool found = false;
    QString hwzt, fhdh, holder;

    bool dispatchedOn(const QString &note) const
    {
        return hwzt == dispatchedStatus() && fhdh.compare(note, Qt::CaseInsensitive) == 0;
    }
    bool heldBy(const QString &editor) const
    {
        return holder.compare(editor, Qt::CaseInsensitive) == 0;
    }
};

WaybillMark markOf(const QString &waybill)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("markOf"));
    runOn(q, QStringLiteral("select hwzt,fhdh,dispatch_holder from x_tyb where djh= :djh "));
    q.setText(QStringLiteral("djh"), waybill);
    q.open();
    WaybillMark mark;
    if (!q.isEmpty()) {
        mark.found = true;
        mark.hwzt = q.text(QStringLiteral("hwzt"));
        mark.fhdh = q.text(QStringLiteral("fhdh"));
        mark.holder = q.text(QStringLiteral("dispatch_holder"));
    }
    q.close();
    return mark;
}

// Inside the caller's server transaction, after the notes were locked: gives back the
// journalled waybills that nothing carries any more; the entries that are settled. The
// proposed number alone proves nothing: another editor may show the same one, so a waybill
// held by another editor is that editor's, never given back from here.
QVector<qint64> returnJournalledWaybills(CarriedEntries carried)
{
    QVector<qint64> settled;
    Query update(&dbhouse->adoacccon, QStringLiteral("update"));
    for (const JournalEntry &entry : dispatchscratch::journalEntries()) {
        const WaybillMark mark = markOf(entry.tydjh);
        const bool heldElsewhere = !mark.holder.isEmpty() && !mark.heldBy(entry.holder);
        if (!mark.dispatchedOn(entry.djh) || heldElsewhere
            || dispatchscratch::carries(entry.tydjh)) {
            settled.append(entry.iid);
            continue;
        }
        if (storedNoteCarries(entry.djh, entry.tydjh)) {
            if (carried == CarriedEntries::Forget)
                settled.append(entry.iid);
            continue;
        }
        runOn(update,
              QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :newfhdh,dispatch_holder= :none "
                             "where djh= :djh and fhdh= :fhdh and hwzt= :dispatched "
                             "and dispatch_holder= :holder "));
        update.setText(QStringLiteral("hwzt"), inStockStatus());
        update.setText(QStringLiteral("newfhdh"), entry.fhdh);
        update.setText(QStringLiteral("none"), QString());
        update.setText(QStringLiteral("djh"), entry.tydjh);
        update.setText(QStringLiteral("fhdh"), entry.djh);
        update.setText(QStringLiteral("dispatched"), dispatchedStatus());
        update.setText(QStringLiteral("holder"), mark.holder);
        update.execute();
        settled.append(entry.iid);
    }
    return settled;
}

// Learns the note's vehicle; the plate's stored remark and kind stay.
void learnVehicle(const DispatchNoteHeader &header)
{
    Query kept(&dbhouse->adoacccon, QStringLiteral("kept"));
    runOn(kept, QStringLiteral("select bzsm,cllx from w_clxxb where cphm= :cphm order by iid "));
    kept.setText(QStringLiteral("cphm"), header.cphm);
    kept.open();
    const QString bzsm = kept.isEmpty() ? QString() : kept.text(QStringLiteral("bzsm"));
    const QString cllx = kept.isEmpty() ? QString() : kept.text(QStringLiteral("cllx"));
    kept.close();

    Query q(&dbhouse->adoacccon, QStringLiteral("learnVehicle"));
    runOn(q, QStringLiteral("delete from w_clxxb where cphm= :cphm "));
    q.setText(QStringLiteral("cphm"), header.cphm);
    q.execute();
    Query insert(&dbhouse->adoacccon, QStringLiteral("learnVehicle"));
    insert.addSql(QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm,cllx)"));
    insert.addSql(QStringLiteral(" values(:cphm,:czxm,:lxdh,:bzsm,:cllx) "));
    insert.setText(QStringLiteral("cphm"), header.cphm);
    insert.setText(QStringLiteral("czxm"), header.czxm);
    insert.setText(QStringLiteral("lxdh"), header.lxdh);
    insert.setText(QStringLiteral("bzsm"), bzsm);
    insert.setText(QStringLiteral("cllx"), cllx);
    insert.execute();
}

// The waybills of the stored note's rows, typed rows left out, in lower case.
QStringList storedWaybills(const QString &djh)
{
    Query rows(&dbhouse->adoacccon, QStringLiteral("storedWaybills"));
    runOn(rows, QStringLiteral("select tydjh from x_fhmxb where djh= :djh order by iid "));
    rows.setText(QStringLiteral("djh"), djh);
    rows.open();
    QStringList waybills;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString waybill = rows.text(QStringLiteral("tydjh")).toLower();
        if (!waybill.isEmpty() && waybill.compare(djh, Qt::CaseInsensitive) != 0
            && !waybills.contains(waybill))
            waybills.append(waybill);
    }
    rows.close();
    return waybills;
}

// Waybills a stored note carried and carries no more go back to stock with fhdh as given. One
// that an editor holds under the same number is that editor's pick, not the note's: it stays.
void giveBackStoredWaybills(const QStringList &waybills, const QString &note, const QString &fhdh)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("giveBackStoredWaybills"));
    runOn(q,
          QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh where djh= :djh "
                         "and fhdh= :note and hwzt= :dispatched and dispatch_holder= :none "));
    for (const QString &waybill : waybills) {
        q.setText(QStringLiteral("hwzt"), inStockStatus());
        q.setText(QStringLiteral("fhdh"), fhdh);
        q.setText(QStringLiteral("djh"), waybill);
        q.setText(QStringLiteral("note"), note);
        q.setText(QStringLiteral("dispatched"), dispatchedStatus());
        q.setText(QStringLiteral("none"), QString());
        q.execute();
    }
}

// Who a row's waybill may be taken from by the note being stored.
struct ClaimingNote
{
    QString shown;        // the number the editor showed, which its picks carry
    QString storedAs;     // the number the note is stored under
    QString holder;       // the editor whose picks the rows carry
    QStringList replaced; // waybills of the stored note being replaced, lower case
};

// A stored note carries only waybills dispatched on it and held by no editor. A waybill in
// stock is taken (another workstation holding the same stored note may have given it back);
// one dispatched on the shown number is taken only from this editor's pick or from the stored
// note being replaced: another editor may show the same number. A waybill that is gone stays
// only as a row the replaced note already had. Everything else is refused.
void claimWaybill(const QString &waybill, const WaybillMark &mark, const ClaimingNote &note)
{
    if (!mark.found) {
        // Given back by another workstation's save of this note and then deleted meanwhile.
        if (!note.replaced.contains(waybill.toLower()))
            throw Error(
                QStringLiteral("托运单%1已被删除，请先从本发货单中删除这一行！").arg(waybill));
        return;
    }
    Query q(&dbhouse->adoacccon, QStringLiteral("claimWaybill"));
    if (mark.hwzt != dispatchedStatus()) {
        runOn(q,
              QStringLiteral("update x_tyb set hwzt= :hwzt,fhdh= :fhdh,dispatch_holder= :none "
                             "where djh= :djh and (hwzt is null or hwzt<> :dispatched) "));
        q.setText(QStringLiteral("hwzt"), dispatchedStatus());
    } else if (!mark.dispatchedOn(note.shown)) {
        throw Error(QStringLiteral("托运单%1已装在装车发货单%2上，请先从本发货单中删除这一行！")
                        .arg(waybill, mark.fhdh));
    } else if (mark.heldBy(note.holder)
               || (mark.holder.isEmpty() && note.replaced.contains(waybill.toLower()))) {
        runOn(q,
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
    q.setText(QStringLiteral("fhdh"), note.storedAs);
    q.setText(QStringLiteral("none"), QString());
    q.setText(QStringLiteral("djh"), waybill);
    q.setText(QStringLiteral("dispatched"), dispatchedStatus());
    // Zero rows: a pick elsewhere marked it between the read and this statement.
    if (q.execute() == 0)
        throw Error(
            QStringLiteral("托运单%1的货物状态已被其他工作站改变，请重新保存！").arg(waybill));
}

} // namespace

static void settleJournalOnce(CarriedEntries carried)
{
    if (dispatchscratch::journalEntries().isEmpty())
        return;
    Connection &server = dbhouse->adoacccon;
    WriteTurn transaction(server, noteTables);
    const QVector<qint64> settled = returnJournalledWaybills(carried);
    transaction.commit();
    // Forgotten only once the server agreed; a crash before this settles them again.
    dispatchscratch::forget(settled);
}

static StoreResult storeNoteOnce(const DispatchNoteHeader &header,
                                 const QVector<DispatchRow> &rows,
                                 const StoreOptions &options)
{
    Connection &server = dbhouse->adoacccon;
    StoreResult result{header.djh, false, false};

    WriteTurn transaction(server, noteTables);

    QHash<QString, ReturnFlags> returnFlags;
    const qint64 storedIid = storedNoteIid(header.djh);
    if (storedIid != 0) {
        if (storedIid == options.storedIid) {
            // The receipt-return screen's tick and flag belong to the waybill's row: keep them.
            Query q(&dbhouse->adoacccon, QStringLiteral("storeNoteOnce"));
            runOn(q, QStringLiteral("select tydjh,sfxz,shf from x_fhmxb where djh= :djh "));
            q.setText(QStringLiteral("djh"), header.djh);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const QString tydjh = q.text(QStringLiteral("tydjh")).toLower();
                if (!tydjh.isEmpty() && tydjh.compare(header.djh, Qt::CaseInsensitive) != 0)
                    returnFlags.insert(
                        tydjh, {q.toBool(QStringLiteral("sfxz")), q.text(QStringLiteral("shf"))});
            }
            q.close();
            deleteHeaderAndRows(header.djh);
            result.replaced = true;
        } else {
            // Another note holds the number: stored by another editor under the number this
            // one drew, or after the note this editor opened was deleted elsewhere. That note
            // stays, and the waybills this editor picked follow its note to a fresh number.
            result.djh = NextDispatchNumber(sessionInputs());
            result.renumbered = true;
        }
    }
    const ClaimingNote claiming{header.djh, result.djh, options.holder, returnFlags.keys()};
    QSet<QString> claimed;

    Query waybill(&dbhouse->adoacccon, QStringLiteral("waybill"));
    Query receipts(&dbhouse->adoacccon, QStringLiteral("receipts"));
    Query insert(&dbhouse->adoacccon, QStringLiteral("storeNoteOnce"));
    for (const DispatchRow &row : rows) {
        const QString tydjh
            = row.tydjh.compare(header.djh, Qt::CaseInsensitive) == 0 ? result.djh : row.tydjh;
        runOn(waybill, QStringLiteral("select * from x_tyb where djh= :djh "));
        waybill.setText(QStringLiteral("djh"), row.tydjh);
        waybill.open();
        const bool found = !waybill.isEmpty();
        QString parties[5];
        const char *partyFields[5] = {"jsfs", "shdw", "shlxdh", "fhdw", "fhlxdh"};
        for (int i = 0; i < 5; ++i)
            parties[i] = found ? waybill.text(QLatin1String(partyFields[i])) : QString();
        WaybillMark mark;
        if (found) {
            mark = {true,
                    waybill.text(QStringLiteral("hwzt")),
                    waybill.text(QStringLiteral("fhdh")),
                    waybill.text(QStringLiteral("dispatch_holder"))};
        }
        waybill.close();
        if (carriesWaybill(row)) {
            // Only after another workstation gave the waybill back can the editor pick it
            // onto a second row.
            if (claimed.contains(row.tydjh.toLower()))
                throw Error(
                    QStringLiteral("托运单%1在本发货单上有两行，请删除其中一行！").arg(row.tydjh));
            claimWaybill(row.tydjh, mark, claiming);
            claimed.insert(row.tydjh.toLower());
        }

        double received = 0;
        if (options.withReceipts) {
            runOn(receipts,
                  QStringLiteral("select sum(hkje) as expr1001 from dd_hkb where qkdh= :qkdh "));
            receipts.setText(QStringLiteral("qkdh"), row.tydjh);
            receipts.open();
            received = receipts.toFloat(QStringLiteral("expr1001"));
            receipts.close();
        }

        insert.close();
        insert.clearSql();
        insert.addSql(QStringLiteral(
            "insert into x_fhmxb(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf   "));
        insert.addSql(QStringLiteral(
            ",yfkje,wfkje,toaddr,jsfs,shdw,shlxdh,fhdw,fhlxdh,cphm,czxm,lxdh,tydjh,sfxz,shf ) "));
        insert.addSql(QStringLiteral(
            " values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,:yfcdf  "));
        insert.addSql(QStringLiteral(",:yfkje,:wfkje,:toaddr,:jsfs,:shdw,:shlxdh,:fhdw,:fhlxdh,"
                                     ":cphm,:czxm,:lxdh,:tydjh,:sfxz,:shf ) "));
        insert.setText(QStringLiteral("djh"), result.djh);
        insert.setDate(QStringLiteral("drq"), header.drq);
        bindRowGoods(insert, row);
        insert.setFloat(QStringLiteral("yfkje"), roundToCent(received));
        insert.setFloat(QStringLiteral("wfkje"),
                        options.withReceipts ? fromCents(toCents(row.yfje) - toCents(received))
                                             : 0);
        insert.setText(QStringLiteral("toaddr"), header.toaddr);
        for (int i = 0; i < 5; ++i)
            insert.setText(QLatin1String(partyFields[i]), parties[i]);
        insert.setText(QStringLiteral("cphm"), header.cphm);
        insert.setText(QStringLiteral("czxm"), header.czxm);
        insert.setText(QStringLiteral("lxdh"), header.lxdh);
        insert.setText(QStringLiteral("tydjh"), tydjh);
        // A typed row has no waybill to find its stored flag by: its scratch row carries it.
        const ReturnFlags flags = carriesWaybill(row) ? returnFlags.value(row.tydjh.toLower())
                                                      : ReturnFlags{false, row.shf};
        insert.setBool(QStringLiteral("sfxz"), flags.sfxz);
        insert.setText(QStringLiteral("shf"), flags.shf);
        insert.execute();
    }

    insert.close();
    insert.clearSql();
    // The replaced header keeps its row, so an editor on another workstation that holds the
    // same note still replaces it, and one that holds a deleted note never does.
    const bool keepsRow = result.replaced;
    insert.addSql(
        QStringLiteral("insert into x_fhhzb(") + (keepsRow ? QStringLiteral("iid,") : QString())
        + QStringLiteral("djh,drq,toaddr,cphm,czxm,lxdh,zxje,thje,glje,qtje,kzhjje,bzsm)"));
    insert.addSql(QStringLiteral(" values(") + (keepsRow ? QStringLiteral(":iid,") : QString())
                  + QStringLiteral(":djh,:drq,:toaddr,:cphm,:czxm,:lxdh,:zxje,:thje,:glje,:qtje,"
                                   ":kzhjje,:bzsm) "));
    if (keepsRow)
        insert.setInt(QStringLiteral("iid"), storedIid);
    bindNoteHeader(insert, header);
    insert.setText(QStringLiteral("djh"), result.djh);
    insert.execute();
    result.iid = storedNoteIid(result.djh);

    if (options.storeVehicle)
        learnVehicle(header);
    insert.close();

    const QVector<qint64> settled = returnJournalledWaybills(CarriedEntries::Forget);
    // What the replaced note carried and this one does not goes back, also what another
    // workstation holding the same note had stored on it.
    QStringList dropped;
    for (auto flags = returnFlags.cbegin(); flags != returnFlags.cend(); ++flags) {
        if (!claimed.contains(flags.key()))
            dropped.append(flags.key());
    }
    giveBackStoredWaybills(dropped, header.djh, header.djh);
    transaction.commit();
    dispatchscratch::forget(settled);
    return result;
}

static void removeStoredNoteOnce(const QString &djh, qint64 iid)
{
    Connection &server = dbhouse->adoacccon;
    WriteTurn transaction(server, noteTables);
    // A note that took the number after this one was deleted elsewhere is not this editor's.
    const bool held = storedNoteIid(djh) == iid;
    const QStringList waybills = held ? storedWaybills(djh) : QStringList();
    if (held)
        deleteHeaderAndRows(djh);
    const QVector<qint64> settled = returnJournalledWaybills(CarriedEntries::Forget);
    // Rows another workstation stored on the note go back too, not only this editor's.
    giveBackStoredWaybills(waybills, djh, djh);
    transaction.commit();
    dispatchscratch::forget(settled);
}

static void deleteNoteOnce(const QString &djh)
{
    Connection &server = dbhouse->adoacccon;
    WriteTurn transaction(server, noteTables);
    // The note's own rows, read inside the transaction, decide which waybills go back.
    giveBackStoredWaybills(storedWaybills(djh), djh, QString());
    deleteHeaderAndRows(djh);
    transaction.commit();
}

static QString deleteWaybillOnce(qint64 iid, const QString &djh)
{
    Connection &server = dbhouse->adoacccon;
    // Saves take the same turn, so no note can store the waybill between the check and the
    // delete, and no receipt of it can be stored or deleted half-way.
    WriteTurn transaction(server, noteTables + waybillTables());
    Query q(&dbhouse->adoacccon, QStringLiteral("deleteWaybillOnce"));
    runOn(q, QStringLiteral("select djh from x_fhmxb where tydjh= :tydjh order by djh "));
    q.setText(QStringLiteral("tydjh"), djh);
    q.open();
    const QString storedNote = q.isEmpty() ? QString() : q.text(QStringLiteral("djh"));
    q.close();
    if (!storedNote.isEmpty())
        return storedNote;

    Query del(&dbhouse->adoacccon, QStringLiteral("deleteWaybillOnce"));
    runOn(del, QStringLiteral("delete from dd_hkb where qkdh= :qkdh "));
    del.setText(QStringLiteral("qkdh"), djh);
    del.execute();
    // A pick marks the waybill with one statement; the delete skips a waybill so marked.
    runOn(del,
          QStringLiteral("delete from x_tyb where iid= :iid and (hwzt is null or hwzt<> :hwzt) "));
    del.setInt(QStringLiteral("iid"), iid);
    del.setText(QStringLiteral("hwzt"), dispatchedStatus());
    if (del.execute() == 0) {
        runOn(q, QStringLiteral("select hwzt,fhdh from x_tyb where iid= :iid "));
        q.setInt(QStringLiteral("iid"), iid);
        q.open();
        const QString editorNote = q.isEmpty() ? QString() : q.text(QStringLiteral("fhdh"));
        q.close();
        if (!editorNote.isEmpty())
            return editorNote;
    }
    transaction.commit();
    return {};
}

// Each of these takes its turn and is run once more when another workstation got in the way.
void settleJournal(CarriedEntries carried)
{
    retryingTurnConflicts(dbhouse->adoacccon, [&] { settleJournalOnce(carried); });
}

StoreResult storeNote(const DispatchNoteHeader &header,
                      const QVector<DispatchRow> &rows,
                      const StoreOptions &options)
{
    return retryingTurnConflicts(dbhouse->adoacccon,
                                 [&] { return storeNoteOnce(header, rows, options); });
}

void removeStoredNote(const QString &djh, qint64 iid)
{
    retryingTurnConflicts(dbhouse->adoacccon, [&] { removeStoredNoteOnce(djh, iid); });
}

void deleteNote(const QString &djh)
{
    retryingTurnConflicts(dbhouse->adoacccon, [&] { deleteNoteOnce(djh); });
}

QString deleteWaybill(qint64 iid, const QString &djh)
{
    return retryingTurnConflicts(dbhouse->adoacccon, [&] { return deleteWaybillOnce(iid, djh); });
}

} // namespace dispatchnote
