/*
 * A dialog for typing or editing one logistics bill: a header of date, automatic and manual
 * numbers, driver, plate and telephone, plus bill lines kept in a scratch table and shown in
 * DBGrid1 through dbhouse->qrkbd. The list clicks the hidden ini button to start a new bill, or
 * calls loadStoredBill, which copies a stored bill's lines into the scratch table and remembers
 * its version in m_opened. Line buttons append, change or delete scratch lines, and each change
 * ends in lineRefresh, which reloads the grid and the status-bar totals. SaveBill stamps the
 * header onto the scratch lines, reads them back and stores them with m_opened, then keeps the
 * version it gets back for a later save.
 */
#include "logistics/formxzrk.h"

#include "common/datepicker.h"
#include "common/formtable.h"
#include "common/keyfilters.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "frame/session.h"
#include "logistics/formrkxg.h"
#include "logistics/logisticsbill.h"
#include "logistics/printcommands.h"
#include "masterdata/editdialogs.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The only item of the hidden ComboBox1. New bills select it, and headerFromBoxes writes it into
// the header as ckmc.
const QString warehouse = QStringLiteral("总仓库");

// The action is returned so that its caller can keep the pointer that connectHandlers connects.
QAction *newItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// An editable list keeps the text it had while its items are replaced.
void setItemsKeepingText(QComboBox *list, const QStringList &items, const QString &text)
{
    // Clearing and refilling would otherwise select the first item, since a combo box that
    // receives items while empty makes item 0 current; index -1 undoes that before the text is put
    // back.
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

// Replaces a list's items by one column of the rows of one kind; its text is emptied.
void fillList(const QString &statement, const QString &kind, const QString &field, QComboBox *list)
{
    // The bz parameter picks the kind of rows. The statement must name :bz, because the kind is
    // always bound to it.
    Query q(&dbhouse->adoacccon, QStringLiteral("listitems"));
    q.setSql(statement);
    q.setText(QStringLiteral("bz"), kind);
    q.open();
    QStringList items;
    // Items keep the order of the statement's order by clause.
    for (q.first(); !q.eof(); q.next())
        items.append(q.text(field));
    // The text is emptied, so a caller that wants a default must set it afterwards, as
    // fillHiddenLists does for ComboBox5.
    setItemsKeepingText(list, items, QString());
}

QString boxText(const QComboBox *list)
{
    // A non-editable list with nothing selected gives empty text. For example, ComboBox1 after
    // loadStoredBill has index -1, so the header's ckmc is saved empty.
    return list->isEditable() || list->currentIndex() >= 0 ? list->currentText() : QString();
}

} // namespace

TFormxzrk::TFormxzrk(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formxzrk"));
    setWindowTitle(QStringLiteral("编辑物流单管理"));
    // The widgets must exist before connectHandlers connects to them.
    buildForm();
    connectHandlers();
}

TFormxzrk::~TFormxzrk() = default;

