#include "logistics/printbuffers.h"

#include "common/capitals.h"
#include "common/documentversion.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "logistics/logisticsbill.h"
#include "logistics/scratchlines.h"
#include "platform/error.h"
#include "platform/report/reportdata.h"
#include "platform/text/conversions.h"

#include <QDateTime>
#include <optional>

int PrintMarkMode = 0;

namespace logisticsprint {
namespace {

const QString printedMark = QStringLiteral("是");

// Named parameters of one statement.
using Values = QVector<QPair<QString, QVariant>>;

// One printed line as the buffers need it, with the page key the numbering gave it.
struct PrintedLine
{
    qint64 iid = 0;
    QString sgdh, khbh, khmc, lxdh, spbh, spmc, czy, bzsm, fhr, fhrdh, shr, shrdh, zzmc, dzmc, khdz;
    QDateTime drq;
    double sl = 0, xfje = 0, tfje = 0, hfje = 0, dsje = 0, hjje = 0, zl = 0, yfje = 0;
    QString ddbh; // the line's own bill number, which its key starts with
    QString key;
};

// Reads the rows of an opened "select *" of dd_rkmxbls or dd_ckmxb; NULL reads as '' or 0.
QVector<PrintedLine> readPrintedLines(const Query &q)
{
    const auto column = [&q](const char *name) {
        const int c = q.fieldIndex(QLatin1String(name));
        if (c < 0)
            throw Error(QStringLiteral("物流单明细没有字段 %1").arg(QLatin1String(name)));
        return c;
    };
    const QVector<QPair<QString PrintedLine::*, int>> texts{{&PrintedLine::ddbh, column("ddbh")},
                                                            {&PrintedLine::sgdh, column("sgdh")},
                                                            {&PrintedLine::khbh, column("khbh")},
                                                            {&PrintedLine::khmc, column("khmc")},
                                                            {&PrintedLine::lxdh, column("lxdh")},
                                                            {&PrintedLine::spbh, column("spbh")},
                                                            {&PrintedLine::spmc, column("spmc")},
                                                            {&PrintedLine::czy, column("czy")},
                                                            {&PrintedLine::bzsm, column("bzsm")},
                                                            {&PrintedLine::fhr, column("fhr")},
                                                            {&PrintedLine::fhrdh, column("fhrdh")},
                                                            {&PrintedLine::shr, column("shr")},
                                                            {&PrintedLine::shrdh, column("shrdh")},
                                                            {&PrintedLine::zzmc, column("zzmc")},
                                                            {&PrintedLine::dzmc, column("dzmc")},
                                                            {&PrintedLine::khdz, column("khdz")}};
    const QVector<QPair<double PrintedLine::*, int>> numbers{{&PrintedLine::sl, column("sl")},
                                                             {&PrintedLine::xfje, column("xfje")},
                                                             {&PrintedLine::tfje, column("tfje")},
                                                             {&PrintedLine::hfje, column("hfje")},
                                                             {&PrintedLine::dsje, column("dsje")},
                                                             {&PrintedLine::hjje, column("hjje")},
                                                             {&PrintedLine::zl, column("zl")},
                                                             {&PrintedLine::yfje, column("yfje")}};
    const int iid = column("iid");
    const int drq = column("drq");

    QVector<PrintedLine> lines(q.recordCount());
    for (int row = 0; row < lines.size(); ++row) {
        PrintedLine &line = lines[row];
        line.iid = q.cellAt(row, iid).toLongLong();
        line.drq = q.cellAt(row, drq).toDateTime();
        for (const auto &[member, c] : texts)
            line.*member = q.cellAt(row, c).toString();
        for (const auto &[member, c] : numbers)
            line.*member = q.cellAt(row, c).toDouble();
    }
    return lines;
}

// The values every header row of one print shares, but for the page key.
struct PrintHeader
{
    QString ddbh, khbh, khmc, lxdh, bzsm;
    QDateTime drq;
    PrintTotals totals;
    // Joint forms: the parties and station come from the first printed line.
    const PrintedLine *firstLine = nullptr;
    double amountToCollect = 0;
};

PrintHeader editorHeader(const EditorPrintHeader &header)
{
    PrintHeader h;
    h.ddbh = header.sgdh;
    h.khbh = header.khbh;
    h.khmc = header.khmc;
    h.lxdh = header.lxdh;
    h.bzsm = header.bzsm;
    h.drq = header.drq.startOfDay();
    return h;
}

void setStatement(Query &q, const QString &sql, const Values &values)
{
    q.close();
    q.clearSql();
    q.addSql(sql);
    for (const auto &[name, value] : values)
        q.setValue(name, value);
}

void execute(Query &q, const QString &sql, const Values &values = {})
{
    setStatement(q, sql, values);
    q.execute();
}

void open(Query &q, const QString &sql, const Values &values = {})
{
    setStatement(q, sql, values);
    q.open();
}

// Gives the printed lines their keys: the key column of every line of the table (or of the
// bill) is emptied first, so a line that is not printed carries the empty key. `selected`, when
// given, is the condition that chose the lines from the table in iid order, with its values:
// the lines of one key are then all it selects from the first one's iid to the last one's, and
// one statement keys them together. Without it every line is keyed by its own iid.
void numberLines(QVector<PrintedLine> &lines,
                 int groupSize,
                 const QString &fixedBillNumber,
                 Connection &database,
                 const QString &table,
                 const QString &clearCondition,
                 const Values &clearValues,
                 const std::optional<QString> &selected = std::nullopt,
                 const Values &selectedValues = {})
{
    Query update(&database, QStringLiteral("printKeys"));
    // Selected without a condition, every line of the table is printed and keyed below.
    if (!selected || !selected->isEmpty())
        execute(update,
                QStringLiteral("update ") + table + QStringLiteral(" set zdjh= :zdjh ")
                    + clearCondition,
                Values{{QStringLiteral("zdjh"), QStringLiteral("")}} + clearValues);
    for (int i = 0; i < lines.size(); ++i) {
        PrintedLine &line = lines[i];
        const QString ddbh = fixedBillNumber.isNull() ? line.ddbh : fixedBillNumber;
        line.key = printGroupKey(ddbh, printGroupOf(i, groupSize));
    }
    update.close();
    update.clearSql();
    if (!selected) {
        update.addSql(QStringLiteral("update ") + table
                      + QStringLiteral(" set zdjh= :zdjh where iid= :iid "));
        for (const PrintedLine &line : std::as_const(lines)) {
            update.setText(QStringLiteral("zdjh"), line.key);
            update.setInt(QStringLiteral("iid"), line.iid);
            update.execute();
        }
        return;
    }
    update.addSql(QStringLiteral("update ") + table
                  + QStringLiteral(" set zdjh= :zdjh where iid>= :first and iid<= :last ")
                  + (selected->isEmpty() ? QString() : QStringLiteral("and ") + *selected));
    for (int first = 0; first < lines.size();) {
        int last = first;
        while (last + 1 < lines.size() && lines.at(last + 1).key == lines.at(first).key)
            ++last;
        update.setText(QStringLiteral("zdjh"), lines.at(first).key);
        update.setInt(QStringLiteral("first"), lines.at(first).iid);
        update.setInt(QStringLiteral("last"), lines.at(last).iid);
        for (const auto &[name, value] : selectedValues)
            update.setValue(name, value);
        update.execute();
        first = last + 1;
    }
}

// Empties both buffers and writes one tb_mxb row per printed line, numbered from 1.
// `editor` set: the editor's prints take the number and date from its boxes.
void writePrintLines(const QVector<PrintedLine> &lines, const EditorPrintHeader *editor)
{
    Query q(&dbhouse->bdado, QStringLiteral("printLines"));
    execute(q, QStringLiteral("delete from tb_khb "));
    execute(q, QStringLiteral("delete from tb_mxb "));
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("insert into tb_mxb(ddbh,khbh,khmc,lxdh,spbh,spmc,ddsl,czy,drq,bzsm"));
    q.addSql(QStringLiteral(",fhr,fhrdh,shr,shrdh,xfje,tfje,hfje,zzmc,dsje,hjje,dzmc,zl,yfje,zdjh,"
                            "ixh)"));
    q.addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:lxdh,:spbh,:spmc,:ddsl,:czy,:drq,:bzsm"));
    q.addSql(
        QStringLiteral(",:fhr,:fhrdh,:shr,:shrdh,:xfje,:tfje,:hfje,:zzmc,:dsje,:hjje,:dzmc,:zl,"
                       ":yfje,:zdjh,:ixh )"));
    // The editor's date as the database takes it, made once for all the lines.
    const QVariant editorDate = editor ? dbhouse->bdado.dateValue(editor->drq) : QVariant();
    int ixh = 0;
    for (const PrintedLine &line : lines) {
        q.setText(QStringLiteral("ddbh"), editor ? editor->sgdh : line.sgdh);
        q.setText(QStringLiteral("khbh"), line.khbh);
        q.setText(QStringLiteral("khmc"), line.khmc);
        q.setText(QStringLiteral("lxdh"), line.lxdh);
        q.setText(QStringLiteral("spbh"), line.spbh);
        q.setText(QStringLiteral("spmc"), line.spmc);
        q.setText(QStringLiteral("ddsl"), floatToText(line.sl));
        q.setText(QStringLiteral("czy"), line.czy);
        if (editor)
            q.setValue(QStringLiteral("drq"), editorDate);
        else
            q.setDateTime(QStringLiteral("drq"), line.drq);
        q.setText(QStringLiteral("bzsm"), line.bzsm);
        q.setText(QStringLiteral("fhr"), line.fhr);
        q.setText(QStringLiteral("fhrdh"), line.fhrdh);
        q.setText(QStringLiteral("shr"), line.shr);
        q.setText(QStringLiteral("shrdh"), line.shrdh);
        q.setFloat(QStringLiteral("xfje"), line.xfje);
        q.setFloat(QStringLiteral("tfje"), line.tfje);
        q.setFloat(QStringLiteral("hfje"), line.hfje);
        q.setText(QStringLiteral("zzmc"), line.zzmc);
        q.setFloat(QStringLiteral("dsje"), line.dsje);
        q.setFloat(QStringLiteral("hjje"), line.hjje);
        q.setText(QStringLiteral("dzmc"), line.dzmc);
        q.setFloat(QStringLiteral("zl"), line.zl);
        q.setFloat(QStringLiteral("yfje"), line.yfje);
        q.setText(QStringLiteral("zdjh"), line.key);
        q.setInt(QStringLiteral("ixh"), ++ixh);
        q.execute();
    }
}

// The sums of pieces, freight and collection (expr1001 to expr1003) that `sql` selects.
PrintTotals readTotals(Connection &database, const QString &sql, const Values &values)
{
    Query sums(&database, QStringLiteral("printTotals"));
    open(sums, sql, values);
    PrintTotals totals;
    totals.sl = sums.toFloat(QStringLiteral("expr1001"));
    totals.yfje = sums.toFloat(QStringLiteral("expr1002"));
    totals.dsje = sums.toFloat(QStringLiteral("expr1003"));
    return totals;
}

// The page keys (zdjh) that `sql` selects, in its order.
QStringList readKeys(Connection &database, const QString &sql, const Values &values)
{
    Query keys(&database, QStringLiteral("printPageKeys"));
    open(keys, sql, values);
    QStringList result;
    for (keys.first(); !keys.eof(); keys.next())
        result.append(keys.text(QStringLiteral("zdjh")));
    return result;
}

// The lines to print that `sql` selects from dd_rkmxbls or dd_ckmxb.
QVector<PrintedLine>
readPrintedLines(Connection &database, const QString &sql, const Values &values)
{
    Query lines(&database, QStringLiteral("printedLines"));
    open(lines, sql, values);
    return readPrintedLines(lines);
}

// One tb_khb row per page key, each with the totals of the whole print and the operator who
// printed it.
void writePrintHeaders(const QStringList &keys, const PrintHeader &h, const QString &czy)
{
    Query q(&dbhouse->bdado, QStringLiteral("printHeaders"));
    if (!h.firstLine) {
        q.addSql(
            QStringLiteral("insert into tb_khb(ddbh,khbh,khmc,lxdh,ddsl,drq,czy,bzsm,zdjh,dsje,"
                           "yfje)"));
        q.addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:lxdh,:ddsl,:drq,:czy,:bzsm,:zdjh,:dsje,"
                                ":yfje )"));
    } else {
        q.addSql(
            QStringLiteral("insert into tb_khb(ddbh,khbh,khmc,lxdh,ddsl,drq,czy,bzsm,zdjh,dsje,"
                           "yfje,dzmc,hjje,jedx,fhr,fhrdh,shr,shrdh,khdz)"));
        q.addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:lxdh,:ddsl,:drq,:czy,:bzsm,:zdjh,:dsje,"
                                ":yfje,:dzmc,:hjje,:jedx,:fhr,:fhrdh,:shr,:shrdh,:khdz )"));
        const PrintedLine &first = *h.firstLine;
        const QString amount = floatToText(h.amountToCollect);
        q.setText(QStringLiteral("dzmc"), first.dzmc);
        q.setText(QStringLiteral("hjje"), amount);
        q.setText(QStringLiteral("jedx"), AmountInCapitals(amount));
        q.setText(QStringLiteral("fhr"), first.fhr);
        q.setText(QStringLiteral("fhrdh"), first.fhrdh);
        q.setText(QStringLiteral("shr"), first.shr);
        q.setText(QStringLiteral("shrdh"), first.shrdh);
        q.setText(QStringLiteral("khdz"), first.khdz);
    }
    q.setText(QStringLiteral("ddbh"), h.ddbh);
    q.setText(QStringLiteral("khbh"), h.khbh);
    q.setText(QStringLiteral("khmc"), h.khmc);
    q.setText(QStringLiteral("lxdh"), h.lxdh);
    q.setText(QStringLiteral("ddsl"), floatToText(h.totals.sl));
    q.setDateTime(QStringLiteral("drq"), h.drq);
    q.setText(QStringLiteral("czy"), czy);
    q.setText(QStringLiteral("bzsm"), h.bzsm);
    q.setText(QStringLiteral("dsje"), floatToText(h.totals.dsje));
    q.setText(QStringLiteral("yfje"), floatToText(h.totals.yfje));
    for (const QString &key : keys) {
        q.setText(QStringLiteral("zdjh"), key);
        q.execute();
    }
}

