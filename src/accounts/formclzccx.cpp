/*
 * Lists the rows of x_fhhzb through the data module's shared query qhchz. One text is matched
 * against either plate (cphm) or phone (lxdh), and a date range is applied to drq. The constructor
 * lays out the filter boxes, date pickers and buttons above a grid whose footer labels the first
 * column and sums kzhjje. FormShow fills in the last 180 days and searches at once. Search, export
 * and close all act on the same qhchz, so the footer sums are off while that query is closed or
 * rebuilt and are turned on again only after it reopens.
 */
#include "accounts/formclzccx.h"

#include "common/accountsui.h"
#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace accountsui;

TFormclzccx::TFormclzccx(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formclzccx"));
    setWindowTitle(QStringLiteral("车辆支出统计"));

    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit1 = addBox(filters, row, QStringLiteral("车牌号或电话"), "Edit1");
    Edit2 = addBox(filters, row, QStringLiteral("发货日期从"), "Edit2");
    Edit4 = addBox(filters, row, QStringLiteral("到"), "Edit4");
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("查询"));
    BitBtn5 = addButton(filters, row, "BitBtn5", QStringLiteral("导出Excel"));
    BitBtn6 = addButton(filters, row, "BitBtn6", QStringLiteral("返回"));
    row->addStretch();
    // The From picker is also handed Edit4, matching BitBtn2Click, which passes both boxes to
    // pickDate; the To picker gets only its own box.
    BitBtn2 = attachDatePicker(Edit2, QStringLiteral("BitBtn2"), Edit4);
    BitBtn3 = attachDatePicker(Edit4, QStringLiteral("BitBtn3"));

    // The grid reads the shared qhchz directly, so anything that closes or reopens that query
    // changes what it shows.
    dbgrid1 = newListGrid(
        this,
        "dbgrid1",
        dbhouse->qhchz,
        {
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
        });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(dbgrid1, 1);
    ui::disableAutoDefaultButtons(this);

    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormclzccx::BitBtn1Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormclzccx::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormclzccx::BitBtn6Click);
    BitBtn2->setAction([this] { BitBtn2Click(); });
    BitBtn3->setAction([this] { BitBtn3Click(); });
}

TFormclzccx::~TFormclzccx() = default;

void TFormclzccx::FormShow()
{
    // FormShow resets the range to the last 180 days before searching, so the screen opens already
    // filled.
    fillLastDays(Edit2, Edit4, 180);
    BitBtn1Click();
}

void TFormclzccx::closeEvent(QCloseEvent *event)
{
    // Sums go off before qhchz closes, so the footer is not computed over a closed query. The
    // shared query is released rather than left open after the screen goes.
    dbgrid1->setFooterSumsEnabled(false);
    dbhouse->qhchz->close();
    ChildScreen::closeEvent(event);
}

void TFormclzccx::BitBtn1Click()
{
    // Sums are turned back on only after open returns, so if opening throws they stay off.
    dbgrid1->setFooterSumsEnabled(false);
    Query *q = dbhouse->qhchz;
    q->close();
    q->clearSql();
    // One text from Edit1 binds both placeholders, joined by OR. The backslash is declared as the
    // LIKE escape, so the patterns can escape literal % and _.
    q->addSql(QStringLiteral("select * from x_fhhzb where (cphm like :cphm escape '\\' or lxdh "
                             "like :lxdh escape '\\' ) "));
    q->setText(QStringLiteral("cphm"), contains(Edit1->text()));
    q->setText(QStringLiteral("lxdh"), contains(Edit1->text()));
    // Whatever addDateRange appends follows the bracketed OR group. Without the brackets, a date
    // condition would bind only to the lxdh test.
    addDateRange(*q, QStringLiteral("drq"), Edit2, Edit4);
    q->addSql(QStringLiteral(" order by djh "));
    q->open();
    dbgrid1->setFooterSumsEnabled(true);
}

void TFormclzccx::BitBtn5Click()
{
    // Export is refused unless qhchz has rows, and it works from the grid rather than from the
    // query.
    requireRows(dbhouse->qhchz);
    ExportGridToFile(this, dbgrid1);
}

void TFormclzccx::BitBtn6Click()
{
    close();
}

void TFormclzccx::BitBtn2Click()
{
    pickDate(Edit2, Edit4);
}

void TFormclzccx::BitBtn3Click()
{
    pickDate(Edit4);
}
