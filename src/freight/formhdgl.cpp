#include "freight/formhdgl.h"

#include "common/accountsui.h"
#include "common/datepicker.h"
#include "common/exports.h"
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace accountsui;

namespace {

const QString allRows = QStringLiteral("所有");

} // namespace

TFormshsz::TFormshsz(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formshsz"));
    setWindowTitle(QStringLiteral("收回状态设置"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("是否收回"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    label->setBuddy(ComboBox1);
    row->addWidget(label);
    row->addWidget(ComboBox1, 1);
    layout->addLayout(row);
    auto *hint
        = new QLabel(QStringLiteral("提示：请先钩选好要设置的记录，然后点“确定”按钮！"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = addButton(this, buttons, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = addButton(this, buttons, "BitBtn2", QStringLiteral("取消"));
    layout->addLayout(buttons);
    ui::disableAutoDefaultButtons(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

void TFormshsz::reject()
{
    done(ui::mrNo);
}

TFormhdgl::TFormhdgl(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formhdgl"));
    setWindowTitle(QStringLiteral("回单管理"));
    buildForm();
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormhdgl::BitBtn1Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormhdgl::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormhdgl::BitBtn6Click);
    connectGuarded(BitBtn7, &QPushButton::clicked, this, &TFormhdgl::BitBtn7Click);
    connectGuarded(cbxz, &QCheckBox::clicked, this, &TFormhdgl::cbxzClick);
    BitBtn2->setAction([this] { BitBtn2Click(); });
    BitBtn3->setAction([this] { BitBtn3Click(); });
}

TFormhdgl::~TFormhdgl() = default;

void TFormhdgl::buildForm()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit1 = addBox(filters, row, QStringLiteral("货物名称"), "Edit1");
    Edit6 = addBox(filters, row, QStringLiteral("收货单位"), "Edit6");
    Edit3 = addBox(filters, row, QStringLiteral("车牌号码"), "Edit3");
    auto *statusLabel = new QLabel(QStringLiteral("是否收回"), filters);
    cbsh = new QComboBox(filters);
    cbsh->setObjectName(QStringLiteral("cbsh"));
    cbsh->setEditable(true);
    cbsh->addItems({allRows, QStringLiteral("是"), QStringLiteral("否")});
    cbsh->setCurrentIndex(0);
    ui::fitBox(cbsh, ui::BoxContent::Items);
    statusLabel->setBuddy(cbsh);
    row->addWidget(statusLabel);
    row->addWidget(cbsh);
    Edit2 = addBox(filters, row, QStringLiteral("发货日期从"), "Edit2", &Label2);
    Edit4 = addBox(filters, row, QStringLiteral("到"), "Edit4", &Label4);
    BitBtn2 = attachDatePicker(Edit2, QStringLiteral("BitBtn2"), Edit4);
    BitBtn3 = attachDatePicker(Edit4, QStringLiteral("BitBtn3"), Edit6);
    // The date range only bounds the ticks that a query clears; the operator never sees it.
    for (QWidget *hidden : {static_cast<QWidget *>(Edit2),
                            static_cast<QWidget *>(Edit4),
                            static_cast<QWidget *>(Label2),
                            static_cast<QWidget *>(Label4)})
        hidden->hide();
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("查询"));
    BitBtn5 = addButton(filters, row, "BitBtn5", QStringLiteral("导出到Excel"));
    BitBtn6 = addButton(filters, row, "BitBtn6", QStringLiteral("返回"));
    row->addStretch();

    auto *tools = new QHBoxLayout;
    cbxz = new QCheckBox(QStringLiteral("选择"), this);
    cbxz->setObjectName(QStringLiteral("cbxz"));
    tools->addWidget(cbxz);
    BitBtn7 = addButton(this, tools, "BitBtn7", QStringLiteral("回单收回设置"));
    tools->addStretch();

    dbgrid1 = newListGrid(
        this,
        "dbgrid1",
        dbhouse->qhchz,
        {
            {QStringLiteral("sfxz"), QStringLiteral("选择")},
            {QStringLiteral("djh"), QStringLiteral("发货单号")},
            {QStringLiteral("hwzt"), QStringLiteral("货物状态")},
            {QStringLiteral("sfxhd"), QStringLiteral("是否需回单")},
            {QStringLiteral("shf"), QStringLiteral("是否收回")},
            {QStringLiteral("toaddr"), QStringLiteral("到达站")},
            {QStringLiteral("shdw"), QStringLiteral("收货单位")},
            {QStringLiteral("shlxdh"), QStringLiteral("收货联系电话")},
            {QStringLiteral("fhdw"), QStringLiteral("发货单位")},
            {QStringLiteral("fhlxdh"), QStringLiteral("发货联系电话")},
            {QStringLiteral("drq"), QStringLiteral("发货日期")},
            {QStringLiteral("hwbh"), QStringLiteral("货号")},
            {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
            {QStringLiteral("js"), QStringLiteral("件数"), 0, {}, QStringLiteral("0.00")},
            {QStringLiteral("zl"), QStringLiteral("重量")},
            {QStringLiteral("tj"), QStringLiteral("体积")},
            {QStringLiteral("yfje"), QStringLiteral("运费")},
            {QStringLiteral("cphm"), QStringLiteral("车牌号")},
            {QStringLiteral("czxm"), QStringLiteral("车主姓名")},
            {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        });
    // Single rows can be ticked in the grid as well as all at once with "选择".
    dbgrid1->setCheckColumn(QStringLiteral("sfxz"),
                            [this](int queryRow, bool ticked) { writeTick(queryRow, ticked); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addLayout(tools);
    layout->addWidget(dbgrid1, 1);
    ui::disableAutoDefaultButtons(this);
}

void TFormhdgl::FormShow()
{
    fillLastDays(Edit2, Edit4, 180);
    Edit3->clear();
    Edit6->clear();
    BitBtn1Click();
}

void TFormhdgl::closeEvent(QCloseEvent *event)
{
    dbhouse->qhchz->close();
    ChildScreen::closeEvent(event);
}

void TFormhdgl::writeTick(int queryRow, bool ticked)
{
    Query *rows = dbhouse->qhchz;
    Query *up = dbhouse->qup;
    up->close();
    up->setSql(QStringLiteral("update x_fhmxb set sfxz= :t0 where iid= :iid "));
    up->setBool(QStringLiteral("t0"), ticked);
    up->setValue(QStringLiteral("iid"),
                 rows->valueAt(queryRow, rows->fieldIndex(QStringLiteral("iid"))));
    up->execute();
}

void TFormhdgl::BitBtn1Click()
{
    const QDate from = textToDate(Edit2->text());
    const QDate to = textToDate(Edit4->text());
    Query *up = dbhouse->qup;
    up->close();
    up->setSql(QStringLiteral("update x_fhmxb set sfxz= :t0 where drq>= :rq0 and drq<= :rq1 "));
    up->setBool(QStringLiteral("t0"), false);
    up->setDate(QStringLiteral("rq0"), from);
    up->setDate(QStringLiteral("rq1"), to);
    up->execute();

    Query *q = dbhouse->qhchz;
    q->close();
    q->clearSql();
    // The rows carry no goods status of their own: the status shown is the waybill's.
    q->addSql(QStringLiteral(
        "select iid,djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf,yfkje,wfkje,toaddr,jsfs,"
        "shdw,shlxdh,fhdw,fhlxdh,cphm,czxm,lxdh,tydjh,sfxz,shf,"
        "(select t.hwzt from x_tyb t where t.djh=x_fhmxb.tydjh) as hwzt "));
    q->addSql(QStringLiteral("from x_fhmxb where hwmc like :hwmc escape '\\' "));
    q->setText(QStringLiteral("hwmc"), contains(Edit1->text()));
    if (!Edit6->text().isEmpty()) {
        q->addSql(QStringLiteral(" and shdw like :shdw escape '\\' "));
        q->setText(QStringLiteral("shdw"), contains(Edit6->text()));
    }
    addDateRange(*q, QStringLiteral("drq"), Edit2, Edit4);
    if (cbsh->currentText() != allRows) {
        q->addSql(QStringLiteral(" and shf= :shf "));
        q->setText(QStringLiteral("shf"), cbsh->currentText());
    }
    q->addSql(QStringLiteral(" order by djh,iid "));
    q->open();
    q->first();
}

void TFormhdgl::cbxzClick()
{
    Query *q = dbhouse->qhchz;
    if (!hasRows(q))
        throw SilentAbort{};
    const bool ticked = cbxz->isChecked();
    for (int row = 0; row < q->recordCount(); ++row) {
        // A row that cannot be ticked (e.g. deleted meanwhile) is simply left out.
        try {
            writeTick(row, ticked);
        } catch (const DatabaseError &) {
        }
    }
    q->close();
    q->open();
}

void TFormhdgl::BitBtn7Click()
{
    Query *q = dbhouse->qhchz;
    requireRows(q);
    TFormshsz dialog(this);
    // Whatever the outcome, the list is read again, which also clears the ticks.
    const auto requery = qScopeGuard([this] { ui::guarded([this] { BitBtn1Click(); }); });
    if (ui::execModal(&dialog) != ui::mrYes)
        return;
    const QString returned = dialog.ComboBox1->currentText();
    if (returned.isEmpty()) {
        ui::showMessage(QStringLiteral("是否收回不能为空！"));
        return;
    }
    const int tick = q->fieldIndex(QStringLiteral("sfxz"));
    const int iid = q->fieldIndex(QStringLiteral("iid"));
    Transaction transaction(dbhouse->adoacccon);
    Query *up = dbhouse->qup;
    up->close();
    up->setSql(QStringLiteral("update x_fhmxb set shf= :shf where iid= :iid "));
    for (int row = 0; row < q->recordCount(); ++row) {
        if (!q->valueAt(row, tick).toBool())
            continue;
        up->setText(QStringLiteral("shf"), returned);
        up->setValue(QStringLiteral("iid"), q->valueAt(row, iid));
        up->execute();
    }
    transaction.commit();
}

void TFormhdgl::BitBtn5Click()
{
    Query *q = dbhouse->qhchz;
    requireRows(q);
    ExportDataSetToXls(q, *dbgrid1);
}

void TFormhdgl::BitBtn6Click()
{
    close();
}

void TFormhdgl::BitBtn2Click()
{
    pickDate(Edit2, Edit4);
}

void TFormhdgl::BitBtn3Click()
{
    pickDate(Edit4, Edit6);
}
