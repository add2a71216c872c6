/*
 * Describes a read-only query screen over stored logistics-bill lines; it builds the description
 * and runs nothing itself. The page has filter boxes, each carrying an SQL condition and the
 * parameter names it binds, and a grid over dd_ckmxb with summed footers. It also holds a
 * statement head and tail, and each condition begins with "and" so that it follows the head's
 * where clause. The consignee and consignor boxes open the unit lookup through pickUnit, which
 * writes the chosen unit's name back into the box.
 */
#include "logistics/formtydcx.h"

#include "masterdata/lookups.h"

#include <QLineEdit>

namespace {

using Box = ListScreen::Box;

// The unit lookup for consignees or consignors; the chosen name goes into the box. Found or
// not, the operator goes on to the dates.
void pickUnit(ListScreen &screen, UnitKind kind, const char *box)
{
    QLineEdit *nameBox = screen.edit(QLatin1String(box));
    // The box's current text is passed as the search text of the lookup.
    const UnitLookup lookup = lookupUnit(&screen, kind, nameBox->text());
    // A cancelled lookup leaves both the typed text and the focus where they were.
    if (lookup.result == UnitLookupResult::Cancelled)
        return;
    // With no chosen row, the typed name is kept unchanged.
    if (lookup.chosen)
        nameBox->setText(lookup.chosen->text(QStringLiteral("dwmc")));
    screen.edit(QStringLiteral("Edit2"))->setFocus();
}

void pickConsignee(ListScreen &screen)
{
    // The box names passed here must be those of the party boxes on the page, since pickUnit finds
    // its box by name.
    pickUnit(screen, UnitKind::Consignee, "Edit1");
}

void pickConsignor(ListScreen &screen)
{
    pickUnit(screen, UnitKind::Consignor, "Edit4");
}

} // namespace

ListScreen::Description logisticsLineQuery()
{
    ListScreen::Page page;
    // The station box binds its text to :zdmc.
    Box station{Box::Station,
                QStringLiteral("ComboBox2"),
                QStringLiteral("所在发货站点名称"),
                QStringLiteral(" and zdmc= :zdmc "),
                {QStringLiteral("zdmc")}};
    // Two rows, so that every box keeps room for what it holds on a screen 1280 pixels wide.
    station.onButtonRow = true;
    // Labels and field names come in pairs, consignee then consignor, followed by their two lookup
    // functions in the same order.
    page.boxes = ListScreen::partiesAndDates({QStringLiteral("收货人"),
                                              QStringLiteral("shr"),
                                              QStringLiteral("发货人"),
                                              QStringLiteral("fhr"),
                                              &pickConsignee,
                                              &pickConsignor});
    // One box matches either the khbh or the khmc column with LIKE, with a backslash declared as
    // the escape character in both tests.
    page.boxes += {
        {Box::Contains,
         QStringLiteral("Edit5"),
         QStringLiteral("司机或车牌号"),
         QStringLiteral(" and ( khbh like :khbh escape '\\' or khmc like :khmc escape '\\'  ) "),
         {QStringLiteral("khbh"), QStringLiteral("khmc")}},
        station,
    };
    page.buttonsOnOwnRow = true;

    // One sum footer is shared by the count and money columns; columns given no footer, such as
    // zl, show no total.
    const GridFooter sum = GridFooter::sum();
    page.list.name = QStringLiteral("DBGrid2");
    page.list.dataset = QStringLiteral("qrkmxcx");
    page.list.table = QStringLiteral("dd_ckmxb");
    // The first column carries the label footer, so the totals row reads as a caption under the
    // bill numbers.
    page.list.columns = {
        {QStringLiteral("sgdh"),
         QStringLiteral("物流单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("khbh"), QStringLiteral("司机姓名")},
        {QStringLiteral("khmc"), QStringLiteral("车牌号")},
        {QStringLiteral("lxdh"), QStringLiteral("随车电话")},
        {QStringLiteral("fhr"), QStringLiteral("发货人")},
        {QStringLiteral("fhrdh"), QStringLiteral("发货人电话")},
        {QStringLiteral("shr"), QStringLiteral("收货人")},
        {QStringLiteral("shrdh"), QStringLiteral("收货人电话")},
        {QStringLiteral("spmc"), QStringLiteral("货物名称")},
        {QStringLiteral("spbh"), QStringLiteral("货物编号")},
        {QStringLiteral("dzmc"), QStringLiteral("到站名称")},
        {QStringLiteral("sl"), QStringLiteral("件数"), 0, sum},
        {QStringLiteral("zl"), QStringLiteral("吨数")},
        {QStringLiteral("xfje"), QStringLiteral("现付"), 0, sum},
        {QStringLiteral("tfje"), QStringLiteral("提付"), 0, sum},
        {QStringLiteral("hfje"), QStringLiteral("回付"), 0, sum},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, sum},
        {QStringLiteral("zzmc"), QStringLiteral("中转站")},
        {QStringLiteral("dsje"), QStringLiteral("代收"), 0, sum},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("sfdyld"), QStringLiteral("是否打印货运联单")},
    };
    // The head itself carries the consignee condition. The other boxes' conditions follow it, and
    // the tail sorts by bill number, then iid.
    page.listHead = QStringLiteral("select * from dd_ckmxb where shr like :shr escape '\\' ");
    page.listTail = QStringLiteral(" order by ddbh,iid ");
    return {QStringLiteral("Formtydcx"), QStringLiteral("物流单明细"), {page}};
}
