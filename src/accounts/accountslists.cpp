/*
 * Describes four list screens of the accounts module as ListScreen::Description values:
 * receivables with a receipts detail, vehicle expenses, freight totals per consignor and customer
 * receipts. Small helpers build the search boxes and the query, export and close button row. The
 * free functions before the descriptions are the actions the boxes and buttons point at: clicking
 * a waybill, adding, deleting and exporting its receipts, and looking up a consignor. Each action
 * that needs rows calls requireRows first and ends through SilentAbort, without a message, when
 * there are none.
 */
#include "accounts/accountslists.h"

#include "accounts/formdckh.h"
#include "accounts/formxzysk.h"
#include "accounts/receipts.h"
#include "common/gridexport.h"
#include "common/saveinputs.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/sql/query.h"
#include "platform/ui/prompter.h"

#include <QLineEdit>

namespace {

using Box = ListScreen::Box;
using Button = ListScreen::Button;
using Description = ListScreen::Description;
using Page = ListScreen::Page;

// A search box bound in the statement head: every parameter takes "%" + box + "%".
Box head(const QString &name, const QString &caption, const QStringList &parameters)
{
    // The box adds no SQL line of its own, because page.listHead already names its parameters;
    // each name given here must match a :name placeholder in that head.
    return {Box::Head, name, caption, QString(), parameters};
}

// A box whose text the column contains; an empty box adds nothing.
Box containedIn(const QString &column, const QString &name, const QString &caption)
{
    // The column name is both the placeholder and the only parameter. For example,
    // containedIn("fhdw", ...) yields " and fhdw like :fhdw escape '\' " with the parameter fhdw.
    return {Box::Contains,
            name,
            caption,
            QStringLiteral(" and %1 like :%1 escape '\\' ").arg(column),
            {column}};
}

// The row always holds three buttons in the order query, export, close. Only the close button's
// name varies; its caption is always 返回.
QVector<Button> buttons(const QString &query,
                        const QString &queryCaption,
                        const QString &exportRows,
                        const QString &exportCaption,
                        const QString &close)
{
    return {{query, queryCaption, Button::Query},
            {exportRows, exportCaption, Button::Export},
            {close, QStringLiteral("返回"), Button::Close}};
}

// Ends the action silently unless the query is open and holds a row.
void requireRows(const Query *query)
{
    // The isActive test comes first, so a closed query counts as having no rows. The pointer is
    // dereferenced and must not be null.
    if (!query->isActive() || query->isEmpty())
        throw SilentAbort{};
}

// --- receivables ---------------------------------------------------------------------------

void showReceipts(ListScreen &screen)
{
    // Passes the current waybill's djh to the detail. In receivables this is the value the
    // receipts statement binds to :qkdh.
    screen.showDetail(screen.currentText(QStringLiteral("djh")));
}

// The clicked number is stored before the receipts are shown, so requeryAtLastClicked can later
// return to this waybill. An empty list ends the click before currentText is read.
void waybillClicked(ListScreen &screen, int)
{
    requireRows(screen.list());
    screen.setClickedNumber(screen.currentText(QStringLiteral("djh")));
    showReceipts(screen);
}

// Reads the waybill list again with its statement and returns to the waybill last clicked.
void requeryAtLastClicked(ListScreen &screen)
{
    Query *waybills = screen.list();
    // Closing and then reopening runs the statement again, so paid and owed amounts changed by a
    // receipt show in the list.
    waybills->close();
    waybills->open();
    // Moving to the first row first means that, when no waybill has been clicked, the list stays
    // on its first row.
    waybills->first();
    const QString clicked = screen.clickedNumber();
    if (!clicked.isEmpty())
        waybills->locate(QStringLiteral("djh"), clicked);
}

// The inner scope destroys the dialog, and with it the connection capturing screen, before the
// list is read again.
void addReceipt(ListScreen &screen)
{
    Query *waybills = screen.list();
    requireRows(waybills);
    {
        TFormxzysk dialog(&screen);
        // Each stored receipt reopens the receipts detail while the dialog is still open, but only
        // if that detail is already active.
        QObject::connect(&dialog, &TFormxzysk::receiptStored, &screen, [&screen] {
            if (Query *receipts = screen.detail(); receipts->isActive()) {
                receipts->close();
                receipts->open();
            }
        });
        // The dialog starts from the waybill row current when the button was pressed.
        dialog.fillFromWaybill(*waybills);
        ui::execModal(&dialog);
    }
    // After the dialog closes, the list returns to the last clicked waybill, and the receipts are
    // then reloaded for the current row.
    requeryAtLastClicked(screen);
    showReceipts(screen);
}

void deleteReceiptShown(ListScreen &screen)
{
    // The receipt's number is kept only for the messages; the iid is what the delete uses.
    Query *receipts = screen.detail();
    requireRows(receipts);
    const QString number = receipts->text(QStringLiteral("zddh"));
    const qint64 iid = receipts->toInt(QStringLiteral("iid"));
    // No is the default answer. Declining returns before anything is changed or read again.
    if (!ui::askYesNoDefaultNo(QStringLiteral("您确定要删除自动单号为：") + number
                               + QStringLiteral("收款记录吗？")))
        return;
    // The row shown is deleted, never another receipt that reuses its number.
    const bool deleted = deleteReceipt(sessionInputs().business, iid);
    // The list is read again even when nothing was deleted, so it also reflects changes made by
    // other workstations.
    requeryAtLastClicked(screen);
    // An Error while reshowing the receipts is dropped, so the message about a missing receipt can
    // still appear.
    try {
        showReceipts(screen);
    } catch (const Error &) {
    }
    // A false result means no row with this iid was removed. The user is told the amounts did not
    // change.
    if (!deleted)
        ui::showMessage(QStringLiteral("自动单号为：") + number
                        + QStringLiteral("的收款记录已不存在（可能已被其他工作站删除），"
                                         "款项没有变动。"));
}

void exportReceipts(ListScreen &screen)
{
    requireRows(screen.detail());
    // dbgrid2 is the receipts grid named in receivables; the two names must stay equal.
    ExportGridToFile(&screen, screen.grid(QStringLiteral("dbgrid2")));
}

// --- freight per consignor -----------------------------------------------------------------

// The consignor lookup: nothing found moves on to the dates without a message.
void pickConsignor(ListScreen &screen)
{
    QLineEdit *consignor = screen.edit(QStringLiteral("Edit1"));
    // Looks up a consignor unit using whatever is already typed in Edit1 as the search text.
    const UnitLookup lookup = lookupUnit(&screen, UnitKind::Consignor, consignor->text());
    // When nothing is found, focus moves to Edit2 and the pick ends quietly, leaving Edit1 as
    // typed.
    if (lookup.result == UnitLookupResult::NoRows) {
        screen.edit(QStringLiteral("Edit2"))->setFocus();
        throw SilentAbort{};
    }
    // When no unit is chosen, Edit1 keeps the text that was typed.
    if (lookup.chosen)
        consignor->setText(lookup.chosen->text(QStringLiteral("dwmc")));
}

} // namespace

