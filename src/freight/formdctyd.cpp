/*
 * A modal dialog for picking a waybill in stock: its grid shows the data module's qwty, which
 * listWaybillsInStock fills from a text filter and an optional date range. Each time it is shown
 * the date boxes reset to the last 180 days and focus moves to the grid, but only 查询 applies them
 * by reopening qwty. 确定 and 返回 close with ui::mrYes and ui::mrNo, and the caller reads the row
 * qwty stands on.
 */
#include "freight/formdctyd.h"

#include "common/datepicker.h"
#include "common/daterange.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "freight/dispatchrow.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/likepattern.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormdctyd::TFormdctyd(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formdctyd"));
    setWindowTitle(QStringLiteral("托运单查询"));

    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), group);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), group);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::fitBox(Edit1, ui::BoxContent::search());
    BitBtn3 = new QPushButton(QStringLiteral("查询"), group);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(group);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    BitBtn4 = attachDatePicker(Edit2, QStringLiteral("BitBtn4"));
    BitBtn5 = attachDatePicker(Edit3, QStringLiteral("BitBtn5"));

    auto *row = new QHBoxLayout(group);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addWidget(new QLabel(QStringLiteral("输入货物名称或收货单位或联系电话"), group));
    row->addWidget(Edit1, 1);
    row->addWidget(BitBtn3);
    row->addWidget(new QLabel(QStringLiteral("日期从"), group));
    row->addWidget(Edit2);
    row->addWidget(new QLabel(QStringLiteral("到"), group));
    row->addWidget(Edit3);

    DBGrid1 = new DataGrid(this, DataGrid::Mode::Plain);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shares qwty with the caller, so each reopen by listWaybillsInStock shows here and
    // the chosen row stays current after the dialog closes.
    DBGrid1->setQuery(dbhouse->qwty);
    DBGrid1->setColumns(
        fieldlengths::fitColumns(QStringLiteral("x_tyb"),
                                 {{QStringLiteral("hwbh"), QStringLiteral("货号")},
                                  {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
                                  {QStringLiteral("js"), QStringLiteral("件数")},
                                  {QStringLiteral("zl"), QStringLiteral("重量")},
                                  {QStringLiteral("tj"), QStringLiteral("体积")},
                                  {QStringLiteral("yfje"), QStringLiteral("运费")},
                                  {QStringLiteral("yfcdf"), QStringLiteral("运费承担方")},
                                  {QStringLiteral("sfxhd"), QStringLiteral("是否需回单")},
                                  {QStringLiteral("shdw"), QStringLiteral("收货单位")},
                                  {QStringLiteral("shlxdh"), QStringLiteral("收货联系人")},
                                  {QStringLiteral("fhdw"), QStringLiteral("发货单位")},
                                  {QStringLiteral("fhlxdh"), QStringLiteral("发货联系人")},
                                  {QStringLiteral("ysfs"), QStringLiteral("运输方式")},
                                  {QStringLiteral("bzfs"), QStringLiteral("包装方式")},
                                  {QStringLiteral("toaddr"), QStringLiteral("到达站")},
                                  {QStringLiteral("hwzt"), QStringLiteral("货物状态")},
                                  {QStringLiteral("drq"), QStringLiteral("托运单填单日期")},
                                  {QStringLiteral("djh"), QStringLiteral("托运单据号")}}));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(DBGrid1, 1);
    // A fixed size; the grid gets the stretch in the vertical layout.
    setFixedSize(1000, 520);

    ui::disableAutoDefaultButtons(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
    ui::connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormdctyd::BitBtn3Click);
}

void TFormdctyd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base class handled the show, on every show.
    ui::guarded([this] { FormShow(); });
}

void TFormdctyd::FormShow()
{
    const QDate today = QDate::currentDate();
    // Rewritten on every show, so a range typed before the dialog was closed and shown again is
    // lost.
    Edit2->setText(dateToText(today.addDays(-180)));
    Edit3->setText(dateToText(today));
    DBGrid1->view()->setFocus();
}

void TFormdctyd::BitBtn3Click()
{
    // The search reads the boxes as typed; a box that holds text which is not a date fails in the
    // conversion.
    listWaybillsInStock(*dbhouse->qwty, Edit1->text(), Edit2->text(), Edit3->text());
}

void listWaybillsInStock(Query &q, const QString &text, const QString &from, const QString &to)
{
    // Closed and emptied first, because addSql appends to whatever statement the query held.
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral(
        "select * from x_tyb where (hwmc like :hwmc escape '\\' or shdw like :shdw escape '\\' or "
        "shlxdh like :shlxdh escape '\\' ) and hwzt= :hwzt "));
    // One pattern bound to three parameters, so a text matching any one of goods name, consignee
    // or shlxdh lists the waybill.
    const QString pattern = likepattern::contains(text);
    q.setText(QStringLiteral("hwmc"), pattern);
    q.setText(QStringLiteral("shdw"), pattern);
    q.setText(QStringLiteral("shlxdh"), pattern);
    // The date conditions are appended before the order by, since each addSql adds at the end of
    // the statement.
    daterange::addTo(q, QStringLiteral("drq"), from, to);
    q.setText(QStringLiteral("hwzt"), inStockStatus());
    // Ordered by waybill number, then fill-in date.
    q.addSql(QStringLiteral(" order by djh,drq "));
    q.open();
}
