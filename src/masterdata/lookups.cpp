/*
 * Builds the vehicle, unit and goods-name lookups on LookupDialog, each given its object name,
 * caption, a query of the data module, a prompt, columns fitted to the field lengths of their
 * table, and for two of them a like-search statement with its parameter names. The unit lookup has
 * no statement of its own: it overrides runSearch with searchUnits, which filters by kind as well
 * as name. lookupUnit runs that same search on qwty before any dialog exists, so a search that
 * finds nothing returns NoRows without showing a window.
 */
#include "masterdata/lookups.h"

#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "masterdata/gridcolumns.h"
#include "platform/sql/likepattern.h"

#include <QScopeGuard>

namespace {

using likepattern::contains;
using masterdata::column;

} // namespace

// Any kind other than Consignee maps to 发货单位; searchUnits compares bz with exactly this text.
QString unitKindText(UnitKind kind)
{
    return kind == UnitKind::Consignee ? QStringLiteral("收货单位") : QStringLiteral("发货单位");
}

TFormdcld::TFormdcld(QWidget *owner)
    : LookupDialog(
        {QStringLiteral("Formdcld"),
         QStringLiteral("车辆查询"),
         dbhouse->qdcty,
         QStringLiteral("请输入车牌号"),
         fieldlengths::fitColumns(
             QStringLiteral("w_clxxb"),
             {column("cphm", "车牌号"), column("czxm", "驾驶员姓名"), column("lxdh", "联系电话")}),
         {QStringLiteral("select * from w_clxxb where cphm like :cphm escape '\\' order "
                         "by cphm "),
          {QStringLiteral("cphm")}}},
        owner)
{
}

TFormdcdwxx::TFormdcdwxx(UnitKind kind, QWidget *owner)
    : LookupDialog({QStringLiteral("Formdcdwxx"),
                    QStringLiteral("单位信息查询"),
                    dbhouse->qwty,
                    QStringLiteral("输入单位名称"),
                    fieldlengths::fitColumns(QStringLiteral("x_dwmcb"),
                                             {column("bz", "单位类别"),
                                              column("dwmc", "单位名称"),
                                              column("lxdh", "联系电话"),
                                              column("addr", "地址")})},
                   owner)
    , m_kind(kind)
{
}

namespace {

// The units of one kind whose name contains the text.
void searchUnits(Query &query, UnitKind kind, const QString &text)
{
    // Closing first lets the same query take new SQL even when an earlier search left it open.
    query.close();
    query.setSql(QStringLiteral(
        "select * from x_dwmcb where dwmc like :dwmc escape '\\' and bz= :bz order by dwmc "));
    // The name goes in through contains(text) under the statement's escape clause, while bz must
    // equal the kind's text exactly, so one dialog lists only one kind of unit.
    query.setText(QStringLiteral("dwmc"), contains(text));
    query.setText(QStringLiteral("bz"), unitKindText(kind));
    query.open();
}

} // namespace

void TFormdcdwxx::runSearch(Query &query, const QString &text)
{
    searchUnits(query, m_kind, text);
}

// A goods row is listed when any one of name, pinyin initials or number matches, as the three
// conditions are joined by or.
TFormdchwxx::TFormdchwxx(QWidget *owner)
    : LookupDialog({QStringLiteral("Formdchwxx"),
                    QStringLiteral("货物名称查询"),
                    dbhouse->qdchw,
                    QStringLiteral("请输入货物名称"),
                    fieldlengths::fitColumns(QStringLiteral("x_hwmcb"),
                                             {column("hwmc", "货物名称"), column("xhgg", "编号")}),
                    {QStringLiteral("select * from x_hwmcb where hwmc like :hwmc escape '\\' or "
                                    "pyzjh like :pyzjh or xhgg like :xhgg escape '\\' order by "
                                    "hwmc "),
                     {QStringLiteral("hwmc"), QStringLiteral("pyzjh"), QStringLiteral("xhgg")}}},
                   owner)
{
}

UnitLookup lookupUnit(QWidget *owner, UnitKind kind, const QString &text)
{
    // The scope guard closes qwty on every way out, including the NoRows return and a choice made
    // in the dialog, which is built over this same query.
    Query *q = dbhouse->qwty;
    // The choice goes back as a value: the dialog's rows are not kept.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    searchUnits(*q, kind, text);
    // An empty search returns the default UnitLookup, NoRows with no row, and no dialog is built.
    if (q->isEmpty())
        return {};
    TFormdcdwxx dialog(kind, owner);
    std::optional<LookupRow> chosen = dialog.choose();
    // A cancelled dialog gives Cancelled with chosen left empty.
    return {chosen ? UnitLookupResult::Chosen : UnitLookupResult::Cancelled, std::move(chosen)};
}