namespace accounts {

Description receivables()
{
    // Filters on the consignee column shdw. Its list picker BitBtn4 opens TFormdckh and takes that
    // form's khmc, and focus then moves to BitBtn1, the query button.
    Box consignee
        = containedIn(QStringLiteral("shdw"), QStringLiteral("Edit6"), QStringLiteral("收货单位"));
    consignee.picker = Box::ListPicker;
    consignee.pickerName = QStringLiteral("BitBtn4");
    consignee.focusAfter = QStringLiteral("BitBtn1");
    consignee.lookup = ListScreen::ListLookup::of<TFormdckh>(QStringLiteral("khmc"));
    // This options box has no name, caption or SQL line; each option supplies its own line
    // instead.
    Box paid{Box::Options, QString(), QString(), QString(), {}};
    // rbb1 adds no condition. rbb2 treats a debt of zero or less as paid, so overpaid waybills
    // count as paid. rbb3 keeps only waybills with money still owed.
    paid.options
        = {{QStringLiteral("rbb1"), QStringLiteral("所有"), QString()},
           {QStringLiteral("rbb2"), QStringLiteral("已收清"), QStringLiteral(" and wfkje<=0 ")},
           {QStringLiteral("rbb3"), QStringLiteral("未收清"), QStringLiteral(" and wfkje>0 ")}};

    Page page;
    page.boxes = {
        head(QStringLiteral("Edit1"), QStringLiteral("货物名称"), {QStringLiteral("hwmc")}),
        consignee,
        containedIn(QStringLiteral("fhdw"), QStringLiteral("Edit3"), QStringLiteral("发货单位"))};
    page.boxes += ListScreen::hiddenLastHalfYear(QStringLiteral("日期从"), QStringLiteral("drq"));
    page.boxes += paid;
    // One row holds the boxes, the next the buttons: together they are wider than the screen.
    page.buttonsOnOwnRow = true;
    page.buttons = buttons(QStringLiteral("BitBtn1"),
                           QStringLiteral("查询"),
                           QStringLiteral("BitBtn5"),
                           QStringLiteral("导出运输汇总表到Excel"),
                           QStringLiteral("BitBtn6"));
    page.list.dataset = QStringLiteral("qhchz");
    page.list.table = QStringLiteral("x_tyb");
    page.list.groupCaption = QStringLiteral("运输收费汇总表");
    // Edit1 fills :hwmc. The tail orders by djh and then by iid, so rows sharing a waybill number
    // keep a stable order.
    page.listHead = QStringLiteral("select * from x_tyb where hwmc like :hwmc escape '\\' ");
    page.listTail = QStringLiteral(" order by djh,iid ");
    // One sum footer is shared by the three money columns; only the freight column is formatted as
    // 0.00.
    const GridFooter sum = GridFooter::sum();
    page.list.columns = {
        {QStringLiteral("djh"), QStringLiteral("托运单号")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("fhdw"), QStringLiteral("发货姓名(单位)")},
        {QStringLiteral("fhlxdh"), QStringLiteral("发货联系电话")},
        {QStringLiteral("sfaddr"), QStringLiteral("发站")},
        {QStringLiteral("toaddr"), QStringLiteral("到站")},
        {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
        {QStringLiteral("hwbh"), QStringLiteral("物料规格")},
        {QStringLiteral("js"), QStringLiteral("件数")},
        {QStringLiteral("zl"), QStringLiteral("重量")},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, sum, QStringLiteral("0.00")},
        {QStringLiteral("yfkje"), QStringLiteral("已收款金额"), 0, sum},
        {QStringLiteral("wfkje"), QStringLiteral("欠款金额"), 0, sum},
        {QStringLiteral("shdw"), QStringLiteral("收货姓名(单位)")},
        {QStringLiteral("shlxdh"), QStringLiteral("收货联系电话")},
    };
    // Only a click reloads the receipts; the keyboard moves through the list alone.
    page.rowClicked = &waybillClicked;

    // The detail is held by shared pointer and attached to the page at the end of this function.
    auto receipts = std::make_shared<ListScreen::Detail>();
    receipts->grid.name = QStringLiteral("dbgrid2");
    receipts->grid.dataset = QStringLiteral("qskmx");
    receipts->grid.table = QStringLiteral("dd_hkb");
    // The receipts grid sits on tab TabSheet1 of pgg1, while TabSheet2 is kept hidden.
    receipts->grid.tabsName = QStringLiteral("pgg1");
    receipts->grid.groupName = QStringLiteral("TabSheet1");
    receipts->grid.groupCaption = QStringLiteral("应收款记录");
    receipts->grid.hiddenTabs = {{QStringLiteral("TabSheet2"), QStringLiteral("运输明细记录")}};
    receipts->grid.columns = {
        {QStringLiteral("zddh"),
         QStringLiteral("自动编号"),
         0,
         GridFooter::label(QStringLiteral("合计:"))},
        {QStringLiteral("khmc"), QStringLiteral("姓名(单位)")},
        {QStringLiteral("zy"), QStringLiteral("摘要")},
        {QStringLiteral("hkje"), QStringLiteral("收款金额"), 0, sum},
        {QStringLiteral("skfs"), QStringLiteral("结算方式")},
        {QStringLiteral("djrq"), QStringLiteral("收款日期")},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("qkdh"), QStringLiteral("托运单号")},
    };
    // :qkdh is filled from the master field djh, the same value showReceipts passes. A waybill
    // whose number no receipt carries therefore shows an empty receipts grid.
    receipts->statement = QStringLiteral("select * from dd_hkb where qkdh= :qkdh order by iid ");
    receipts->parameter = QStringLiteral("qkdh");
    receipts->masterField = QStringLiteral("djh");
    receipts->hint = QStringLiteral("提示：先选择上面一条运输记录再点“新增收款”按钮！");
    // All three buttons are Run buttons that call the actions defined above; add and delete both
    // end by reloading the list and the receipts.
    receipts->buttons = {
        {QStringLiteral("spSkinButton9"), QStringLiteral("新增收款"), Button::Run, &addReceipt},
        {QStringLiteral("spSkinButton10"),
         QStringLiteral("删除收款"),
         Button::Run,
         &deleteReceiptShown},
        {QStringLiteral("spSkinButton11"),
         QStringLiteral("导出收款"),
         Button::Run,
         &exportReceipts},
    };
    page.detail = receipts;