PrintRun printRun(int mode,
                  const QVector<PrintedLine> &printed,
                  const QStringList &keys,
                  const PrintHeader &h)
{
    PrintRun run;
    run.mode = mode;
    for (const PrintedLine &line : printed) {
        run.iids.append(line.iid);
        run.lineKeys.append(line.key);
    }
    run.pageKeys = keys;
    run.totals = h.totals;
    run.amountToCollect = h.amountToCollect;
    return run;
}

// Marks the lines of `table` printed; returns how many were not marked before. A line marked
// already is left as it is, so printing the same forms again changes nothing.
int writeMarks(Connection &database, const QString &table, const QVector<qint64> &iids)
{
    Query q(&database, QStringLiteral("markPrinted"));
    q.setSql(QStringLiteral("update ") + table
             + QStringLiteral(" set sfdyld= :t0 where iid= :iid and "
                              "(sfdyld is null or sfdyld<> :marked) "));
    q.setText(QStringLiteral("t0"), printedMark);
    q.setText(QStringLiteral("marked"), printedMark);
    int changed = 0;
    for (qint64 iid : iids) {
        q.setInt(QStringLiteral("iid"), iid);
        changed += q.execute();
    }
    return changed;
}

double amountToCollect(const PrintTotals &totals)
{
    return RoundDecimals(2, totals.yfje + totals.dsje);
}

