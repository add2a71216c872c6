#include "logistics/formrkgl.h"

#include "common/datepicker.h"
#include "common/exports.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "logistics/formxzrk.h"
#include "logistics/listscreen.h"
#include "logistics/logisticsbill.h"
#include "logistics/printcommands.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/connection.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QString ClickedBillNumber;

using namespace listscreen;

namespace {

QAction *newItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

bool holdsRows(const Query *q)
{
    return q->isActive() && !q->isEmpty();
}

// A field of the bill grid's current row; empty when the list shows none.
QString currentBillText(const QString &field)
{
    const Query *bills = dbhouse->qrkhzcx;
    if (!bills->isActive() || bills->currentRow() < 0)
        return QString();
    return bills->text(field);
}

} // namespace

TFormrkgl::TFormrkgl(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formrkgl"));
    setWindowTitle(QStringLiteral("物流单管理"));
    setWindowState(Qt::WindowMaximized);
    buildForm();
    connectHandlers();
}

TFormrkgl::~TFormrkgl() = default;

void TFormrkgl::buildForm()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    const auto [boxes, buttons] = addFilterRows(filters);
    Edit4 = addFilterBox(filters, boxes, QStringLiteral("司机或车牌号"), QStringLiteral("Edit4"));
    Edit2 = addFilterBox(filters, boxes, QStringLiteral("日期从"), QStringLiteral("Edit2"));
    Edit3 = addFilterBox(filters, boxes, QStringLiteral("到"), QStringLiteral("Edit3"));
    Edit5 = addFilterBox(filters, boxes, QStringLiteral("备注"), QStringLiteral("Edit5"));
    Edit1 = addFilterBox(filters, boxes, QStringLiteral("手填物流单号"), QStringLiteral("Edit1"));
    ComboBox2 = addStationBox(filters, boxes, QStringLiteral("ComboBox2"));
    boxes->addStretch();
    BitBtn2 = attachDatePicker(Edit2, QStringLiteral("BitBtn2"), Edit3);
    BitBtn3 = attachDatePicker(Edit3, QStringLiteral("BitBtn3"));

    spSkinButton5 = newButton(filters, QStringLiteral("spSkinButton5"), QStringLiteral("查询"));
    spSkinButton2 = newButton(filters, QStringLiteral("spSkinButton2"), QStringLiteral("新增"));
    spSkinButton6
        = newButton(filters, QStringLiteral("spSkinButton6"), QStringLiteral("修改/重打印"));
    spSkinButton3
        = newButton(filters, QStringLiteral("spSkinButton3"), QStringLiteral("导出汇总表Excel"));
    spSkinButton1 = newButton(filters, QStringLiteral("spSkinButton1"), QStringLiteral("删除"));
    spSkinButton7
        = newButton(filters, QStringLiteral("spSkinButton7"), QStringLiteral("导出明细表Excel"));
    spSkinButton4 = newButton(filters, QStringLiteral("spSkinButton4"), QStringLiteral("返回"));
    for (QPushButton *button : {spSkinButton5,
                                spSkinButton2,
                                spSkinButton6,
                                spSkinButton3,
                                spSkinButton1,
                                spSkinButton7,
                                spSkinButton4})
        buttons->addWidget(button);
    auto *hint = new QLabel(QStringLiteral("提示：请先点击“新增”按钮"), filters);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    buttons->addWidget(hint);
    buttons->addStretch();
    BitBtn1 = newButton(this, QStringLiteral("BitBtn1"), QStringLiteral("BitBtn1"));
    btnfh2 = newButton(this, QStringLiteral("btnfh2"), QStringLiteral("btnfh2"));
    BitBtn1->hide();
    btnfh2->hide();

    auto *billGroup = new QGroupBox(QStringLiteral("物流单汇总列表"), this);
    auto *billLayout = new QVBoxLayout(billGroup);
    dbgrid3 = new DataGrid(billGroup);
    dbgrid3->setObjectName(QStringLiteral("dbgrid3"));
    dbgrid3->setQuery(dbhouse->qrkhzcx);
    dbgrid3->setColumns({
        {QStringLiteral("sgdh"),
         QStringLiteral("物流单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("khbh"), QStringLiteral("司机姓名")},
        {QStringLiteral("khmc"), QStringLiteral("车牌号")},
        {QStringLiteral("lxdh"), QStringLiteral("电话")},
        {QStringLiteral("sl"), QStringLiteral("件数"), 0, GridFooter::sum()},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, GridFooter::sum()},
        {QStringLiteral("dsje"), QStringLiteral("代收金额"), 0, GridFooter::sum()},
        {QStringLiteral("bzsm"), QStringLiteral("备注说明")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("ddbh"), QStringLiteral("自动物流单号")},
        {QStringLiteral("zdmc"), QStringLiteral("所在发货站点名称")},
    });
    billLayout->addWidget(dbgrid3);

    auto *lineGroup = new QGroupBox(QStringLiteral("物流单明细列表"), this);
    auto *lineLayout = new QVBoxLayout(lineGroup);
    DBGrid2 = new DataGrid(lineGroup);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setQuery(dbhouse->qrkmxcx);
    DBGrid2->setColumns({{QStringLiteral("sfxz"), QStringLiteral("选择")},
                         {QStringLiteral("sfdyld"), QStringLiteral("是否打印货运联单")},
                         {QStringLiteral("sgdh"), QStringLiteral("物流单号")},
                         {QStringLiteral("fhr"), QStringLiteral("发货人")},
                         {QStringLiteral("fhrdh"), QStringLiteral("发货人电话")},
                         {QStringLiteral("shr"), QStringLiteral("收货人")},
                         {QStringLiteral("shrdh"), QStringLiteral("收货人电话")},
                         {QStringLiteral("spmc"), QStringLiteral("货物名称")},
                         {QStringLiteral("spbh"), QStringLiteral("货物编号")},
                         {QStringLiteral("dzmc"), QStringLiteral("到站名称")},
                         {QStringLiteral("sl"), QStringLiteral("件数")},
                         {QStringLiteral("zl"), QStringLiteral("吨数")},
                         {QStringLiteral("xfje"), QStringLiteral("现付")},
                         {QStringLiteral("tfje"), QStringLiteral("提付")},
                         {QStringLiteral("hfje"), QStringLiteral("回付")},
                         {QStringLiteral("zzmc"), QStringLiteral("中转站")},
                         {QStringLiteral("dsje"), QStringLiteral("代收")},
                         {QStringLiteral("bzsm"), QStringLiteral("备注")},
                         {QStringLiteral("zdmc"), QStringLiteral("所在发货站点名称")}});
    // A tick is written to the stored line at once, where the joint-form print reads it; every
    // workstation sees it.
    DBGrid2->setCheckColumn(QStringLiteral("sfxz"), [](int queryRow, bool checked) {
        const Query *lines = dbhouse->qrkmxcx;
        const QVariant iid = lines->valueAt(queryRow, lines->fieldIndex(QStringLiteral("iid")));
        Query *q = dbhouse->qup;
        q->close();
        q->setSql(QStringLiteral("update dd_ckmxb set sfxz= :t0 where iid= :iid "));
        q->setBool(QStringLiteral("t0"), checked);
        q->setInt(QStringLiteral("iid"), iid.toLongLong());
        q->execute();
    });
    DBGrid2->setToolTip(QStringLiteral("鼠标右键可以打印物流货物联单"));
    lineLayout->addWidget(DBGrid2);

    popdy = new QMenu(this);
    popdy->setObjectName(QStringLiteral("popdy"));
    MenuItem33 = newItem(
        popdy,
        QStringLiteral("MenuItem33"),
        QStringLiteral("打印物流货运联单(钩选好的记录打印 发货人和收货人和到站名称相同钩选)"));
    popdy->addSeparator();
    N2 = newItem(popdy, QStringLiteral("N2"), QStringLiteral("仅显示没有打印货运联单记录"));
    popdy->addSeparator();
    N4 = newItem(popdy, QStringLiteral("N4"), QStringLiteral("仅显示已打印货运联单记录"));
    popdy->addSeparator();
    N6 = newItem(popdy, QStringLiteral("N6"), QStringLiteral("显示全部记录"));
    DBGrid2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid2->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        popdy->popup(DBGrid2->view()->viewport()->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(billGroup, 1);
    layout->addWidget(lineGroup, 1);
    ui::disableAutoDefaultButtons(this);
}

void TFormrkgl::connectHandlers()
{
    using ui::connectGuarded;
    connectGuarded(spSkinButton5, &QPushButton::clicked, this, &TFormrkgl::spSkinButton5Click);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormrkgl::BitBtn1Click);
    connectGuarded(spSkinButton2, &QPushButton::clicked, this, &TFormrkgl::spSkinButton2Click);
    connectGuarded(spSkinButton6, &QPushButton::clicked, this, &TFormrkgl::spSkinButton6Click);
    connectGuarded(spSkinButton1, &QPushButton::clicked, this, &TFormrkgl::spSkinButton1Click);
    connectGuarded(spSkinButton3, &QPushButton::clicked, this, &TFormrkgl::spSkinButton3Click);
    connectGuarded(spSkinButton7, &QPushButton::clicked, this, &TFormrkgl::spSkinButton7Click);
    connectGuarded(spSkinButton4, &QPushButton::clicked, this, &TFormrkgl::spSkinButton4Click);
    connectGuarded(btnfh2, &QPushButton::clicked, this, &TFormrkgl::btnfh2Click);
    connectGuarded(N2, &QAction::triggered, this, &TFormrkgl::N2Click);
    connectGuarded(N4, &QAction::triggered, this, &TFormrkgl::N4Click);
    connectGuarded(N6, &QAction::triggered, this, &TFormrkgl::N6Click);
    connectGuarded(MenuItem33, &QAction::triggered, this, &TFormrkgl::MenuItem33Click);
    connectGuarded(dbgrid3, &DataGrid::cellClicked, this, &TFormrkgl::dbgrid3CellClick);
    BitBtn2->setAction([this] { BitBtn2Click(); });
    BitBtn3->setAction([this] { BitBtn3Click(); });
}