    return {QStringLiteral("Formysyskgl"), QStringLiteral("运输应收款管理"), {page}};
}

Description vehicleExpenses()
{
    Page page;
    // The one box fills both :cphm and :lxdh with the same text, so a single entry matches either
    // the plate or the phone number.
    page.boxes = {head(QStringLiteral("Edit1"),
                       QStringLiteral("车牌号或电话"),
                       {QStringLiteral("cphm"), QStringLiteral("lxdh")})};
    page.boxes += ListScreen::dateRange(QStringLiteral("发货日期从"),
                                        QStringLiteral("drq"),
                                        QStringLiteral("Edit2"),
                                        QStringLiteral("BitBtn2"),
                                        QStringLiteral("Edit4"),
                                        QStringLiteral("BitBtn3"),
                                        QString(),
                                        180);
    page.list.dataset = QStringLiteral("qhchz");
    page.list.table = QStringLiteral("x_fhhzb");
    page.listHead = QStringLiteral("select * from x_fhhzb where (cphm like :cphm escape '\\' or "
                                   "lxdh like :lxdh escape '\\' ) ");
    page.listTail = QStringLiteral(" order by djh ");
    page.list.columns = {
        {QStringLiteral("djh"),
         QStringLiteral("发货单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("drq"), QStringLiteral("发货日期")},
        {QStringLiteral("toaddr"), QStringLiteral("到达站")},
        {QStringLiteral("cphm"), QStringLiteral("车牌号")},
        {QStringLiteral("czxm"), QStringLiteral("车主姓名")},
        {QStringLiteral("lxdh"), QStringLiteral("随车电话")},
        {QStringLiteral("zxje"), QStringLiteral("装卸费")},
        {QStringLiteral("thje"), QStringLiteral("提货金额")},
        {QStringLiteral("glje"), QStringLiteral("管理费")},
        {QStringLiteral("qtje"), QStringLiteral("其他费用")},
        {QStringLiteral("kzhjje"), QStringLiteral("开支合计"), 0, GridFooter::sum()},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
    };
    return {QStringLiteral("Formclzccx"), QStringLiteral("车辆支出统计"), {page}};
}

Description freightPerConsignor()
{
    Box consignor = head(
        QStringLiteral("Edit1"), QStringLiteral("托运人姓名(单位)"), {QStringLiteral("fhdw")});
    // OwnPicker runs pickConsignor instead of a list form. That function can end quietly when the
    // lookup finds nothing.
    consignor.picker = Box::OwnPicker;
    consignor.pickerName = QStringLiteral("BitBtn10");
    consignor.pick = &pickConsignor;

    Page page;
    page.groupCaption = QStringLiteral("统计条件");
    page.boxes = {consignor};
    page.boxes += ListScreen::dateRange(QStringLiteral("日期从"), QStringLiteral("drq"), QString());
    page.buttons = buttons(QStringLiteral("BitBtn1"),
                           QStringLiteral("统计"),
                           QStringLiteral("BitBtn2"),
                           QStringLiteral("导出Excel"),
                           QStringLiteral("BitBtn3"));
    page.list.name = QStringLiteral("dbgrid3");
    page.list.dataset = QStringLiteral("qkhystj");
    page.list.table = QStringLiteral("x_tyb");
    page.list.wheelMovesRow = true;
    // The statement returns one row per consignor, with the freight total aliased expr1001. The
    // amount column below reads that alias.
    page.listHead = QStringLiteral("select fhdw,sum(yfje) as expr1001 from x_tyb  where ( fhdw "
                                   "like :fhdw escape '\\'  )   ");
    // group by and order by sit in the tail, so any date condition added after the head still
    // falls inside the where clause.
    page.listTail = QStringLiteral(" group by fhdw order by fhdw  ");
    page.list.columns = {
        {QStringLiteral("fhdw"),
         QStringLiteral("托运人姓名(单位)"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("expr1001"),
         QStringLiteral("运费金额"),
         0,
         GridFooter::sum(),
         QStringLiteral("0.00")},
    };
    return {QStringLiteral("Formkhysktj"), QStringLiteral("运费查询统计(对账)"), {page}};
}

Description customerReceipts()
{
    // A customer is found by the start of its code or by any part of its name.
    Box customer
        = head(QStringLiteral("Edit59"), QStringLiteral("客户姓名"), {QStringLiteral("khmc")});
    // Alongside the contains-match on khmc, the same box text also fills khbh as a prefix match.
    customer.prefixParameters = {QStringLiteral("khbh")};

    Page page;
    page.boxes = {customer};
    page.boxes += ListScreen::dateRange(QStringLiteral("收款日期从"),
                                        QStringLiteral("djrq"),
                                        QStringLiteral("Edit60"),
                                        QStringLiteral("BitBtn63"),
                                        QStringLiteral("Edit61"),
                                        QStringLiteral("BitBtn64"),
                                        QString(),
                                        30);
    page.buttons = buttons(QStringLiteral("BitBtn61"),
                           QStringLiteral("查询"),
                           QStringLiteral("BitBtn62"),
                           QStringLiteral("导出Excel"),
                           QStringLiteral("BitBtn1"));
    // Every query on this page also keeps only rows whose bz is 应收款.
    page.fixedLine = QStringLiteral(" and bz= :bz ");
    page.fixedParameter = QStringLiteral("bz");
    page.fixedValue = QStringLiteral("应收款");
    page.list.name = QStringLiteral("DBGridEh1");
    page.list.dataset = QStringLiteral("qhkmx");
    page.list.table = QStringLiteral("dd_hkb");
    // The from and where text is shared by the list head and the total head, so the total sums
    // exactly the rows the filters select.
    const QString where = QStringLiteral(" from dd_hkb where (khbh like :khbh escape '\\' or khmc "
                                         "like :khmc escape '\\'  ) ");
    page.listHead = QStringLiteral("select *") + where;
    page.listTail = QStringLiteral(" order by khbh,khmc,zddh ");
    page.list.columns = {
        {QStringLiteral("zddh"), QStringLiteral("自动编号")},
        {QStringLiteral("qkdh"), QStringLiteral("托运单号")},
        {QStringLiteral("khmc"), QStringLiteral("姓名(单位)")},
        {QStringLiteral("zy"), QStringLiteral("摘要")},
        {QStringLiteral("hkje"), QStringLiteral("收款金额")},
        {QStringLiteral("djrq"), QStringLiteral("日期")},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
        {QStringLiteral("sgdh"), QStringLiteral("手动单号")},
    };
    // The total is the sum of hkje under the same filters, aliased expr1001 to match the totals
    // entry below.
    page.totalHead = QStringLiteral("select sum(hkje) as expr1001") + where;
    page.panelCaptions = {QStringLiteral("总收款金额"), QString()};
    page.totals = {{1, QStringLiteral("expr1001")}};
    page.exportKind = ListScreen::Export::DataSetToXls;
    return {QStringLiteral("Formkhhkmx"), QStringLiteral("运费收款明细查询"), {page}};
}

} // namespace accounts
