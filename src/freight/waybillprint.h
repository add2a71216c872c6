#pragma once

#include "common/money.h"

#include <QDate>
#include <QString>

class QWidget;
class TFormxztyd;

// The waybill print: one row of the workstation's print table x_tyddy, read by the template
// report/sttz_tyd through the dataset qtyd_s.
namespace waybillprint {

// Base name of the template in report/ beside the program.
QString waybillTemplate(); // "sttz_tyd"

// The dataset qtyd_s, the row of x_tyddy, for the report engine. Called once at start-up,
// before any template is loaded.
void registerPrintDatasets();

// The print row, every value as the template reads it.
struct WaybillPrintRow
{
    QString djh; // the hand number: the number printed on the waybill
    QDate drq;
    QString toaddr, shdw, shlxdh, fhdw, fhlxdh, hwbh, hwmc, bzfs;
    double js = 0, zl = 0, tj = 0;
    Money yfje;
    QString yfcdf, bzsm, gsmc, gsdh, gsdz;
    QString sfsh1, sfsh2, ysfs1, ysfs2, ysfs3, jsfs1, jsfs2, jsfs3, jsfs4, jedx;
    QString shaddr, fhaddr, cphm, jsyxm, jsydh;
    QString smjg, bxjg, shjg, qtjg; // blank for a fee of 0
    Money yfje1, yfje2, dshk;
    QString jjfs, czy, sfaddr, hwbh2, hwmc2, bzfs2, cx2, cx;
    double js2 = 0, zl2 = 0;
};

// The row from the editor's boxes, the report header and the printing operator (czy); throws
// ConversionError for a date or number box that does not convert, and refuses an amount past
// nine integer digits as the save does.
WaybillPrintRow printRowOf(const TFormxztyd &editor, const QString &czy);
// Replaces the print table's row, in one local transaction.
void fillPrintTable(const WaybillPrintRow &row);

// "打印预览" (preview) and the hidden direct print by the operator `czy`: checks the date and
// arrival station, fills empty numeric boxes with "0", refills the print table, then shows or
// prints the page.
void printWaybill(TFormxztyd &editor, bool direct, const QString &czy);
// "报表设计": the designer on the template.
void designWaybill(QWidget *parent);

} // namespace waybillprint
