/*
 * Builds the descriptions of the read-only statistics screens as plain data: the trip list,
 * profit, pay, returned-trip and two repair screens. Helpers in the anonymous namespace make grid
 * columns (plain, footer-summed, or footer-labelled) and criteria boxes. Each public function
 * fills one or two Pages with boxes, a list statement split into head and tail, columns, and
 * optionally a totals statement with status panels or a detail grid. It then returns a Description
 * of form name, caption and pages. Every list and total statement here starts with "cphm like
 * :cphm escape '\\'", so each further criterion is an " and ..." line; nothing here runs a query.
 */
#include "accounts/statisticsscreens.h"

#include "accounts/formdcpjgys.h"
#include "accounts/formdcwxc.h"
#include "data/fieldlengths.h"
#include "masterdata/lookups.h"

namespace {

using Box = ListScreen::Box;
using Page = ListScreen::Page;
using Description = ListScreen::Description;
using Export = ListScreen::Export;
using Button = ListScreen::Button;

// A column with no footer; the field name goes through QLatin1String, so it must be ASCII.
GridColumn column(const char *field, const QString &title)
{
    return {QLatin1String(field), title};
}

// A column whose footer shows the sum of its values over the listed rows.
GridColumn summed(const char *field, const QString &title)
{
    return {QLatin1String(field), title, 0, GridFooter::sum()};
}

// A footer that shows the fixed text "合计：" in place of a value, so the row of sums on a list is
// labelled in its first column.
GridColumn totalLabel(const char *field, const QString &title)
{
    return {QLatin1String(field), title, 0, GridFooter::label(QStringLiteral("合计："))};
}

// A plate box of kind Head with parameter cphm and no line of its own, because every statement
// head already carries the plate condition. With a lookup button it gets a ListPicker over
// TFormdcld that copies cphm into the box. For example, plate("Edit1", "车牌号", "BitBtn9", "Edit2")
// gives picker BitBtn9, and focus moves to Edit2 after a pick. Without a button the picker stays
// NoPicker and the button name stays empty.
Box plate(const QString &name,
          const QString &caption,
          const QString &lookupButton = QString(),
          const QString &focusAfter = QString())
{
    Box box{Box::Head,
            name,
            caption,
            QString(),
            {QStringLiteral("cphm")},
            lookupButton.isEmpty() ? Box::NoPicker : Box::ListPicker,
            lookupButton,
            focusAfter};
    // The lookup is filled only when there is a button to open it; otherwise it keeps its default.
    if (!lookupButton.isEmpty())
        box.lookup = ListScreen::ListLookup::of<TFormdcld>(QStringLiteral("cphm"));
    // Every plate box takes its content from the Plate entry of fieldlengths.
    box.content = fieldlengths::contentOf(fieldlengths::Kind::Plate);
    return box;
}

// A criterion with one line and one parameter and no picker.
Box text(Box::Kind kind,
         const QString &name,
         const QString &caption,
         const QString &line,
         const QString &parameter)
{
    return {kind, name, caption, line, {parameter}};
}

// Year criterion over the nf column.
Box year(const QString &name)
{
    return {Box::Year,
            name,
            QStringLiteral("年份"),
            QStringLiteral(" and nf= :nf "),
            {QStringLiteral("nf")}};
}

// Month criterion over the yf column.
Box month(const QString &name)
{
    return {Box::Month,
            name,
            QStringLiteral("月份"),
            QStringLiteral(" and yf= :yf "),
            {QStringLiteral("yf")}};
}

// The criteria of the profit and pay tabs: plate with its vehicle lookup, year and month.
QVector<Box> plateYearMonth(const QString &plateBox,
                            const QString &lookupButton,
                            const QString &yearBox,
                            const QString &monthBox)
{
    // focusAfter is the year box, so after a vehicle is picked the operator continues with the
    // year.
    return {plate(plateBox, QStringLiteral("车牌号码"), lookupButton, yearBox),
            year(yearBox),
            month(monthBox)};
}

// The second tab of the profit and pay screens: its own boxes and buttons.
void useSecondTabNames(Page &page)
{
    // Both tabs live on one form, so the second tab needs widget names other than the page
    // defaults (GroupBox1, BitBtn1/5/6). It takes GroupBox2 and BitBtn2/3/4, each with a caption
    // and a role.
    page.groupName = QStringLiteral("GroupBox2");
    page.buttons = {{QStringLiteral("BitBtn2"), QStringLiteral("查询"), Button::Query},
                    {QStringLiteral("BitBtn3"), QStringLiteral("导出Excel"), Button::Export},
                    {QStringLiteral("BitBtn4"), QStringLiteral("返回"), Button::Close}};
}

} // namespace

