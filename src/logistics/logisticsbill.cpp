#include "logistics/logisticsbill.h"

#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "data/dbhouse.h"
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
    requireAmountFits(line.yfje, name + QStringLiteral("运费"));
    requireAmountFits(line.hjje, name + QStringLiteral("合计"));
}

} // namespace

void requireLineFits(double xfje, double tfje, double hfje, double dsje)
{
    // In cents, as the amounts were rounded when they were typed.
    const qint64 freight = toCents(xfje) + toCents(tfje) + toCents(hfje);
    requireAmountFits(fromCents(freight), QStringLiteral("本行运费"));
    requireAmountFits(fromCents(freight + toCents(dsje)), QStringLiteral("本行合计"));
}

void requireBillFits(const QVector<LogisticsBillLine> &lines)
{
    qint64 freight = 0;
    qint64 collection = 0;
    for (int i = 0; i < lines.size(); ++i) {
        requireStoredLineFits(lines[i], i + 1);
        freight += toCents(lines[i].yfje);
        collection += toCents(lines[i].dsje);
    }
    requireAmountFits(fromCents(freight), QStringLiteral("总运费"));
    requireAmountFits(fromCents(collection), QStringLiteral("总代收"));
}

void requireJointFormsFit(const QVector<LogisticsBillLine> &lines)
{
    qint64 pickup = 0;
    qint64 collection = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].sfxz)
            continue;
        requireStoredLineFits(lines[i], i + 1);
        pickup += toCents(lines[i].tfje);
        collection += toCents(lines[i].dsje);
    }
    requireAmountFits(fromCents(pickup), QStringLiteral("提付合计"));
    requireAmountFits(fromCents(collection), QStringLiteral("代收合计"));
    requireAmountFits(fromCents(pickup + collection), QStringLiteral("应收合计"));
}

namespace {

qint64 storedBillIid(const QString &ddbh)
{
    return storedHeaderIid(QStringLiteral("dd_ckhzb"), QStringLiteral("ddbh"), ddbh);
}

} // namespace

void deleteStoredBill(const QString &ddbh)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("deletestoredbill"));
    q.setSql(QStringLiteral("delete from dd_ckmxb where ddbh= :ddbh "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.execute();
    q.setSql(QStringLiteral("delete from dd_ckhzb where ddbh= :ddbh "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.execute();
}

namespace {

StoredBill storeBillInTurn(const LogisticsBillHeader &header,
                           const QVector<LogisticsBillLine> &lines,
                           qint64 storedIid)
{
    const QString platePinyin = PinyinInitials(header.khmc);
    StoredBill stored{header.ddbh, header.sgdh};

    const qint64 currentIid = storedBillIid(stored.ddbh);
    if (currentIid != 0) {
        if (currentIid != storedIid) {
            // Another bill holds the number: stored by another editor under the number this one
            // drew, or after the bill this editor opened was deleted elsewhere. That bill stays.
            stored.ddbh = NextLogisticsBillNumber(sessionInputs());
            if (header.sgdh == header.ddbh)
                stored.sgdh = stored.ddbh;
            stored.renumbered = true;
        } else {
            deleteStoredBill(stored.ddbh);
        }
    }

    // One statement for every line, with the header's values set once; only the line's own
    // values change from line to line.
    Query q(&dbhouse->adoacccon, QStringLiteral("storebill"));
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
    BillTotals totals;
    qint64 freightCents = 0;
    qint64 collectCents = 0;
    for (const LogisticsBillLine &line : lines) {
        bindLineValues(q, line);
        q.execute();
        totals.sl += line.sl;
        // The header's money is the sum of the amounts stored on the lines, to the cent.
        freightCents += toCents(line.yfje);
        collectCents += toCents(line.dsje);
    }
    totals.yfje = fromCents(freightCents);
    totals.dsje = fromCents(collectCents);

    q.close();
    q.clearSql();
    // The replaced header keeps its row, so an editor on another workstation that holds the
    // same bill still replaces it, and one that holds a deleted bill never does.
    const bool keepsRow = currentIid != 0 && !stored.renumbered;
    q.addSql(QStringLiteral("insert into dd_ckhzb(")
             + (keepsRow ? QStringLiteral("iid,") : QString())
             + QStringLiteral("ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,yfje,hjje,drq,czy,bzsm,"
                              "sfxz,sgdh,zdmc)"));
    q.addSql(QStringLiteral(" values(") + (keepsRow ? QStringLiteral(":iid,") : QString())
             + QStringLiteral(":ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxdh,:sl,:zl,:dsje,:yfje,:hjje,"
                              ":drq,:czy,:bzsm,:sfxz,:sgdh,:zdmc) "));
    if (keepsRow)
        q.setInt(QStringLiteral("iid"), currentIid);
    q.setText(QStringLiteral("ddbh"), stored.ddbh);
    q.setText(QStringLiteral("khbh"), header.khbh);
    q.setText(QStringLiteral("khmc"), header.khmc);
    q.setText(QStringLiteral("khdz"), header.khdz);
    q.setText(QStringLiteral("pyzjh"), platePinyin);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    // The header's totals are the sums of the lines just stored.
    q.setFloat(QStringLiteral("sl"), totals.sl);
    q.setInt(QStringLiteral("zl"), 0);
    q.setFloat(QStringLiteral("dsje"), totals.dsje);
    q.setFloat(QStringLiteral("yfje"), totals.yfje);
    q.setNull(QStringLiteral("hjje"));
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("czy"), header.czy);
    q.setText(QStringLiteral("bzsm"), header.bzsm);
    q.setBool(QStringLiteral("sfxz"), false);
    q.setText(QStringLiteral("sgdh"), stored.sgdh);
    q.setText(QStringLiteral("zdmc"), header.zdmc);
    q.execute();
    stored.iid = storedBillIid(stored.ddbh);
    return stored;
}

} // namespace

const QStringList &logisticsBillTables()
{
    static const QStringList tables = {QStringLiteral("dd_ckhzb"), QStringLiteral("dd_ckmxb")};
    return tables;
}

void removeLogisticsBill(const QString &ddbh)
{
    // Lines and header go together, in the bill's turn: a save of the same bill either sees the
    // bill whole or not at all, so no line outlives its header.
    inWriteTurn(dbhouse->adoacccon, logisticsBillTables(), [&ddbh] { deleteStoredBill(ddbh); });
}

StoredBill storeLogisticsBill(const LogisticsBillHeader &header,
                              const QVector<LogisticsBillLine> &lines,
                              qint64 storedIid)
{
    // The count, the replace and a fresh number must see every bill stored before them.
    return inWriteTurn(dbhouse->adoacccon, logisticsBillTables(), [&] {
        return storeBillInTurn(header, lines, storedIid);
    });
}
