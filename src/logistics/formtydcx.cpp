#include "logistics/formtydcx.h"

#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "logistics/listscreen.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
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
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace listscreen;

TFormtydcx::TFormtydcx(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formtydcx"));
    setWindowTitle(QStringLiteral("物流单明细"));
    setWindowState(Qt::WindowMaximized);
    buildForm();
    connectHandlers();
}

TFormtydcx::~TFormtydcx() = default;

void TFormtydcx::buildForm()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    // Two rows, so that every box keeps room for what it holds on a screen 1280 pixels wide.
    const auto [boxes, row] = addFilterRows(filters);
    Edit1 = addFilterBox(filters, boxes, QStringLiteral("收货人"), QStringLiteral("Edit1"));
    Edit2 = addFilterBox(filters, boxes, QStringLiteral("登记日期从"), QStringLiteral("Edit2"));
    Edit3 = addFilterBox(filters, boxes, QStringLiteral("到"), QStringLiteral("Edit3"));
    Edit4 = addFilterBox(filters, boxes, QStringLiteral("发货人"), QStringLiteral("Edit4"));
    Edit5 = addFilterBox(filters, boxes, QStringLiteral("司机或车牌号"), QStringLiteral("Edit5"));
    boxes->addStretch();
    ComboBox2 = addStationBox(filters, row, QStringLiteral("ComboBox2"));
    BitBtn1 = newButton(filters, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    BitBtn5 = newButton(filters, QStringLiteral("BitBtn5"), QStringLiteral("导出Excel"));
    BitBtn6 = newButton(filters, QStringLiteral("BitBtn6"), QStringLiteral("返回"));
    for (QPushButton *button : {BitBtn1, BitBtn5, BitBtn6})
        row->addWidget(button);
    row->addStretch();

    BitBtn9 = new PickerButton(Edit1);
    BitBtn9->setObjectName(QStringLiteral("BitBtn9"));
    BitBtn10 = new PickerButton(Edit4);
    BitBtn10->setObjectName(QStringLiteral("BitBtn10"));
    BitBtn7 = attachDatePicker(Edit2, QStringLiteral("BitBtn7"), Edit3);
    BitBtn8 = attachDatePicker(Edit3, QStringLiteral("BitBtn8"), Edit4);

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setQuery(dbhouse->qrkmxcx);
    const GridFooter sum = GridFooter::sum();
    DBGrid2->setColumns({
        {QStringLiteral("sgdh"),
         QStringLiteral("物流单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("khbh"), QStringLiteral("司机姓名")},
        {QStringLiteral("khmc"), QStringLiteral("车牌号")},
        {QStringLiteral("lxdh"), QStringLiteral("随车电话")},
        {QStringLiteral("fhr"), QStringLiteral("发货人")},
        {QStringLiteral("fhrdh"), QStringLiteral("发货人电话")},
        {QStringLiteral("shr"), QStringLiteral("收货人")},
        {QStringLiteral("shrdh"), QStringLiteral("收货人电话")},
        {QStringLiteral("spmc"), QStringLiteral("货物名称")},
        {QStringLiteral("spbh"), QStringLiteral("货物编号")},
        {QStringLiteral("dzmc"), QStringLiteral("到站名称")},
        {QStringLiteral("sl"), QStringLiteral("件数"), 0, sum},
        {QStringLiteral("zl"), QStringLiteral("吨数")},
        {QStringLiteral("xfje"), QStringLiteral("现付"), 0, sum},
        {QStringLiteral("tfje"), QStringLiteral("提付"), 0, sum},
        {QStringLiteral("hfje"), QStringLiteral("回付"), 0, sum},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, sum},
        {QStringLiteral("zzmc"), QStringLiteral("中转站")},
        {QStringLiteral("dsje"), QStringLiteral("代收"), 0, sum},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("sfdyld"), QStringLiteral("是否打印货运联单")},
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid2, 1);
    ui::disableAutoDefaultButtons(this);
}

void TFormtydcx::connectHandlers()
{
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormtydcx::BitBtn1Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormtydcx::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormtydcx::BitBtn6Click);
    BitBtn9->setAction([this] { BitBtn9Click(); });
    BitBtn10->setAction([this] { BitBtn10Click(); });
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
}