void TFormxzrk::buildForm()
{
    auto *header = new QGroupBox(this);
    auto *headerGrid = new QGridLayout(header);
    auto *lineGroup = new QGroupBox(QStringLiteral("输入一行入库单"), this);
    auto *lineGrid = new QGridLayout(lineGroup);
    auto *lineButtons = new QHBoxLayout;
    auto *tickAllRow = new QHBoxLayout;
    auto *billButtons = new QHBoxLayout;
    // The stretch comes first, so the bill buttons that formtable::build adds after it pack to the
    // right.
    billButtons->addStretch();
    // The values index areas, so their order must match the vector below; boxes name an area by
    // these values, then a row, a column and, where given, a span.
    enum { Header, Line, LineButtons, TickAll, BillButtons };
    const QVector<formtable::Area> areas{{header, headerGrid},
                                         {lineGroup, lineGrid},
                                         {this, lineButtons},
                                         {this, tickAllRow},
                                         {this, billButtons}};

    using Box = formtable::Box;
    using W = ui::BoxContent;
    // Passed in the area's place; boxes placed there are built but not laid out on screen.
    constexpr int hidden = formtable::outOfSight;
    constexpr int readOnly = Box::ReadOnly | Box::Shaded;
    constexpr int editable = Box::Editable;
    // In the order Tab walks them.
    const QVector<Box> boxes{
        {&Edit1, "Edit1", "日期", {Header, 0, 1}, W::date()},
        {&Edit2, "Edit2", "自动物流单号", {Header, 0, 3}, W::documentNumber(), nullptr, readOnly},
        {&esgdh, "esgdh", "手填物流单号", {Header, 0, 5}, {}, "dd_ckhzb.sgdh"},
        {&Edit21, "Edit21", "司机姓名", {Header, 1, 1}, {}, "dd_ckhzb.khbh"},
        {&Edit3, "Edit3", "车牌号", {Header, 1, 3}, {}, "dd_ckhzb.khmc"},
        {&Edit16, "Edit16", "电话", {Header, 1, 5}, {}, "dd_ckhzb.lxdh"},
        {&Edit20, "Edit20", "备注说明", {Header, 2, 1, 5}, {}, "dd_ckhzb.bzsm"},
        {&BitBtn7, "BitBtn7", "先添加司机", {Header, 1, 6}},
        // The stamp and the save read these; nobody sees them.
        {&Edit4, "Edit4", nullptr, {hidden}, {}, "dd_rkmxbls.lxr"},
        {&Edit5, "Edit5", nullptr, {hidden}, {}, "dd_ckhzb.khdz"},
        {&Edit9, "Edit9", nullptr, {hidden}, {}, "dd_rkmxbls.cgdh"},
        {&Edit19, "Edit19", nullptr, {hidden}, {}, "dd_rkmxbls.htbh"},
        {&ComboBox4, "ComboBox4", nullptr, {hidden}, {}, "dd_rkmxbls.ywy", editable},
        {&ComboBox1, "ComboBox1", nullptr, {hidden}, {}, nullptr, 0, 0, {warehouse}},
        {&ComboBox5, "ComboBox5", nullptr, {hidden}, {}, nullptr, editable},
        {&ComboBox3, "ComboBox3", nullptr, {hidden}, {}, nullptr, editable},
        // The line boxes' lengths and widths are those of the line-change dialog's
        // (limitLineBoxes). The consignor's row stands over the consignee's, so that the names
        // and the telephones share their columns and the editor fits the manual's picture whole.
        {&Edit22, "Edit22", "发货人", {Line, 0, 1}},
        {&Edit23, "Edit23", "发货电话", {Line, 0, 3}},
        {&Edit24, "Edit24", "收货人", {Line, 1, 1}},
        {&Edit25, "Edit25", "收货电话", {Line, 1, 3}},
        {&eshaddr, "eshaddr", "收货地址", {Line, 1, 5, 3}},
        {&cbdzmc, "cbdzmc", "到站名称", {Line, 2, 1}, {}, nullptr, editable},
        {&Edit6, "Edit6", "货物编号", {Line, 2, 3, 2}, {}, "dd_rkmxbls.spbh"},
        {&Edit7, "Edit7", "货物名称", {Line, 2, 7}, {}, "dd_rkmxbls.spmc"},
        {&Edit12, "Edit12", "件数", {Line, 3, 1}},
        {&Edit26, "Edit26", "吨数", {Line, 3, 3}},
        {&Edit14, "Edit14", "现付金额", {Line, 3, 5}},
        {&etfje, "etfje", "提付金额", {Line, 3, 7}},
        {&ehfje, "ehfje", "回付金额", {Line, 4, 1}},
        {&cbzzzmc, "cbzzzmc", "中转站名称", {Line, 4, 3, 2}, {}, nullptr, editable},
        {&Edit17, "Edit17", "代收", {Line, 5, 1}},
        {&Edit15, "Edit15", "备注", {Line, 5, 3, 5}, {}, "dd_rkmxbls.bzsm"},
        // Each in the row of its box, right after it.
        {&BitBtn21, "BitBtn21", "先添收发货人", {Line, 0, 5}},
        {&BitBtn15, "BitBtn15", "先添加货物", {Line, 2, 5}},
        {&BitBtn1, "BitBtn1", "输入完一行确定", {LineButtons}},
        {&BitBtn2, "BitBtn2", "重填一行", {LineButtons}},
        {&BitBtn3, "BitBtn3", "修改", {LineButtons}},
        {&BitBtn13, "BitBtn13", "删除一行", {LineButtons}},
        {&cbxz1, "cbxz1", "全选", {TickAll}},
        {&BitBtn4, "BitBtn4", "重填入库单", {BillButtons}},
        {&BitBtn5, "BitBtn5", "打印预览", {BillButtons}},
        {&BitBtn6, "BitBtn6", "保存整张物流单", {BillButtons}},
        {&BitBtn8, "BitBtn8", "报表设计", {BillButtons}},
        {&BitBtn9, "BitBtn9", "返回", {BillButtons}},
        // Hidden: the list clicks them to open a new or a stored bill.
        {&ini, "ini", "ini", {hidden}},
        {&ini2, "ini2", "ini2", {hidden}},
    };
    const QVector<formtable::Note> hints{
        {"提示:输入一行记录后，点“输入完一行确定”", {Line, 6, 0, 8}, "red"},
        {"按钮整张单录入完后点“保存整张单据”按钮！", {Line, 7, 0, 8}, "red"},
    };
    // Each picker button belongs to the box it names. Only the date picker is marked Always; the
    // others are run from Enter or by their click.
    const QVector<formtable::Picker> pickers{
        {&BitBtn12, "BitBtn12", "Edit1", formtable::Picker::Always},
        {&BitBtn10, "BitBtn10", "Edit21"},
        {&BitBtn14, "BitBtn14", "Edit22"},
        {&BitBtn20, "BitBtn20", "Edit24"},
        {&BitBtn11, "BitBtn11", "Edit6"},
    };
    formtable::build(this, {areas, boxes, pickers, hints});
    // limitLineBoxes runs after build, because it needs the line boxes to exist.
    limitLineBoxes(this);
    // These stretches come after build has added the buttons, so the line buttons and the tick box
    // stay at the left.
    lineButtons->addStretch();
    tickAllRow->addStretch();

    // popdy is opened at the cursor by BitBtn5, popsj by BitBtn8, and PopupMenu1 by the grid's
    // context menu; the three PopupMenu1 items choose which lines the grid shows.
    popdy = new QMenu(this);
    popdy->setObjectName(QStringLiteral("popdy"));
    MenuItem31 = newItem(popdy, QStringLiteral("MenuItem31"), QStringLiteral("打印物流发货清单"));
    popdy->addSeparator();
    MenuItem33 = newItem(
        popdy,
        QStringLiteral("MenuItem33"),
        QStringLiteral("打印物流货运联单(钩选好的记录打印 发货人和收货人和到站名称相同钩选)"));
    popsj = new QMenu(this);
    popsj->setObjectName(QStringLiteral("popsj"));
    MenuItem1 = newItem(popsj, QStringLiteral("MenuItem1"), QStringLiteral("物流发货清单报表设计"));
    popsj->addSeparator();
    MenuItem3 = newItem(popsj, QStringLiteral("MenuItem3"), QStringLiteral("物流货运联单报表设计"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = newItem(PopupMenu1, QStringLiteral("N1"), QStringLiteral("仅显示没有打印货运联单记录"));
    Excel1
        = newItem(PopupMenu1, QStringLiteral("Excel1"), QStringLiteral("仅显示已打印货运联单记录"));
    N4 = newItem(PopupMenu1, QStringLiteral("N4"), QStringLiteral("显示全部记录"));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // qrkbd is the same query whose current row and iids the line handlers read.
    DBGrid1->setQuery(dbhouse->qrkbd);
    DBGrid1->setColumns(
        fieldlengths::fitColumns(QStringLiteral("dd_rkmxbls"),
                                 {{QStringLiteral("sfxz"), QStringLiteral("选择")},
                                  {QStringLiteral("sfdyld"), QStringLiteral("是否打印货运联单")},
                                  {QStringLiteral("fhr"), QStringLiteral("发货人")},
                                  {QStringLiteral("fhrdh"), QStringLiteral("发货人电话 ")},
                                  {QStringLiteral("shr"), QStringLiteral("收货人")},
                                  {QStringLiteral("shrdh"), QStringLiteral("收货人电话")},
                                  {QStringLiteral("khdz"), QStringLiteral("收货地址")},
                                  {QStringLiteral("dzmc"), QStringLiteral("到站名称")},
                                  {QStringLiteral("spmc"), QStringLiteral("货物名称")},
                                  {QStringLiteral("spbh"), QStringLiteral("货物编号")},
                                  {QStringLiteral("sl"), QStringLiteral("件数")},
                                  {QStringLiteral("zl"), QStringLiteral("吨数")},
                                  {QStringLiteral("xfje"), QStringLiteral("现付金额")},
                                  {QStringLiteral("tfje"), QStringLiteral("提付金额")},
                                  {QStringLiteral("hfje"), QStringLiteral("回付金额")},
                                  {QStringLiteral("zzmc"), QStringLiteral("中转站名称")},
                                  {QStringLiteral("dsje"), QStringLiteral("代收金额")},
                                  {QStringLiteral("bzsm"), QStringLiteral("备注")}}));
    // A tick is written to its scratch line at once; the joint-form print reads it from there.
    DBGrid1->setCheckColumn(QStringLiteral("sfxz"), [](int queryRow, bool checked) {
        // queryRow is a row of qrkbd. Its iid column is looked up by name, so the tick reaches the
        // scratch line, not a grid position.
        const Query *lines = dbhouse->qrkbd;
        const QVariant iid = lines->valueAt(queryRow, lines->fieldIndex(QStringLiteral("iid")));
        scratch::tickLine(iid.toLongLong(), checked);
    });
    DBGrid1->setToolTip(QStringLiteral("双击可以修改一条记录"));
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the view.
    DBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(DBGrid1->view()->viewport()->mapToGlobal(at));
    });

    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    // Six fixed-width panels: the even ones hold captions, and the odd ones hold the values that
    // showTotals writes into panels 1, 3 and 5.
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(sb1);
        m_panels[i]->setObjectName(QStringLiteral("sb1panel%1").arg(i));
        m_panels[i]->setFixedWidth(150);
        sb1->addWidget(m_panels[i]);
    }
    m_panels[0]->setText(QStringLiteral("总件数"));
    m_panels[2]->setText(QStringLiteral("总运费"));
    m_panels[4]->setText(QStringLiteral("总代收"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(lineGroup);
    layout->addLayout(lineButtons);
    layout->addLayout(tickAllRow);
    // Stretch factor 1 gives the grid all the height the other rows do not need.
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(billButtons);
    layout->addWidget(sb1);
    resize(1100, 720);

    // Keys: Enter walks the boxes in the order a bill is typed, and opens the lookups.
    ui::disableAutoDefaultButtons(this);
    // The editor has no cancel button: a stray Esc must not throw away the typed header.
    ui::ignoreEscape(this);
    // Enter on the driver's name runs the vehicle lookup, and Enter on the goods number runs the
    // goods lookup; each lookup moves the focus itself when a row is chosen.
    ui::onEnter(Edit21, [this] { BitBtn10->run(); });
    ui::onEnter(Edit6, [this] { BitBtn11->run(); });
    // Each pair sends Enter from the first widget to the second. Edit15 leads to BitBtn1, so a
    // line can be typed and confirmed from the keyboard.
    ui::installEnterMoves({{Edit3, Edit16},
                           {Edit16, Edit6},
                           {Edit7, Edit12},
                           {Edit12, Edit14},
                           {Edit14, Edit15},
                           {Edit15, BitBtn1}});
    // Every box read by textToFloat or Money::ofBox takes signed decimals only.
    for (QLineEdit *number : {Edit12, Edit26, Edit14, etfje, ehfje, Edit17})
        applySignedDecimalFilter(number);
}

void TFormxzrk::connectHandlers()
{
    using ui::connectGuarded;
    connectGuarded(ini, &QPushButton::clicked, this, &TFormxzrk::iniClick);
    connectGuarded(ini2, &QPushButton::clicked, this, &TFormxzrk::ini2Click);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormxzrk::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormxzrk::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormxzrk::BitBtn3Click);
    connectGuarded(BitBtn13, &QPushButton::clicked, this, &TFormxzrk::BitBtn13Click);
    connectGuarded(cbxz1, &QCheckBox::clicked, this, &TFormxzrk::cbxz1Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TFormxzrk::BitBtn4Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormxzrk::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormxzrk::BitBtn6Click);
    connectGuarded(BitBtn8, &QPushButton::clicked, this, &TFormxzrk::BitBtn8Click);
    connectGuarded(BitBtn9, &QPushButton::clicked, this, &TFormxzrk::BitBtn9Click);
    connectGuarded(BitBtn7, &QPushButton::clicked, this, &TFormxzrk::BitBtn7Click);
    connectGuarded(BitBtn15, &QPushButton::clicked, this, &TFormxzrk::BitBtn15Click);
    connectGuarded(BitBtn21, &QPushButton::clicked, this, &TFormxzrk::BitBtn21Click);
    connectGuarded(MenuItem31, &QAction::triggered, this, &TFormxzrk::MenuItem31Click);
    connectGuarded(MenuItem33, &QAction::triggered, this, &TFormxzrk::MenuItem33Click);
    connectGuarded(MenuItem1, &QAction::triggered, this, &TFormxzrk::MenuItem1Click);
    connectGuarded(MenuItem3, &QAction::triggered, this, &TFormxzrk::MenuItem3Click);
    connectGuarded(N1, &QAction::triggered, this, &TFormxzrk::N1Click);
    connectGuarded(Excel1, &QAction::triggered, this, &TFormxzrk::Excel1Click);
    connectGuarded(N4, &QAction::triggered, this, &TFormxzrk::N4Click);
    connectGuarded(DBGrid1, &DataGrid::rowDoubleClicked, this, &TFormxzrk::DBGrid1DblClick);
    // Picker buttons take their handlers through setAction instead of a signal, so ui::onEnter can
    // run the same handler through run().
    BitBtn10->setAction([this] { BitBtn10Click(); });
    BitBtn11->setAction([this] { BitBtn11Click(); });
    BitBtn14->setAction([this] { BitBtn14Click(); });
    BitBtn20->setAction([this] { BitBtn20Click(); });
    BitBtn12->setAction([this] { BitBtn12Click(); });
}

