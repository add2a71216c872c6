/*
 * Stores a waybill from the editor into x_tyb and carries its effects through. storeWaybill takes
 * the write turn over x_tyb, dd_hkb and x_fhmxb and runs storeWaybillInTurn inside it. There a
 * loaded waybill first claims its next version, and a new one whose number is already stored draws
 * a fresh number; then the received total is summed from dd_hkb, the row is updated together with
 * its dispatch notes, or inserted, and the stations, units, vehicle and goods names it names are
 * learned into their master tables. Every statement goes through inputs.business, and each learn
 * step replaces rows by a delete then an insert.
 */
#include "freight/waybillsave.h"

#include "common/documentversion.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "platform/pinyin/pinyin.h"

#include <QStringList>

namespace {

// Resets a Query and adds the lines in order; each line carries its own spaces or commas, since
// the lines are joined as they stand.
void prepare(Query &q, const QStringList &lines)
{
    q.close();
    q.clearSql();
    for (const QString &line : lines)
        q.addSql(line);
}

// The iid of the x_tyb row with this djh, 0 when there is none; storeWaybillInTurn uses it both to
// find a taken number and to read back a new row's iid.
qint64 storedWaybillIid(Connection &db, const QString &djh)
{
    return storedHeaderIid(db, QStringLiteral("x_tyb"), QStringLiteral("djh"), djh);
}

// The receipts recorded against the waybill, to the cent.
Money receiptsOf(Connection &db, const QString &djh)
{
    Query q(&db, QStringLiteral("receiptsOf"));
    // Receipts are keyed by qkdh, the waybill number; the caller passes stored.djh, so after
    // renumbering only receipts recorded under the fresh number count.
    prepare(q, {QStringLiteral("select sum(hkje) as expr1001 from dd_hkb where qkdh= :qkdh ")});
    q.setText(QStringLiteral("qkdh"), djh);
    q.open();
    const Money sum = moneyOf(q, QStringLiteral("expr1001"));
    q.close();
    return sum;
}

// The parameters that the insert and the update share.
void bindWaybill(Query &q, const Waybill &w, const QString &djh, const QString &sgdjh, Money yfkje)
{
    // djh and sgdjh come from the caller rather than from w, since a new waybill may have been
    // renumbered.
    q.setText(QStringLiteral("djh"), djh);
    q.setDate(QStringLiteral("drq"), w.drq);
    const std::pair<const char *, const QString *> texts[] = {
        {"toaddr", &w.toaddr}, {"sfsh", &w.sfsh},     {"shdw", &w.shdw},     {"shlxdh", &w.shlxdh},
        {"fhdw", &w.fhdw},     {"fhlxdh", &w.fhlxdh}, {"ysfs", &w.ysfs},     {"jsfs", &w.jsfs},
        {"hwbh", &w.hwbh},     {"hwmc", &w.hwmc},     {"bzfs", &w.bzfs},     {"yfcdf", &w.yfcdf},
        {"sfxhd", &w.sfxhd},   {"bzsm", &w.bzsm},     {"shaddr", &w.shaddr}, {"fhaddr", &w.fhaddr},
        {"cphm", &w.cphm},     {"jsyxm", &w.jsyxm},   {"jsydh", &w.jsydh},   {"smjg", &w.smjg},
        {"bxjg", &w.bxjg},     {"shjg", &w.shjg},     {"qtjg", &w.qtjg},     {"jjfs", &w.jjfs},
        {"sfaddr", &w.sfaddr}, {"hwbh2", &w.hwbh2},   {"hwmc2", &w.hwmc2},   {"bzfs2", &w.bzfs2},
        {"cx2", &w.cx2},       {"cx", &w.cx}};
    for (const auto &[name, value] : texts)
        q.setText(QLatin1String(name), *value);
    const std::pair<const char *, double> quantities[]
        = {{"js", w.js}, {"zl", w.zl}, {"tj", w.tj}, {"js2", w.js2}, {"zl2", w.zl2}};
    for (const auto &[name, value] : quantities)
        q.setFloat(QLatin1String(name), value);
    const std::pair<const char *, Money> amounts[]
        = {{"yfje", w.yfje}, {"yfje1", w.yfje1}, {"yfje2", w.yfje2}, {"dshk", w.dshk}};
    for (const auto &[name, value] : amounts)
        setMoney(q, QLatin1String(name), value);
    // What is owed is the freight less the receipts.
    setMoney(q, QStringLiteral("yfkje"), yfkje);
    // e.g. freight 500.00 with 200.00 received stores yfkje 200.00 and wfkje 300.00.
    setMoney(q, QStringLiteral("wfkje"), w.yfje - yfkje);
    // czy, fhdh, hwzt and the version columns are not bound here: the update leaves them as
    // stored, and insertWaybill binds them itself.
    q.setText(QStringLiteral("sgdjh"), sgdjh);
}

void updateWaybill(
    Connection &db, const Waybill &w, const QString &djh, const QString &sgdjh, Money yfkje)
{
    Query q(&db, QStringLiteral("updateWaybill"));
    prepare(q,
            {QStringLiteral("update x_tyb set drq= :drq,toaddr= :toaddr,sfsh= :sfsh,shdw= :shdw,"
                            "shlxdh= :shlxdh,fhdw= :fhdw,fhlxdh= :fhlxdh,ysfs= :ysfs,jsfs= :jsfs,"
                            "hwbh= :hwbh,hwmc= :hwmc,bzfs= :bzfs,js= :js,zl= :zl "),
             QStringLiteral(",tj= :tj,yfje= :yfje,yfcdf= :yfcdf,sfxhd= :sfxhd,bzsm= :bzsm,"
                            "yfkje= :yfkje,wfkje= :wfkje   "),
             QStringLiteral(" ,shaddr= :shaddr,fhaddr= :fhaddr,cphm= :cphm,jsyxm= :jsyxm,"
                            "jsydh= :jsydh,smjg= :smjg,bxjg= :bxjg,shjg= :shjg,qtjg= :qtjg,"
                            "yfje1= :yfje1,yfje2= :yfje2,jjfs= :jjfs,dshk= :dshk,sfaddr= :sfaddr "),
             QStringLiteral(",hwbh2= :hwbh2,hwmc2= :hwmc2,bzfs2= :bzfs2,js2= :js2,zl2= :zl2,"
                            "cx2= :cx2,cx= :cx,sgdjh= :sgdjh where djh= :djh ")});
    bindWaybill(q, w, djh, sgdjh, yfkje);
    q.execute();

    // The dispatch notes that carry the waybill show its parties and payment method too.
    Query rows(&db, QStringLiteral("rows"));
    // Every dispatch line whose tydjh is this waybill gets the six columns again; with no such
    // lines the update changes nothing.
    prepare(rows,
            {QStringLiteral("update x_fhmxb  set toaddr= :toaddr,jsfs= :jsfs,shdw= :shdw,"
                            "shlxdh= :shlxdh,fhdw= :fhdw,fhlxdh= :fhlxdh  "),
             QStringLiteral("  where tydjh= :tydjh ")});
    rows.setText(QStringLiteral("toaddr"), w.toaddr);
    rows.setText(QStringLiteral("jsfs"), w.jsfs);
    rows.setText(QStringLiteral("shdw"), w.shdw);
    rows.setText(QStringLiteral("shlxdh"), w.shlxdh);
    rows.setText(QStringLiteral("fhdw"), w.fhdw);
    rows.setText(QStringLiteral("fhlxdh"), w.fhlxdh);
    rows.setText(QStringLiteral("tydjh"), djh);
    rows.execute();
}

// Returns the version the new row starts at.
qint64 insertWaybill(const SaveInputs &inputs,
                     const Waybill &w,
                     const QString &djh,
                     const QString &sgdjh,
                     Money yfkje)
{
    Query q(&inputs.business, QStringLiteral("insertWaybill"));
    prepare(
        q,
        {QStringLiteral("insert into x_tyb(djh,drq,toaddr,sfsh,shdw,shlxdh,fhdw,fhlxdh,ysfs,"
                        "jsfs,hwbh,hwmc,bzfs,js,zl "),
         QStringLiteral(",tj,yfje,yfcdf,sfxhd,bzsm,fhdh,hwzt,yfkje,wfkje"),
         QStringLiteral(",shaddr,fhaddr,cphm,jsyxm,jsydh,smjg,bxjg,shjg,qtjg,yfje1,yfje2,jjfs,"
                        "dshk,czy,sfaddr "),
         QStringLiteral(",hwbh2,hwmc2,bzfs2,js2,zl2,cx2,cx,sgdjh,row_version,saved_by,saved_at)"),
         QStringLiteral(" values(:djh,:drq,:toaddr,:sfsh,:shdw,:shlxdh,:fhdw,:fhlxdh,:ysfs,"
                        ":jsfs,:hwbh,:hwmc,:bzfs,:js,:zl  "),
         QStringLiteral(",:tj,:yfje,:yfcdf,:sfxhd,:bzsm,:fhdh,:hwzt,:yfkje,:wfkje "),
         QStringLiteral(",:shaddr,:fhaddr,:cphm,:jsyxm,:jsydh,:smjg,:bxjg,:shjg,:qtjg,:yfje1,"
                        ":yfje2,:jjfs,:dshk,:czy,:sfaddr "),
         QStringLiteral(",:hwbh2,:hwmc2,:bzfs2,:js2,:zl2,:cx2,:cx,:sgdjh,:row_version,:saved_by,"
                        ":saved_at)")});
    bindWaybill(q, w, djh, sgdjh, yfkje);
    // A new waybill starts with an empty fhdh and hwzt "在库"; the update never sets either, so
    // later saves keep whatever is stored.
    q.setText(QStringLiteral("fhdh"), QString());
    q.setText(QStringLiteral("hwzt"), QStringLiteral("在库"));
    q.setText(QStringLiteral("czy"), inputs.operatorName);
    // bindWaybill leaves row_version, saved_by and saved_at unbound, so this call supplies them;
    // the version it returns is the one the row starts at.
    const qint64 version = bindFirstVersion(q, inputs.operatorName);
    q.execute();
    return version;
}

// The columns of a master row that the waybill does not know: read from the row about to be
// replaced, so learning a unit or vehicle from a waybill does not wipe its remark or kind.
QStringList keptColumns(Connection &db,
                        const QString &select,
                        const QVector<QPair<QString, QString>> &key,
                        const QStringList &columns)
{
    Query q(&db, QStringLiteral("keptColumns"));
    // The selects order by iid so that, when duplicate rows exist, the values come from the same
    // row each time.
    prepare(q, {select});
    for (const auto &[name, value] : key)
        q.setText(name, value);
    q.open();
    QStringList kept;
    // With no row found every requested column yields an empty string, so the list always holds
    // one entry per column and kept.at(i) in the callers stays in range.
    for (const QString &column : columns)
        kept.append(q.isEmpty() ? QString() : q.text(column));
    q.close();
    return kept;
}

void removeRows(Connection &db,
                const QString &statement,
                const QVector<QPair<QString, QString>> &key)
{
    Query q(&db, QStringLiteral("removeRows"));
    prepare(q, {statement});
    for (const auto &[name, value] : key)
        q.setText(name, value);
    q.execute();
}

void insertRow(Connection &db,
               const QStringList &statement,
               const QVector<QPair<QString, QString>> &values)
{
    Query q(&db, QStringLiteral("insertRow"));
    prepare(q, statement);
    for (const auto &[name, value] : values)
        q.setText(name, value);
    q.execute();
}

void learnStation(Connection &db, const QString &jsaddr, const QString &bz)
{
    if (jsaddr.isEmpty())
        return;
    // Delete then insert keeps one row per name and kind: saving the same arrival station twice
    // leaves a single row, its quick code recomputed from the name each time.
    removeRows(db,
               QStringLiteral("delete from w_jsaddrb where jsaddr= :t0 and bz= :bz "),
               {{QStringLiteral("t0"), jsaddr}, {QStringLiteral("bz"), bz}});
    insertRow(db,
              {QStringLiteral("insert into w_jsaddrb(jsaddr,pyzjh,bz )"),
               QStringLiteral(" values(:jsaddr,:pyzjh,:bz)")},
              {{QStringLiteral("jsaddr"), jsaddr},
               {QStringLiteral("pyzjh"), PinyinInitials(jsaddr)},
               {QStringLiteral("bz"), bz}});
}

void learnUnit(Connection &db,
               const QString &bz,
               const QString &dwmc,
               const QString &lxdh,
               const QString &addr)
{
    // Only the name is required; phone and address are written as the waybill has them, so an
    // empty phone clears the stored one, while bzsm is carried over.
    if (dwmc.isEmpty())
        return;
    const QVector<QPair<QString, QString>> key{{QStringLiteral("t0"), bz},
                                               {QStringLiteral("dwmc"), dwmc}};
    const QStringList kept = keptColumns(
        db,
        QStringLiteral("select bzsm from x_dwmcb where bz= :t0 and dwmc= :dwmc order by iid "),
        key,
        {QStringLiteral("bzsm")});
    removeRows(db, QStringLiteral("delete from x_dwmcb where bz= :t0 and dwmc= :dwmc "), key);
    insertRow(db,
              {QStringLiteral("insert into x_dwmcb(bz,dwmc,lxdh,bzsm,addr)"),
               QStringLiteral(" values(:bz,:dwmc,:lxdh,:bzsm,:addr) ")},
              {{QStringLiteral("bz"), bz},
               {QStringLiteral("dwmc"), dwmc},
               {QStringLiteral("lxdh"), lxdh},
               {QStringLiteral("bzsm"), kept.at(0)},
               {QStringLiteral("addr"), addr}});
}

void learnVehicle(Connection &db, const Waybill &w)
{
    if (w.cphm.isEmpty())
        return;
    // The key is plate plus driver name: the same plate with another driver is learned as a
    // separate row, and an empty driver name is still a key.
    const QVector<QPair<QString, QString>> key{{QStringLiteral("cphm"), w.cphm},
                                               {QStringLiteral("czxm"), w.jsyxm}};
    const QStringList kept = keptColumns(
        db,
        QStringLiteral(
            "select bzsm,cllx from w_clxxb where cphm= :cphm and czxm= :czxm order by iid "),
        key,
        {QStringLiteral("bzsm"), QStringLiteral("cllx")});
    removeRows(db, QStringLiteral("delete from w_clxxb where cphm= :cphm and czxm= :czxm "), key);
    insertRow(db,
              {QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm,cllx)"),
               QStringLiteral(" values(:cphm,:czxm,:lxdh,:bzsm,:cllx)")},
              {{QStringLiteral("cphm"), w.cphm},
               {QStringLiteral("czxm"), w.jsyxm},
               {QStringLiteral("lxdh"), w.jsydh},
               {QStringLiteral("bzsm"), kept.at(0)},
               {QStringLiteral("cllx"), kept.at(1)}});
}

