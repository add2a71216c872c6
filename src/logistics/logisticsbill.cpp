#include "logistics/logisticsbill.h"

#include "common/money.h"
#include "common/numbering.h"
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/pinyin/pinyin.h"
#include "platform/text/conversions.h"

namespace {

// The two statements that write a whole line: the save's into dd_ckmxb (with zdmc) and the copy
// of a stored bill back into dd_rkmxbls (without it).
void setLineStatement(Query &q, const QString &table, bool withStation)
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

// The columns that come from the line itself.
void setLineValues(Query &q, const LogisticsBillLine &line)
{
    q.setText(QStringLiteral("khdz"), line.khdz);
    q.setText(QStringLiteral("spbh"), line.spbh);
    q.setText(QStringLiteral("spmc"), line.spmc);
    q.setText(QStringLiteral("xhgg"), line.xhgg);
    q.setText(QStringLiteral("sppyzjh"), line.sppyzjh);
    q.setText(QStringLiteral("fhr"), line.fhr);
    q.setText(QStringLiteral("fhrdh"), line.fhrdh);
    q.setText(QStringLiteral("shr"), line.shr);
    q.setText(QStringLiteral("shrdh"), line.shrdh);
    q.setText(QStringLiteral("zzmc"), line.zzmc);
    q.setText(QStringLiteral("dzmc"), line.dzmc);
    q.setText(QStringLiteral("czy"), line.czy);
    q.setText(QStringLiteral("bzsm"), line.bzsm);
    q.setText(QStringLiteral("sfdyld"), line.sfdyld);
    q.setFloat(QStringLiteral("sl"), line.sl);
    q.setFloat(QStringLiteral("zl"), line.zl);
    setMoney(q, QStringLiteral("xfje"), line.xfje);
    setMoney(q, QStringLiteral("tfje"), line.tfje);
    setMoney(q, QStringLiteral("hfje"), line.hfje);
    setMoney(q, QStringLiteral("dsje"), line.dsje);
    setMoney(q, QStringLiteral("hjje"), line.hjje);
    setMoney(q, QStringLiteral("yfje"), line.yfje);
}

// The columns of a line that the save stores, in the order lineAt() reads them.
const QString lineColumns = QStringLiteral(
    "iid,khdz,spbh,spmc,xhgg,sppyzjh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,czy,bzsm,sfdyld,"
    "sl,zl,xfje,tfje,hfje,dsje,hjje,yfje");
constexpr int lineColumnCount = 23;

// One row of a query that selected lineColumns first, read by position: bills may hold hundreds
// of lines and the save reads them all while the operator waits.
LogisticsBillLine lineAt(const Query &q, int row)
{
    int column = 0;
    LogisticsBillLine line;
    line.iid = q.valueAt(row, column++).toLongLong();
    for (QString *field : {&line.khdz,
                           &line.spbh,
                           &line.spmc,
                           &line.xhgg,
                           &line.sppyzjh,
                           &line.fhr,
                           &line.fhrdh,
                           &line.shr,
                           &line.shrdh,
                           &line.zzmc,
                           &line.dzmc,
                           &line.czy,
                           &line.bzsm,
                           &line.sfdyld})
        *field = q.valueAt(row, column++).toString();
    for (double *field : {&line.sl,
                          &line.zl,
                          &line.xfje,
                          &line.tfje,
                          &line.hfje,
                          &line.dsje,
                          &line.hjje,
                          &line.yfje})
        *field = valueToFloat(q.valueAt(row, column++));
    return line;
}

const QString sumStatement = QStringLiteral(
    "select sum(sl) as expr1001,sum(yfje) as expr1002,sum(dsje) as expr1003 from dd_rkmxbls ");

} // namespace