// panel must be 0 to 5; the index is not checked.
QString TFormxzrk::panelText(int panel) const
{
    return m_panels[panel]->text();
}

void TFormxzrk::setPanelText(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

void TFormxzrk::showTotals(double sl, double yfje, double dsje)
{
    setPanelText(1, floatToText(sl));
    setPanelText(3, floatToText(yfje));
    setPanelText(5, floatToText(dsje));
}

// Shows all scratch lines with no printed filter, and totals all of them. Every line change ends
// here, so grid and totals agree.
void TFormxzrk::lineRefresh()
{
    scratch::showLines();
    const BillTotals totals = scratch::totals();
    showTotals(totals.sl, totals.yfje, totals.dsje);
}

bool TFormxzrk::gridHoldsLines() const
{
    // An inactive or empty query makes the line handlers return silently.
    return dbhouse->qrkbd->isActive() && !dbhouse->qrkbd->isEmpty();
}

void TFormxzrk::fillStationLists(QComboBox *arrival, QComboBox *transfer)
{
    // One statement serves both lists; only the bound kind differs.
    const QString statement
        = QStringLiteral("select * from w_jsaddrb where bz= :bz order by jsaddr ");
    fillList(statement, QStringLiteral("到站"), QStringLiteral("jsaddr"), arrival);
    fillList(statement, QStringLiteral("中转站"), QStringLiteral("jsaddr"), transfer);
}

void TFormxzrk::fillHiddenLists()
{
    const QString statement = QStringLiteral("select * from dd_fzb where bz= :bz order by nr ");
    fillList(statement, QStringLiteral("商品单位"), QStringLiteral("nr"), ComboBox3);
    fillList(statement, QStringLiteral("付款方式"), QStringLiteral("nr"), ComboBox5);
    // fillList empties the text, so the default payment is set after it. loadStoredBill empties it
    // again after calling ini2Click.
    ComboBox5->setEditText(QStringLiteral("现金"));
}

void TFormxzrk::clearLineBoxes()
{
    // Only the line boxes are cleared; the header stays for the next line.
    for (QLineEdit *box : {Edit22,
                           Edit23,
                           Edit24,
                           Edit25,
                           eshaddr,
                           Edit6,
                           Edit7,
                           Edit12,
                           Edit26,
                           Edit14,
                           etfje,
                           ehfje,
                           Edit17,
                           Edit15})
        box->clear();
    cbdzmc->setEditText(QString());
    cbzzzmc->setEditText(QString());
}

void TFormxzrk::iniClick()
{
    // The date is given as text through dateToText, and BitBtn1Click and headerFromBoxes read it
    // back with textToDate.
    Edit1->setText(dateToText(QDate::currentDate()));
    Edit2->setText(NextLogisticsBillNumber(sessionInputs()));
    // An empty version ties the next save to no stored bill, so it stores a new one.
    m_opened = {};
    // The manual number starts as the automatic one until the operator types another.
    esgdh->setText(Edit2->text());
    for (QLineEdit *box : {Edit3, Edit21, Edit16, Edit20, Edit4, Edit5, Edit9, Edit19})
        box->clear();
    ComboBox4->setEditText(QString());
    clearLineBoxes();
    ComboBox1->setCurrentIndex(ComboBox1->findText(warehouse));

    // The scratch lines are cleared before lineRefresh, so the grid starts empty and the totals
    // start at zero.
    scratch::clearLines();
    lineRefresh();
    fillHiddenLists();
    fillStationLists(cbdzmc, cbzzzmc);
}

// Unlike iniClick, this keeps the scratch lines, the bill numbers, the driver, the plate and
// m_opened, which is what loadStoredBill needs.
void TFormxzrk::ini2Click()
{
    Edit1->setText(dateToText(QDate::currentDate()));
    clearLineBoxes();
    for (QLineEdit *box : {Edit16, Edit20, Edit5, Edit19})
        box->clear();
    ComboBox1->setCurrentIndex(ComboBox1->findText(warehouse));
    lineRefresh();
    fillHiddenLists();
    fillStationLists(cbdzmc, cbzzzmc);
}

void TFormxzrk::loadStoredBill(const QString &ddbh)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("storedbill"));
    q.setSql(QStringLiteral("select * from dd_ckhzb where ddbh= :ddbh "));
    q.setText(QStringLiteral("ddbh"), ddbh);
    q.open();
    // With no stored row, nothing is copied and the form keeps what it held.
    if (q.isEmpty())
        ui::refuse(QStringLiteral("没有查询到您需要的记录！"));
    const QString number = q.text(QStringLiteral("ddbh"));
    const QDate date = q.toDate(QStringLiteral("drq"));
    const QString sgdh = q.text(QStringLiteral("sgdh"));
    const QString khbh = q.text(QStringLiteral("khbh"));
    const QString khmc = q.text(QStringLiteral("khmc"));
    const QString lxdh = q.text(QStringLiteral("lxdh"));
    const QString bzsm = q.text(QStringLiteral("bzsm"));
    const QString khdz = q.text(QStringLiteral("khdz"));
    // The version comes with the header, read before the lines: a save elsewhere in between
    // makes it stale, so the lines shown can never pass for the newer bill.
    const OpenedVersion opened{q.toInt(QStringLiteral("iid")),
                               q.toInt(QStringLiteral("row_version"))};

    // The lines are copied before ini2Click, because ini2Click keeps scratch lines but clears the
    // header boxes; so the boxes are filled only after it.
    scratch::copyStoredBill(dbhouse->adoacccon, number, date);
    ini2Click();
    // Set after ini2Click as well, so a save replaces the version read above.
    m_opened = opened;
    Edit1->setText(dateToText(date));
    Edit2->setText(number);
    esgdh->setText(sgdh);
    Edit21->setText(khbh);
    Edit3->setText(khmc);
    Edit16->setText(lxdh);
    Edit20->setText(bzsm);
    Edit5->setText(khdz);
    // These header fields are not read from the stored row, so they start empty.
    for (QLineEdit *box : {Edit4, Edit9, Edit19})
        box->clear();
    ComboBox4->setEditText(QString());
    ComboBox5->setEditText(QString());
    // A loaded bill names no warehouse.
    ComboBox1->setCurrentIndex(-1);
    lineRefresh();
}

