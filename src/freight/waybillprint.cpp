/*
 * Turns the waybill editor's boxes into the single row of the print table x_tyddy and hands it to
 * the report engine. printWaybill checks the date and arrival station, puts "0" into empty numeric
 * boxes, builds the whole row with printRowOf before fillPrintTable touches the table, then loads,
 * prepares and previews or prints the template. fillPrintTable empties x_tyddy and inserts the one
 * row inside a transaction, so the template's dataset reads only the waybill being printed.
 * designWaybill opens the same template file in the designer without filling the table.
 */
#include "freight/waybillprint.h"

#include "common/capitals.h"
#include "common/money.h"
#include "data/dbhouse.h"
#include "freight/formxztyd.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporttemplate.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace waybillprint {
namespace {

// The mark a ticked column prints; an unticked column gets an empty string, not a space.
const QString tick = QStringLiteral("√");

QString tickIf(bool selected)
{
    return selected ? tick : QString();
}

// A fee prints as typed, or blank when it is 0.
QString feeText(const QLineEdit *box)
{
    // textToFloat only tests for zero: a nonzero fee prints the box's own text, so "12.50" stays
    // "12.50", while "0" or "0.00" prints blank.
    return textToFloat(box->text()) != 0 ? box->text() : QString();
}

QString templateFile()
{
    // Built each time from the program folder in the global settings and the template's base name,
    // so preview, direct print and the designer all open the same file.
    return report::templatePath(GlobalSettings->programFolder(), waybillTemplate());
}

} // namespace

QString waybillTemplate()
{
    return QStringLiteral("sttz_tyd");
}

void registerPrintDatasets()
{
    report::registerDataset({QStringLiteral("qtyd_s"),
                             QStringLiteral("x_tyddy"),
                             QStringLiteral("select * from x_tyddy")});
}

// Every conversion (date, quantities, amounts) happens here, before any table is written, so a box
// that throws leaves x_tyddy as it was.
WaybillPrintRow printRowOf(const TFormxztyd &e, const QString &czy)
{
    WaybillPrintRow r;
    r.djh = e.esgdjh->text();
    r.drq = textToDate(e.Edit1->text());
    r.toaddr = e.ComboBox4->currentText();
    r.shdw = e.Edit3->text();
    r.shlxdh = e.Edit4->text();
    r.fhdw = e.Edit5->text();
    r.fhlxdh = e.Edit6->text();
    r.hwbh = e.Edit7->text();
    r.hwmc = e.Edit8->text();
    r.bzfs = e.ComboBox1->currentText();
    r.js = textToFloat(e.Edit9->text());
    r.zl = textToFloat(e.Edit10->text());
    r.tj = textToFloat(e.Edit11->text());
    // The amounts print as the save stores them: to the cent, and refused past nine integer
    // digits, so no page shows a waybill that cannot be saved.
    r.yfje = Money::ofBox(e.Edit12, QStringLiteral("运费合计"));
    r.yfcdf = e.ComboBox2->currentText();
    r.bzsm = e.Memo1->toPlainText();
    r.gsmc = GlobalSettings->s_gsmc;
    r.gsdh = GlobalSettings->s_gsdh;
    r.gsdz = GlobalSettings->s_gsdz;
    // sfsh2 is the complement of sfsh1, so exactly one of the two columns is ticked even when
    // neither button is checked.
    r.sfsh1 = tickIf(e.rbsh1->isChecked());
    r.sfsh2 = tickIf(!e.rbsh1->isChecked());
    // The transport group ticks exactly one column by first match: rbys1 gives ysfs1, otherwise
    // rbys2 gives ysfs2, otherwise ysfs3, which also covers no button checked.
    r.ysfs1 = tickIf(e.rbys1->isChecked());
    r.ysfs2 = tickIf(!e.rbys1->isChecked() && e.rbys2->isChecked());
    r.ysfs3 = tickIf(!e.rbys1->isChecked() && !e.rbys2->isChecked());
    // The settlement group ticks its column; the first column carries the payment method instead.
    r.jsfs2 = tickIf(!e.rbjs1->isChecked() && e.rbjs2->isChecked());
    // First match again, skipping rbjs1: with rbjs2 and rbjs3 both checked only jsfs2 ticks; with
    // rbjs1 checked none of jsfs2 to jsfs4 does; with none checked jsfs4 ticks.
    r.jsfs3 = tickIf(!e.rbjs1->isChecked() && !e.rbjs2->isChecked() && e.rbjs3->isChecked());
    r.jsfs4 = tickIf(!e.rbjs1->isChecked() && !e.rbjs2->isChecked() && !e.rbjs3->isChecked());
    r.jsfs1 = e.ComboBox7->currentText();
    // The amount in capitals is written from the total's raw text, apart from the yfje conversion
    // above.
    r.jedx = AmountInCapitals(e.Edit12->text());
    r.shaddr = e.Edit13->text();
    r.fhaddr = e.Edit14->text();
    r.cphm = e.Edit18->text();
    r.jsyxm = e.Edit19->text();
    r.jsydh = e.Edit20->text();
    r.smjg = feeText(e.Edit24);
    r.bxjg = feeText(e.Edit25);
    r.shjg = feeText(e.Edit26);
    r.qtjg = feeText(e.Edit27);
    r.yfje1 = Money::ofBox(e.Edit17, QStringLiteral("第一行运费"));
    r.yfje2 = Money::ofBox(e.Edit23, QStringLiteral("第二行运费"));
    r.jjfs = e.ComboBox8->currentText();
    r.dshk = Money::ofBox(e.Edit28, QStringLiteral("代收货款"));
    r.czy = czy;
    r.sfaddr = e.cbfzmc->currentText();
    r.hwbh2 = e.Edit15->text();
    r.hwmc2 = e.Edit16->text();
    r.bzfs2 = e.ComboBox5->currentText();
    r.js2 = textToFloat(e.Edit21->text());
    r.zl2 = textToFloat(e.Edit22->text());
    r.cx2 = e.cbcx2->currentText();
    r.cx = e.cbcx1->currentText();
    return r;
}

