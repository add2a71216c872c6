#include "logistics/logisticsbill.h"

#include "common/documentversion.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "platform/pinyin/pinyin.h"

// The two statements that write a whole line: the save's into dd_ckmxb (with zdmc) and the copy
// of a stored bill back into dd_rkmxbls (without it).
void prepareLineInsert(Query &q, const QString &table, bool withStation)
{
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("insert into ") + table
             + QStringLiteral("(ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,"
                              "dw,sl,zl,xfje,tfje,hfje,sgdh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,dsje,"
                              "hjje,yfje,czy,drq,bzsm,sfdyld")
             + (withStation ? QStringLiteral(",zdmc) ") : QStringLiteral(") ")));
    q.addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,"
                            ":xhgg,:sppyzjh,:dw,:sl,:zl,:xfje,:tfje,:hfje,:sgdh,:fhr,:fhrdh,:shr,"
                            ":shrdh,:zzmc,:dzmc,:dsje,:hjje,:yfje,:czy,:drq,:bzsm,:sfdyld")
             + (withStation ? QStringLiteral(",:zdmc)") : QStringLiteral(")")));
}

void bindLineParties(Query &q, const LogisticsBillLine &line)
{
    q.setText(QStringLiteral("bzsm"), line.bzsm);
    q.setText(QStringLiteral("fhr"), line.fhr);
    q.setText(QStringLiteral("fhrdh"), line.fhrdh);
    q.setText(QStringLiteral("shr"), line.shr);
    q.setText(QStringLiteral("shrdh"), line.shrdh);
    q.setText(QStringLiteral("zzmc"), line.zzmc);
    q.setText(QStringLiteral("dzmc"), line.dzmc);
    q.setText(QStringLiteral("khdz"), line.khdz);
    q.setFloat(QStringLiteral("sl"), line.sl);
    q.setFloat(QStringLiteral("zl"), line.zl);
}

// The columns that come from the line itself.
void bindLineValues(Query &q, const LogisticsBillLine &line)
{
    bindLineParties(q, line);
    q.setText(QStringLiteral("spbh"), line.spbh);
    q.setText(QStringLiteral("spmc"), line.spmc);
    q.setText(QStringLiteral("xhgg"), line.xhgg);
    q.setText(QStringLiteral("sppyzjh"), line.sppyzjh);
    q.setText(QStringLiteral("czy"), line.czy);
    q.setText(QStringLiteral("sfdyld"), line.sfdyld);
    setMoney(q, QStringLiteral("xfje"), line.xfje);
    setMoney(q, QStringLiteral("tfje"), line.tfje);
    setMoney(q, QStringLiteral("hfje"), line.hfje);
    setMoney(q, QStringLiteral("dsje"), line.dsje);
    setMoney(q, QStringLiteral("hjje"), line.hjje);
    setMoney(q, QStringLiteral("yfje"), line.yfje);
}

namespace {

// A stored or printed line's own totals, as it holds them.
void requireStoredLineFits(const LogisticsBillLine &line, int number)
{
    const QString name = QStringLiteral("第%1行的").arg(number);
    line.yfje.requireFits(name + QStringLiteral("运费"));
    line.hjje.requireFits(name + QStringLiteral("合计"));
}

} // namespace

void requireLineFits(Money xfje, Money tfje, Money hfje, Money dsje)
{
    lineFreight(xfje, tfje, hfje).requireFits(QStringLiteral("本行运费"));
    lineTotal(xfje, tfje, hfje, dsje).requireFits(QStringLiteral("本行合计"));
}

void requireBillFits(const QVector<LogisticsBillLine> &lines)
{
    Money freight;
    Money collection;
    for (int i = 0; i < lines.size(); ++i) {
        requireStoredLineFits(lines[i], i + 1);
        freight += lines[i].yfje;
        collection += lines[i].dsje;
    }
    freight.requireFits(QStringLiteral("总运费"));
    collection.requireFits(QStringLiteral("总代收"));
}

void requireJointFormsFit(const QVector<LogisticsBillLine> &lines)
{
    Money pickup;
    Money collection;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].sfxz)
            continue;
        requireStoredLineFits(lines[i], i + 1);
        pickup += lines[i].tfje;
        collection += lines[i].dsje;
    }
    pickup.requireFits(QStringLiteral("提付合计"));
    collection.requireFits(QStringLiteral("代收合计"));
    (pickup + collection).requireFits(QStringLiteral("应收合计"));
}