void TFormxzrk::BitBtn1Click()
{
    // Each check stops the click, and the checks run in this order. A missing goods number or name
    // also puts the cursor in that box.
    if (Edit1->text().isEmpty())
        ui::refuse(QStringLiteral("日期不能为空！"));
    if (Edit3->text().isEmpty())
        ui::refuse(QStringLiteral("车牌号不能为空！"));
    if (Edit6->text().isEmpty()) {
        Edit6->setFocus();
        ui::refuse(QStringLiteral("货物编号不能为空！"));
    }
    if (Edit7->text().isEmpty()) {
        Edit7->setFocus();
        ui::refuse(QStringLiteral("货物名称不能为空！"));
    }
    // An empty count becomes 1 and empty amounts become 0. For example, typing only goods number
    // and name appends a line with sl 1 and every amount 0.
    if (Edit12->text().isEmpty())
        Edit12->setText(QStringLiteral("1"));
    for (QLineEdit *amount : {Edit26, Edit14, etfje, ehfje, Edit17}) {
        if (amount->text().isEmpty())
            amount->setText(QStringLiteral("0"));
    }

    LogisticsBillLine line;
    line.sl = textToFloat(Edit12->text());
    // Each line carries the header date as it stands when the line is confirmed.
    const QDate drq = textToDate(Edit1->text());
    line.xfje = Money::ofBox(Edit14, QStringLiteral("现付金额"));
    line.tfje = Money::ofBox(etfje, QStringLiteral("提付金额"));
    line.hfje = Money::ofBox(ehfje, QStringLiteral("回付金额"));
    line.dsje = Money::ofBox(Edit17, QStringLiteral("代收"));
    // All four amounts are checked before anything is appended, so a refused line leaves the
    // scratch table unchanged.
    requireLineFits(line.xfje, line.tfje, line.hfje, line.dsje);
    line.zl = textToFloat(Edit26->text());
    line.spbh = Edit6->text();
    line.spmc = Edit7->text();
    line.czy = sessionInputs().operatorName;
    line.bzsm = Edit15->text();
    line.fhr = Edit22->text();
    line.fhrdh = Edit23->text();
    line.shr = Edit24->text();
    line.shrdh = Edit25->text();
    // The station lists are editable, so currentText gives a typed name that is in no list as
    // well.
    line.zzmc = cbzzzmc->currentText();
    line.dzmc = cbdzmc->currentText();
    line.khdz = eshaddr->text();
    // The line is appended under the automatic and manual numbers as they stand now.
    scratch::appendLine(Edit2->text(), esgdh->text(), drq, line);

    // Clearing through BitBtn2Click also refreshes the grid and totals, so the new line shows at
    // once.
    BitBtn2Click();
}

