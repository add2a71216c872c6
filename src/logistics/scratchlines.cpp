/*
 * Keeps the editor's scratch lines in dd_rkmxbls on the local database. It reads them into
 * LogisticsBillLine values, counts and sums them, adds, changes, deletes and ticks single lines,
 * stamps header values into every line, and copies a stored bill's lines from dd_ckmxb into the
 * table. All line reads select the one column list lineColumns and decode it by position in
 * lineAt, so scratch and stored reads yield the same values. showLines reopens the shared grid
 * query qrkbd, while every other function runs its own short-lived Query. On appendLine and
 * changeLine, hjje and yfje are derived from the four typed amounts, not taken from the caller.
 */
#include "logistics/scratchlines.h"

#include "common/money.h"
#include "data/dbhouse.h"
#include "logistics/logisticsbill.h"
#include "platform/error.h"
#include "platform/pinyin/pinyin.h"
#include "platform/text/conversions.h"

namespace {

// The columns of a line that the save stores, in the order lineAt() reads them.
const QString lineColumns = QStringLiteral(
    "iid,khdz,spbh,spmc,xhgg,sppyzjh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,czy,bzsm,sfdyld,"
    "sl,zl,xfje,tfje,hfje,dsje,hjje,yfje,sfxz");
// Must equal the number of names in lineColumns: lineAt reads exactly these positions, and
// copyStoredBill starts its extra columns at this index, so its khbh is column 24.
constexpr int lineColumnCount = 24;

// One row of a query that selected lineColumns first, read by position: bills may hold hundreds
// of lines and the save reads them all while the operator waits.
LogisticsBillLine lineAt(const Query &q, int row)
{
    // The running column follows lineColumns: iid at 0, the fourteen text fields at 1 to 14, sl
    // and zl at 15 and 16, the six amounts at 17 to 22 and sfxz at 23. Reordering either list
    // without the other shifts every later field.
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
    for (double *field : {&line.sl, &line.zl})
        *field = valueToFloat(q.valueAt(row, column++));
    // Amounts pass through Money::rounded as they are read, so anything summed from the returned
    // lines uses the rounded values.
    for (Money *field : {&line.xfje, &line.tfje, &line.hfje, &line.dsje, &line.hjje, &line.yfje})
        *field = Money::rounded(valueToFloat(q.valueAt(row, column++)));
    line.sfxz = q.valueAt(row, column++).toBool();
    return line;
}

QVector<LogisticsBillLine> linesOf(const Query &q)
{
    QVector<LogisticsBillLine> lines;
    // Reserving the row count first avoids regrowth on long bills; a query with no rows gives an
    // empty vector.
    lines.reserve(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row)
        lines.append(lineAt(q, row));
    return lines;
}

// Shared by totals(), which may append a where clause; the trailing space keeps that clause apart
// from the table name.
const QString sumStatement = QStringLiteral(
    "select sum(sl) as expr1001,sum(yfje) as expr1002,sum(dsje) as expr1003 from dd_rkmxbls ");

// The four amounts as typed, and the freight and total that follow from them.
void bindAmounts(Query &q, const LogisticsBillLine &line)
{
    setMoney(q, QStringLiteral("xfje"), line.xfje);
    setMoney(q, QStringLiteral("tfje"), line.tfje);
    setMoney(q, QStringLiteral("hfje"), line.hfje);
    setMoney(q, QStringLiteral("dsje"), line.dsje);
    // hjje and yfje are recomputed from the typed amounts here, so whatever hjje or yfje the
    // caller's line holds is not written.
    setMoney(q, QStringLiteral("hjje"), lineTotal(line.xfje, line.tfje, line.hfje, line.dsje));
    setMoney(q, QStringLiteral("yfje"), lineFreight(line.xfje, line.tfje, line.hfje));
}

} // namespace

namespace scratch {

// A null mark shows every line, and any other mark shows only lines whose sfdyld equals it. The
// grid query is closed before its statement changes, then reopened and left on its first row.
void showLines(const QString &printedMark)
{
    Query *lines = dbhouse->qrkbd;
    lines->close();
    if (printedMark.isNull()) {
        lines->setSql(QStringLiteral("select * from dd_rkmxbls order by iid "));
    } else {
        lines->setSql(QStringLiteral("select * from dd_rkmxbls where sfdyld= :t0 order by iid "));
        lines->setText(QStringLiteral("t0"), printedMark);
    }
    lines->open();
    lines->first();
}

int lineCount()
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchcount"));
    // Counts every scratch line, ticked or not.
    q.setSql(QStringLiteral("select count(*) as expr1001 from dd_rkmxbls "));
    q.open();
    return int(q.toInt(QStringLiteral("expr1001")));
}

