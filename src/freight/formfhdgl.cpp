#include "freight/formfhdgl.h"

#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "freight/dispatchsave.h"
#include "freight/formxzfhd.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/likepattern.h"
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

QString ClickedDispatchNumber;

namespace {

QLineEdit *newEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

const QString rowsStatement = QStringLiteral("select * from x_fhmxb where djh= :djh order by iid ");

} // namespace

TFormfhdgl::TFormfhdgl(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formfhdgl"));
    setWindowTitle(QStringLiteral("装车发货管理"));
    buildForm();
}

TFormfhdgl::~TFormfhdgl() = default;

void TFormfhdgl::buildForm()
{
    auto *filters = new QWidget(this);
    auto *boxes = new QHBoxLayout(filters);
    Edit1 = newEdit(filters, QStringLiteral("Edit1"));
    Edit2 = newEdit(filters, QStringLiteral("Edit2"));
    Edit3 = newEdit(filters, QStringLiteral("Edit3"));
    Edit4 = newEdit(filters, QStringLiteral("Edit4"));
    const std::pair<const char *, QLineEdit *> labelled[] = {{"车牌号或车主姓名或电话", Edit1},
                                                             {"发货日期从", Edit2},
                                                             {"到", Edit3},
                                                             {"发货单号", Edit4}};
    for (const auto &[label, box] : labelled) {
        boxes->addWidget(new QLabel(QString::fromUtf8(label), filters));
        boxes->addWidget(box);
    }
    BitBtn7 = attachDatePicker(Edit2, QStringLiteral("BitBtn7"), Edit3);
    BitBtn8 = attachDatePicker(Edit3, QStringLiteral("BitBtn8"), Edit4);
    ui::fitBox(Edit1, ui::BoxContent::Search);
    ui::fitBox(Edit4, ui::BoxContent::Code);

    auto *buttons = new QHBoxLayout;
    const std::pair<QPushButton **, const char *> named[] = {{&BitBtn1, "查询"},
                                                             {&BitBtn2, "新增发货单"},
                                                             {&BitBtn3, "修改"},
                                                             {&BitBtn4, "删除"},
                                                             {&BitBtn5, "导出Excel"},
                                                             {&BitBtn6, "返回"}};
    int number = 1;
    for (const auto &[button, caption] : named) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QStringLiteral("BitBtn%1").arg(number++));
        buttons->addWidget(*button);
    }
    auto *Label4 = new QLabel(QStringLiteral("提示：请先点击“新增发货单”按钮！"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red;"));
    buttons->addWidget(Label4);
    buttons->addStretch();

    dbgrid1 = new DataGrid(this);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1"));
    dbgrid1->setQuery(dbhouse->qfhhz);
    dbgrid1->setColumns({
        {QStringLiteral("djh"),
         QStringLiteral("发货单号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("drq"), QStringLiteral("发货日期")},
        {QStringLiteral("cphm"), QStringLiteral("车牌号码")},
        {QStringLiteral("czxm"), QStringLiteral("车主姓名")},
        {QStringLiteral("lxdh"), QStringLiteral("随车电话")},
        {QStringLiteral("toaddr"), QStringLiteral("到达站")},
        {QStringLiteral("zxje"), QStringLiteral("装卸费"), 0, GridFooter::sum()},
        {QStringLiteral("thje"), QStringLiteral("提货费"), 0, GridFooter::sum()},
        {QStringLiteral("glje"), QStringLiteral("管理费"), 0, GridFooter::sum()},
        {QStringLiteral("qtje"), QStringLiteral("其他费"), 0, GridFooter::sum()},
        {QStringLiteral("kzhjje"), QStringLiteral("开支合计"), 0, GridFooter::sum()},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
    });

    auto *rowsGroup = new QGroupBox(QStringLiteral("发货装车明细表"), this);
    auto *rowsLayout = new QVBoxLayout(rowsGroup);
    dbgrid2 = new DataGrid(rowsGroup);
    dbgrid2->setObjectName(QStringLiteral("dbgrid2"));
    dbgrid2->setQuery(dbhouse->qfhmx);
    dbgrid2->setColumns({
        {QStringLiteral("hwbh"),
         QStringLiteral("货号"),
         0,
         GridFooter::label(QStringLiteral("合计："))},
        {QStringLiteral("hwmc"), QStringLiteral("货物名称")},
        {QStringLiteral("js"), QStringLiteral("件数")},
        {QStringLiteral("zl"), QStringLiteral("重量")},
        {QStringLiteral("tj"), QStringLiteral("体积")},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, GridFooter::sum()},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("sfxhd"), QStringLiteral("是否需回单")},
        {QStringLiteral("yfcdf"), QStringLiteral("运费承担方")},
        {QStringLiteral("djh"), QStringLiteral("发货单号")},
    });
    rowsLayout->addWidget(dbgrid2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addLayout(buttons);
    layout->addWidget(dbgrid1, 1);
    layout->addWidget(rowsGroup, 1);
    resize(1000, 640);

    ui::disableAutoDefaultButtons(this);
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormfhdgl::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormfhdgl::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormfhdgl::BitBtn3Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TFormfhdgl::BitBtn4Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormfhdgl::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormfhdgl::BitBtn6Click);
    connectGuarded(dbgrid1, &DataGrid::cellClicked, this, &TFormfhdgl::dbgrid1CellClick);
}

void TFormfhdgl::FormShow()
{
    Edit1->clear();
    Edit4->clear();
    const QDate today = QDate::currentDate();
    Edit2->setText(dateToText(today.addDays(-180)));
    Edit3->setText(dateToText(today));
    BitBtn1Click();
}

void TFormfhdgl::showRowsOf(const QString &djh)
{
    dbgrid2->setFooterSumsEnabled(false);
    Query *rows = dbhouse->qfhmx;
    rows->close();
    rows->setSql(rowsStatement);
    rows->setText(QStringLiteral("djh"), djh);
    rows->open();
    dbgrid2->setFooterSumsEnabled(true);
}

void TFormfhdgl::BitBtn1Click()
{
    // Every box is converted before the query is touched.
    const QString text = likepattern::contains(Edit1->text());
    std::optional<QDate> from, to;
    if (!Edit2->text().isEmpty())
        from = textToDate(Edit2->text());
    if (!Edit3->text().isEmpty())
        to = textToDate(Edit3->text());

    dbgrid1->setFooterSumsEnabled(false);
    dbgrid2->setFooterSumsEnabled(false);
    Query *q = dbhouse->qfhhz;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from x_fhhzb where (cphm like :cphm escape '\\' or czxm "
                             "like :czxm escape '\\' or "
                             "lxdh like :lxdh escape '\\' ) "));
    q->setText(QStringLiteral("cphm"), text);
    q->setText(QStringLiteral("czxm"), text);
    q->setText(QStringLiteral("lxdh"), text);
    if (from) {
        q->addSql(QStringLiteral(" and drq>= :rq0 "));
        q->setDate(QStringLiteral("rq0"), *from);
    }
    if (to) {
        q->addSql(QStringLiteral(" and drq<= :rq1 "));
        q->setDate(QStringLiteral("rq1"), *to);
    }
    if (!Edit4->text().isEmpty()) {
        q->addSql(QStringLiteral(" and djh= :djh "));
        q->setText(QStringLiteral("djh"), Edit4->text());
    }
    q->addSql(QStringLiteral(" order by djh "));
    q->open();
    q->first();
    dbgrid1->setFooterSumsEnabled(true);
    showRowsOf(q->isEmpty() ? QString() : q->text(QStringLiteral("djh")));
}