void TFormxzrk::BitBtn2Click()
{
    clearLineBoxes();
    // The cursor goes back to the goods number, where the next line starts.
    Edit6->setFocus();
    // Refilling rereads both station lists from w_jsaddrb and empties their texts.
    fillStationLists(cbdzmc, cbzzzmc);
    lineRefresh();
}

void TFormxzrk::BitBtn3Click()
{
    // Works on the current row of qrkbd; with no lines the click does nothing.
    if (!gridHoldsLines())
        return;
    TFormrkxg dialog(this);
    fillStationLists(dialog.cbdzmc, dialog.cbzzzmc);

    const Query *line = dbhouse->qrkbd;
    // The iid is taken before the dialog opens, so the change goes to the line that was current
    // then.
    const qint64 iid = line->toInt(QStringLiteral("iid"));
    // In the change dialog Edit3 holds the remark (bzsm), unlike Edit3 here, which holds the
    // plate.
    const std::pair<QLineEdit *, const char *> texts[] = {{dialog.Edit22, "fhr"},
                                                          {dialog.Edit23, "fhrdh"},
                                                          {dialog.Edit24, "shr"},
                                                          {dialog.Edit25, "shrdh"},
                                                          {dialog.eshaddr, "khdz"},
                                                          {dialog.Edit6, "spbh"},
                                                          {dialog.Edit7, "spmc"},
                                                          {dialog.Edit3, "bzsm"}};
    for (const auto &[box, field] : texts)
        box->setText(line->text(QLatin1String(field)));
    const std::pair<QLineEdit *, const char *> numbers[] = {{dialog.Edit12, "sl"},
                                                            {dialog.Edit26, "zl"},
                                                            {dialog.Edit14, "xfje"},
                                                            {dialog.etfje, "tfje"},
                                                            {dialog.ehfje, "hfje"},
                                                            {dialog.Edit17, "dsje"}};
    for (const auto &[box, field] : numbers)
        box->setText(floatToText(line->toFloat(QLatin1String(field))));
    dialog.cbdzmc->setEditText(line->text(QStringLiteral("dzmc")));
    dialog.cbzzzmc->setEditText(line->text(QStringLiteral("zzmc")));

    // Only a Yes result writes the change; the refresh runs either way.
    if (ui::execModal(&dialog) == ui::mrYes) {
        LogisticsBillLine changed;
        changed.iid = iid;
        changed.sl = textToFloat(dialog.Edit12->text());
        changed.zl = textToFloat(dialog.Edit26->text());
        // "确定" checked the amounts while the dialog still held what was typed.
        changed.xfje = dialog.amounts().xfje;
        changed.tfje = dialog.amounts().tfje;
        changed.hfje = dialog.amounts().hfje;
        changed.dsje = dialog.amounts().dsje;
        changed.bzsm = dialog.Edit3->text();
        changed.fhr = dialog.Edit22->text();
        changed.fhrdh = dialog.Edit23->text();
        changed.shr = dialog.Edit24->text();
        changed.shrdh = dialog.Edit25->text();
        changed.dzmc = dialog.cbdzmc->currentText();
        changed.zzmc = dialog.cbzzzmc->currentText();
        changed.khdz = dialog.eshaddr->text();
        scratch::changeLine(changed);
    }
    lineRefresh();
}

