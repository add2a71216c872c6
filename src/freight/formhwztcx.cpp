/*
 * Builds the read-only goods-status screen over x_tyb. Receiver and sender boxes with a date range
 * come from partiesAndDates, and a status choice is bound to :hwzt. The grid is ordered by djh.
 * page.buttons is left unset, so the page has only what ListScreen gives it.
 */
#include "freight/formhwztcx.h"

#include "data/dbhouse.h"

namespace {

using Box = ListScreen::Box;

GridColumn column(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title)};
}

} // namespace

ListScreen::Description goodsStatus()
{
    ListScreen::Page page;
    Box status{Box::Choice,
               QStringLiteral("ComboBox1"),
               QStringLiteral("货物状态"),
               QStringLiteral(" and hwzt= :hwzt "),
               {QStringLiteral("hwzt")}};
    status.items
        = QStringList{QStringLiteral("所有"), QStringLiteral("在库"), QStringLiteral("已发货")};
    ListScreen::Parties parties{QStringLiteral("收货单位"),
                                QStringLiteral("shdw"),
                                QStringLiteral("发货单位"),
                                QStringLiteral("fhdw")};
    // daysBack sets how far before today the date range starts.
    parties.daysBack = 180;
    page.boxes = ListScreen::partiesAndDates(parties);
    page.boxes << status;
    page.list.dataset = QStringLiteral("qhchz");
    page.list.table = QStringLiteral("x_tyb");
    page.list.columns = {
        column("hwzt", "货物状态"),
        column("djh", "单据号"),
        column("drq", "日期"),
        column("toaddr", "到达站"),
        column("shdw", "收货单位"),
        column("shlxdh", "收货联系电话"),
        column("fhdw", "发货单位"),
        column("fhlxdh", "发货联系人"),
        column("hwbh", "货的编号"),
        column("hwmc", "货物名称"),
        column("bzfs", "包装方式"),
        column("js", "件数"),
        column("zl", "重量"),
        column("tj", "体积"),
        column("yfje", "运费"),
        column("yfcdf", "运费承担方"),
        column("sfxhd", "是否需回单"),
        column("bzsm", "备注"),
    };
    // The head binds :shdw from the receiver box, and the other boxes' clauses follow before the
    // ordering.
    page.listHead = QStringLiteral("select * from x_tyb where shdw like :shdw escape '\\' ");
    page.listTail = QStringLiteral(" order by djh ");

    return {QStringLiteral("Formhwztcx"), QStringLiteral("货物状态查询"), {page}};
}