namespace scratch {

int lineCount()
{
    Query *q = dbhouse->qsumbd;
    q->close();
    q->setSql(QStringLiteral("select count(*) as expr1001 from dd_rkmxbls "));
    q->open();
    const int count = int(q->toInt(QStringLiteral("expr1001")));
    q->close();
    return count;
}

BillTotals totals(const QString &printedMark)
{
    Query *q = dbhouse->qsumbd;
    q->close();
    q->clearSql();
    if (printedMark.isNull()) {
        q->addSql(sumStatement);
    } else {
        q->addSql(sumStatement + QStringLiteral(" where sfdyld= :t0 "));
        q->setText(QStringLiteral("t0"), printedMark);
    }
    q->open();
    BillTotals result;
    result.sl = q->toFloat(QStringLiteral("expr1001"));
    result.yfje = q->toFloat(QStringLiteral("expr1002"));
    result.dsje = q->toFloat(QStringLiteral("expr1003"));
    q->close();
    return result;
}

void stampHeader(const LogisticsBillHeader &header)
{
    Query *q = dbhouse->qupbd;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("update dd_rkmxbls set khbh= :khbh,khmc= :khmc,khpyzjh= :khpyzjh,"
                             "lxr= :lxr,lxdh= :lxdh,ywy= :ywy "));
    q->addSql(QStringLiteral(",htbh= :htbh ,drq= :drq,ddbh= :ddbh,cgdh= :cgdh,czy= :czy,"
                             "ckmc= :ckmc "));
    q->setText(QStringLiteral("khbh"), header.khbh);
    q->setText(QStringLiteral("khmc"), header.khmc);
    q->setText(QStringLiteral("khpyzjh"), PinyinInitials(header.khmc));
    q->setText(QStringLiteral("lxr"), header.lxr);
    q->setText(QStringLiteral("lxdh"), header.lxdh);
    q->setText(QStringLiteral("ywy"), header.ywy);
    q->setText(QStringLiteral("htbh"), header.htbh);
    q->setDate(QStringLiteral("drq"), header.drq);
    q->setText(QStringLiteral("ddbh"), header.ddbh);
    q->setText(QStringLiteral("cgdh"), header.cgdh);
    q->setText(QStringLiteral("czy"), header.czy);
    q->setText(QStringLiteral("ckmc"), header.ckmc);
    q->execute();
}

QVector<LogisticsBillLine> readLines()
{
    Query *q = dbhouse->qcxbd;
    q->close();
    q->setSql(QStringLiteral("select ") + lineColumns
              + QStringLiteral(" from dd_rkmxbls order by iid "));
    q->open();
    QVector<LogisticsBillLine> lines;
    lines.reserve(q->recordCount());
    for (int row = 0; row < q->recordCount(); ++row)
        lines.append(lineAt(*q, row));
    q->close();
    return lines;
}

void copyStoredBill(const QString &ddbh, const QDate &drq)
{
    // Stored lines keep the order in which they were entered.
    Query *stored = dbhouse->qcx;
    stored->close();
    stored->setSql(QStringLiteral("select ") + lineColumns
                   + QStringLiteral(",khbh,khmc,lxdh,sgdh from dd_ckmxb where ddbh= :ddbh "
                                    "order by iid "));
    stored->setText(QStringLiteral("ddbh"), ddbh);
    stored->open();

    Transaction transaction(dbhouse->bdado);
    Query *q = dbhouse->qupbd;
    q->close();
    q->setSql(QStringLiteral("delete from dd_rkmxbls "));
    q->execute();
    Query *insert = dbhouse->qinsbd;
    setLineStatement(*insert, QStringLiteral("dd_rkmxbls"), false);
    insert->setText(QStringLiteral("ddbh"), ddbh);
    insert->setDate(QStringLiteral("drq"), drq);
    for (const char *empty : {"khpyzjh", "lxr", "ywy", "dw"})
        insert->setText(QLatin1String(empty), QString());
    for (int row = 0; row < stored->recordCount(); ++row) {
        setLineValues(*insert, lineAt(*stored, row));
        int column = lineColumnCount;
        for (const char *field : {"khbh", "khmc", "lxdh", "sgdh"})
            insert->setText(QLatin1String(field), stored->valueAt(row, column++).toString());
        insert->execute();
    }
    stored->close();
    transaction.commit();
}

} // namespace scratch

namespace {

int storedBillCount(const QString &ddbh)
{
    Query *q = dbhouse->qcx;
    q->close();
    q->setSql(QStringLiteral("select count(*) as expr1001 from dd_ckhzb where ddbh= :ddbh  "));
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->open();
    const int count = int(q->toInt(QStringLiteral("expr1001")));
    q->close();
    return count;
}

} // namespace