namespace statistics {

Description trips()
{
    // A single page with no title, so the screen has no tabs.
    Page page;
    page.boxes = {plate(QStringLiteral("Edit1"),
                        QStringLiteral("车牌号"),
                        QStringLiteral("BitBtn9"),
                        QStringLiteral("Edit2"))};
    // The date range over djrq. The waybill box Edit6 follows it.
    page.boxes += ListScreen::dateRange(
        QStringLiteral("登记日期从"), QStringLiteral("djrq"), QStringLiteral("Edit6"));
    // The waybill number must match exactly: Box::Equal with " and djh= :djh ".
    page.boxes += {text(Box::Equal,
                        QStringLiteral("Edit6"),
                        QStringLiteral("运输单号"),
                        QStringLiteral(" and djh= :djh "),
                        QStringLiteral("djh"))};
    page.list.dataset = QStringLiteral("qhchz");
    // The head ends inside the where clause and the tail opens with order by, so the criteria
    // lines fit between them.
    page.listHead = QStringLiteral("select * from w_ysmxb where cphm like :cphm escape '\\' ");
    page.listTail = QStringLiteral(" order by djh,iid ");
    // Money and weight columns are summed in the footer. Prices, distances and text columns are
    // not.
    page.list.columns = {
        column("djh", QStringLiteral("运输单号")),
        column("cphm", QStringLiteral("车牌号")),
        column("zhdd", QStringLiteral("装货地点")),
        column("xhdd", QStringLiteral("卸货地点")),
        column("drqc", QStringLiteral("发车日期")),
        column("gldbs", QStringLiteral("公里")),
        column("gls", QStringLiteral("公里数")),
        column("avgyj", QStringLiteral("平均公里油价")),
        column("hwmc", QStringLiteral("货物名称")),
        summed("zl", QStringLiteral("重量(吨位)")),
        column("yfdj", QStringLiteral("吨价")),
        summed("yfje", QStringLiteral("运费金额")),
        summed("zhyzje", QStringLiteral("装货费用/抹账/破损")),
        column("jzfs", QStringLiteral("结账方式")),
        summed("zsrje", QStringLiteral("总收入金额")),
        summed("jyje", QStringLiteral("加油费")),
        summed("qtxhje", QStringLiteral("其他金额")),
        summed("glje", QStringLiteral("过路费ETC")),
        summed("gzje", QStringLiteral("司机工资")),
        column("qtzcmx", QStringLiteral("其他消费明细说明")),
        summed("zzcje", QStringLiteral("总开支金额")),
        summed("btllje", QStringLiteral("本趟利润")),
        column("djrq", QStringLiteral("登记日期")),
        column("nf", QStringLiteral("年份")),
        column("yf", QStringLiteral("月份")),
        column("bzsm", QStringLiteral("备注")),
        column("skr", QStringLiteral("收款人")),
    };
    return {QStringLiteral("Formclyscx"), QStringLiteral("车辆运输查询"), {page}};
}

Description profit()
{
    // The first tab sums w_ysmxb rows per waybill.
    Page perTrip;
    perTrip.title = QStringLiteral("车辆运输利润明细");
    perTrip.boxes = plateYearMonth(QStringLiteral("Edit1"),
                                   QStringLiteral("BitBtn7"),
                                   QStringLiteral("Edit2"),
                                   QStringLiteral("cbyf"));
    perTrip.list.dataset = QStringLiteral("qhchz");
    perTrip.listHead = QStringLiteral(
        "select djh,nf,yf,djrq,cphm,drqc,sum(yfje) as yfje,sum(zhyzje) as zhyzje,sum(zsrje) as "
        "zsrje ,sum(jyje) as jyje,sum(qtxhje) as qtxhje,sum(glje) as glje,sum(gzje) as "
        "gzje,sum(zzcje) as zzcje,sum(btllje) as btllje  from w_ysmxb where cphm like :cphm "
        "escape '\\' ");
    // The group by names every selected column that is not summed, and it must come after the
    // criteria lines of the where clause.
    perTrip.listTail = QStringLiteral(" group by djh,nf,yf,djrq,cphm,drqc order by djh,cphm ");
    // The waybill column carries the "合计：" label for the footer row of sums.
    perTrip.list.columns = {
        totalLabel("djh", QStringLiteral("运输单号")),
        column("nf", QStringLiteral("年份")),
        column("yf", QStringLiteral("月份")),
        column("cphm", QStringLiteral("车牌号码")),
        column("drqc", QStringLiteral("发车日期")),
        summed("yfje", QStringLiteral("运费金额")),
        summed("zhyzje", QStringLiteral("装货费用/抹账/破损")),
        summed("zsrje", QStringLiteral("小计收入金额")),
        summed("jyje", QStringLiteral("加油金额")),
        summed("qtxhje", QStringLiteral("其它支出费用")),
        summed("glje", QStringLiteral("过路费")),
        summed("gzje", QStringLiteral("工资金额")),
        summed("zzcje", QStringLiteral("小计支出金额")),
        summed("btllje", QStringLiteral("本趟利润")),
        column("djrq", QStringLiteral("登记日期")),
    };

    Page perPlate;
    // The second tab sums per plate only: income, expense and profit under the aliases expr1001 to
    // expr1003.
    perPlate.title = QStringLiteral("利润汇总");
    useSecondTabNames(perPlate);
    perPlate.boxes = plateYearMonth(QStringLiteral("Edit4"),
                                    QStringLiteral("BitBtn8"),
                                    QStringLiteral("Edit5"),
                                    QStringLiteral("cbyf2"));
    // The dataset and grid names differ from the first tab's qhchz and default dbgrid1.
    perPlate.list.dataset = QStringLiteral("qgzhz");
    perPlate.list.name = QStringLiteral("dbgrid2");
    perPlate.listHead = QStringLiteral(
        "select cphm,sum(zsrje) as expr1001,sum(zzcje) as expr1002,sum(btllje) as expr1003 "
        " from w_ysmxb where cphm like :cphm escape '\\' ");
    perPlate.listTail = QStringLiteral(" group by cphm order by cphm ");
    perPlate.list.columns = {
        totalLabel("cphm", QStringLiteral("车牌号码")),
        column("expr1001", QStringLiteral("收入金额")),
        column("expr1002", QStringLiteral("支出金额")),
        summed("expr1003", QStringLiteral("利润金额")),
    };
    return {QStringLiteral("Formclllcx"), QStringLiteral("利润查询统计"), {perTrip, perPlate}};
}

Description pay()
{
    // One total statement is shared by both tabs. It sums gzje over w_yshzb with the same plate
    // condition as the lists.
    const QString payTotal = QStringLiteral("select sum(gzje) as expr1001 from w_yshzb where "
                                            "cphm like :cphm escape '\\' ");
    // Panel 0 shows the caption and panel 1 starts empty for the value.
    const QStringList payPanels{QStringLiteral("合计工资金额"), QString()};

    Page details;
    details.title = QStringLiteral("工资明细");
    details.boxes = plateYearMonth(QStringLiteral("Edit1"),
                                   QStringLiteral("BitBtn7"),
                                   QStringLiteral("Edit2"),
                                   QStringLiteral("cbyf"));
    details.list.dataset = QStringLiteral("qhchz");
    details.listHead = QStringLiteral("select * from w_yshzb where cphm like :cphm escape '\\' ");
    details.listTail = QStringLiteral(" order by cphm,djh ");
    details.list.columns = {
        column("nf", QStringLiteral("年份")),
        column("yf", QStringLiteral("月份")),
        column("cphm", QStringLiteral("车牌号码")),
        column("zhdd", QStringLiteral("装货地点")),
        column("xhdd", QStringLiteral("卸货地点")),
        column("gzje", QStringLiteral("工资金额")),
        column("djrq", QStringLiteral("登记日期")),
        column("qtsm", QStringLiteral("备注")),
    };
    details.totalHead = payTotal;
    details.panelCaptions = payPanels;
    // The expr1001 value of the total query goes into panel 1, next to the "合计工资金额" caption.
    details.totals = {{1, QStringLiteral("expr1001")}};
    // This tab exports through the dataset rather than the grid default (GridToFile).
    details.exportKind = Export::DataSetToXls;

    Page perPlate;
    perPlate.title = QStringLiteral("工资汇总");
    useSecondTabNames(perPlate);
    perPlate.boxes = plateYearMonth(QStringLiteral("Edit4"),
                                    QStringLiteral("BitBtn8"),
                                    QStringLiteral("Edit5"),
                                    QStringLiteral("cbyf2"));
    perPlate.list.dataset = QStringLiteral("qgzhz");
    // The grid and status names (DBGridEh1, sb2) keep this tab's widgets apart from the first
    // tab's dbgrid1 and sb1.
    perPlate.list.name = QStringLiteral("DBGridEh1");
    perPlate.listHead = QStringLiteral(
        "select cphm,sum(gzje) as expr1001 from w_yshzb where cphm like :cphm escape '\\' ");
    perPlate.listTail = QStringLiteral(" group by cphm order by cphm ");
    perPlate.list.columns = {
        column("cphm", QStringLiteral("车牌号码")),
        column("expr1001", QStringLiteral("工资金额")),
    };
    perPlate.totalHead = payTotal;
    perPlate.statusName = QStringLiteral("sb2");
    perPlate.panelCaptions = payPanels;
    perPlate.totals = {{1, QStringLiteral("expr1001")}};
    perPlate.exportKind = Export::DataSetToXls;
    return {QStringLiteral("Formsjgzcx"), QStringLiteral("按车牌号查询工资"), {details, perPlate}};
}

Description returnTrips()
{
    // Returned trips of outsourced vehicles, with a detail grid of the goods of the current trip.
    Page page;
    // This plate box has no lookup button.
    page.boxes = {plate(QStringLiteral("Edit1"), QStringLiteral("车牌号"))};
    page.boxes += ListScreen::dateRange(
        QStringLiteral("票据日期从"), QStringLiteral("drq"), QStringLiteral("Edit4"));
    // The three text boxes match by substring, and their lines use the same escape as the plate
    // condition.
    page.boxes += {
        text(Box::Contains,
             QStringLiteral("Edit4"),
             QStringLiteral("客户名称"),
             QStringLiteral(" and khmc like :khmc escape '\\' "),
             QStringLiteral("khmc")),
        text(Box::Contains,
             QStringLiteral("Edit5"),
             QStringLiteral("提单号"),
             QStringLiteral(" and tddjh like :tddjh escape '\\' "),
             QStringLiteral("tddjh")),
        text(Box::Contains,
             QStringLiteral("Edit6"),
             QStringLiteral("派车单号"),
             QStringLiteral(" and pcdjh like :pcdjh escape '\\' "),
             QStringLiteral("pcdjh")),
    };
    // One row holds the boxes, the next the buttons: together they are wider than the screen.
    page.buttonsOnOwnRow = true;
    // Every statement of the page also carries pclb = "外调", bound from fixedValue, so only
    // outsourced trips are listed and totalled.
    page.fixedLine = QStringLiteral(" and pclb= :pclb ");
    page.fixedParameter = QStringLiteral("pclb");
    page.fixedValue = QStringLiteral("外调");
    page.list.dataset = QStringLiteral("qhchz");
    page.listHead = QStringLiteral("select * from w_hchzb where cphm like :cphm escape '\\' ");
    // The list is ordered by zdtddjh, the same field the detail grid follows.
    page.listTail = QStringLiteral(" order by zdtddjh ");
    page.list.columns = {
        column("drq", QStringLiteral("票据日期")),
        column("pcdjh", QStringLiteral("派车单据号")),
        column("cphm", QStringLiteral("车牌号")),
        column("sjxm", QStringLiteral("司机姓名")),
        column("ksaddr", QStringLiteral("起始地点")),
        column("jsaddr", QStringLiteral("到达地点")),
        column("khmc", QStringLiteral("客户名称")),
        column("tddjh", QStringLiteral("提单号")),
        column("sjsl", QStringLiteral("实际总吨位")),
        column("wddj", QStringLiteral("外调单价")),
        column("jsje", QStringLiteral("外调金额")),
        column("bzsm", QStringLiteral("备注说明")),
    };
    page.totalHead = QStringLiteral("select sum(jsje) as expr1001,sum(wdje) as expr1002,sum(sjsl) "
                                    "as expr1003 from w_hchzb where cphm like :cphm escape '\\' ");
    // Captions fill panels 0 and 2, and their values go into the empty panels 1 and 3.
    page.panelCaptions
        = {QStringLiteral("合计外调金额"), QString(), QStringLiteral("合计实际吨数"), QString()};
    // The amount total is the outsourcing amount wdje (expr1002), not the jsje that the grid
    // titles "外调金额".
    page.totals = {{1, QStringLiteral("expr1002")}, {3, QStringLiteral("expr1003")}};
    page.exportKind = Export::DataSetToXls;

    // The detail grid sits in its own group, GroupBox2, below the list.
    auto goods = std::make_shared<ListScreen::Detail>();
    goods->grid.groupName = QStringLiteral("GroupBox2");
    goods->grid.groupCaption = QStringLiteral("出车物资明细查询");
    goods->grid.name = QStringLiteral("dbgrid2");
    goods->grid.dataset = QStringLiteral("qhcmx");
    goods->grid.columns = {
        column("drq", QStringLiteral("票据日期")),
        column("pcdjh", QStringLiteral("派车单号")),
        column("wzmc", QStringLiteral("物资名称")),
        column("jh", QStringLiteral("卷号")),
        column("sl", QStringLiteral("票据吨位")),
        column("xs", QStringLiteral("系数")),
        column("sjsl", QStringLiteral("实际吨位")),
        column("bzsm", QStringLiteral("备注")),
    };
    // Lists the w_hcmxb goods whose zdtddjh equals that of the list's current row, bound to :t0.
    goods->statement = QStringLiteral("select * from w_hcmxb where zdtddjh= :t0 order by iid ");
    goods->masterField = QStringLiteral("zdtddjh");
    goods->parameter = QStringLiteral("t0");
    page.detail = goods;
    return {QStringLiteral("Formwdhcmx"), QStringLiteral("外调回车明细查询"), {page}};
}

namespace {

// What tells the two repair screens apart.
struct Repairs
{
    // The form name and window caption of the screen.
    QString formName;
    QString caption;
    // The fourth box: the repair shop or the parts supplier, picked in its own lookup, whose
    // field is the list's column.
    QString fourthCaption;
    // Its field is both the list column and the parameter of the fourth box.
    ListScreen::ListLookup lookup;
    // The table that both the list and the total read.
    QString table;
    QString amount; // summed into the status bar
};

// The repair screens: the same criteria over their own table; neither rebuilds the connection.
// The list shows the date and the plate, the screen's own columns, then the remark.
Description repairs(const Repairs &repairs, const QVector<GridColumn> &ownColumns)
{
    // Builds the fourth criterion from the lookup's field. For example, "wxcmc" gives " and wxcmc
    // like :wxcmc escape '\\' " with parameter wxcmc, picked through BitBtn2.
    const QString fourthColumn = repairs.lookup.field;
    Box fourth = text(Box::Contains,
                      QStringLiteral("Edit4"),
                      repairs.fourthCaption,
                      QStringLiteral(" and %1 like :%1 escape '\\' ").arg(fourthColumn),
                      fourthColumn);
    fourth.picker = Box::ListPicker;
    fourth.pickerName = QStringLiteral("BitBtn2");
    fourth.lookup = repairs.lookup;

    Page page;
    // Here the plate lookup is on BitBtn4 and no focusAfter is set, so focus stays put after a
    // pick.
    page.boxes
        = {plate(QStringLiteral("Edit1"), QStringLiteral("车牌号"), QStringLiteral("BitBtn4"))};
    page.boxes
        += ListScreen::dateRange(QStringLiteral("维修日期从"), QStringLiteral("drq"), QString());
    page.boxes += fourth;
    page.list.dataset = QStringLiteral("qwxhz");
    page.list.columns
        = {column("drq", QStringLiteral("维修日期")), column("cphm", QStringLiteral("车牌号码"))};
    page.list.columns += ownColumns;
    page.list.columns += column("bzsm", QStringLiteral("备注说明"));
    page.listHead
        = QStringLiteral("select * from %1 where cphm like :cphm escape '\\' ").arg(repairs.table);
    page.listTail = QStringLiteral(" order by djh");
    // The only grid in this file with wholeRows turned off.
    page.list.wholeRows = false;
    // arg(amount, table) fills %1 with the summed column and %2 with the table. For the shop
    // screen that gives "select sum(hjje) as expr1001  from w_wxhzb where ...".
    page.totalHead
        = QStringLiteral("select sum(%1) as expr1001  from %2 where cphm like :cphm escape '\\' ")
              .arg(repairs.amount, repairs.table);
    // The repair total goes into panel 1, next to its caption.
    page.panelCaptions = {QStringLiteral("合计维修金额"), QString()};
    page.totals = {{1, QStringLiteral("expr1001")}};
    page.exportKind = Export::DataSetToXls;
    return Description{repairs.formName, repairs.caption, {page}};
}

} // namespace

Description repairsByShop()
{
    // The shop screen reads w_wxhzb, sums hjje, and picks the shop through TFormdcwxc, which
    // copies wxcmc.
    return repairs({QStringLiteral("Formclwxcx"),
                    QStringLiteral("车辆维修查询统计(按车牌号和维修厂)"),
                    QStringLiteral("维修厂"),
                    ListScreen::ListLookup::of<TFormdcwxc>(QStringLiteral("wxcmc")),
                    QStringLiteral("w_wxhzb"),
                    QStringLiteral("hjje")},
                   {
                       column("wxcmc", QStringLiteral("维修厂名称")),
                       column("wxxm", QStringLiteral("维修项目")),
                       column("gsje", QStringLiteral("工时费")),
                       column("pjje", QStringLiteral("配件费")),
                       column("hjje", QStringLiteral("合计金额")),
                   });
}

Description repairsBySupplier()
{
    // The supplier screen reads the part rows of w_wxmxb, sums je, and picks through TFormdcpjgys,
    // which copies gysmc.
    Description d = repairs({QStringLiteral("Formclwxcxgys"),
                             QStringLiteral("车辆维修查询(按供应商查询)"),
                             QStringLiteral("供应商名称"),
                             ListScreen::ListLookup::of<TFormdcpjgys>(QStringLiteral("gysmc")),
                             QStringLiteral("w_wxmxb"),
                             QStringLiteral("je")},
                            {
                                column("pjmc", QStringLiteral("配件名称")),
                                column("pjgg", QStringLiteral("规格型号")),
                                column("dw", QStringLiteral("单位")),
                                column("sl", QStringLiteral("数量")),
                                column("dj", QStringLiteral("单价")),
                                column("je", QStringLiteral("金额")),
                                column("gysmc", QStringLiteral("供应商名称")),
                            });
    // This is the only description in this file that sets queriesOnGroupEnter.
    d.queriesOnGroupEnter = true;
    return d;
}

} // namespace statistics
