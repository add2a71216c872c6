#include "freight/formtydgl.h"

#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "freight/dispatchsave.h"
#include "freight/formxztyd.h"
#include "freight/waybillui.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/connection.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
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
#include <QVBoxLayout>

namespace {

using waybillui::contains;
using waybillui::newButton;
using waybillui::newEdit;

void addLabelled(QHBoxLayout *row, const QString &caption, QWidget *box)
{
    auto *label = new QLabel(caption);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
}

bool holdsRows(const Query *q)
{
    return q->isActive() && !q->isEmpty();
}

} // namespace

Tformtydgl::Tformtydgl(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("formtydgl"));
    setWindowTitle(QStringLiteral("托运单管理"));
    setWindowState(Qt::WindowMaximized);
    buildForm();
    connectHandlers();
}

Tformtydgl::~Tformtydgl() = default;

void Tformtydgl::buildForm()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *rows = new QVBoxLayout(filters);
    auto *boxes = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    rows->addLayout(boxes);
    rows->addLayout(buttons);
    Edit1 = newEdit(filters, QStringLiteral("Edit1"));
    Edit2 = newEdit(filters, QStringLiteral("Edit2"));
    Edit3 = newEdit(filters, QStringLiteral("Edit3"));
    Edit4 = newEdit(filters, QStringLiteral("Edit4"));
    addLabelled(boxes, QStringLiteral("收货单位"), Edit1);
    addLabelled(boxes, QStringLiteral("登记日期从"), Edit2);
    addLabelled(boxes, QStringLiteral("到"), Edit3);
    addLabelled(boxes, QStringLiteral("托运单位"), Edit4);
    boxes->addStretch();
    BitBtn9 = new PickerButton(Edit1);
    BitBtn9->setObjectName(QStringLiteral("BitBtn9"));
    BitBtn7 = attachDatePicker(Edit2, QStringLiteral("BitBtn7"));
    BitBtn8 = attachDatePicker(Edit3, QStringLiteral("BitBtn8"));
    BitBtn10 = new PickerButton(Edit4);
    BitBtn10->setObjectName(QStringLiteral("BitBtn10"));
    ui::fitBox(Edit1, ui::BoxContent::Search);
    ui::fitBox(Edit4, ui::BoxContent::Search);

    BitBtn1 = newButton(filters, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    BitBtn2 = newButton(filters, QStringLiteral("BitBtn2"), QStringLiteral("新增托运单"));
    BitBtn3 = newButton(filters, QStringLiteral("BitBtn3"), QStringLiteral("修改/重打印"));
    BitBtn4 = newButton(filters, QStringLiteral("BitBtn4"), QStringLiteral("删除"));
    BitBtn5 = newButton(filters, QStringLiteral("BitBtn5"), QStringLiteral("导出Excel"));
    BitBtn6 = newButton(filters, QStringLiteral("BitBtn6"), QStringLiteral("返回"));
    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        buttons->addWidget(button);
    Label4 = new QLabel(QStringLiteral("提示：请先点击“新增托运单”按钮！"), filters);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red;"));
    buttons->addWidget(Label4);
    buttons->addStretch();

    dbgrid1 = new DataGrid(this);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1"));
    dbgrid1->setQuery(dbhouse->qhchz);
    const std::pair<const char *, const char *> columns[]
        = {{"sgdjh", "单据号"},      {"drq", "日期"},        {"sfaddr", "发站"},
           {"toaddr", "到站"},       {"shdw", "收货人姓名"}, {"shlxdh", "收货联系电话"},
           {"shaddr", "收货地址"},   {"fhdw", "托运人"},     {"fhlxdh", "托运人电话"},
           {"fhaddr", "托运人地址"}, {"cphm", "车牌号"},     {"jsyxm", "驾驶员"},
           {"jsydh", "驾驶员电话"},  {"hwmc", "货物名称1"},  {"hwbh", "物料规格1"},
           {"bzfs", "包装1"},        {"js", "件数1"},        {"zl", "重量1(kg)"},
           {"cx", "车型1"},          {"yfje1", "运费金额1"}, {"hwmc2", "货物名称2"},
           {"hwbh2", "物料规格2"},   {"bzfs2", "包装2"},     {"js2", "件数2"},
           {"zl2", "重量2(kg)"},     {"cx2", "车型2"},       {"yfje2", "运费2"},
           {"smjg", "声明价值"},     {"bxjg", "保险费"},     {"shjg", "送货费"},
           {"qtjg", "其他费用"},     {"yfje", "运费合计"},   {"jsfs", "结算方式"},
           {"jjfs", "交接方式"},     {"dshk", "代收货款"},   {"bzsm", "备注"},
           {"czy", "制单人"}};
    QVector<GridColumn> gridColumns;
    for (const auto &[field, title] : columns)
        gridColumns.append({QLatin1String(field), QString::fromUtf8(title)});
    gridColumns.first().footer = GridFooter::label(QStringLiteral("合计："));
    for (GridColumn &column : gridColumns) {
        if (column.field == QStringLiteral("yfje"))
            column.footer = GridFooter::sum();
    }
    dbgrid1->setColumns(gridColumns);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(dbgrid1, 1);
    ui::disableAutoDefaultButtons(this);
}