void TFormxzrk::DBGrid1DblClick()
{
    // Going through click() runs BitBtn3Click by the same guarded connection as the button does.
    BitBtn3->click();
}

void TFormxzrk::BitBtn13Click()
{
    if (!gridHoldsLines())
        return;
    // The question defaults to No; No ends the click through SilentAbort, so no message follows.
    if (!ui::askYesNoDefaultNo(QStringLiteral("您确定要删除你选择的这条记录吗")))
        throw SilentAbort{};
    // The current row's iid picks the scratch line to delete.
    scratch::deleteLine(dbhouse->qrkbd->toInt(QStringLiteral("iid")));
    lineRefresh();
}

void TFormxzrk::cbxz1Click()
{
    if (!gridHoldsLines())
        return;
    const Query *lines = dbhouse->qrkbd;
    const int iidColumn = lines->fieldIndex(QStringLiteral("iid"));
    QVector<qint64> iids;
    // The iids come from the rows the view holds now. After N1, for example, only lines not yet
    // printed are ticked.
    iids.reserve(lines->recordCount());
    for (int row = 0; row < lines->recordCount(); ++row)
        iids.append(lines->valueAt(row, iidColumn).toLongLong());
    // All iids are collected before showLines, which replaces what qrkbd holds.
    scratch::tickLines(iids, cbxz1->isChecked());
    // All lines again; the status bar keeps the totals of the view that was ticked.
    scratch::showLines();
}

