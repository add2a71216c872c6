/*
 * Turns the workstation's scratch rows into the local print tables and drives the report engine
 * over the template. fillPrintTables first runs groupPages, which stamps each scratch row with a
 * page key. It then copies every row into x_fhmxbdy with its key and consignee, and writes one
 * copy of the note header into x_fhhzbdy per distinct key. The preview, print and designer steps
 * only load the template and read what the print tables last received, so fillPrintTables has to
 * run before them to show the current note.
 */
#include "freight/dispatchprint.h"

#include "data/dbhouse.h"
#include "freight/dispatchscratch.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportengine.h"
#include "settings/globalsettings.h"

namespace dispatchprint {
namespace {

QString templateFile()
{
    return report::templatePath(GlobalSettings->programFolder(), dispatchTemplate());
}

} // namespace

QString dispatchTemplate()
{
    return QStringLiteral("sdgck2");
}

void registerPrintDatasets()
{
    // A spare print table that nothing fills yet; a template may still name its dataset.
    report::registerDataset({QStringLiteral("qkdst_s"),
                             QStringLiteral("w_pcbdy"),
                             QStringLiteral("select * from w_pcbdy")});
    report::registerDataset({QStringLiteral("qfhhzdb_s"),
                             QStringLiteral("x_fhhzbdy"),
                             QStringLiteral("select * from x_fhhzbdy")});
    // Ordered by page key, then iid, so the template gets each group's rows together and in
    // scratch order.
    report::registerDataset({QStringLiteral("qfhmxdb_s"),
                             QStringLiteral("x_fhmxbdy"),
                             QStringLiteral("select * from x_fhmxbdy order by zdjh, iid")});
}

QString pageKey(const QString &djh, int group)
{
    // Example: note F001 and group 2 give F001_2.
    return djh + QLatin1Char('_') + QString::number(group);
}

void groupPages(Query &shownRows)
{
    Connection &local = *shownRows.connection();
    const QVector<DispatchRow> rows = dispatchscratch::readRows(local);
    Transaction transaction(local);
    Query q(&local, QStringLiteral("dispatchPageKeys"));
    // Every row's key is blanked first, so a row that readRows does not return keeps no key from
    // an earlier grouping.
    q.setSql(QStringLiteral("update x_fhmxbls set zdjh= :zdjh "));
    q.setText(QStringLiteral("zdjh"), QString());
    q.execute();
    q.close();
    q.setSql(QStringLiteral("update x_fhmxbls set zdjh= :zdjh where iid= :iid "));
    // With 13 rows, rows 1 to 6 get group 1, rows 7 to 12 group 2 and row 13 group 3; the counter
    // restarts after each sixth row.
    int group = 1;
    int counter = 0;
    for (const DispatchRow &row : rows) {
        ++counter;
        q.setText(QStringLiteral("zdjh"), pageKey(row.djh, group));
        q.setInt(QStringLiteral("iid"), row.iid);
        q.execute();
        if (counter == rowsPerPage) {
            counter = 0;
            ++group;
        }
    }
    transaction.commit();
    dispatchscratch::reopenRows(shownRows);
}

void fillPrintTables(Connection &server, Query &shownRows, const DispatchNoteHeader &header)
{
    groupPages(shownRows);
    Connection &local = *shownRows.connection();

    // The consignee of each row's waybill, read before the local writes start. The rows come
    // in the order groupPages() numbered them.
    struct PrintRow
    {
        DispatchRow row;
        QString zdjh, shdw, shlxdh;
    };
    QVector<PrintRow> printRows;
    const QVector<DispatchRow> rows = dispatchscratch::readRows(local);
    Query waybill(&server, QStringLiteral("dispatchConsignee"));
    waybill.setSql(QStringLiteral("select * from x_tyb where djh= :djh "));
    for (int i = 0; i < rows.size(); ++i) {
        // The key is worked out from the row's position, giving the same keys groupPages wrote:
        // index 6, the seventh row, gives 6 / 6 + 1 = group 2.
        PrintRow printRow{rows.at(i), pageKey(rows.at(i).djh, i / rowsPerPage + 1), {}, {}};
        // Closed before each rebind, so the next open reads the new waybill.
        waybill.close();
        waybill.setText(QStringLiteral("djh"), rows.at(i).tydjh);
        waybill.open();
        // A row whose waybill is not found prints with a blank consignee and phone.
        if (!waybill.isEmpty()) {
            printRow.shdw = waybill.text(QStringLiteral("shdw"));
            printRow.shlxdh = waybill.text(QStringLiteral("shlxdh"));
        }
        printRows.append(printRow);
    }

    Transaction transaction(local);
    Query clear(&local, QStringLiteral("dispatchPrintClear"));
    // Both print tables are emptied inside the transaction, so after the commit they hold only
    // this note.
    clear.setSql(QStringLiteral("delete from x_fhhzbdy "));
    clear.execute();
    clear.close();
    clear.setSql(QStringLiteral("delete from x_fhmxbdy "));
    clear.execute();

    Query insert(&local, QStringLiteral("dispatchPrintRows"));
    insert.addSql(QStringLiteral("insert into x_fhmxbdy(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,"
                                 "sfxhd,yfcdf,zdjh,shdw,shlxdh) "));
    insert.addSql(QStringLiteral(" values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,"
                                 ":yfcdf,:zdjh,:shdw,:shlxdh) "));
    // The note number and date come from the header and are bound once for every row.
    insert.setText(QStringLiteral("djh"), header.djh);
    insert.setDate(QStringLiteral("drq"), header.drq);
    for (const PrintRow &p : printRows) {
        bindRowGoods(insert, p.row);
        insert.setText(QStringLiteral("zdjh"), p.zdjh);
        insert.setText(QStringLiteral("shdw"), p.shdw);
        insert.setText(QStringLiteral("shlxdh"), p.shlxdh);
        insert.execute();
    }

    Query keys(&local, QStringLiteral("dispatchPrintKeys"));
    // Keys are read from the scratch table. Every header row carries the same note and company
    // values and differs only in zdjh.
    keys.setSql(QStringLiteral("select distinct zdjh from x_fhmxbls order by zdjh "));
    keys.open();
    // The row statement is let go and its text cleared before the header statement is built on the
    // same query.
    insert.close();
    insert.clearSql();
    insert.addSql(QStringLiteral("insert into x_fhhzbdy(djh,drq,toaddr,cphm,lxdh,czxm,zxje,thje,"
                                 "glje,qtje,kzhjje,bzsm,gsmc,gsdh,gsdz,zdjh)"));
    insert.addSql(QStringLiteral(" values(:djh,:drq,:toaddr,:cphm,:lxdh,:czxm,:zxje,:thje,:glje,"
                                 ":qtje,:kzhjje,:bzsm,:gsmc,:gsdh,:gsdz,:zdjh)"));
    bindNoteHeader(insert, header);
    insert.setText(QStringLiteral("gsmc"), GlobalSettings->s_gsmc);
    insert.setText(QStringLiteral("gsdh"), GlobalSettings->s_gsdh);
    insert.setText(QStringLiteral("gsdz"), GlobalSettings->s_gsdz);
    for (keys.first(); !keys.eof(); keys.next()) {
        insert.setText(QStringLiteral("zdjh"), keys.text(QStringLiteral("zdjh")));
        insert.execute();
    }
    transaction.commit();
}

void showPreview(QWidget *parent)
{
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile());
    engine.prepare();
    engine.preview();
}

void printDirect(QWidget *parent)
{
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile());
    engine.prepare();
    engine.printDirect();
}

void designReport(QWidget *parent)
{
    // The designer opens the template without preparing it.
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile());
    engine.design();
}

} // namespace dispatchprint