void TFormfhdgl::dbgrid1CellClick()
{
    Query *q = dbhouse->qfhhz;
    if (!q->isActive() || q->isEmpty())
        return;
    ClickedDispatchNumber = q->text(QStringLiteral("djh"));
    showRowsOf(ClickedDispatchNumber);
}

void TFormfhdgl::runEditor(bool storedNote)
{
    {
        TFormxzfhd editor(this);
        editor.BitBtn1Click();
        if (storedNote)
            editor.loadStoredNote(*dbhouse->qfhhz);
        ui::execModal(&editor);
    }
    BitBtn1Click();
    if (storedNote)
        dbhouse->qfhhz->locate(QStringLiteral("djh"), ClickedDispatchNumber);
}

void TFormfhdgl::BitBtn2Click()
{
    runEditor(false);
}

void TFormfhdgl::BitBtn3Click()
{
    const Query *q = dbhouse->qfhhz;
    if (!q->isActive() || q->isEmpty() || q->currentRow() < 0)
        return;
    runEditor(true);
}

void TFormfhdgl::BitBtn4Click()
{
    Query *q = dbhouse->qfhhz;
    if (!q->isActive() || q->isEmpty() || q->currentRow() < 0)
        return;
    if (!ui::askYesNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return;
    // The note's own stored rows decide which waybills go back, not what the lower grid shows.
    dispatchnote::deleteNote(q->text(QStringLiteral("djh")));
    BitBtn1Click();
}

void TFormfhdgl::BitBtn5Click()
{
    const Query *q = dbhouse->qfhhz;
    if (!q->isActive() || q->isEmpty())
        return;
    ExportGridToFile(this, dbgrid1);
}

void TFormfhdgl::BitBtn6Click()
{
    close();
}

void TFormfhdgl::closeEvent(QCloseEvent *event)
{
    dbgrid1->setFooterSumsEnabled(false);
    dbgrid2->setFooterSumsEnabled(false);
    dbhouse->qfhmx->close();
    dbhouse->qfhhz->close();
    ChildScreen::closeEvent(event);
}