void deleteStoredBill(const QString &ddbh)
{
    Query *q = dbhouse->qup;
    q->close();
    q->setSql(QStringLiteral("delete from dd_ckmxb where ddbh= :ddbh "));
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->execute();
    q->setSql(QStringLiteral("delete from dd_ckhzb where ddbh= :ddbh "));
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->execute();
}

namespace {

StoredBill storeBillInTurn(const LogisticsBillHeader &header,
                           const QVector<LogisticsBillLine> &lines,
                           bool newBill)
{
    const QString platePinyin = PinyinInitials(header.khmc);
    StoredBill stored{header.ddbh, header.sgdh};

    if (storedBillCount(stored.ddbh) != 0) {
        if (newBill) {
            // Another editor stored a bill under the number this one drew: that bill stays.
            stored.ddbh = NextLogisticsBillNumber();
            if (header.sgdh == header.ddbh)
                stored.sgdh = stored.ddbh;
            stored.renumbered = true;
        } else {
            deleteStoredBill(stored.ddbh);
        }
    }

    // One statement for every line, with the header's values set once; only the line's own
    // values change from line to line.
    Query *q = dbhouse->qin;
    setLineStatement(*q, QStringLiteral("dd_ckmxb"), true);
    q->setText(QStringLiteral("ddbh"), stored.ddbh);
    q->setText(QStringLiteral("khbh"), header.khbh);
    q->setText(QStringLiteral("khmc"), header.khmc);
    q->setText(QStringLiteral("lxdh"), header.lxdh);
    q->setText(QStringLiteral("khpyzjh"), platePinyin);
    for (const char *empty : {"lxr", "ywy", "dw"})
        q->setText(QLatin1String(empty), QString());
    q->setText(QStringLiteral("sgdh"), stored.sgdh);
    q->setDate(QStringLiteral("drq"), header.drq);
    q->setText(QStringLiteral("zdmc"), header.zdmc);
    BillTotals totals;
    qint64 freightCents = 0;
    qint64 collectCents = 0;
    for (const LogisticsBillLine &line : lines) {
        setLineValues(*q, line);
        q->execute();
        totals.sl += line.sl;
        // The header's money is the sum of the amounts stored on the lines, to the cent.
        freightCents += toCents(line.yfje);
        collectCents += toCents(line.dsje);
    }
    totals.yfje = fromCents(freightCents);
    totals.dsje = fromCents(collectCents);

    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("insert into dd_ckhzb(ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,yfje,"
                             "hjje,drq,czy,bzsm,sfxz,sgdh,zdmc)"));
    q->addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxdh,:sl,:zl,:dsje,:yfje,"
                             ":hjje,:drq,:czy,:bzsm,:sfxz,:sgdh,:zdmc) "));
    q->setText(QStringLiteral("ddbh"), stored.ddbh);
    q->setText(QStringLiteral("khbh"), header.khbh);
    q->setText(QStringLiteral("khmc"), header.khmc);
    q->setText(QStringLiteral("khdz"), header.khdz);
    q->setText(QStringLiteral("pyzjh"), platePinyin);
    q->setText(QStringLiteral("lxdh"), header.lxdh);
    // The header's totals are the sums of the lines just stored.
    q->setFloat(QStringLiteral("sl"), totals.sl);
    q->setInt(QStringLiteral("zl"), 0);
    q->setFloat(QStringLiteral("dsje"), totals.dsje);
    q->setFloat(QStringLiteral("yfje"), totals.yfje);
    q->setNull(QStringLiteral("hjje"));
    q->setDate(QStringLiteral("drq"), header.drq);
    q->setText(QStringLiteral("czy"), header.czy);
    q->setText(QStringLiteral("bzsm"), header.bzsm);
    q->setBool(QStringLiteral("sfxz"), false);
    q->setText(QStringLiteral("sgdh"), stored.sgdh);
    q->setText(QStringLiteral("zdmc"), header.zdmc);
    q->execute();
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
                              bool newBill)
{
    // The count, the replace and a fresh number must see every bill stored before them.
    return inWriteTurn(dbhouse->adoacccon, logisticsBillTables(), [&] {
        return storeBillInTurn(header, lines, newBill);
    });
}