void TFormxzrk::BitBtn4Click()
{
    // Resets through ini, so starting over is the same as opening a new bill.
    ini->click();
}

void TFormxzrk::BitBtn5Click()
{
    popdy->popup(QCursor::pos());
}

// Every header field comes from a box, except zdmc, which is the operator's station.
LogisticsBillHeader TFormxzrk::headerFromBoxes() const
{
    LogisticsBillHeader header;
    header.drq = textToDate(Edit1->text());
    header.ddbh = Edit2->text();
    header.sgdh = esgdh->text();
    header.khbh = Edit21->text();
    header.khmc = Edit3->text();
    header.lxdh = Edit16->text();
    header.bzsm = Edit20->text();
    header.khdz = Edit5->text();
    header.lxr = Edit4->text();
    header.ywy = boxText(ComboBox4);
    header.htbh = Edit19->text();
    header.cgdh = Edit9->text();
    header.ckmc = boxText(ComboBox1);
    header.zdmc = CurrentOperatorStation;
    return header;
}

void TFormxzrk::SaveBill()
{
    // The scratch table decides, not the view: a bill whose view is empty is still saved.
    if (scratch::lineCount() == 0)
        throw SilentAbort{};
    // Date and plate are checked again, since they may have changed after the lines were typed.
    if (Edit1->text().isEmpty())
        ui::refuse(QStringLiteral("日期不能为空！"));
    if (Edit3->text().isEmpty()) {
        Edit3->setFocus();
        ui::refuse(QStringLiteral("车牌号不能为空！"));
    }
    // The header's zdmc comes from the operator's station, so an operator whose station is 所有
    // cannot save.
    if (CurrentOperatorStation == QStringLiteral("所有"))
        ui::refuse(QStringLiteral("保存物流单时，所在发货站点名称，不能为 所有 ，请换个操作员登录"
                                  "软件，然后重新开单"));

    // Everything is converted and read before the first statement on the server.
    const SaveInputs inputs = sessionInputs();
    const LogisticsBillHeader header = headerFromBoxes();
    // The header is stamped onto the scratch lines before they are read back, so the lines stored
    // carry it.
    scratch::stampHeader(header, inputs.operatorName);
    const QVector<LogisticsBillLine> lines = scratch::readLines();
    // A second check in case the read returns no lines although lineCount did not.
    if (lines.isEmpty())
        throw SilentAbort{};
    requireBillFits(lines);

    StoredBill stored;
    try {
        // m_opened is empty for a new bill and holds the version read by loadStoredBill for a
        // stored one. A DocumentChanged is shown with its own message, and the form keeps what it
        // held.
        stored = storeLogisticsBill(inputs, header, lines, m_opened);
    } catch (const DocumentChanged &changed) {
        ui::refuse(changed.message());
    }
    // The bill is stored now: saving it again replaces this version instead of storing a copy.
    m_opened = stored.held;
    // The number boxes show what was stored; the two numbers can differ from the typed ones.
    Edit2->setText(stored.ddbh);
    esgdh->setText(stored.sgdh);
    // billStored carries the number the bill was stored under.
    emit billStored(stored.ddbh);
    // Forms printed before the save carry the old number: the operator must know the new one.
    if (stored.renumbered)
        ui::showMessage(
            QStringLiteral("保存成功！\n单号已被其他物流单占用，本单已存为 %1").arg(stored.ddbh));
}