void fillPrintTable(const WaybillPrintRow &r)
{
    Transaction transaction(dbhouse->bdado);
    Query q(&dbhouse->bdado, QStringLiteral("waybillPrintRow"));
    // Deletes every row, not only this waybill's: the table holds just the row last printed.
    q.setSql(QStringLiteral("delete from x_tyddy   "));
    q.execute();

    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("insert into x_tyddy(djh,drq,toaddr,shdw,shlxdh,fhdw,fhlxdh,hwbh,"
                            "hwmc,bzfs,js,zl "));
    q.addSql(QStringLiteral(",tj,yfje,yfcdf,bzsm,gsmc,gsdh,gsdz,sfsh1,sfsh2,ysfs1,ysfs2,ysfs3,"
                            "jsfs1,jsfs2,jsfs3,jsfs4,jedx "));
    q.addSql(QStringLiteral(",shaddr,fhaddr,cphm,jsyxm,jsydh,smjg,bxjg,shjg,qtjg,yfje1,yfje2,jjfs,"
                            "dshk,czy,sfaddr "));
    q.addSql(QStringLiteral(",hwbh2,hwmc2,bzfs2,js2,zl2,cx2,cx)"));
    q.addSql(QStringLiteral(" values(:djh,:drq,:toaddr,:shdw,:shlxdh,:fhdw,:fhlxdh,:hwbh,:hwmc,"
                            ":bzfs,:js,:zl  "));
    q.addSql(QStringLiteral(",:tj,:yfje,:yfcdf,:bzsm,:gsmc,:gsdh,:gsdz,:sfsh1,:sfsh2,:ysfs1,"
                            ":ysfs2,:ysfs3,:jsfs1,:jsfs2,:jsfs3,:jsfs4,:jedx "));
    q.addSql(QStringLiteral(",:shaddr,:fhaddr,:cphm,:jsyxm,:jsydh,:smjg,:bxjg,:shjg,:qtjg,:yfje1,"
                            ":yfje2,:jjfs,:dshk,:czy,:sfaddr "));
    q.addSql(QStringLiteral(",:hwbh2,:hwmc2,:bzfs2,:js2,:zl2,:cx2,:cx)"));
    // The insert names 51 columns and each is bound exactly once: drq as a date, 41 texts, 5
    // quantities and 4 amounts; a column added to the SQL needs an entry in one of these lists.
    q.setDate(QStringLiteral("drq"), r.drq);
    const std::pair<const char *, const QString *> texts[]
        = {{"djh", &r.djh},       {"toaddr", &r.toaddr}, {"shdw", &r.shdw},   {"shlxdh", &r.shlxdh},
           {"fhdw", &r.fhdw},     {"fhlxdh", &r.fhlxdh}, {"hwbh", &r.hwbh},   {"hwmc", &r.hwmc},
           {"bzfs", &r.bzfs},     {"yfcdf", &r.yfcdf},   {"bzsm", &r.bzsm},   {"gsmc", &r.gsmc},
           {"gsdh", &r.gsdh},     {"gsdz", &r.gsdz},     {"sfsh1", &r.sfsh1}, {"sfsh2", &r.sfsh2},
           {"ysfs1", &r.ysfs1},   {"ysfs2", &r.ysfs2},   {"ysfs3", &r.ysfs3}, {"jsfs1", &r.jsfs1},
           {"jsfs2", &r.jsfs2},   {"jsfs3", &r.jsfs3},   {"jsfs4", &r.jsfs4}, {"jedx", &r.jedx},
           {"shaddr", &r.shaddr}, {"fhaddr", &r.fhaddr}, {"cphm", &r.cphm},   {"jsyxm", &r.jsyxm},
           {"jsydh", &r.jsydh},   {"smjg", &r.smjg},     {"bxjg", &r.bxjg},   {"shjg", &r.shjg},
           {"qtjg", &r.qtjg},     {"jjfs", &r.jjfs},     {"czy", &r.czy},     {"sfaddr", &r.sfaddr},
           {"hwbh2", &r.hwbh2},   {"hwmc2", &r.hwmc2},   {"bzfs2", &r.bzfs2}, {"cx2", &r.cx2},
           {"cx", &r.cx}};
    for (const auto &[name, value] : texts)
        q.setText(QLatin1String(name), *value);
    const std::pair<const char *, double> quantities[]
        = {{"js", r.js}, {"zl", r.zl}, {"tj", r.tj}, {"js2", r.js2}, {"zl2", r.zl2}};
    for (const auto &[name, value] : quantities)
        q.setFloat(QLatin1String(name), value);
    const std::pair<const char *, Money> amounts[]
        = {{"yfje", r.yfje}, {"yfje1", r.yfje1}, {"yfje2", r.yfje2}, {"dshk", r.dshk}};
    for (const auto &[name, value] : amounts)
        setMoney(q, QLatin1String(name), value);
    q.execute();
    // The delete and the insert are committed together, as one step.
    transaction.commit();
}