// The two editor prints: the scratch lines `condition` selects (all without one), numbered and
// written to the buffers in one local transaction.
PrintRun fillFromScratch(const SaveInputs &inputs,
                         const EditorPrintHeader &header,
                         int mode,
                         int groupSize,
                         const QString &condition,
                         const QString &freightColumn)
{
    const Values values = condition.isEmpty() ? Values() : Values{{QStringLiteral("sfxz"), true}};
    const QString where = condition.isEmpty() ? QString() : QStringLiteral("where ") + condition;

    Connection &local = dbhouse->bdado;
    Transaction transaction(local);
    QVector<PrintedLine> printed = readPrintedLines(local,
                                                    QStringLiteral("select * from dd_rkmxbls ")
                                                        + where + QStringLiteral("order by iid "),
                                                    values);
    if (printed.isEmpty())
        throw SilentAbort{};

    // The scratch table is this workstation's alone, so the lines the condition selects stay
    // the printed ones.
    numberLines(printed,
                groupSize,
                QString(),
                local,
                QStringLiteral("dd_rkmxbls"),
                {},
                {},
                condition,
                values);
    writePrintLines(printed, &header);

    PrintHeader h = editorHeader(header);
    h.totals = readTotals(local,
                          QStringLiteral("select sum(sl) as expr1001,sum(") + freightColumn
                              + QStringLiteral(") as expr1002,sum(dsje) as expr1003 from "
                                               "dd_rkmxbls ")
                              + where,
                          values);
    if (mode == MarkScratchLines) {
        h.firstLine = &printed.first();
        h.amountToCollect = amountToCollect(h.totals);
    }
    const QStringList keys = readKeys(local,
                                      QStringLiteral("select distinct zdjh from dd_rkmxbls ")
                                          + where + QStringLiteral("order by zdjh "),
                                      values);
    writePrintHeaders(keys, h, inputs.operatorName);
    transaction.commit();
    return printRun(mode, printed, keys, h);
}

} // namespace

