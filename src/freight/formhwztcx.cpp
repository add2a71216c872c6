#include "freight/formhwztcx.h"

#include "common/accountsui.h"
#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace accountsui;

namespace {

const QString allStates = QStringLiteral("所有");

} // namespace

TFormhwztcx::TFormhwztcx(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formhwztcx"));
    setWindowTitle(QStringLiteral("货物状态查询"));

    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit1 = addBox(filters, row, QStringLiteral("收货单位"), "Edit1");
    Edit2 = addBox(filters, row, QStringLiteral("登记日期从"), "Edit2");
    Edit3 = addBox(filters, row, QStringLiteral("到"), "Edit3");
    Edit4 = addBox(filters, row, QStringLiteral("发货单位"), "Edit4");
    auto *statusLabel = new QLabel(QStringLiteral("货物状态"), filters);
    ComboBox1 = new QComboBox(filters);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({allStates, QStringLiteral("在库"), QStringLiteral("已发货")});
    ComboBox1->setCurrentIndex(0);
    ui::fitBox(ComboBox1, ui::BoxContent::Items);
    statusLabel->setBuddy(ComboBox1);
    row->addWidget(statusLabel);
    row->addWidget(ComboBox1);
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("查询"));
    BitBtn5 = addButton(filters, row, "BitBtn5", QStringLiteral("导出Excel"));
    BitBtn6 = addButton(filters, row, "BitBtn6", QStringLiteral("返回"));
    row->addStretch();
    BitBtn7 = attachDatePicker(Edit2, QStringLiteral("BitBtn7"), Edit3);
    BitBtn8 = attachDatePicker(Edit3, QStringLiteral("BitBtn8"), Edit4);

    dbgrid1 = newListGrid(this,
                          "dbgrid1",
                          dbhouse->qhchz,
                          {
                              {QStringLiteral("hwzt"), QStringLiteral("货物状态")},
                              {QStringLiteral("djh"), QStringLiteral("单据号")},
                              {QStringLiteral("drq"), QStringLiteral("日期")},
                              {QStringLiteral("toaddr"), QStringLiteral("到达站")},
                              {QStringLiteral("shdw"), QStringLiteral("收货单位")},
                              {QStringLiteral("shlxdh"), QStringLiteral("收货联系电话")},
                              {QStringLiteral("fhdw"), QStringLiteral("发货单位")},
                              {QStringLiteral("fhlxdh"), QStringLiteral("发货联系人")},
                              {QStringLiteral("hwbh"), QStringLiteral("货的编号")},
                              {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
                              {QStringLiteral("bzfs"), QStringLiteral("包装方式")},
                              {QStringLiteral("js"), QStringLiteral("件数")},
                              {QStringLiteral("zl"), QStringLiteral("重量")},
                              {QStringLiteral("tj"), QStringLiteral("体积")},
                              {QStringLiteral("yfje"), QStringLiteral("运费")},
                              {QStringLiteral("yfcdf"), QStringLiteral("运费承担方")},
                              {QStringLiteral("sfxhd"), QStringLiteral("是否需回单")},
                              {QStringLiteral("bzsm"), QStringLiteral("备注")},
                          });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(dbgrid1, 1);
    ui::disableAutoDefaultButtons(this);

    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormhwztcx::BitBtn1Click);
    ui::connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormhwztcx::BitBtn5Click);
    ui::connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormhwztcx::BitBtn6Click);
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
}

TFormhwztcx::~TFormhwztcx() = default;

void TFormhwztcx::FormShow()
{
    fillLastDays(Edit2, Edit3, 180);
    BitBtn1Click();
}

void TFormhwztcx::closeEvent(QCloseEvent *event)
{
    dbhouse->qhchz->close();
    ChildScreen::closeEvent(event);
}

void TFormhwztcx::BitBtn1Click()
{
    Query *q = dbhouse->qhchz;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from x_tyb where shdw like :shdw escape '\\' "));
    q->setText(QStringLiteral("shdw"), contains(Edit1->text()));
    addDateRange(*q, QStringLiteral("drq"), Edit2, Edit3);
    if (!Edit4->text().isEmpty()) {
        q->addSql(QStringLiteral(" and fhdw like :fhdw escape '\\' "));
        q->setText(QStringLiteral("fhdw"), contains(Edit4->text()));
    }
    if (ComboBox1->currentText() != allStates) {
        q->addSql(QStringLiteral(" and hwzt= :hwzt "));
        q->setText(QStringLiteral("hwzt"), ComboBox1->currentText());
    }
    q->addSql(QStringLiteral(" order by djh "));
    q->open();
}

void TFormhwztcx::BitBtn5Click()
{
    requireRows(dbhouse->qhchz);
    ExportGridToFile(this, dbgrid1);
}

void TFormhwztcx::BitBtn6Click()
{
    close();
}

void TFormhwztcx::BitBtn7Click()
{
    pickDate(Edit2, Edit3);
}

void TFormhwztcx::BitBtn8Click()
{
    pickDate(Edit3, Edit4);
}