void learnGoodsName(Connection &db, const QString &hwmc, const QString &xhgg)
{
    // The goods number box serves as xhgg, so the same name with two different xhgg values becomes
    // two rows.
    if (hwmc.isEmpty())
        return;
    const QVector<QPair<QString, QString>> key{{QStringLiteral("hwmc"), hwmc},
                                               {QStringLiteral("xhgg"), xhgg}};
    // The quick code lets the goods lookup find the name by its initials.
    const QStringList kept = keptColumns(
        db,
        QStringLiteral("select pyzjh from x_hwmcb where hwmc= :hwmc and xhgg= :xhgg order by iid "),
        key,
        {QStringLiteral("pyzjh")});
    // pyzjh is carried over from the replaced row, and is blank when the name and xhgg pair is
    // new.
    removeRows(db, QStringLiteral("delete from x_hwmcb where hwmc= :hwmc and xhgg= :xhgg "), key);
    insertRow(db,
              {QStringLiteral("insert into x_hwmcb(hwmc,xhgg,pyzjh)"),
               QStringLiteral(" values(:hwmc,:xhgg,:pyzjh)")},
              {{QStringLiteral("hwmc"), hwmc},
               {QStringLiteral("xhgg"), xhgg},
               {QStringLiteral("pyzjh"), kept.at(0)}});
}