namespace {

qint64 storedBillIid(Connection &db, const QString &ddbh)
{
    return storedHeaderIid(db, QStringLiteral("dd_ckhzb"), QStringLiteral("ddbh"), ddbh);
}

void deleteStoredLines(Connection &business, const QString &ddbh)
{
    Query q(&business, QStringLiteral("deletestoredlines"));
    q.setSql(QStringLiteral("delete from dd_ckmxb where ddbh= :ddbh "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.execute();
}

} // namespace

void deleteStoredBill(Connection &business, const QString &ddbh)
{
    deleteStoredLines(business, ddbh);
    Query q(&business, QStringLiteral("deletestoredbill"));
    q.setSql(QStringLiteral("delete from dd_ckhzb where ddbh= :ddbh "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.execute();
}

namespace {

StoredBill storeBillInTurn(const SaveInputs &inputs,
                           const LogisticsBillHeader &header,
                           const QVector<LogisticsBillLine> &lines,
                           const OpenedVersion &opened)
{
    Connection &db = inputs.business;
    const QString platePinyin = PinyinInitials(header.khmc);
    StoredBill stored;
    stored.ddbh = header.ddbh;
    stored.sgdh = header.sgdh;

    // A stored bill is replaced only while it still holds the version its editor opened: saved
    // or deleted on another workstation since, it is refused before anything is written.
    const bool replaces = opened.iid != 0;
    if (replaces) {
        stored.held.iid = opened.iid;
        stored.held.version = takeNextVersion(db,
                                              QStringLiteral("dd_ckhzb"),
                                              opened,
                                              inputs.operatorName,
                                              QStringLiteral("物流单"),
                                              header.ddbh,
                                              reopenFromListAdvice());
        deleteStoredLines(db, stored.ddbh);
    } else if (storedBillIid(db, stored.ddbh) != 0) {
        // Another editor of the same operator id stored a bill under the number this one drew:
        // that bill stays.
        stored.ddbh = NextLogisticsBillNumber(inputs);
        if (header.sgdh == header.ddbh)
            stored.sgdh = stored.ddbh;
        stored.renumbered = true;
    }

    // One statement for every line, with the header's values set once; only the line's own
    // values change from line to line.
    Query q(&db, QStringLiteral("storebill"));
    prepareLineInsert(q, QStringLiteral("dd_ckmxb"), true);
    q.setText(QStringLiteral("ddbh"), stored.ddbh);
    q.setText(QStringLiteral("khbh"), header.khbh);
    q.setText(QStringLiteral("khmc"), header.khmc);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    q.setText(QStringLiteral("khpyzjh"), platePinyin);
    for (const char *empty : {"lxr", "ywy", "dw"})
        q.setText(QLatin1String(empty), QString());
    q.setText(QStringLiteral("sgdh"), stored.sgdh);
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("zdmc"), header.zdmc);
    double pieces = 0;
    Money freight;
    Money collection;
    for (const LogisticsBillLine &line : lines) {
        bindLineValues(q, line);
        q.execute();
        // The header's money is the sum of the amounts stored on the lines.
        pieces += line.sl;
        freight += line.yfje;
        collection += line.dsje;
    }

    q.close();
    q.clearSql();
    if (replaces) {
        // The replaced header keeps its row with the version just taken, so an editor on another
        // workstation that opened the earlier version is refused, never let through.
        q.addSql(QStringLiteral("update dd_ckhzb set ddbh= :ddbh,khbh= :khbh,khmc= :khmc,"
                                "khdz= :khdz,pyzjh= :pyzjh,lxdh= :lxdh,sl= :sl,zl= :zl,"
                                "dsje= :dsje,yfje= :yfje,hjje= :hjje,drq= :drq,czy= :czy,"));
        q.addSql(
            QStringLiteral("bzsm= :bzsm,sfxz= :sfxz,sgdh= :sgdh,zdmc= :zdmc where iid= :iid "));
        q.setInt(QStringLiteral("iid"), opened.iid);
    } else {
        q.addSql(QStringLiteral("insert into dd_ckhzb(ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,"
                                "yfje,hjje,drq,czy,bzsm,sfxz,sgdh,zdmc,row_version,saved_by,"
                                "saved_at)"));
        q.addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxdh,:sl,:zl,:dsje,:yfje,"
                                ":hjje,:drq,:czy,:bzsm,:sfxz,:sgdh,:zdmc,:row_version,:saved_by,"
                                ":saved_at) "));
        stored.held.version = bindFirstVersion(q, inputs.operatorName);
    }
    q.setText(QStringLiteral("ddbh"), stored.ddbh);
    q.setText(QStringLiteral("khbh"), header.khbh);
    q.setText(QStringLiteral("khmc"), header.khmc);
    q.setText(QStringLiteral("khdz"), header.khdz);
    q.setText(QStringLiteral("pyzjh"), platePinyin);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    // The header's totals are the sums of the lines just stored.
    q.setFloat(QStringLiteral("sl"), pieces);
    q.setInt(QStringLiteral("zl"), 0);
    setMoney(q, QStringLiteral("dsje"), collection);
    setMoney(q, QStringLiteral("yfje"), freight);
    q.setNull(QStringLiteral("hjje"));
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("czy"), inputs.operatorName);
    q.setText(QStringLiteral("bzsm"), header.bzsm);
    q.setBool(QStringLiteral("sfxz"), false);
    q.setText(QStringLiteral("sgdh"), stored.sgdh);
    q.setText(QStringLiteral("zdmc"), header.zdmc);
    q.execute();
    if (!replaces)
        stored.held.iid = storedBillIid(db, stored.ddbh);
    return stored;
}

} // namespace

const QStringList &logisticsBillTables()
{
    static const QStringList tables = {QStringLiteral("dd_ckhzb"), QStringLiteral("dd_ckmxb")};
    return tables;
}

void removeLogisticsBill(Connection &business, const QString &ddbh)
{
    // Lines and header go together, in the bill's turn: a save of the same bill either sees the
    // bill whole or not at all, so no line outlives its header.
    inWriteTurn(business, logisticsBillTables(), [&] { deleteStoredBill(business, ddbh); });
}

StoredBill storeLogisticsBill(const SaveInputs &inputs,
                              const LogisticsBillHeader &header,
                              const QVector<LogisticsBillLine> &lines,
                              const OpenedVersion &opened)
{
    // The version, the count and a fresh number must see every bill stored before them.
    return inWriteTurn(inputs.business, logisticsBillTables(), [&] {
        return storeBillInTurn(inputs, header, lines, opened);
    });
}