void TFormrkgl::FormShow()
{
    fillStationFilter(ComboBox2);
    const QDate today = QDate::currentDate();
    Edit2->setText(dateToText(today.addDays(-35)));
    Edit3->setText(dateToText(today));
    BitBtn1Click();
}

void TFormrkgl::closeEvent(QCloseEvent *event)
{
    dbgrid3->setFooterSumsEnabled(false);
    dbhouse->qrkmxcx->close();
    dbhouse->qrkhzcx->close();
    ChildScreen::closeEvent(event);
}

QString TFormrkgl::currentBillNumber() const
{
    return currentBillText(QStringLiteral("ddbh"));
}

QString TFormrkgl::currentBillRemark() const
{
    return currentBillText(QStringLiteral("bzsm"));
}

void TFormrkgl::requireBills() const
{
    if (!holdsRows(dbhouse->qrkhzcx))
        throw SilentAbort{};
}

void TFormrkgl::spSkinButton5Click()
{
    BitBtn1->click();
}

void TFormrkgl::BitBtn1Click()
{
    // The sums are worked out once, when the bills are in.
    dbgrid3->setFooterSumsEnabled(false);
    Query *q = dbhouse->qrkhzcx;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from dd_ckhzb where  (khmc like :khmc escape '\\' or khbh "
                             "like :khbh escape '\\' )"));
    q->setText(QStringLiteral("khmc"), containsPattern(Edit4->text()));
    q->setText(QStringLiteral("khbh"), containsPattern(Edit4->text()));
    if (!Edit2->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq>= :rq0 "));
        q->setDate(QStringLiteral("rq0"), textToDate(Edit2->text()));
    }
    if (!Edit3->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq<= :rq1 "));
        q->setDate(QStringLiteral("rq1"), textToDate(Edit3->text()));
    }
    if (!Edit5->text().isEmpty()) {
        q->addSql(QStringLiteral(" and bzsm like :bzsm escape '\\' "));
        q->setText(QStringLiteral("bzsm"), containsPattern(Edit5->text()));
    }
    if (!Edit1->text().isEmpty()) {
        q->addSql(QStringLiteral(" and sgdh like :sgdh escape '\\' "));
        q->setText(QStringLiteral("sgdh"), containsPattern(Edit1->text()));
    }
    if (filtersOnStation(ComboBox2)) {
        q->addSql(QStringLiteral(" and zdmc= :zdmc "));
        q->setText(QStringLiteral("zdmc"), ComboBox2->currentText());
    }
    q->addSql(QStringLiteral(" order by ddbh "));
    q->open();
    q->first();
    showLinesOf(currentBillNumber());
    dbgrid3->setFooterSumsEnabled(true);
}