void TFormxzrk::BitBtn6Click()
{
    // If SaveBill stops, iniClick does not run, so the typed bill stays on screen.
    SaveBill();
    iniClick();
}

void TFormxzrk::BitBtn8Click()
{
    popsj->popup(QCursor::pos());
}

void TFormxzrk::MenuItem31Click()
{
    logisticsprint::printDeliveryList(*this);
}

void TFormxzrk::MenuItem33Click()
{
    logisticsprint::printJointForms(*this);
}

void TFormxzrk::MenuItem1Click()
{
    // Each design item opens the designer on the template used by its print item.
    logisticsprint::designReport(logisticsprint::deliveryListTemplate(), this);
}

void TFormxzrk::MenuItem3Click()
{
    logisticsprint::designReport(logisticsprint::jointFormTemplate(), this);
}

void TFormxzrk::BitBtn9Click()
{
    // Closing does not clear the scratch lines; the next ini or loadStoredBill does.
    reject();
}

void TFormxzrk::showView(const QString &printedMark)
{
    // Ticks are cleared first, so ticks made in another view cannot reach a joint-form print.
    scratch::untickAll();
    // An empty mark shows all lines. For example, N1 passes 否 and shows only the lines not yet
    // printed, and the totals cover the same lines.
    scratch::showLines(printedMark);
    const BillTotals totals = scratch::totals(printedMark);
    showTotals(totals.sl, totals.yfje, totals.dsje);
}

void TFormxzrk::N1Click()
{
    showView(QStringLiteral("否"));
}

void TFormxzrk::Excel1Click()
{
    showView(QStringLiteral("是"));
}

void TFormxzrk::N4Click()
{
    showView(QString());
}

void TFormxzrk::BitBtn10Click()
{
    Query *q = dbhouse->qdcty;
    // The guard closes the lookup query on every way out of the function: return, throw or end.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdcld dialog(this);
    const std::optional<LookupRow> vehicle = dialog.searchAndChoose(Edit21->text());
    // With no chosen vehicle the typed name stays. Otherwise the plate (cphm), the driver's name
    // (czxm) and the telephone replace what was typed.
    if (!vehicle)
        return;
    Edit3->setText(vehicle->text(QStringLiteral("cphm")));
    Edit21->setText(vehicle->text(QStringLiteral("czxm")));
    Edit16->setText(vehicle->text(QStringLiteral("lxdh")));
    Edit22->setFocus();
}

void TFormxzrk::BitBtn11Click()
{
    Query *q = dbhouse->qdchw;
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdchwxx dialog(this);
    const std::optional<LookupRow> goods = dialog.searchAndChoose(Edit6->text());
    if (!goods)
        return;
    Edit7->setText(goods->text(QStringLiteral("hwmc")));
    // The goods number box is overwritten with the row's xhgg column.
    Edit6->setText(goods->text(QStringLiteral("xhgg")));
}

std::optional<LookupRow>
TFormxzrk::pickUnit(UnitKind kind, QLineEdit *nameBox, QWidget *focusWhenNone)
{
    // The name box's text is the search text.
    UnitLookup lookup = lookupUnit(this, kind, nameBox->text());
    // A new party is simply typed on: no message, the cursor moves on.
    if (lookup.result == UnitLookupResult::NoRows) {
        focusWhenNone->setFocus();
        throw SilentAbort{};
    }
    // Any other result returns the chosen row, which may be empty; the callers then return without
    // changes.
    return std::move(lookup.chosen);
}

void TFormxzrk::BitBtn14Click()
{
    const std::optional<LookupRow> unit = pickUnit(UnitKind::Consignor, Edit22, Edit23);
    if (!unit)
        return;
    Edit22->setText(unit->text(QStringLiteral("dwmc")));
    Edit23->setText(unit->text(QStringLiteral("lxdh")));
    Edit24->setFocus();
}

void TFormxzrk::BitBtn20Click()
{
    const std::optional<LookupRow> unit = pickUnit(UnitKind::Consignee, Edit24, Edit24);
    if (!unit)
        return;
    Edit24->setText(unit->text(QStringLiteral("dwmc")));
    Edit25->setText(unit->text(QStringLiteral("lxdh")));
    // Only the consignee has an address box, so only this lookup fills one.
    eshaddr->setText(unit->text(QStringLiteral("addr")));
    cbdzmc->setFocus();
}

void TFormxzrk::BitBtn12Click()
{
    // After the date is picked, the cursor goes to the driver's name.
    pickDate(Edit1, Edit21);
}

void TFormxzrk::BitBtn7Click()
{
    // Nothing is read back from these dialogs; a record they add is reached through the lookup
    // buttons afterwards.
    TFormxzcl dialog(this);
    dialog.ini->click();
    ui::execModal(&dialog);
}

void TFormxzrk::BitBtn15Click()
{
    TFormxzhwmc dialog(this);
    dialog.Edit1->clear();
    dialog.Edit2->clear();
    ui::execModal(&dialog);
}

void TFormxzrk::BitBtn21Click()
{
    TFormxzwdcl dialog(this);
    dialog.ini->click();
    ui::execModal(&dialog);
}
