#include "logistics/printcommands.h"

#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "logistics/formxzrk.h"
#include "logistics/logisticsbill.h"
#include "platform/error.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporttemplate.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"

#include <QLineEdit>

namespace logisticsprint {
namespace {

// A print needs lines in the editor's grid; without them it ends without a word.
void requireShownLines()
{
    const Query *lines = dbhouse->qrkbd;
    if (!lines->isActive() || lines->isEmpty())
        throw SilentAbort{};
}

void checkHeaderBoxes(TFormxzrk &editor)
{
    if (editor.Edit1->text().isEmpty())
        ui::refuse(QStringLiteral("日期不能为空！"));
    if (editor.Edit2->text().isEmpty())
        ui::refuse(QStringLiteral("自动物流单号不能为空！"));
    if (editor.Edit3->text().isEmpty()) {
        ui::showMessage(QStringLiteral("车牌号不能为空！"));
        editor.Edit3->setFocus();
        throw SilentAbort{};
    }
}

// The header boxes, converted before the first statement writes anything.
EditorPrintHeader headerOf(const TFormxzrk &editor)
{
    EditorPrintHeader header;
    header.drq = textToDate(editor.Edit1->text());
    header.sgdh = editor.esgdh->text();
    header.khbh = editor.Edit21->text();
    header.khmc = editor.Edit3->text();
    header.lxdh = editor.Edit16->text();
    header.bzsm = editor.Edit20->text();
    return header;
}

void showTotals(TFormxzrk &editor, double sl, double yfje, double dsje)
{
    editor.setPanelText(1, floatToText(sl));
    editor.setPanelText(3, floatToText(yfje));
    editor.setPanelText(5, floatToText(dsje));
}

QString templateFile(const QString &templateName)
{
    return report::templatePath(GlobalSettings->programFolder(), templateName);
}

} // namespace

QString deliveryListTemplate()
{
    return QStringLiteral("sdgrk1");
}

QString jointFormTemplate()
{
    return QStringLiteral("sdgrk3");
}

void showPrintPreview(const QString &templateName,
                      const PrintRun &run,
                      QWidget *parent,
                      std::optional<bool> defaultCollate,
                      const std::function<void()> &showMarks)
{
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile(templateName));
    if (defaultCollate)
        engine.setDefaultCollate(*defaultCollate);
    engine.prepare();
    engine.preview(PreviewPrintAction(run, showMarks));
}

void printDeliveryList(TFormxzrk &editor)
{
    requireShownLines();
    PrintMarkMode = DeliveryListPrint;
    checkHeaderBoxes(editor);
    const EditorPrintHeader header = headerOf(editor);
    const int groupSize = deliveryListGroupSize(GlobalSettings->strdyhs);
    // No page shows a total the save would refuse.
    requireBillFits(scratch::readLines());
    // Every scratch line takes the header, so the lines carry it into the print tables.
    scratch::stampPrintHeader(header.khbh, header.khmc, header.lxdh, header.drq);
    // All lines again in the grid (this also ends a view of printed or unprinted lines).
    scratch::showLines();
    const PrintRun run = fillDeliveryList(sessionInputs(), header, groupSize);
    // The delivery list prints every line, so its totals are the bill's.
    showTotals(editor, run.totals.sl, run.totals.yfje, run.totals.dsje);
    // All lines again in the grid (this also ends a view of printed or unprinted lines).
    scratch::showLines();
    showPrintPreview(deliveryListTemplate(), run, &editor);
}

void printJointForms(TFormxzrk &editor)
{
    requireShownLines();
    PrintMarkMode = MarkScratchLines;
    checkHeaderBoxes(editor);
    const EditorPrintHeader header = headerOf(editor);
    // The grid's tick column writes each tick through at once: no edit is left to post.
    // Every scratch line takes the header, so the lines carry it into the print tables.
    scratch::stampPrintHeader(header.khbh, header.khmc, header.lxdh, header.drq);
    if (scratch::tickedLineCount() == 0)
        ui::refuse(QStringLiteral("至少钩选一行记录！"));
    requireJointFormsFit(scratch::readLines());
    // All lines again in the grid (this also ends a view of printed or unprinted lines).
    scratch::showLines();
    const PrintRun run = fillEditorJointForms(sessionInputs(), header);
    const BillTotals bill = scratch::totals();
    showTotals(editor, bill.sl, bill.yfje, bill.dsje);
    // All lines again in the grid (this also ends a view of printed or unprinted lines).
    scratch::showLines();
    showPrintPreview(jointFormTemplate(), run, &editor);
}

void designReport(const QString &templateName, QWidget *parent)
{
    report::ReportEngine engine(&dbhouse->bdado, parent);
    engine.load(templateFile(templateName));
    engine.design();
}

} // namespace logisticsprint