int printGroupOf(int index, int groupSize)
{
    return groupSize <= 0 ? index + 1 : index / groupSize + 1;
}

QString printGroupKey(const QString &ddbh, int group)
{
    return ddbh + QLatin1Char('_') + QString::number(group);
}

int deliveryListGroupSize(const QString &strdyhs)
{
    return textToInt(strdyhs);
}

PrintRun fillDeliveryList(const SaveInputs &inputs, const EditorPrintHeader &header, int groupSize)
{
    return fillFromScratch(
        inputs, header, DeliveryListPrint, groupSize, QString(), QStringLiteral("yfje"));
}

PrintRun fillEditorJointForms(const SaveInputs &inputs, const EditorPrintHeader &header)
{
    return fillFromScratch(inputs,
                           header,
                           MarkScratchLines,
                           jointFormGroupSize,
                           QStringLiteral("sfxz= :sfxz "),
                           QStringLiteral("tfje"));
}

PrintRun
fillStoredJointForms(const SaveInputs &inputs, const QString &ddbh, const QString &billRemark)
{
    const Values bill{{QStringLiteral("sfxz"), true}, {QStringLiteral("ddbh"), ddbh}};
    // Keys on the server, buffers here: both commit together or neither does. The server
    // commits first, since it is the one that can fail for reasons of its own.
    Connection &business = inputs.business;
    Transaction server(business);
    Transaction local(dbhouse->bdado);
    QVector<PrintedLine> printed = readPrintedLines(
        business,
        QStringLiteral("select * from dd_ckmxb where sfxz= :sfxz and ddbh= :ddbh  order by iid "),
        bill);
    if (printed.isEmpty())
        throw SilentAbort{};

    numberLines(printed,
                jointFormGroupSize,
                ddbh,
                business,
                QStringLiteral("dd_ckmxb"),
                QStringLiteral("where ddbh= :ddbh "),
                {{QStringLiteral("ddbh"), ddbh}});
    writePrintLines(printed, nullptr);

    const PrintedLine &first = printed.first();
    PrintHeader h;
    h.ddbh = first.sgdh;
    h.khbh = first.khbh;
    h.khmc = first.khmc;
    h.lxdh = first.lxdh;
    h.drq = first.drq;
    h.bzsm = billRemark;
    h.totals = readTotals(business,
                          QStringLiteral("select sum(sl) as expr1001,sum(tfje) as expr1002,"
                                         "sum(dsje) as expr1003 from dd_ckmxb where sfxz= :sfxz "
                                         "and ddbh= :ddbh "),
                          bill);
    h.firstLine = &first;
    h.amountToCollect = amountToCollect(h.totals);
    const QStringList keys = readKeys(business,
                                      QStringLiteral("select distinct zdjh from dd_ckmxb where "
                                                     "sfxz= :sfxz and ddbh= :ddbh  order by zdjh "),
                                      bill);
    writePrintHeaders(keys, h, inputs.operatorName);
    server.commit();
    local.commit();
    PrintRun run = printRun(MarkStoredLines, printed, keys, h);
    run.business = &business;
    run.ddbh = ddbh;
    run.printedBy = inputs.operatorName;
    return run;
}