void learnMasterData(Connection &db, const Waybill &w)
{
    // Stations are learned under 发站 and 到站, units under 收货单位 and 发货单位; the second goods line is
    // learned like the first, and an empty name or plate is skipped.
    learnStation(db, w.sfaddr, QStringLiteral("发站"));
    learnStation(db, w.toaddr, QStringLiteral("到站"));
    learnUnit(db, QStringLiteral("收货单位"), w.shdw, w.shlxdh, w.shaddr);
    learnUnit(db, QStringLiteral("发货单位"), w.fhdw, w.fhlxdh, w.fhaddr);
    learnVehicle(db, w);
    learnGoodsName(db, w.hwmc, w.hwbh);
    learnGoodsName(db, w.hwmc2, w.hwbh2);
}

StoredWaybill
storeWaybillInTurn(const SaveInputs &inputs, const Waybill &waybill, const OpenedVersion &opened)
{
    Connection &db = inputs.business;
    StoredWaybill stored;
    stored.djh = waybill.djh;
    stored.sgdjh = waybill.sgdjh;

    // A stored waybill is updated only while it still holds the version its editor opened: saved
    // or deleted on another workstation since, it is refused before anything is written.
    const bool exists = opened.iid != 0;
    if (exists) {
        // The refusal names the waybill by its hand number when one is typed, else by its key
        // number.
        const QString shown = waybill.sgdjh.isEmpty() ? waybill.djh : waybill.sgdjh;
        stored.held.iid = opened.iid;
        // takeNextVersion is given the opened iid and version; the version it returns is held for
        // the next save of this editor.
        stored.held.version = takeNextVersion(db,
                                              QStringLiteral("x_tyb"),
                                              opened,
                                              inputs.operatorName,
                                              QStringLiteral("托运单"),
                                              shown,
                                              reopenFromListAdvice());
    } else if (storedWaybillIid(db, stored.djh) != 0) {
        // Another editor of the same operator id stored a waybill under the number this one drew:
        // that one stays.
        stored.djh = NextWaybillNumber(inputs);
        // The hand number follows the fresh number only when it equalled the drawn one: with djh
        // and sgdjh both "N", both become the new number, while a hand number typed differently
        // stays.
        if (waybill.sgdjh == waybill.djh)
            stored.sgdjh = stored.djh;
        // Set only on this path; a loaded waybill keeps its number.
        stored.renumbered = true;
    }

    // Summed after any renumbering and before writing, so yfkje and wfkje match the receipts under
    // the number the row is stored with.
    stored.yfkje = receiptsOf(db, stored.djh);
    if (exists) {
        updateWaybill(db, waybill, stored.djh, stored.sgdjh, stored.yfkje);
    } else {
        stored.held.version
            = insertWaybill(inputs, waybill, stored.djh, stored.sgdjh, stored.yfkje);
        // insertWaybill returns only the version, so the iid is read back by number; held then
        // pairs iid and version as the opened value does for later saves.
        stored.held.iid = storedWaybillIid(db, stored.djh);
    }
    stored.inserted = !exists;
    // Runs on both paths, after the waybill row and inside the same turn.
    learnMasterData(db, waybill);
    return stored;
}

} // namespace

const QStringList &waybillTables()
{
    // The waybill table, the receipts table and the dispatch-note table: the tables the save reads
    // or writes.
    static const QStringList tables
        = {QStringLiteral("x_tyb"), QStringLiteral("dd_hkb"), QStringLiteral("x_fhmxb")};
    return tables;
}

StoredWaybill
storeWaybill(const SaveInputs &inputs, const Waybill &waybill, const OpenedVersion &opened)
{
    // The version, the count and a fresh number must see every waybill stored before them, and
    // the received total every receipt: receipts and dispatch notes wait for the save and it for
    // them.
    return inWriteTurn(inputs.business, waybillTables(), [&] {
        // The version claim, the number check, the receipts sum, the write and the learning all
        // run inside one turn.
        return storeWaybillInTurn(inputs, waybill, opened);
    });
}