void TFormrkgl::showLinesOf(const QString &ddbh, const QString &printedMark)
{
    // A tick lasts until the line grid is shown again: the operator ticks right before a print.
    Query *q = dbhouse->qup;
    q->close();
    q->setSql(QStringLiteral("update dd_ckmxb set sfxz= :t0 where ddbh= :ddbh "));
    q->setBool(QStringLiteral("t0"), false);
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->execute();

    Query *lines = dbhouse->qrkmxcx;
    lines->close();
    if (printedMark.isNull()) {
        lines->setSql(QStringLiteral("select * from dd_ckmxb where ddbh= :ddbh order by iid "));
    } else {
        lines->setSql(QStringLiteral(
            "select * from dd_ckmxb where ddbh= :ddbh and sfdyld= :t1 order by iid "));
        lines->setText(QStringLiteral("t1"), printedMark);
    }
    lines->setText(QStringLiteral("ddbh"), ddbh);
    lines->open();
}

void TFormrkgl::dbgrid3CellClick(int queryRow)
{
    Query *bills = dbhouse->qrkhzcx;
    if (!holdsRows(bills) || queryRow < 0 || queryRow >= bills->recordCount())
        throw SilentAbort{};
    ClickedBillNumber
        = bills->valueAt(queryRow, bills->fieldIndex(QStringLiteral("ddbh"))).toString();
    showLinesOf(ClickedBillNumber);
}