void TFormtydcx::FormShow()
{
    Edit1->clear();
    Edit4->clear();
    const QDate today = QDate::currentDate();
    Edit2->setText(dateToText(today.addDays(-90)));
    Edit3->setText(dateToText(today));
    fillStationFilter(ComboBox2);
    BitBtn1Click();
}

void TFormtydcx::closeEvent(QCloseEvent *event)
{
    DBGrid2->setFooterSumsEnabled(false);
    dbhouse->qrkmxcx->close();
    ChildScreen::closeEvent(event);
}

void TFormtydcx::BitBtn1Click()
{
    // The sums are worked out once, when the lines are in.
    DBGrid2->setFooterSumsEnabled(false);
    Query *q = dbhouse->qrkmxcx;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from dd_ckmxb where shr like :shr escape '\\' "));
    q->setText(QStringLiteral("shr"), containsPattern(Edit1->text()));
    if (!Edit2->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq>= :rq0 "));
        q->setDate(QStringLiteral("rq0"), textToDate(Edit2->text()));
    }
    if (!Edit3->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq<= :rq1 "));
        q->setDate(QStringLiteral("rq1"), textToDate(Edit3->text()));
    }
    if (!Edit4->text().isEmpty()) {
        q->addSql(QStringLiteral(" and fhr like :fhr escape '\\' "));
        q->setText(QStringLiteral("fhr"), containsPattern(Edit4->text()));
    }
    if (!Edit5->text().isEmpty()) {
        q->addSql(QStringLiteral(
            " and ( khbh like :khbh escape '\\' or khmc like :khmc escape '\\'  ) "));
        q->setText(QStringLiteral("khbh"), containsPattern(Edit5->text()));
        q->setText(QStringLiteral("khmc"), containsPattern(Edit5->text()));
    }
    if (filtersOnStation(ComboBox2)) {
        q->addSql(QStringLiteral(" and zdmc= :zdmc "));
        q->setText(QStringLiteral("zdmc"), ComboBox2->currentText());
    }
    q->addSql(QStringLiteral(" order by ddbh,iid "));
    q->open();
    DBGrid2->setFooterSumsEnabled(true);
}

void TFormtydcx::pickUnit(bool consignee, const QStringList &statement, QLineEdit *nameBox)
{
    UnitLookupKind = consignee;
    Query *q = dbhouse->qwty;
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    q->close();
    q->clearSql();
    for (const QString &line : statement)
        q->addSql(line);
    q->setText(QStringLiteral("dwmc"), containsPattern(nameBox->text()));
    q->setText(QStringLiteral("bz"),
               consignee ? QStringLiteral("收货单位") : QStringLiteral("发货单位"));
    q->open();
    // Nothing found: the operator simply goes on to the dates.
    if (q->isEmpty()) {
        Edit2->setFocus();
        throw SilentAbort{};
    }
    TFormdcdwxx dialog(this);
    if (!dialog.choose())
        return;
    nameBox->setText(q->text(QStringLiteral("dwmc")));
    Edit2->setFocus();
}

void TFormtydcx::BitBtn9Click()
{
    pickUnit(true,
             {QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\'   "),
              QStringLiteral(" and bz= :bz "),
              QStringLiteral("  order by dwmc")},
             Edit1);
}

void TFormtydcx::BitBtn10Click()
{
    pickUnit(false,
             {QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\'  "),
              QStringLiteral(" and bz= :bz "),
              QStringLiteral("    order by dwmc ")},
             Edit4);
}

void TFormtydcx::BitBtn7Click()
{
    pickDate(Edit2, Edit3);
}

void TFormtydcx::BitBtn8Click()
{
    pickDate(Edit3, Edit4);
}

void TFormtydcx::BitBtn5Click()
{
    const Query *lines = dbhouse->qrkmxcx;
    if (!lines->isActive() || lines->isEmpty())
        throw SilentAbort{};
    ExportGridToFile(this, DBGrid2);
}

void TFormtydcx::BitBtn6Click()
{
    close();
}