void markPrinted(const PrintRun &run)
{
    markPrinted(run, run.pageKeys);
}

void markPrinted(const PrintRun &run, const QStringList &printedKeys)
{
    if (run.mode != MarkScratchLines && run.mode != MarkStoredLines)
        return;
    QVector<qint64> iids;
    for (int i = 0; i < run.iids.size(); ++i) {
        const QString key = run.lineKeys.value(i);
        for (const QString &printedKey : printedKeys) {
            if (key.compare(printedKey, Qt::CaseInsensitive) == 0) {
                iids.append(run.iids.at(i));
                break;
            }
        }
    }
    if (iids.isEmpty())
        return;
    if (run.mode == MarkScratchLines) {
        Transaction transaction(dbhouse->bdado);
        writeMarks(dbhouse->bdado, QStringLiteral("dd_rkmxbls"), iids);
        transaction.commit();
        return;
    }
    Connection &business = *run.business;
    // In the bill's turn: a save of the bill either came first, and its lines are gone or
    // marked as it stored them, or comes after and finds the version moved on.
    inWriteTurn(business, logisticsBillTables(), [&] {
        if (writeMarks(business, QStringLiteral("dd_ckmxb"), iids) > 0)
            moveVersion(business,
                        QStringLiteral("dd_ckhzb"),
                        QStringLiteral("ddbh"),
                        run.ddbh,
                        run.printedBy);
    });
}

void registerPrintDatasets()
{
    report::registerDataset({QStringLiteral("qkhdb_s"),
                             QStringLiteral("tb_khb"),
                             QStringLiteral("select * from tb_khb")});
    report::registerDataset({QStringLiteral("qdddb_s"),
                             QStringLiteral("tb_mxb"),
                             QStringLiteral("select * from tb_mxb order by zdjh, iid")});
}

report::PrintHook PreviewPrintAction(const PrintRun &run, const std::function<void()> &showMarks)
{
    if (run.mode != MarkScratchLines && run.mode != MarkStoredLines)
        return {};
    return [run, showMarks](const report::PrintSelection &printed) {
        markPrinted(run, printed.keys);
        // The line grid shows the new marks. The marks are stored by now; a grid that cannot
        // be read again does not keep the pages from printing.
        try {
            if (run.mode == MarkScratchLines) {
                scratch::showLines();
            } else if (showMarks) {
                showMarks();
            }
        } catch (const Error &) {
        }
    };
}

} // namespace logisticsprint