BillTotals totals(const QString &printedMark)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchtotals"));
    // Uses the same filter as showLines: a null mark sums every line, and any other mark sums only
    // the lines carrying that mark.
    if (printedMark.isNull()) {
        q.setSql(sumStatement);
    } else {
        q.setSql(sumStatement + QStringLiteral(" where sfdyld= :t0 "));
        q.setText(QStringLiteral("t0"), printedMark);
    }
    q.open();
    BillTotals result;
    result.sl = q.toFloat(QStringLiteral("expr1001"));
    result.yfje = q.toFloat(QStringLiteral("expr1002"));
    result.dsje = q.toFloat(QStringLiteral("expr1003"));
    return result;
}

void appendLine(const QString &ddbh,
                const QString &sgdh,
                const QDate &drq,
                const LogisticsBillLine &line)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchappend"));
    q.addSql(QStringLiteral("insert into dd_rkmxbls(ddbh,spbh,spmc,xhgg,sppyzjh,dw,sl,czy,drq,bzsm,"
                            "sgdh,fhr,fhrdh,shr,shrdh,xfje,tfje,hfje,zzmc,dsje,zl,hjje,yfje,dzmc,"
                            "khdz)"));
    q.addSql(QStringLiteral(" values(:ddbh,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:czy,:drq,:bzsm,"
                            ":sgdh,:fhr,:fhrdh,:shr,:shrdh,:xfje,:tfje,:hfje,:zzmc,:dsje,:zl,"
                            ":hjje,:yfje,:dzmc,:khdz)"));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.setText(QStringLiteral("spbh"), line.spbh);
    q.setText(QStringLiteral("spmc"), line.spmc);
    // xhgg and dw are written empty, and the pinyin initials are taken from the goods number spbh
    // rather than from spmc.
    q.setText(QStringLiteral("xhgg"), QString());
    q.setText(QStringLiteral("sppyzjh"), PinyinInitials(line.spbh));
    q.setText(QStringLiteral("dw"), QString());
    q.setText(QStringLiteral("czy"), line.czy);
    q.setDate(QStringLiteral("drq"), drq);
    q.setText(QStringLiteral("sgdh"), sgdh);
    bindLineParties(q, line);
    bindAmounts(q, line);
    q.execute();
}

void changeLine(const LogisticsBillLine &line)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchchange"));
    // Only quantities, amounts, remark and parties change; spbh, spmc, czy, ddbh and sgdh keep
    // what the insert wrote.
    q.addSql(QStringLiteral("update dd_rkmxbls set sl= :sl,zl= :zl ,xfje= :xfje,tfje= :tfje,"
                            "hfje= :hfje,dsje= :dsje,yfje= :yfje,hjje= :hjje  "));
    q.addSql(QStringLiteral(",bzsm= :bzsm,fhr= :fhr,fhrdh= :fhrdh,shr= :shr,shrdh= :shrdh,"
                            "dzmc= :dzmc,zzmc= :zzmc,khdz= :khdz   where iid= :iid "));
    bindLineParties(q, line);
    bindAmounts(q, line);
    q.setInt(QStringLiteral("iid"), line.iid);
    q.execute();
}

void deleteLine(qint64 iid)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchdelete"));
    q.setSql(QStringLiteral("delete from dd_rkmxbls where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void clearLines()
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchclear"));
    // Empties the whole scratch table, ticks and print marks included.
    q.setSql(QStringLiteral("delete from dd_rkmxbls "));
    q.execute();
}

// One statement text serves tickLine and tickLines, with t0 and iid bound again for each
// execution.
const QString tickStatement = QStringLiteral("update dd_rkmxbls set sfxz= :t0 where iid= :iid ");

void tickLine(qint64 iid, bool ticked)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchtick"));
    q.setSql(tickStatement);
    q.setBool(QStringLiteral("t0"), ticked);
    q.setInt(QStringLiteral("iid"), iid);
    q.execute();
}

void tickLines(const QVector<qint64> &iids, bool ticked)
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchtick"));
    q.setSql(tickStatement);
    // The statement is set once and rebound for each iid; a line that raises Error keeps its
    // previous tick.
    for (const qint64 iid : iids) {
        try {
            q.setBool(QStringLiteral("t0"), ticked);
            q.setInt(QStringLiteral("iid"), iid);
            q.execute();
        } catch (const Error &) {
            // One line that cannot be ticked does not keep the others from it.
        }
    }
}

void untickAll()
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchuntick"));
    // Clears sfxz on every line at once.
    q.setSql(QStringLiteral("update dd_rkmxbls set sfxz= :t0 "));
    q.setBool(QStringLiteral("t0"), false);
    q.execute();
}

int tickedLineCount()
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchticked"));
    // Counts the lines whose sfxz is true; printJointForms refuses to print when this is 0.
    q.setSql(QStringLiteral("select count(*) as expr1001 from dd_rkmxbls where sfxz= :sfxz "));
    q.setBool(QStringLiteral("sfxz"), true);
    q.open();
    return int(q.toInt(QStringLiteral("expr1001")));
}

