/*
 * Lists the receipts in dd_hkb marked 应收款 for one customer text and a range of djrq dates, and
 * shows their sum in the status bar. The search builds two queries with identical conditions.
 * qhkmx feeds the grid, while qsum yields only sum(hkje), which is written to the status label and
 * then closed. FormShow clears the customer box, sets the last 30 days and searches. Export reads
 * qhkmx with the grid's visible columns, and closing the screen releases qhkmx.
 */
#include "accounts/formkhhkmx.h"

#include "common/accountsui.h"
#include "common/datepicker.h"
#include "common/exports.h"
#include "common/money.h"
#include "data/dbhouse.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/likepattern.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace accountsui;

TFormkhhkmx::TFormkhhkmx(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formkhhkmx"));
    setWindowTitle(QStringLiteral("运费收款明细查询"));
    setWindowState(Qt::WindowMaximized);

    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit59 = addBox(filters, row, QStringLiteral("客户姓名"), "Edit59");
    Edit60 = addBox(filters, row, QStringLiteral("收款日期从"), "Edit60");
    Edit61 = addBox(filters, row, QStringLiteral("到"), "Edit61");
    BitBtn61 = addButton(filters, row, "BitBtn61", QStringLiteral("查询"));
    BitBtn62 = addButton(filters, row, "BitBtn62", QStringLiteral("导出Excel"));
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("返回"));
    row->addStretch();
    BitBtn63 = attachDatePicker(Edit60, QStringLiteral("BitBtn63"), Edit61);
    BitBtn64 = attachDatePicker(Edit61, QStringLiteral("BitBtn64"));

    DBGridEh1 = newListGrid(this,
                            "DBGridEh1",
                            dbhouse->qhkmx,
                            {
                                {QStringLiteral("zddh"), QStringLiteral("自动编号")},
                                {QStringLiteral("qkdh"), QStringLiteral("托运单号")},
                                {QStringLiteral("khmc"), QStringLiteral("姓名(单位)")},
                                {QStringLiteral("zy"), QStringLiteral("摘要")},
                                {QStringLiteral("hkje"), QStringLiteral("收款金额")},
                                {QStringLiteral("djrq"), QStringLiteral("日期")},
                                {QStringLiteral("bzsm"), QStringLiteral("备注")},
                                {QStringLiteral("czy"), QStringLiteral("操作员")},
                                {QStringLiteral("sgdh"), QStringLiteral("手动单号")},
                            });

    // The second panel takes the stretch so the total has room beside its caption.
    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    sb1Panel0 = new QLabel(QStringLiteral("总收款金额"), sb1);
    sb1Panel1 = new QLabel(sb1);
    sb1Panel1->setObjectName(QStringLiteral("sb1Panel1"));
    sb1->addWidget(sb1Panel0);
    sb1->addWidget(sb1Panel1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(sb1);
    ui::disableAutoDefaultButtons(this);

    using ui::connectGuarded;
    connectGuarded(BitBtn61, &QPushButton::clicked, this, &TFormkhhkmx::BitBtn61Click);
    connectGuarded(BitBtn62, &QPushButton::clicked, this, &TFormkhhkmx::BitBtn62Click);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormkhhkmx::BitBtn1Click);
    BitBtn63->setAction([this] { BitBtn63Click(); });
    BitBtn64->setAction([this] { BitBtn64Click(); });
}

TFormkhhkmx::~TFormkhhkmx() = default;

void TFormkhhkmx::FormShow()
{
    // The customer box is cleared while the dates are refilled, so each show starts from no
    // customer text and the last 30 days.
    Edit59->clear();
    fillLastDays(Edit60, Edit61, 30);
    BitBtn61Click();
}

void TFormkhhkmx::closeEvent(QCloseEvent *event)
{
    // The shared qhkmx is released rather than left open after the screen goes.
    dbhouse->qhkmx->close();
    ChildScreen::closeEvent(event);
}

void TFormkhhkmx::BitBtn61Click()
{
    // The total and the list carry the same conditions.
    Query *total = dbhouse->qsum;
    Query *list = dbhouse->qhkmx;
    total->close();
    total->clearSql();
    // expr1001 is the alias under which the total is read back below.
    total->addSql(QStringLiteral("select sum(hkje) as expr1001 from dd_hkb where (khbh like "
                                 ":khbh escape '\\' or khmc like :khmc escape '\\'  ) "));
    list->close();
    list->clearSql();
    list->addSql(QStringLiteral("select * from dd_hkb where (khbh like :khbh escape '\\' or khmc "
                                "like :khmc escape '\\'  ) "));
    // Both queries receive the same text, dates and bz, so the status-bar total covers exactly the
    // listed rows. khbh gets the startsWith pattern of the text, and khmc gets the contains
    // pattern.
    for (Query *q : {total, list}) {
        q->setText(QStringLiteral("khbh"), likepattern::startsWith(Edit59->text()));
        q->setText(QStringLiteral("khmc"), contains(Edit59->text()));
        addDateRange(*q, QStringLiteral("djrq"), Edit60, Edit61);
        // bz comes after the date conditions added by addDateRange, so it narrows both queries.
        q->addSql(QStringLiteral(" and bz= :bz "));
        q->setText(QStringLiteral("bz"), QStringLiteral("应收款"));
    }
    // Only the list is ordered; the total is a single aggregate.
    list->addSql(QStringLiteral(" order by khbh,khmc,zddh "));
    list->open();
    // The total is read, rounded to cents and closed straight away, so the shared qsum is not kept
    // open. isEmpty covers the case of no result row and gives 0.
    total->open();
    sb1Panel1->setText(floatToText(
        roundToCent(total->isEmpty() ? 0.0 : total->toFloat(QStringLiteral("expr1001")))));
    total->close();
}

void TFormkhhkmx::BitBtn62Click()
{
    requireRows(dbhouse->qhkmx);
    // Unlike the other list screens, which export the grid itself, this exports qhkmx's rows
    // limited to the grid's visible columns.
    ExportDataSetToXls(dbhouse->qhkmx, DBGridEh1->visibleColumns());
}

void TFormkhhkmx::BitBtn63Click()
{
    pickDate(Edit60, Edit61);
}

void TFormkhhkmx::BitBtn64Click()
{
    pickDate(Edit61);
}

void TFormkhhkmx::BitBtn1Click()
{
    close();
}
