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
    page.boxes = {{Box::Head,
                   QStringLiteral("Edit1"),
                   QStringLiteral("收货单位"),
                   QString(),
                   {QStringLiteral("shdw")}}};
    page.boxes += ListScreen::dateRange(QStringLiteral("登记日期从"),
                                        QStringLiteral("drq"),
                                        QStringLiteral("Edit2"),
                                        QStringLiteral("BitBtn7"),
                                        QStringLiteral("Edit3"),
                                        QStringLiteral("BitBtn8"),
                                        QStringLiteral("Edit4"),
                                        180);
    page.boxes += {{Box::Contains,
                    QStringLiteral("Edit4"),
                    QStringLiteral("发货单位"),
                    QStringLiteral(" and fhdw like :fhdw escape '\\' "),
                    {QStringLiteral("fhdw")}},
                   status};
    page.list.dataset = QStringLiteral("qhchz");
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
    page.listHead = QStringLiteral("select * from x_tyb where shdw like :shdw escape '\\' ");
    page.listTail = QStringLiteral(" order by djh ");

    return {QStringLiteral("Formhwztcx"), QStringLiteral("货物状态查询"), {page}};
}