void printWaybill(TFormxztyd &editor, bool direct, const QString &czy)
{
    // Focus moves to the date box before the refusal so the operator lands where the value is
    // missing.
    if (editor.Edit1->text().isEmpty()) {
        editor.Edit1->setFocus();
        ui::refuse(QStringLiteral("日期不能为空！"));
    }
    if (editor.ComboBox4->currentText().isEmpty())
        ui::refuse(QStringLiteral("到达站不能为空！"));
    // Runs before printRowOf, so an empty quantity or amount box converts as 0 instead of failing.
    editor.fillEmptyNumbers();
    // Converted first, so a bad box leaves the last print's row in place.
    fillPrintTable(printRowOf(editor, czy));

    // The preview prints without a hook: a waybill print marks no lines of any bill.
    report::ReportEngine engine(&dbhouse->bdado, &editor);
    // The engine is built on the same connection that fillPrintTable wrote through, and load must
    // come before prepare.
    engine.load(templateFile());
    engine.prepare();
    // direct sends the prepared page straight to the printer; otherwise the preview is shown.
    if (direct)
        engine.printDirect();
    else
        engine.preview();
}

void designWaybill(QWidget *parent)
{
    // No row is filled here: the designer shows whatever x_tyddy last held.
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile());
    engine.design();
}

} // namespace waybillprint
