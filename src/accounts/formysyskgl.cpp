/*
 * Lists waybills filtered by goods name, consignee, consignor, a hidden date range and paid state,
 * and below them the receipts of the waybill under the cursor. The waybills sit in the data
 * module's qhchz and the receipts in qskmx. Every reopening of qhchz is followed by loadReceipts,
 * so the receipt tab follows the list's current row. Receipts are added through the TFormxzysk
 * dialog and deleted through deleteReceipt. Both then read the list again and return to
 * LastClickedWaybill, so the waybill's new received and owed figures show. Footer sums are
 * switched off while a grid's query is closed and reopened, and switched on again afterwards.
 */
#include "accounts/formysyskgl.h"

#include "common/accountsui.h"
#include "accounts/formdckh.h"
#include "accounts/formxzysk.h"
#include "accounts/receipts.h"
#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace accountsui;

// Set only by a click in the waybill grid. While it is empty, requeryAtLastClicked stays on the
// first row.
QString LastClickedWaybill;

TFormysyskgl::TFormysyskgl(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formysyskgl"));
    setWindowTitle(QStringLiteral("运输应收款管理"));
    setWindowState(Qt::WindowMaximized);
    buildForm();

    using ui::connectGuarded;
    // Buttons and the grid click go through connectGuarded; the three picker buttons get their
    // handler through setAction below.
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormysyskgl::BitBtn1Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormysyskgl::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormysyskgl::BitBtn6Click);
    connectGuarded(dbgrid1, &DataGrid::cellClicked, this, &TFormysyskgl::dbgrid1CellClick);
    connectGuarded(spSkinButton9, &QPushButton::clicked, this, &TFormysyskgl::spSkinButton9Click);
    connectGuarded(spSkinButton10, &QPushButton::clicked, this, &TFormysyskgl::spSkinButton10Click);
    connectGuarded(spSkinButton11, &QPushButton::clicked, this, &TFormysyskgl::spSkinButton11Click);
    BitBtn2->setAction([this] { BitBtn2Click(); });
    BitBtn3->setAction([this] { BitBtn3Click(); });
    BitBtn4->setAction([this] { BitBtn4Click(); });
}

TFormysyskgl::~TFormysyskgl() = default;

