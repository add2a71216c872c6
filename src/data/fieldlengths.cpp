/*
 * Gives table columns their length limits and box shapes, and applies them to edit boxes and grid
 * columns. A column maps to a Kind through the static list in columns(); limitOf turns a Kind into
 * a FieldLimit, and contentOf turns it into a ui::BoxContent built from that limit. kindOf finds a
 * column's Kind, falling back from a scratch table to the stored table it copies; limit, fitBox,
 * fitViewColumns and fitColumns all go through it and leave unlisted columns untouched. fitBox
 * also tags each box with "table.column" in a dynamic property, which fieldOf reads back.
 */
#include "data/fieldlengths.h"

#include "platform/grid/cellwidths.h"
#include "platform/sql/querymodel.h"
#include "platform/ui/boxlimit.h"

#include <QAbstractProxyModel>
#include <QTableView>

#include <QVariant>
#include <QWidget>

namespace fieldlengths {

FieldLimit limitOf(Kind kind)
{
    // Text kinds get a character length and numeric kinds get FieldLimit::number; several kinds
    // share one case where their lengths agree, e.g. Telephone and Code both take 20.
    switch (kind) {
    case Kind::Name:
        return FieldLimit::text(15);
    case Kind::Telephone:
    case Kind::Code:
        return FieldLimit::text(20);
    case Kind::Plate:
    case Kind::ListValue:
    case Kind::OperatorName:
        return FieldLimit::text(10);
    case Kind::Address:
        return FieldLimit::text(40);
    case Kind::BillRemark:
        return FieldLimit::text(235);
    case Kind::Remark:
        return FieldLimit::text(60);
    case Kind::Summary:
        return FieldLimit::text(255);
    case Kind::OperatorCode:
    case Kind::Password:
        return FieldLimit::text(7);
    case Kind::OperatorId:
        return FieldLimit::text(2);
    case Kind::OperatorStation:
        return FieldLimit::text(100);
    case Kind::Pieces:
        // A line may carry part of a piece.
        return FieldLimit::number(6, 2);
    case Kind::Weight:
        return FieldLimit::number(7, 2);
    case Kind::Amount:
        return FieldLimit::number(9, 2);
    case Kind::CompanyName:
        // As long as the prints carry at their header's full size.
        return FieldLimit::text(30);
    case Kind::Host:
        return FieldLimit::text(63);
    // Document numbers and dates get a default FieldLimit here; their boxes take their shape from
    // dedicated cases in contentOf instead.
    case Kind::DocumentNumber:
    case Kind::Date:
        break;
    }
    return {};
}

// Every shape takes its size from limitOf, so changing a length there also resizes the boxes and
// grid columns of that kind.
ui::BoxContent contentOf(Kind kind)
{
    using Content = ui::BoxContent;
    const FieldLimit limit = limitOf(kind);
    switch (kind) {
    case Kind::Telephone:
        return Content::digits(limit.length);
    case Kind::Plate:
        return Content::plate(limit.length);
    case Kind::Code:
    case Kind::OperatorCode:
    case Kind::OperatorId:
    case Kind::Password:
    case Kind::Host:
        return Content::code(limit.length);
    // Numeric boxes are sized from the integer digits and decimals of the same FieldLimit that
    // limits them.
    case Kind::Pieces:
    case Kind::Weight:
    case Kind::Amount:
        return Content::number(limit.integerDigits, limit.decimals);
    case Kind::DocumentNumber:
        return Content::documentNumber();
    case Kind::Date:
        return Content::date();
    case Kind::BillRemark:
    case Kind::Remark:
    case Kind::Summary:
        // Long remark fields are shown no wider than remarkShown even though they accept their
        // full length: a Summary of 255 gets width qMin(255, remarkShown).
        return Content::chinese(qMin(limit.length, remarkShown));
    case Kind::Name:
    case Kind::Address:
    case Kind::ListValue:
    case Kind::OperatorName:
    case Kind::OperatorStation:
    case Kind::CompanyName:
        break;
    }
    // Names, addresses, list values, operator names, stations and company names, together with any
    // kind without a case, get a box sized to their text length, e.g. Address 40.
    return Content::chinese(limit.length);
}

const QVector<Column> &columns()
{
    using K = Kind;
    // Built once on first call and never changed afterwards, so the pointers find returns into it
    // stay valid for the run. Lookups take the first entry matching table and column, so a
    // repeated pair would shadow the later one.
    static const QVector<Column> all{
        // Master data.
        {"x_bzfsb", "bzfs", K::Name},
        {"w_jsaddrb", "jsaddr", K::Name},
        {"w_jsaddrb", "pyzjh", K::Name},
        {"w_jsaddrb", "bz", K::ListValue},
        {"w_clxxb", "cphm", K::Plate},
        {"w_clxxb", "czxm", K::Name},
        {"w_clxxb", "lxdh", K::Telephone},
        {"w_clxxb", "bzsm", K::Remark},
        {"w_clxxb", "cllx", K::ListValue},
        {"x_dwmcb", "bz", K::ListValue},
        {"x_dwmcb", "dwmc", K::Name},
        {"x_dwmcb", "lxdh", K::Telephone},
        {"x_dwmcb", "addr", K::Address},
        {"x_dwmcb", "bzsm", K::Remark},
        {"x_hwmcb", "hwmc", K::Name},
        {"x_hwmcb", "xhgg", K::Code},
        {"x_hwmcb", "pyzjh", K::Name},
        {"x_jsfsb", "jsfs", K::ListValue},
        {"x_jjfsb", "jjfs", K::ListValue},
        {"x_cxmcb", "cxmc", K::ListValue},
        {"jf_ygb", "ygxm", K::Name},
        {"jf_ygb", "pyzjh", K::Name},
        {"jf_ygb", "lxdh", K::Telephone},
        {"jf_ygb", "bzsm", K::Remark},
        {"userk", "dm", K::OperatorCode},
        {"userk", "loginuser", K::OperatorName},
        {"userk", "userid", K::OperatorId},
        {"userk", "ckmc", K::OperatorStation},
        // Shipped lists nobody types into; the boxes they fill hold a list value.
        {"dd_fzb", "nr", K::ListValue},
        // The settings file: the server and the report header.
        {"judge", "server_name", K::Host},
        {"judge", "s_gsmc", K::CompanyName},
        {"judge", "s_gsdz", K::Address},
        {"judge", "s_gsdh", K::Telephone},
        // Logistics bills.
        {"dd_ckhzb", "ddbh", K::DocumentNumber},
        {"dd_ckhzb", "drq", K::Date},
        {"dd_ckhzb", "khbh", K::Name},
        {"dd_ckhzb", "khmc", K::Plate},
        {"dd_ckhzb", "khdz", K::Address},
        {"dd_ckhzb", "pyzjh", K::Plate},
        {"dd_ckhzb", "lxdh", K::Telephone},
        {"dd_ckhzb", "czy", K::OperatorName},
        {"dd_ckhzb", "bzsm", K::BillRemark},
        {"dd_ckhzb", "sgdh", K::Code},
        {"dd_ckhzb", "zdmc", K::OperatorStation},
        {"dd_ckmxb", "ddbh", K::DocumentNumber},
        {"dd_ckmxb", "drq", K::Date},
        {"dd_ckmxb", "khbh", K::Name},
        {"dd_ckmxb", "khmc", K::Plate},
        {"dd_ckmxb", "khdz", K::Address},
        {"dd_ckmxb", "khpyzjh", K::Plate},
        {"dd_ckmxb", "lxr", K::Name},
        {"dd_ckmxb", "lxdh", K::Telephone},
        {"dd_ckmxb", "ywy", K::Name},
        {"dd_ckmxb", "spbh", K::Code},
        {"dd_ckmxb", "spmc", K::Name},
        {"dd_ckmxb", "xhgg", K::Code},
        {"dd_ckmxb", "sppyzjh", K::Code},
        {"dd_ckmxb", "dw", K::ListValue},
        {"dd_ckmxb", "sl", K::Pieces},
        {"dd_ckmxb", "zl", K::Weight},
        {"dd_ckmxb", "xfje", K::Amount},
        {"dd_ckmxb", "tfje", K::Amount},
        {"dd_ckmxb", "hfje", K::Amount},
        {"dd_ckmxb", "dsje", K::Amount},
        {"dd_ckmxb", "sgdh", K::Code},
        {"dd_ckmxb", "fhr", K::Name},
        {"dd_ckmxb", "fhrdh", K::Telephone},
        {"dd_ckmxb", "shr", K::Name},
        {"dd_ckmxb", "shrdh", K::Telephone},
        {"dd_ckmxb", "zzmc", K::Name},
        {"dd_ckmxb", "dzmc", K::Name},
        {"dd_ckmxb", "czy", K::OperatorName},
        {"dd_ckmxb", "bzsm", K::BillRemark},
        {"dd_ckmxb", "zdmc", K::OperatorStation},
        {"dd_rkmxbls", "htbh", K::Code},
        {"dd_rkmxbls", "cgdh", K::Code},
        // Waybills.
        {"x_tyb", "djh", K::DocumentNumber},
        {"x_tyb", "drq", K::Date},
        {"x_tyb", "fhdh", K::DocumentNumber},
        {"x_tyb", "yfkje", K::Amount},
        {"x_tyb", "wfkje", K::Amount},
        {"x_tyb", "toaddr", K::Name},
        {"x_tyb", "shdw", K::Name},
        {"x_tyb", "shlxdh", K::Telephone},
        {"x_tyb", "fhdw", K::Name},
        {"x_tyb", "fhlxdh", K::Telephone},
        {"x_tyb", "jsfs", K::ListValue},
        {"x_tyb", "hwbh", K::Code},
        {"x_tyb", "hwmc", K::Name},
        // Chosen from the dispatch-station list (x_bzfsb), so as long as its entries.
        {"x_tyb", "bzfs", K::Name},
        {"x_tyb", "js", K::Pieces},
        {"x_tyb", "zl", K::Weight},
        {"x_tyb", "tj", K::Weight},
        {"x_tyb", "yfje", K::Amount},
        {"x_tyb", "yfcdf", K::ListValue},
        {"x_tyb", "sfxhd", K::ListValue},
        {"x_tyb", "bzsm", K::Remark},
        {"x_tyb", "shaddr", K::Address},
        {"x_tyb", "fhaddr", K::Address},
        {"x_tyb", "cphm", K::Plate},
        {"x_tyb", "jsyxm", K::Name},
        {"x_tyb", "jsydh", K::Telephone},
        {"x_tyb", "smjg", K::Amount},
        {"x_tyb", "bxjg", K::Amount},
        {"x_tyb", "shjg", K::Amount},
        {"x_tyb", "qtjg", K::Amount},
        {"x_tyb", "yfje1", K::Amount},
        {"x_tyb", "yfje2", K::Amount},
        {"x_tyb", "jjfs", K::ListValue},
        {"x_tyb", "dshk", K::Amount},
        {"x_tyb", "czy", K::OperatorName},
        {"x_tyb", "sfaddr", K::Name},
        {"x_tyb", "hwbh2", K::Code},
        {"x_tyb", "hwmc2", K::Name},
        {"x_tyb", "bzfs2", K::Name},
        {"x_tyb", "js2", K::Pieces},
        {"x_tyb", "zl2", K::Weight},
        {"x_tyb", "cx2", K::ListValue},
        {"x_tyb", "cx", K::ListValue},
        {"x_tyb", "sgdjh", K::Code},
        // Loading-and-dispatch notes.
        {"x_fhhzb", "djh", K::DocumentNumber},
        {"x_fhhzb", "drq", K::Date},
        {"x_fhhzb", "toaddr", K::Name},
        {"x_fhhzb", "cphm", K::Plate},
        {"x_fhhzb", "czxm", K::Name},
        {"x_fhhzb", "lxdh", K::Telephone},
        {"x_fhhzb", "zxje", K::Amount},
        {"x_fhhzb", "thje", K::Amount},
        {"x_fhhzb", "glje", K::Amount},
        {"x_fhhzb", "qtje", K::Amount},
        {"x_fhhzb", "kzhjje", K::Amount},
        {"x_fhhzb", "bzsm", K::Remark},
        {"x_fhmxb", "djh", K::DocumentNumber},
        {"x_fhmxb", "drq", K::Date},
        {"x_fhmxb", "tydjh", K::DocumentNumber},
        {"x_fhmxb", "hwbh", K::Code},
        {"x_fhmxb", "hwmc", K::Name},
        {"x_fhmxb", "js", K::Pieces},
        {"x_fhmxb", "zl", K::Weight},
        {"x_fhmxb", "tj", K::Weight},
        {"x_fhmxb", "yfje", K::Amount},
        {"x_fhmxb", "bzsm", K::Remark},
        {"x_fhmxb", "sfxhd", K::ListValue},
        {"x_fhmxb", "yfcdf", K::ListValue},
        {"x_fhmxb", "toaddr", K::Name},
        {"x_fhmxb", "jsfs", K::ListValue},
        {"x_fhmxb", "shdw", K::Name},
        {"x_fhmxb", "shlxdh", K::Telephone},
        {"x_fhmxb", "fhdw", K::Name},
        {"x_fhmxb", "fhlxdh", K::Telephone},
        {"x_fhmxb", "cphm", K::Plate},
        {"x_fhmxb", "czxm", K::Name},
        {"x_fhmxb", "lxdh", K::Telephone},
        {"x_fhmxb", "shf", K::ListValue},
        // The print rows that carry the report header.
        {"x_tyddy", "gsmc", K::CompanyName},
        {"x_tyddy", "gsdz", K::Address},
        {"x_tyddy", "gsdh", K::Telephone},
        {"x_fhhzbdy", "gsmc", K::CompanyName},
        {"x_fhhzbdy", "gsdz", K::Address},
        {"x_fhhzbdy", "gsdh", K::Telephone},
        // Receipts.
        {"dd_hkb", "zddh", K::DocumentNumber},
        {"dd_hkb", "qkdh", K::DocumentNumber},
        {"dd_hkb", "djrq", K::Date},
        {"dd_hkb", "zy", K::Summary},
        {"dd_hkb", "hkje", K::Amount},
        {"dd_hkb", "czy", K::OperatorName},
        {"dd_hkb", "lxdh", K::Telephone},
        {"dd_hkb", "khmc", K::Name},
        {"dd_hkb", "skfs", K::ListValue},
        {"dd_hkb", "yfcdf", K::ListValue},
        {"x_zyb", "zymc", K::Summary},
    };
    // Scratch tables list only the columns their stored table lacks; kindOf finds the rest through
    // copiedTable.
    return all;
}

namespace {

// Dynamic property set by fitBox and read by fieldOf; both must use this one name.
const char fieldProperty[] = "quenlorField";

// The stored table whose limits a scratch table shares; empty for any other table.
QString copiedTable(const QString &table)
{
    // dd_rkmxbls shares the limits of dd_ckmxb, and x_fhmxbls those of x_fhmxb.
    if (table == QLatin1String("dd_rkmxbls"))
        return QStringLiteral("dd_ckmxb");
    if (table == QLatin1String("x_fhmxbls"))
        return QStringLiteral("x_fhmxb");
    return {};
}

const Column *find(const QString &table, const QString &column)
{
    // A linear scan over the whole list on each call.
    for (const Column &entry : columns()) {
        if (table == QLatin1String(entry.table) && column == QLatin1String(entry.column))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<Kind> kindOf(const QString &table, const QString &column)
{
    // The table's own entry wins: dd_rkmxbls.htbh is found directly, while dd_rkmxbls.sl has no
    // entry of its own and resolves to dd_ckmxb.sl, which is Pieces.
    const Column *entry = find(table, column);
    if (!entry) {
        const QString copied = copiedTable(table);
        if (!copied.isEmpty())
            entry = find(copied, column);
    }
    if (!entry)
        return std::nullopt;
    return entry->kind;
}

FieldLimit limit(const QString &table, const QString &column)
{
    const std::optional<Kind> kind = kindOf(table, column);
    // An unlisted column gets a default FieldLimit.
    return kind ? limitOf(*kind) : FieldLimit{};
}

void fitBox(QWidget *box, const QString &table, const QString &column)
{
    const std::optional<Kind> kind = kindOf(table, column);
    // An unlisted column leaves the box as it is and sets no property, so fieldOf later returns an
    // empty text for it.
    if (!kind)
        return;
    // Stored as "table.column" with the table as the caller passed it, so a scratch table's box
    // reports the scratch table, not the one its limits came from.
    box->setProperty(fieldProperty, QString(table + QLatin1Char('.') + column));
    ui::limitBox(box, limitOf(*kind));
    ui::fitBox(box, contentOf(*kind));
}

void limitBoxes(const QString &table,
                std::initializer_list<std::pair<QWidget *, const char *>> boxes)
{
    // Fits each box to its column of the one table, with the same skipping of unlisted columns as
    // fitBox.
    for (const auto &[box, column] : boxes)
        fitBox(box, table, QLatin1String(column));
}

QString fieldOf(const QWidget *box)
{
    // A box never fitted has no such property, and the empty QVariant converts to an empty text.
    return box->property(fieldProperty).toString();
}

void fitViewColumns(QTableView *view, const QString &table)
{
    const QAbstractItemModel *model = view->model();
    // Proxy models are unwrapped down to their source, since only a QueryModel gives the field
    // name of each column.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    const auto *queryModel = qobject_cast<const QueryModel *>(model);
    // Any other model gets neither widths nor the tooltip call.
    if (!queryModel)
        return;
    for (int i = 0; i < queryModel->columns().size(); ++i) {
        // Columns are matched by position in the QueryModel's column list, and qMax only ever
        // widens them, so a width set wider beforehand is kept.
        if (const std::optional<Kind> kind = kindOf(table, queryModel->columns().at(i).field))
            view->setColumnWidth(
                i, qMax(view->columnWidth(i), columnWidthFor(view, contentOf(*kind))));
    }
    showElidedTextInTips(view);
}

QVector<GridColumn> fitColumns(const QString &table, QVector<GridColumn> columns)
{
    for (GridColumn &column : columns) {
        // A column that already has a content keeps it, so a caller's explicit shape wins over the
        // list; unlisted fields stay without one.
        if (column.content)
            continue;
        if (const std::optional<Kind> kind = kindOf(table, column.field))
            column.content = contentOf(*kind);
    }
    // The columns were taken by value, so the caller's own vector is unchanged and only the
    // returned copy carries the filled contents.
    return columns;
}

} // namespace fieldlengths
