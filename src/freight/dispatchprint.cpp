#include "freight/dispatchprint.h"

#include "data/dbhouse.h"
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

QString pageKey(const QString &djh, int group)
{
    return djh + QLatin1Char('_') + QString::number(group);
}

void groupPages()
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    Transaction transaction(dbhouse->bdado);
    Query *q = dbhouse->qupbd;
    q->close();
    q->setSql(QStringLiteral("update x_fhmxbls set zdjh= :zdjh "));
    q->setText(QStringLiteral("zdjh"), QString());
    q->execute();
    q->close();
    q->setSql(QStringLiteral("update x_fhmxbls set zdjh= :zdjh where iid= :iid "));
    int group = 1;
    int counter = 0;
    for (const DispatchRow &row : rows) {
        ++counter;
        q->setText(QStringLiteral("zdjh"), pageKey(row.djh, group));
        q->setInt(QStringLiteral("iid"), row.iid);
        q->execute();
        if (counter == rowsPerPage) {
            counter = 0;
            ++group;
        }
    }
    transaction.commit();
    dispatchscratch::reopenRows();
}

void fillPrintTables(const DispatchNoteHeader &header)
{
    groupPages();

    // The consignee of each row's waybill, read before the local writes start. The rows come
    // in the order groupPages() numbered them.
    struct PrintRow
    {
        DispatchRow row;
        QString zdjh, shdw, shlxdh;
    };
    QVector<PrintRow> printRows;
    const QVector<DispatchRow> rows = dispatchscratch::readRows();
    Query *waybill = dbhouse->qy;
    for (int i = 0; i < rows.size(); ++i) {
        PrintRow printRow{rows.at(i), pageKey(rows.at(i).djh, i / rowsPerPage + 1), {}, {}};
        waybill->close();
        waybill->setSql(QStringLiteral("select * from x_tyb where djh= :djh "));
        waybill->setText(QStringLiteral("djh"), rows.at(i).tydjh);
        waybill->open();
        if (!waybill->isEmpty()) {
            printRow.shdw = waybill->text(QStringLiteral("shdw"));
            printRow.shlxdh = waybill->text(QStringLiteral("shlxdh"));
        }
        waybill->close();
        printRows.append(printRow);
    }

    Transaction transaction(dbhouse->bdado);
    Query *q = dbhouse->qupbd;
    q->close();
    q->setSql(QStringLiteral("delete from x_fhhzbdy "));
    q->execute();
    q->close();
    q->setSql(QStringLiteral("delete from x_fhmxbdy "));
    q->execute();

    Query *insert = dbhouse->qinsbd;
    insert->close();
    insert->clearSql();
    insert->addSql(QStringLiteral("insert into x_fhmxbdy(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,"
                                  "sfxhd,yfcdf,zdjh,shdw,shlxdh) "));
    insert->addSql(QStringLiteral(" values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,"
                                  ":yfcdf,:zdjh,:shdw,:shlxdh) "));
    insert->setText(QStringLiteral("djh"), header.djh);
    insert->setDate(QStringLiteral("drq"), header.drq);
    for (const PrintRow &p : printRows) {
        bindRowGoods(*insert, p.row);
        insert->setText(QStringLiteral("zdjh"), p.zdjh);
        insert->setText(QStringLiteral("shdw"), p.shdw);
        insert->setText(QStringLiteral("shlxdh"), p.shlxdh);
        insert->execute();
    }

    Query *keys = dbhouse->qzbd;
    keys->close();
    keys->setSql(QStringLiteral("select distinct zdjh from x_fhmxbls order by zdjh "));
    keys->open();
    insert->close();
    insert->clearSql();
    insert->addSql(QStringLiteral("insert into x_fhhzbdy(djh,drq,toaddr,cphm,lxdh,czxm,zxje,thje,"
                                  "glje,qtje,kzhjje,bzsm,gsmc,gsdh,gsdz,zdjh)"));
    insert->addSql(QStringLiteral(" values(:djh,:drq,:toaddr,:cphm,:lxdh,:czxm,:zxje,:thje,:glje,"
                                  ":qtje,:kzhjje,:bzsm,:gsmc,:gsdh,:gsdz,:zdjh)"));
    bindNoteHeader(*insert, header);
    insert->setText(QStringLiteral("gsmc"), GlobalSettings->s_gsmc);
    insert->setText(QStringLiteral("gsdh"), GlobalSettings->s_gsdh);
    insert->setText(QStringLiteral("gsdz"), GlobalSettings->s_gsdz);
    for (keys->first(); !keys->eof(); keys->next()) {
        insert->setText(QStringLiteral("zdjh"), keys->text(QStringLiteral("zdjh")));
        insert->execute();
    }
    keys->close();
    insert->close();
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
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile());
    engine.design();
}

} // namespace dispatchprint