namespace {

// Writes the header's vehicle, contacts and date into every line, and with `asBill` also its
// number and warehouse and the operator `czy`.
void stamp(const LogisticsBillHeader &header, bool asBill, const QString &czy = QString())
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchstamp"));
    q.addSql(QStringLiteral("update dd_rkmxbls set khbh= :khbh,khmc= :khmc,khpyzjh= :khpyzjh,"
                            "lxr= :lxr,lxdh= :lxdh,ywy= :ywy "));
    q.addSql(QStringLiteral(",htbh= :htbh ,drq= :drq,cgdh= :cgdh "));
    q.setText(QStringLiteral("khbh"), header.khbh);
    q.setText(QStringLiteral("khmc"), header.khmc);
    // khpyzjh is derived from the plate khmc, so every stamp rewrites it together with the plate.
    q.setText(QStringLiteral("khpyzjh"), PinyinInitials(header.khmc));
    q.setText(QStringLiteral("lxr"), header.lxr);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    q.setText(QStringLiteral("ywy"), header.ywy);
    q.setText(QStringLiteral("htbh"), header.htbh);
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("cgdh"), header.cgdh);
    // Without asBill, ddbh, czy and ckmc keep whatever each line already holds.
    if (asBill) {
        q.addSql(QStringLiteral(",ddbh= :ddbh,czy= :czy,ckmc= :ckmc "));
        q.setText(QStringLiteral("ddbh"), header.ddbh);
        q.setText(QStringLiteral("czy"), czy);
        q.setText(QStringLiteral("ckmc"), header.ckmc);
    }
    q.execute();
}

} // namespace

void stampPrintHeader(const QString &khbh,
                      const QString &khmc,
                      const QString &lxdh,
                      const QDate &drq)
{
    // Only four fields are set here, yet the stamp still writes lxr, ywy, htbh and cgdh, so every
    // line takes the values a default-constructed LogisticsBillHeader holds for them.
    LogisticsBillHeader header;
    header.khbh = khbh;
    header.khmc = khmc;
    header.lxdh = lxdh;
    header.drq = drq;
    stamp(header, false);
}

void stampHeader(const LogisticsBillHeader &header, const QString &czy)
{
    stamp(header, true, czy);
}

QVector<LogisticsBillLine> readLines()
{
    Query q(&dbhouse->bdado, QStringLiteral("scratchread"));
    // Lines come back in iid order, with sfxz among the columns so the caller also sees each tick.
    q.setSql(QStringLiteral("select ") + lineColumns
             + QStringLiteral(" from dd_rkmxbls order by iid "));
    q.open();
    return linesOf(q);
}

QVector<LogisticsBillLine> readStoredLines(Connection &business, const QString &ddbh)
{
    // Runs on the business connection, not the local one, and reads only the stored lines of
    // `ddbh`.
    Query q(&business, QStringLiteral("storedread"));
    q.setSql(QStringLiteral("select ") + lineColumns
             + QStringLiteral(" from dd_ckmxb where ddbh= :ddbh order by iid "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.open();
    return linesOf(q);
}

void copyStoredBill(Connection &business, const QString &ddbh, const QDate &drq)
{
    // Stored lines keep the order in which they were entered.
    Query stored(&business, QStringLiteral("storedlines"));
    // The four header columns are appended after the shared list, so lineAt still reads positions
    // 0 to 23 and the loop below reads 24 to 27.
    stored.setSql(QStringLiteral("select ") + lineColumns
                  + QStringLiteral(",khbh,khmc,lxdh,sgdh from dd_ckmxb where ddbh= :ddbh "
                                   "order by iid "));
    stored.setText(QStringLiteral("ddbh"), ddbh);
    stored.open();

    // The stored lines are already read on the business connection. The clear and every insert run
    // in one local transaction, which is committed only after the last row.
    Transaction transaction(dbhouse->bdado);
    clearLines();
    Query insert(&dbhouse->bdado, QStringLiteral("scratchcopy"));
    prepareLineInsert(insert, QStringLiteral("dd_rkmxbls"), false);
    // Values that are the same for every row are bound once before the loop: the bill number, the
    // given date rather than a stored one, and empty khpyzjh, lxr, ywy and dw.
    insert.setText(QStringLiteral("ddbh"), ddbh);
    insert.setDate(QStringLiteral("drq"), drq);
    for (const char *empty : {"khpyzjh", "lxr", "ywy", "dw"})
        insert.setText(QLatin1String(empty), QString());
    for (int row = 0; row < stored.recordCount(); ++row) {
        // For each row the line values are bound again, and then khbh, khmc, lxdh and sgdh are
        // taken from columns 24 to 27.
        bindLineValues(insert, lineAt(stored, row));
        int column = lineColumnCount;
        for (const char *field : {"khbh", "khmc", "lxdh", "sgdh"})
            insert.setText(QLatin1String(field), stored.valueAt(row, column++).toString());
        insert.execute();
    }
    transaction.commit();
}

} // namespace scratch