void TFormysyskgl::buildForm()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit1 = addBox(filters, row, QStringLiteral("货物名称"), "Edit1");
    Edit6 = addBox(filters, row, QStringLiteral("收货单位"), "Edit6");
    Edit3 = addBox(filters, row, QStringLiteral("发货单位"), "Edit3");
    Edit2 = addBox(filters, row, QStringLiteral("日期从"), "Edit2", &Label2);
    Edit4 = addBox(filters, row, QStringLiteral("到"), "Edit4", &Label4);
    // The date boxes and their labels are built but hidden. FormShow still fills them and
    // BitBtn1Click still passes them to addDateRange, so the range takes part in every query
    // without being visible.
    for (QWidget *hidden : std::initializer_list<QWidget *>{Edit2, Edit4, Label2, Label4})
        hidden->hide();
    // Each picker names the box that takes the focus after picking: Edit2 hands on to Edit4, and
    // Edit4 to Edit6, matching the pickDate pairs below.
    BitBtn2 = attachDatePicker(Edit2, QStringLiteral("BitBtn2"), Edit4);
    BitBtn3 = attachDatePicker(Edit4, QStringLiteral("BitBtn3"), Edit6);
    // The picker on the consignee box runs BitBtn4Click, a lookup in the customer list.
    BitBtn4 = new PickerButton(Edit6);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    rbb1 = new QRadioButton(QStringLiteral("所有"), filters);
    rbb1->setObjectName(QStringLiteral("rbb1"));
    rbb2 = new QRadioButton(QStringLiteral("已收清"), filters);
    rbb2->setObjectName(QStringLiteral("rbb2"));
    rbb3 = new QRadioButton(QStringLiteral("未收清"), filters);
    rbb3->setObjectName(QStringLiteral("rbb3"));
    // "所有" starts checked, so the first query adds no paid-state condition.
    rbb1->setChecked(true);
    for (QRadioButton *radio : {rbb1, rbb2, rbb3})
        row->addWidget(radio);
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("查询"));
    BitBtn5 = addButton(filters, row, "BitBtn5", QStringLiteral("导出运输汇总表到Excel"));
    BitBtn6 = addButton(filters, row, "BitBtn6", QStringLiteral("返回"));
    row->addStretch();

    auto *waybills = new QGroupBox(QStringLiteral("运输收费汇总表"), this);
    // The freight, received and owed columns carry sum footers; the grid switches them on and off
    // through setFooterSumsEnabled.
    const GridFooter sum = GridFooter::sum();
    dbgrid1 = newListGrid(
        waybills,
        "dbgrid1",
        dbhouse->qhchz,
        {
            {QStringLiteral("djh"), QStringLiteral("托运单号")},
            {QStringLiteral("drq"), QStringLiteral("日期")},
            {QStringLiteral("fhdw"), QStringLiteral("发货姓名(单位)")},
            {QStringLiteral("fhlxdh"), QStringLiteral("发货联系电话")},
            {QStringLiteral("sfaddr"), QStringLiteral("发站")},
            {QStringLiteral("toaddr"), QStringLiteral("到站")},
            {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
            {QStringLiteral("hwbh"), QStringLiteral("物料规格")},
            {QStringLiteral("js"), QStringLiteral("件数")},
            {QStringLiteral("zl"), QStringLiteral("重量")},
            {QStringLiteral("yfje"), QStringLiteral("运费"), 0, sum, QStringLiteral("0.00")},
            {QStringLiteral("yfkje"), QStringLiteral("已收款金额"), 0, sum},
            {QStringLiteral("wfkje"), QStringLiteral("欠款金额"), 0, sum},
            {QStringLiteral("shdw"), QStringLiteral("收货姓名(单位)")},
            {QStringLiteral("shlxdh"), QStringLiteral("收货联系电话")},
        });
    auto *waybillLayout = new QVBoxLayout(waybills);
    waybillLayout->addWidget(dbgrid1);

    pgg1 = new QTabWidget(this);
    pgg1->setObjectName(QStringLiteral("pgg1"));
    TabSheet1 = new QWidget(pgg1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(pgg1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgg1->addTab(TabSheet1, QStringLiteral("应收款记录"));
    pgg1->addTab(TabSheet2, QStringLiteral("运输明细记录"));
    // Only the receipts tab is shown; the second tab stays hidden, though closeEvent still closes
    // qhcmx.
    pgg1->setTabVisible(1, false);
    dbgrid2 = newListGrid(TabSheet1,
                          "dbgrid2",
                          dbhouse->qskmx,
                          {
                              {QStringLiteral("zddh"),
                               QStringLiteral("自动编号"),
                               0,
                               GridFooter::label(QStringLiteral("合计:"))},
                              {QStringLiteral("khmc"), QStringLiteral("姓名(单位)")},
                              {QStringLiteral("zy"), QStringLiteral("摘要")},
                              {QStringLiteral("hkje"), QStringLiteral("收款金额"), 0, sum},
                              {QStringLiteral("skfs"), QStringLiteral("结算方式")},
                              {QStringLiteral("djrq"), QStringLiteral("收款日期")},
                              {QStringLiteral("bzsm"), QStringLiteral("备注")},
                              {QStringLiteral("qkdh"), QStringLiteral("托运单号")},
                          });
    auto *panel = new QHBoxLayout;
    panel->addWidget(
        new QLabel(QStringLiteral("提示：先选择上面一条运输记录再点“新增收款”按钮！"), TabSheet1));
    panel->addStretch();
    spSkinButton9 = addButton(TabSheet1, panel, "spSkinButton9", QStringLiteral("新增收款"));
    spSkinButton10 = addButton(TabSheet1, panel, "spSkinButton10", QStringLiteral("删除收款"));
    spSkinButton11 = addButton(TabSheet1, panel, "spSkinButton11", QStringLiteral("导出收款"));
    auto *sheetLayout = new QVBoxLayout(TabSheet1);
    sheetLayout->addWidget(dbgrid2, 1);
    sheetLayout->addLayout(panel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    // Stretch factors 3 and 2 give the waybill grid three fifths of the spare height and the tabs
    // two fifths.
    layout->addWidget(waybills, 3);
    layout->addWidget(pgg1, 2);
    ui::disableAutoDefaultButtons(this);
}

void TFormysyskgl::FormShow()
{
    // The range is set to the last 180 days, consignor and consignee are cleared (the goods name
    // is kept), and the query runs, so the screen opens with its list filled.
    fillLastDays(Edit2, Edit4, 180);
    Edit3->clear();
    Edit6->clear();
    BitBtn1Click();
}

void TFormysyskgl::closeEvent(QCloseEvent *event)
{
    // As in every refresh, the sums go off before the queries they read are closed.
    dbgrid1->setFooterSumsEnabled(false);
    dbgrid2->setFooterSumsEnabled(false);
    dbhouse->qhchz->close();
    dbhouse->qhcmx->close();
    dbhouse->qskmx->close();
    ChildScreen::closeEvent(event);
}

void TFormysyskgl::loadReceipts()
{
    // With no current row, an empty waybill number is bound instead of reading a row that is not
    // there.
    Query *waybills = dbhouse->qhchz;
    const QString waybill
        = waybills->currentRow() >= 0 ? waybills->text(QStringLiteral("djh")) : QString();
    Query *q = dbhouse->qskmx;
    q->close();
    q->setSql(QStringLiteral("select * from dd_hkb where qkdh= :qkdh order by iid "));
    q->setText(QStringLiteral("qkdh"), waybill);
    q->open();
}

void TFormysyskgl::BitBtn1Click()
{
    // Both footers stay off while qhchz is rebuilt and qskmx reloaded; each comes on only once its
    // query is open.
    dbgrid1->setFooterSumsEnabled(false);
    dbgrid2->setFooterSumsEnabled(false);
    Query *q = dbhouse->qhchz;
    q->close();
    q->clearSql();
    // The goods-name condition is always part of the statement, with the box text wrapped by
    // contains for a backslash-escaped like. The consignee and consignor conditions are added only
    // when their box has text.
    q->addSql(QStringLiteral("select * from x_tyb where hwmc like :hwmc escape '\\' "));
    q->setText(QStringLiteral("hwmc"), contains(Edit1->text()));
    if (!Edit6->text().isEmpty()) {
        q->addSql(QStringLiteral(" and shdw like :shdw escape '\\' "));
        q->setText(QStringLiteral("shdw"), contains(Edit6->text()));
    }
    if (!Edit3->text().isEmpty()) {
        q->addSql(QStringLiteral(" and fhdw like :fhdw escape '\\' "));
        q->setText(QStringLiteral("fhdw"), contains(Edit3->text()));
    }
    addDateRange(*q, QStringLiteral("drq"), Edit2, Edit4);
    // "已收清" keeps waybills whose owed amount wfkje is zero or less, so an overpaid waybill at -5
    // counts as settled. "未收清" keeps those above zero, and "所有" adds nothing.
    if (rbb2->isChecked()) {
        q->addSql(QStringLiteral(" and wfkje<= :wfkje "));
        q->setInt(QStringLiteral("wfkje"), 0);
    } else if (rbb3->isChecked()) {
        q->addSql(QStringLiteral(" and wfkje> :wfkje "));
        q->setInt(QStringLiteral("wfkje"), 0);
    }
    q->addSql(QStringLiteral(" order by djh,iid "));
    q->open();
    // Moving to the first row makes loadReceipts read the receipts of the top waybill.
    q->first();
    dbgrid1->setFooterSumsEnabled(true);
    loadReceipts();
    dbgrid2->setFooterSumsEnabled(true);
}

void TFormysyskgl::dbgrid1CellClick()
{
    requireRows(dbhouse->qhchz);
    // Remembered so that requeryAtLastClicked can return here after a receipt is added or deleted.
    LastClickedWaybill = dbhouse->qhchz->text(QStringLiteral("djh"));
    dbgrid2->setFooterSumsEnabled(false);
    loadReceipts();
    dbgrid2->setFooterSumsEnabled(true);
}

void TFormysyskgl::requeryAtLastClicked()
{
    // Reopens with the statement and bindings of the last BitBtn1Click. The filters in force are
    // those of that query, not whatever the boxes hold now.
    Query *q = dbhouse->qhchz;
    q->close();
    q->open();
    q->first();
    if (!LastClickedWaybill.isEmpty())
        q->locate(QStringLiteral("djh"), LastClickedWaybill);
}

void TFormysyskgl::spSkinButton9Click()
{
    Query *waybills = dbhouse->qhchz;
    requireRows(waybills);
    {
        // The dialog lives only in this block. The requery below runs after it is gone, whether a
        // receipt was saved or the dialog was left.
        TFormxzysk dialog(this);
        dialog.fillFromWaybill(*waybills);
        ui::execModal(&dialog);
    }
    // The list is read again in any case, so a stored receipt's new received and owed amounts
    // show. The receipts are then reloaded for the row the locate landed on.
    requeryAtLastClicked();
    loadReceipts();
}

void TFormysyskgl::spSkinButton10Click()
{
    Query *receipts = dbhouse->qskmx;
    requireRows(receipts);
    // Number and row id are taken from the selected receipt before asking. The number is only
    // shown; the delete goes by iid.
    const QString number = receipts->text(QStringLiteral("zddh"));
    const qint64 iid = receipts->toInt(QStringLiteral("iid"));
    if (!ui::askYesNo(QStringLiteral("您确定要删除自动单号为：") + number
                      + QStringLiteral("收款记录吗？")))
        return;
    // The row shown is deleted, never another receipt that reuses its number.
    const bool deleted = deleteReceipt(iid);
    // The list is read again whatever the delete returned, since another workstation may have
    // changed the figures.
    requeryAtLastClicked();
    // A failed reload is swallowed, so the message about a vanished receipt below is still shown.
    try {
        loadReceipts();
    } catch (const Error &) {
    }
    // False means that row was already gone, so no money was moved back.
    if (!deleted)
        ui::showMessage(QStringLiteral("自动单号为：") + number
                        + QStringLiteral("的收款记录已不存在（可能已被其他工作站删除），"
                                         "款项没有变动。"));
}

void TFormysyskgl::BitBtn5Click()
{
    requireRows(dbhouse->qhchz);
    ExportGridToFile(this, dbgrid1);
}

void TFormysyskgl::spSkinButton11Click()
{
    requireRows(dbhouse->qskmx);
    ExportGridToFile(this, dbgrid2);
}

void TFormysyskgl::BitBtn6Click()
{
    close();
}

void TFormysyskgl::BitBtn2Click()
{
    // Same pairing as the picker attached in buildForm: after Edit2, the focus goes to Edit4.
    pickDate(Edit2, Edit4);
}

void TFormysyskgl::BitBtn3Click()
{
    pickDate(Edit4, Edit6);
}

void TFormysyskgl::BitBtn4Click()
{
    // The customer list qdckh is closed on every way out by the scope guard, including the refusal
    // on no rows and a cancelled choice.
    Query *q = dbhouse->qdckh;
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    q->close();
    q->setSql(QStringLiteral("select * from w_khmcb where khmc like :khmc escape '\\' or  pyzjh "
                             "like :pyzjh escape '\\' order by khmc "));
    // Name and pyzjh are both bound to the same pattern of the consignee text, so either may
    // match.
    q->setText(QStringLiteral("khmc"), contains(Edit6->text()));
    q->setText(QStringLiteral("pyzjh"), contains(Edit6->text()));
    q->open();
    if (q->isEmpty())
        ui::refuse(QStringLiteral("没有查询到您需要的记录！"));
    TFormdckh dialog(this);
    if (!dialog.choose())
        return;
    // The chosen name is read from qdckh's current row once the dialog reports a choice.
    Edit6->setText(q->text(QStringLiteral("khmc")));
    // Focus moves to the query button, ready to run the query with the new consignee.
    BitBtn1->setFocus();
}