void TFormrkgl::showCurrentBillLines(const QString &printedMark)
{
    showLinesOf(currentBillNumber(), printedMark);
}

void TFormrkgl::N2Click()
{
    showCurrentBillLines(QStringLiteral("否"));
}

void TFormrkgl::N4Click()
{
    showCurrentBillLines(QStringLiteral("是"));
}

void TFormrkgl::N6Click()
{
    showCurrentBillLines(QString());
}

void TFormrkgl::runEditor(const std::function<void(TFormxzrk &)> &prepare, bool backToClickedBill)
{
    try {
        TFormxzrk editor(this);
        prepare(editor);
        ui::execModal(&editor);
    } catch (...) {
        // The list is brought up to date also when the editor failed; that failure is the one
        // the operator is shown.
        ui::guarded([&] { refreshAfterEditor(backToClickedBill); });
        throw;
    }
    refreshAfterEditor(backToClickedBill);
}

void TFormrkgl::refreshAfterEditor(bool backToClickedBill)
{
    BitBtn1Click();
    if (backToClickedBill)
        dbhouse->qrkhzcx->locate(QStringLiteral("ddbh"), ClickedBillNumber);
}

void TFormrkgl::spSkinButton2Click()
{
    runEditor([](TFormxzrk &editor) { editor.ini->click(); }, false);
}

void TFormrkgl::spSkinButton6Click()
{
    requireBills();
    const QString ddbh = currentBillNumber();
    // The stored lines are copied into the scratch table in the order they were entered, in one
    // local transaction, before the editor shows them.
    runEditor([&ddbh](TFormxzrk &editor) { editor.loadStoredBill(ddbh); }, true);
}

void TFormrkgl::spSkinButton1Click()
{
    requireBills();
    if (!ui::askYesNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        throw SilentAbort{};
    const QString ddbh = currentBillNumber();
    removeLogisticsBill(ddbh);
    BitBtn1Click();
}

void TFormrkgl::spSkinButton3Click()
{
    requireBills();
    ExportGridToFile(this, dbgrid3);
}

void TFormrkgl::spSkinButton7Click()
{
    if (!holdsRows(dbhouse->qrkmxcx))
        throw SilentAbort{};
    ExportDataSetToXls(dbhouse->qrkmxcx, *DBGrid2);
}

void TFormrkgl::spSkinButton4Click()
{
    close();
}

logisticsprint::PrintRun TFormrkgl::numberTickedLines()
{
    if (!holdsRows(dbhouse->qrkmxcx))
        throw SilentAbort{};
    // The bill is the bill grid's current one in every step, whatever lines the grid shows.
    return logisticsprint::fillStoredJointForms(currentBillNumber(), currentBillRemark());
}

void TFormrkgl::btnfh2Click()
{
    numberTickedLines();
}

void TFormrkgl::MenuItem33Click()
{
    if (!holdsRows(dbhouse->qrkmxcx))
        throw SilentAbort{};
    PrintMarkMode = logisticsprint::MarkStoredLines;
    // Ticks are written through as they are set: there is no pending change to post.
    Query *q = dbhouse->qcx;
    q->close();
    q->setSql(QStringLiteral(
        "select count(*) as expr1001 from dd_ckmxb where sfxz= :sfxz and ddbh= :ddbh "));
    q->setBool(QStringLiteral("sfxz"), true);
    q->setText(QStringLiteral("ddbh"), currentBillNumber());
    q->open();
    const qint64 ticked = q->toInt(QStringLiteral("expr1001"));
    q->close();
    if (ticked == 0)
        ui::refuse(QStringLiteral("至少钩选一行记录！"));
    const logisticsprint::PrintRun run = numberTickedLines();
    // Printing from the preview marks exactly the lines of this run.
    logisticsprint::showPrintPreview(logisticsprint::jointFormTemplate(), run, this, false);
}

void TFormrkgl::BitBtn2Click()
{
    pickDate(Edit2, Edit3);
}

void TFormrkgl::BitBtn3Click()
{
    pickDate(Edit3);
}