void Tformtydgl::connectHandlers()
{
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &Tformtydgl::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &Tformtydgl::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &Tformtydgl::BitBtn3Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &Tformtydgl::BitBtn4Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &Tformtydgl::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &Tformtydgl::BitBtn6Click);
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
    BitBtn9->setAction([this] { BitBtn9Click(); });
    BitBtn10->setAction([this] { BitBtn10Click(); });
}

void Tformtydgl::FormShow()
{
    Edit1->clear();
    Edit4->clear();
    const QDate today = QDate::currentDate();
    Edit2->setText(dateToText(today.addDays(-90)));
    Edit3->setText(dateToText(today));
    BitBtn1Click();
}

void Tformtydgl::closeEvent(QCloseEvent *event)
{
    dbgrid1->setFooterSumsEnabled(false);
    dbhouse->qhchz->close();
    ChildScreen::closeEvent(event);
}

void Tformtydgl::BitBtn1Click()
{
    dbgrid1->setFooterSumsEnabled(false);
    Query *q = dbhouse->qhchz;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from x_tyb where shdw like :shdw escape '\\' "));
    q->setText(QStringLiteral("shdw"), contains(Edit1->text()));
    if (!Edit2->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq>= :rq0 "));
        q->setDate(QStringLiteral("rq0"), textToDate(Edit2->text()));
    }
    if (!Edit3->text().isEmpty()) {
        q->addSql(QStringLiteral(" and drq<= :rq1 "));
        q->setDate(QStringLiteral("rq1"), textToDate(Edit3->text()));
    }
    if (!Edit4->text().isEmpty()) {
        q->addSql(QStringLiteral(" and fhdw like :fhdw escape '\\' "));
        q->setText(QStringLiteral("fhdw"), contains(Edit4->text()));
    }
    q->addSql(QStringLiteral(" order by djh "));
    q->open();
    dbgrid1->setFooterSumsEnabled(true);
}

void Tformtydgl::BitBtn2Click()
{
    TFormxztyd editor(this);
    editor.BitBtn1Click();
    editor.BitBtn1->setVisible(true);
    ui::execModal(&editor);
}

void Tformtydgl::BitBtn3Click()
{
    const Query *q = dbhouse->qhchz;
    if (!holdsRows(q) || q->currentRow() < 0)
        throw SilentAbort{};
    TFormxztyd editor(this);
    editor.BitBtn1Click();
    // A stored waybill cannot be turned into a new one in the same editor.
    editor.BitBtn1->setVisible(false);
    editor.loadWaybill(*q);
    ui::execModal(&editor);
}

void Tformtydgl::BitBtn4Click()
{
    Query *list = dbhouse->qhchz;
    if (!list->isActive())
        throw SilentAbort{};
    if (list->isEmpty() || list->currentRow() < 0
        || !ui::askYesNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        throw SilentAbort{};
    const QString djh = list->text(QStringLiteral("djh"));
    const qint64 iid = list->toInt(QStringLiteral("iid"));
    // The waybill and its receipts go together; a waybill loaded on a note stays, or the
    // note's row would point at nothing.
    const QString note = dispatchnote::deleteWaybill(iid, djh);
    if (!note.isEmpty())
        ui::refuse(
            QStringLiteral("该托运单已装在装车发货单%1上，不能删除！请先从该发货单中删除这一行。")
                .arg(note));
    BitBtn1Click();
}

void Tformtydgl::BitBtn5Click()
{
    if (!holdsRows(dbhouse->qhchz))
        throw SilentAbort{};
    ExportGridToFile(this, dbgrid1);
}

void Tformtydgl::BitBtn6Click()
{
    close();
}

void Tformtydgl::BitBtn7Click()
{
    pickDate(Edit2, Edit3);
}

void Tformtydgl::BitBtn8Click()
{
    pickDate(Edit3, Edit4);
}

void Tformtydgl::pickUnit(bool consignee, const QStringList &statement, QLineEdit *box)
{
    switch (waybillui::lookupUnit(this, consignee, statement, box->text())) {
    case waybillui::LookupResult::NoRows:
        Edit2->setFocus();
        break;
    case waybillui::LookupResult::Chosen:
        box->setText(dbhouse->qwty->text(QStringLiteral("dwmc")));
        break;
    case waybillui::LookupResult::Cancelled:
        break;
    }
}

void Tformtydgl::BitBtn9Click()
{
    pickUnit(true,
             {QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\'   "),
              QStringLiteral(" and bz= :bz "),
              QStringLiteral("  order by dwmc")},
             Edit1);
}

void Tformtydgl::BitBtn10Click()
{
    pickUnit(false,
             {QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\'  "),
              QStringLiteral(" and bz= :bz "),
              QStringLiteral("    order by dwmc ")},
             Edit4);
}
