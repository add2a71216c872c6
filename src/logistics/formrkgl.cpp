/*
 * Describes the logistics-bill list screen: its filter boxes, its buttons, the bill grid over
 * dd_ckhzb and the line grid over dd_ckmxb. A query fills the bill grid, then afterQuery shows the
 * current bill's lines, and a clicked row records its ddbh as the clicked number and shows that
 * bill's lines. Adding and changing bills run the TFormxzrk editor modally and query again
 * afterwards. Ticks live in the sfxz column on the server: writeTick stores each one at once,
 * showLinesOf clears every tick of the bill, and the joint-form print counts the ticks and numbers
 * the ticked lines before the preview.
 */
#include "logistics/formrkgl.h"

#include "common/exports.h"
#include "common/gridexport.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "logistics/formxzrk.h"
#include "logistics/logisticsbill.h"
#include "logistics/printcommands.h"
#include "platform/error.h"
#include "platform/sql/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"

#include <QPushButton>

namespace {

using Box = ListScreen::Box;
using Button = ListScreen::Button;
using MenuItem = ListScreen::MenuItem;

// ddbh of the bill grid's current row is the key that joins the header to its lines in dd_ckmxb.
QString currentBillNumber(const ListScreen &screen)
{
    return screen.currentText(QStringLiteral("ddbh"));
}

// Throws SilentAbort to end the action when the bill grid has no rows.
void requireBills(const ListScreen &screen)
{
    if (!screen.hasRows())
        throw SilentAbort{};
}

void requireLines(const ListScreen &screen)
{
    // A closed line dataset counts the same as one with no lines.
    const Query *lines = screen.detail();
    if (!lines->isActive() || lines->isEmpty())
        throw SilentAbort{};
}

// Unticks every line of the bill on the server, then shows its lines (all of them, or those of
// one printed mark).
void showLinesOf(ListScreen &screen, const QString &ddbh, const QString &printedMark = QString())
{
    // A tick lasts until the line grid is shown again: the operator ticks right before a print.
    Query &untick = screen.statement(QStringLiteral("untick"));
    // The update covers every line of the bill, not just the lines the mark filter shows, so lines
    // hidden by the filter lose their ticks too.
    untick.setSql(QStringLiteral("update dd_ckmxb set sfxz= :t0 where ddbh= :ddbh "));
    untick.setBool(QStringLiteral("t0"), false);
    untick.setText(QStringLiteral("ddbh"), ddbh);
    untick.execute();

    Query *lines = screen.detail();
    lines->close();
    // A null string shows all lines. An empty but non-null string would instead filter on sfdyld
    // equal to "".
    if (printedMark.isNull()) {
        lines->setSql(QStringLiteral("select * from dd_ckmxb where ddbh= :ddbh order by iid "));
    } else {
        lines->setSql(QStringLiteral(
            "select * from dd_ckmxb where ddbh= :ddbh and sfdyld= :t1 order by iid "));
        lines->setText(QStringLiteral("t1"), printedMark);
    }
    lines->setText(QStringLiteral("ddbh"), ddbh);
    lines->open();
}

// The mark is captured by value, so each menu item keeps its own filter. The bill is read only
// when the item is chosen.
ListScreen::Action showMarkedLines(const QString &printedMark)
{
    return [printedMark](ListScreen &screen) {
        showLinesOf(screen, currentBillNumber(screen), printedMark);
    };
}

// runQuery re-runs the bill list. Locating the clicked number afterwards returns the grid's
// current row to the bill the operator last worked on, instead of wherever the new query left it.
void refreshAfterEditor(ListScreen &screen, bool backToClickedBill)
{
    screen.runQuery();
    if (backToClickedBill)
        screen.list()->locate(QStringLiteral("ddbh"), screen.clickedNumber());
}

// Runs the editor modally, then frees it and queries again, also when it failed; after a change
// the bill grid moves back to the bill last clicked.
void runEditor(ListScreen &screen,
               const std::function<void(TFormxzrk &)> &prepare,
               bool backToClickedBill)
{
    // The editor lives only inside the try block, so it is destroyed before the list is refreshed,
    // both on success and when an exception unwinds.
    try {
        TFormxzrk editor(&screen);
        prepare(editor);
        ui::execModal(&editor);
    } catch (...) {
        // The list is brought up to date also when the editor failed; that failure is the one
        // the operator is shown.
        ui::guarded([&] { refreshAfterEditor(screen, backToClickedBill); });
        throw;
    }
    refreshAfterEditor(screen, backToClickedBill);
}

void addBill(ListScreen &screen)
{
    // A new bill has no row the operator clicked, so the list stays where the requery leaves it.
    runEditor(
        screen, [](TFormxzrk &editor) { editor.ini->click(); }, false);
}

void changeBill(ListScreen &screen)
{
    requireBills(screen);
    // ddbh is read before the editor opens and is captured by reference; this is sound because the
    // lambda runs inside runEditor while ddbh is still alive.
    const QString ddbh = currentBillNumber(screen);
    // The stored lines are copied into the scratch table in the order they were entered, in one
    // local transaction, before the editor shows them.
    runEditor(
        screen, [&ddbh](TFormxzrk &editor) { editor.loadStoredBill(ddbh); }, true);
}

void deleteBill(ListScreen &screen)
{
    requireBills(screen);
    // The default button is No. Declining ends the action without removing anything.
    if (!ui::askYesNoDefaultNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        throw SilentAbort{};
    // The list is queried again only when the removal returns normally; when it throws, the grid
    // keeps the removed bill's row.
    removeLogisticsBill(sessionInputs().business, currentBillNumber(screen));
    screen.runQuery();
}

void exportLines(ListScreen &screen)
{
    requireLines(screen);
    // The line dataset is exported with DBGrid2's columns.
    ExportDataSetToXls(screen.detail(), *screen.grid(QStringLiteral("DBGrid2")));
}

// Numbers the ticked lines of the current bill three to a form and fills the print tables.
logisticsprint::PrintRun numberTickedLines(ListScreen &screen)
{
    // fillStoredJointForms takes the current bill's number and its bzsm remark from the bill grid.
    requireLines(screen);
    // The bill is the bill grid's current one in every step, whatever lines the grid shows.
    return logisticsprint::fillStoredJointForms(
        sessionInputs(), currentBillNumber(screen), screen.currentText(QStringLiteral("bzsm")));
}

void printJointForms(ListScreen &screen)
{
    requireLines(screen);
    // PrintMarkMode is set before anything is numbered or previewed, so it holds MarkStoredLines
    // for this whole run.
    PrintMarkMode = logisticsprint::MarkStoredLines;
    // Ticks are written through as they are set: there is no pending change to post.
    Query &ticked = screen.statement(QStringLiteral("ticked"));
    // Ticks are counted on the server, where writeTick stored them, rather than in the grid. This
    // also counts ticked lines that the current mark filter hides.
    ticked.setSql(QStringLiteral(
        "select count(*) as expr1001 from dd_ckmxb where sfxz= :sfxz and ddbh= :ddbh "));
    ticked.setBool(QStringLiteral("sfxz"), true);
    ticked.setText(QStringLiteral("ddbh"), currentBillNumber(screen));
    ticked.open();
    const qint64 count = ticked.toInt(QStringLiteral("expr1001"));
    ticked.close();
    // When no line of the bill is ticked, the print is refused before any print tables are filled.
    if (count == 0)
        ui::refuse(QStringLiteral("至少钩选一行记录！"));
    // The stored lines are checked against the joint-form limits before numberTickedLines writes
    // anything.
    requireJointFormsFit(
        scratch::readStoredLines(sessionInputs().business, currentBillNumber(screen)));
    const logisticsprint::PrintRun run = numberTickedLines(screen);
    // Printing from the preview marks exactly the lines of this run.
    // The line grid shows the new marks: its own statement, the list's current bill and filter.
    const auto showMarks = [&screen] {
        // Reopening re-runs the line grid's current statement, so the mark filter is kept. first()
        // moves back to the top row. A closed grid is left as it is.
        if (Query *lines = screen.detail(); lines->isActive()) {
            lines->close();
            lines->open();
            lines->first();
        }
    };
    logisticsprint::showPrintPreview(
        logisticsprint::jointFormTemplate(), run, &screen, false, showMarks);
}

// A tick is written to the stored line at once, where the joint-form print reads it; every
// workstation sees it.
void writeTick(const Query &lines, int queryRow, bool checked)
{
    // iid comes from the row that was clicked, given by queryRow, which need not be the grid's
    // current row.
    const QVariant iid = lines.valueAt(queryRow, lines.fieldIndex(QStringLiteral("iid")));
    // A separate Query on adoacccon writes the tick, so the grid's own dataset is not reopened.
    Query tick(&dbhouse->adoacccon, QStringLiteral("tick"));
    tick.setSql(QStringLiteral("update dd_ckmxb set sfxz= :t0 where iid= :iid "));
    tick.setBool(QStringLiteral("t0"), checked);
    tick.setInt(QStringLiteral("iid"), iid.toLongLong());
    tick.execute();
}

// Builds a Contains box whose condition is appended to the list statement. For example, column
// "bzsm" gives " and bzsm like :bzsm escape '\\' ", bound through the parameter of the same name.
Box search(const char *name, const QString &caption, const QString &column)
{
    return {Box::Contains,
            QLatin1String(name),
            caption,
            QStringLiteral(" and %1 like :%1 escape '\\' ").arg(column),
            {column}};
}

} // namespace

ListScreen::Description logisticsBillList()
{
    ListScreen::Page page;
    // One text in Edit4 fills both the khmc and khbh parameters of listHead, so it matches either
    // the plate column (khmc) or the driver column (khbh).
    page.boxes = {{Box::Head,
                   QStringLiteral("Edit4"),
                   QStringLiteral("司机或车牌号"),
                   QString(),
                   {QStringLiteral("khmc"), QStringLiteral("khbh")}}};
    page.boxes += ListScreen::dateRange(QStringLiteral("日期从"),
                                        QStringLiteral("drq"),
                                        QStringLiteral("Edit2"),
                                        QStringLiteral("BitBtn2"),
                                        QStringLiteral("Edit3"),
                                        QStringLiteral("BitBtn3"),
                                        QString(),
                                        35);
    // The station box adds an exact match on zdmc, unlike the two like-searches above it.
    page.boxes += {
        search("Edit5", QStringLiteral("备注"), QStringLiteral("bzsm")),
        search("Edit1", QStringLiteral("手填物流单号"), QStringLiteral("sgdh")),
        {Box::Station,
         QStringLiteral("ComboBox2"),
         QStringLiteral("所在发货站点名称"),
         QStringLiteral(" and zdmc= :zdmc "),
         {QStringLiteral("zdmc")}},
    };
    page.buttonsOnOwnRow = true;
    // btnfh2 numbers the ticked lines and fills the print tables without showing a preview, and it
    // discards the returned PrintRun.
    page.buttons = {
        {QStringLiteral("spSkinButton5"), QStringLiteral("查询"), Button::Query},
        {QStringLiteral("spSkinButton2"), QStringLiteral("新增"), Button::Run, &addBill},
        {QStringLiteral("spSkinButton6"), QStringLiteral("修改/重打印"), Button::Run, &changeBill},
        {QStringLiteral("spSkinButton3"), QStringLiteral("导出汇总表Excel"), Button::Export},
        {QStringLiteral("spSkinButton1"), QStringLiteral("删除"), Button::Run, &deleteBill},
        {QStringLiteral("spSkinButton7"),
         QStringLiteral("导出明细表Excel"),
         Button::Run,
         &exportLines},
        {QStringLiteral("spSkinButton4"), QStringLiteral("返回"), Button::Close},
        {QStringLiteral("BitBtn1"), QStringLiteral("BitBtn1"), Button::Query, {}, true},
        {QStringLiteral("btnfh2"),
         QStringLiteral("btnfh2"),
         Button::Run,
         [](ListScreen &screen) { numberTickedLines(screen); },
         true},
    };
    page.hint = QStringLiteral("提示：请先点击“新增”按钮");

    page.list.name = QStringLiteral("dbgrid3");
    page.list.dataset = QStringLiteral("qrkhzcx");
    page.list.table = QStringLiteral("dd_ckhzb");
    page.list.groupCaption = QStringLiteral("物流单汇总列表");
    page.list.columns = {
        {QStringLiteral("sgdh"),
         QStringLiteral("物流单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("khbh"), QStringLiteral("司机姓名")},
        {QStringLiteral("khmc"), QStringLiteral("车牌号")},
        {QStringLiteral("lxdh"), QStringLiteral("电话")},
        {QStringLiteral("sl"), QStringLiteral("件数"), 0, GridFooter::sum()},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, GridFooter::sum()},
        {QStringLiteral("dsje"), QStringLiteral("代收金额"), 0, GridFooter::sum()},
        {QStringLiteral("bzsm"), QStringLiteral("备注说明")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("ddbh"), QStringLiteral("自动物流单号")},
        {QStringLiteral("zdmc"), QStringLiteral("所在发货站点名称")},
    };
    // Every box condition starts with " and ", so each can follow the where clause this head
    // opens. listTail then orders the bills by ddbh.
    page.listHead = QStringLiteral("select * from dd_ckhzb where  (khmc like :khmc escape '\\' "
                                   "or khbh like :khbh escape '\\' )");
    page.listTail = QStringLiteral(" order by ddbh ");
    // Each query shows the lines of whichever bill is now current.
    page.afterQuery = [](ListScreen &screen) { showLinesOf(screen, currentBillNumber(screen)); };
    page.rowClicked = [](ListScreen &screen, int queryRow) {
        const Query *bills = screen.list();
        // A row index outside the query's records, or an empty list, ends the click without
        // changing the shown lines.
        if (!screen.hasRows() || queryRow < 0 || queryRow >= bills->recordCount())
            throw SilentAbort{};
        const QString ddbh
            = bills->valueAt(queryRow, bills->fieldIndex(QStringLiteral("ddbh"))).toString();
        // The clicked number is what changeBill's refresh locates again after the editor closes.
        screen.setClickedNumber(ddbh);
        showLinesOf(screen, ddbh);
    };

    auto lines = std::make_shared<ListScreen::Detail>();
    lines->grid.name = QStringLiteral("DBGrid2");
    lines->grid.dataset = QStringLiteral("qrkmxcx");
    lines->grid.table = QStringLiteral("dd_ckmxb");
    lines->grid.groupCaption = QStringLiteral("物流单明细列表");
    lines->grid.columns = {{QStringLiteral("sfxz"), QStringLiteral("选择")},
                           {QStringLiteral("sfdyld"), QStringLiteral("是否打印货运联单")},
                           {QStringLiteral("sgdh"), QStringLiteral("物流单号")},
                           {QStringLiteral("fhr"), QStringLiteral("发货人")},
                           {QStringLiteral("fhrdh"), QStringLiteral("发货人电话")},
                           {QStringLiteral("shr"), QStringLiteral("收货人")},
                           {QStringLiteral("shrdh"), QStringLiteral("收货人电话")},
                           {QStringLiteral("spmc"), QStringLiteral("货物名称")},
                           {QStringLiteral("spbh"), QStringLiteral("货物编号")},
                           {QStringLiteral("dzmc"), QStringLiteral("到站名称")},
                           {QStringLiteral("sl"), QStringLiteral("件数")},
                           {QStringLiteral("zl"), QStringLiteral("吨数")},
                           {QStringLiteral("xfje"), QStringLiteral("现付")},
                           {QStringLiteral("tfje"), QStringLiteral("提付")},
                           {QStringLiteral("hfje"), QStringLiteral("回付")},
                           {QStringLiteral("zzmc"), QStringLiteral("中转站")},
                           {QStringLiteral("dsje"), QStringLiteral("代收")},
                           {QStringLiteral("bzsm"), QStringLiteral("备注")},
                           {QStringLiteral("zdmc"), QStringLiteral("所在发货站点名称")}};
    // The sfxz column is the grid's checkbox, and each toggle goes through writeTick at once.
    lines->grid.checkField = QStringLiteral("sfxz");
    lines->grid.onCheck = &writeTick;
    lines->grid.toolTip = QStringLiteral("鼠标右键可以打印物流货物联单");
    lines->grid.menuName = QStringLiteral("popdy");
    // N2 shows only lines marked "否", N4 only lines marked "是", and N6 passes a null string, which
    // shows all lines.
    lines->grid.menu = {
        {QStringLiteral("MenuItem33"),
         QStringLiteral("打印物流货运联单(钩选好的记录打印 发货人和收货人和到站名称相同钩选)"),
         &printJointForms},
        {},
        {QStringLiteral("N2"),
         QStringLiteral("仅显示没有打印货运联单记录"),
         showMarkedLines(QStringLiteral("否"))},
        {},
        {QStringLiteral("N4"),
         QStringLiteral("仅显示已打印货运联单记录"),
         showMarkedLines(QStringLiteral("是"))},
        {},
        {QStringLiteral("N6"), QStringLiteral("显示全部记录"), showMarkedLines(QString())},
    };
    page.detail = lines;

    // One page under the form name Formrkgl.
    return {QStringLiteral("Formrkgl"), QStringLiteral("物流单管理"), {page}};
}
