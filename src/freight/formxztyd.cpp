#include "freight/formxztyd.h"

#include "common/datepicker.h"
#include "common/keyfilters.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "freight/waybillprint.h"
#include "freight/waybillsave.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets.h"
#include "settings/globalsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Editable, without completion: the operator picks an item or types any text.
QComboBox *newList(QWidget *parent, const QString &name, int dropDownRows)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->setCompleter(nullptr);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMaxVisibleItems(dropDownRows);
    return list;
}

QRadioButton *newRadio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    return radio;
}

PickerButton *newPicker(QLineEdit *box, const QString &name)
{
    auto *button = new PickerButton(box);
    button->setObjectName(name);
    return button;
}

QLabel *newLabel(const QString &caption)
{
    return new QLabel(caption);
}

// A caption and its box in the next two cells of a grid row.
void place(QGridLayout *grid, int row, int column, const QString &caption, QWidget *box)
{
    QLabel *label = newLabel(caption);
    label->setBuddy(box);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(box, row, column + 1);
}

void setListItems(QComboBox *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setEditText(QString());
    ui::refitBox(list);
}

// One column of every row of a statement, in the statement's order, on the shared qcx.
QStringList listItems(const QString &statement, const QString &field, const QString &kind = {})
{
    Query q(&dbhouse->adoacccon, QStringLiteral("listItems"));
    q.setSql(statement);
    if (!kind.isNull())
        q.setText(QStringLiteral("bz"), kind);
    q.open();
    QStringList items;
    for (q.first(); !q.eof(); q.next())
        items.append(q.text(field));
    q.close();
    return items;
}

} // namespace

TFormxztyd::TFormxztyd(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formxztyd"));
    setWindowTitle(QStringLiteral("编辑托运单"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    connectHandlers();
}

TFormxztyd::~TFormxztyd() = default;

void TFormxztyd::buildForm()
{
    auto *grid = new QGridLayout;
    int row = 0;

    Edit1 = ui::newEdit(this, QStringLiteral("Edit1"));
    esgdjh = ui::newEdit(this, QStringLiteral("esgdjh"));
    place(grid, row, 0, QStringLiteral("日期"), Edit1);
    place(grid, row, 2, QStringLiteral("单号"), esgdjh);
    ++row;

    cbfzmc = newList(this, QStringLiteral("cbfzmc"), 45);
    ComboBox4 = newList(this, QStringLiteral("ComboBox4"), 45);
    place(grid, row, 0, QStringLiteral("发站"), cbfzmc);
    place(grid, row, 2, QStringLiteral("到站"), ComboBox4);
    ++row;
    for (int column : {1, 3}) {
        QLabel *note = newLabel(QStringLiteral("(可以直接输入)"));
        note->setStyleSheet(QStringLiteral("color: blue;"));
        grid->addWidget(note, row, column);
    }
    ++row;

    Edit3 = ui::newEdit(this, QStringLiteral("Edit3"));
    Edit4 = ui::newEdit(this, QStringLiteral("Edit4"));
    Edit13 = ui::newEdit(this, QStringLiteral("Edit13"));
    place(grid, row, 0, QStringLiteral("收货人姓名"), Edit3);
    place(grid, row, 2, QStringLiteral("收货联系电话"), Edit4);
    place(grid, row, 4, QStringLiteral("收货人地址"), Edit13);
    ++row;

    Edit5 = ui::newEdit(this, QStringLiteral("Edit5"));
    Edit6 = ui::newEdit(this, QStringLiteral("Edit6"));
    Edit14 = ui::newEdit(this, QStringLiteral("Edit14"));
    place(grid, row, 0, QStringLiteral("托运人姓名"), Edit5);
    place(grid, row, 2, QStringLiteral("托运联系电话"), Edit6);
    place(grid, row, 4, QStringLiteral("托运人地址"), Edit14);
    ++row;

    Edit18 = ui::newEdit(this, QStringLiteral("Edit18"));
    Edit19 = ui::newEdit(this, QStringLiteral("Edit19"));
    Edit20 = ui::newEdit(this, QStringLiteral("Edit20"));
    place(grid, row, 0, QStringLiteral("车牌号码"), Edit18);
    place(grid, row, 2, QStringLiteral("驾驶员"), Edit19);
    place(grid, row, 4, QStringLiteral("驾驶员电话"), Edit20);
    ++row;

    auto *goods = new QGridLayout;
    const QStringList heads{QStringLiteral("货物名称"),
                            QStringLiteral("物料规格"),
                            QStringLiteral("包装"),
                            QStringLiteral("件数"),
                            QStringLiteral("重量(kg)"),
                            QStringLiteral("车型"),
                            QStringLiteral("运费")};
    for (int i = 0; i < heads.size(); ++i)
        goods->addWidget(newLabel(heads.at(i)), 0, i);
    Edit8 = ui::newEdit(this, QStringLiteral("Edit8"));
    Edit7 = ui::newEdit(this, QStringLiteral("Edit7"));
    ComboBox1 = newList(this, QStringLiteral("ComboBox1"), 22);
    Edit9 = ui::newEdit(this, QStringLiteral("Edit9"));
    Edit10 = ui::newEdit(this, QStringLiteral("Edit10"));
    cbcx1 = newList(this, QStringLiteral("cbcx1"), 33);
    Edit17 = ui::newEdit(this, QStringLiteral("Edit17"));
    Edit16 = ui::newEdit(this, QStringLiteral("Edit16"));
    Edit15 = ui::newEdit(this, QStringLiteral("Edit15"));
    ComboBox5 = newList(this, QStringLiteral("ComboBox5"), 22);
    Edit21 = ui::newEdit(this, QStringLiteral("Edit21"));
    Edit22 = ui::newEdit(this, QStringLiteral("Edit22"));
    cbcx2 = newList(this, QStringLiteral("cbcx2"), 33);
    Edit23 = ui::newEdit(this, QStringLiteral("Edit23"));
    const QList<QList<QWidget *>> goodsLines{
        {Edit8, Edit7, ComboBox1, Edit9, Edit10, cbcx1, Edit17},
        {Edit16, Edit15, ComboBox5, Edit21, Edit22, cbcx2, Edit23}};
    for (int line = 0; line < goodsLines.size(); ++line) {
        for (int i = 0; i < goodsLines.at(line).size(); ++i)
            goods->addWidget(goodsLines.at(line).at(i), line + 1, i);
    }
    grid->addLayout(goods, row++, 0, 1, 6);

    auto *fees = new QHBoxLayout;
    Edit24 = ui::newEdit(this, QStringLiteral("Edit24"));
    Edit25 = ui::newEdit(this, QStringLiteral("Edit25"));
    Edit26 = ui::newEdit(this, QStringLiteral("Edit26"));
    Edit27 = ui::newEdit(this, QStringLiteral("Edit27"));
    Edit12 = ui::newEdit(this, QStringLiteral("Edit12"));
    comje = ui::newButton(this, QStringLiteral("comje"), QStringLiteral("计算运费"));
    const std::pair<const char *, QLineEdit *> feeBoxes[] = {{"声明价格", Edit24},
                                                             {"保险费", Edit25},
                                                             {"送货费", Edit26},
                                                             {"其他费用", Edit27},
                                                             {"运费合计", Edit12}};
    for (const auto &[caption, box] : feeBoxes) {
        QLabel *label = newLabel(QString::fromUtf8(caption));
        label->setBuddy(box);
        fees->addWidget(label);
        fees->addWidget(box);
    }
    fees->addWidget(comje);
    grid->addLayout(fees, row++, 0, 1, 6);

    ComboBox7 = newList(this, QStringLiteral("ComboBox7"), 22);
    Edit28 = ui::newEdit(this, QStringLiteral("Edit28"));
    ComboBox8 = newList(this, QStringLiteral("ComboBox8"), 22);
    place(grid, row, 0, QStringLiteral("付款方式"), ComboBox7);
    place(grid, row, 2, QStringLiteral("代收货款"), Edit28);
    place(grid, row, 4, QStringLiteral("交接方式"), ComboBox8);
    ++row;

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    place(grid, row, 0, QStringLiteral("备注说明"), Memo1);
    grid->addWidget(Memo1, row, 1, 1, 5);
    ++row;

    BitBtn6 = ui::newButton(this, QStringLiteral("BitBtn6"), QStringLiteral("打印预览"));
    BitBtn1 = ui::newButton(this, QStringLiteral("BitBtn1"), QStringLiteral("重填"));
    BitBtn2 = ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("保存"));
    BitBtn3 = ui::newButton(this, QStringLiteral("BitBtn3"), QStringLiteral("返回"));
    cb1 = new QCheckBox(QStringLiteral("点“保存”按钮打印"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    BitBtn5 = ui::newButton(this, QStringLiteral("BitBtn5"), QStringLiteral("报表设计"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget *w :
         std::initializer_list<QWidget *>{BitBtn6, BitBtn1, BitBtn2, BitBtn3, cb1, BitBtn5})
        buttons->addWidget(w);

    // Hidden controls: nothing shows them; they keep their start values or a loaded waybill's.
    Edit2 = ui::newEdit(this, QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    auto *transport = new QGroupBox(QStringLiteral("运输方式"), this);
    rbys1 = newRadio(transport, QStringLiteral("rbys1"), QStringLiteral("公路"));
    rbys2 = newRadio(transport, QStringLiteral("rbys2"), QStringLiteral("铁路"));
    rbys3 = newRadio(transport, QStringLiteral("rbys3"), QStringLiteral("航空"));
    rbys1->setChecked(true);
    auto *settlement = new QGroupBox(QStringLiteral("结算方式"), this);
    rbjs1 = newRadio(settlement, QStringLiteral("rbjs1"), QStringLiteral("现付"));
    rbjs2 = newRadio(settlement, QStringLiteral("rbjs2"), QStringLiteral("到付"));
    rbjs3 = newRadio(settlement, QStringLiteral("rbjs3"), QStringLiteral("回单付"));
    rbjs4 = newRadio(settlement, QStringLiteral("rbjs4"), QStringLiteral("月结"));
    rbjs1->setChecked(true);
    auto *delivery = new QGroupBox(QStringLiteral("是否送货"), this);
    rbsh1 = newRadio(delivery, QStringLiteral("rbsh1"), QStringLiteral("是"));
    rbsh2 = newRadio(delivery, QStringLiteral("rbsh2"), QStringLiteral("否"));
    rbsh1->setChecked(true);
    Edit11 = ui::newEdit(this, QStringLiteral("Edit11"));
    ComboBox2 = newList(this, QStringLiteral("ComboBox2"), 22);
    ComboBox2->addItems({QStringLiteral("发货方"), QStringLiteral("收货方")});
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QString());
    ComboBox3 = newList(this, QStringLiteral("ComboBox3"), 22);
    ComboBox3->addItems({QStringLiteral("是"), QStringLiteral("否")});
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QString());
    prt = ui::newButton(this, QStringLiteral("prt"), QStringLiteral("prt"));
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             Edit2, transport, settlement, delivery, Edit11, ComboBox2, ComboBox3, prt})
        hidden->hide();

    BitBtn4 = newPicker(Edit1, QStringLiteral("BitBtn4"));
    BitBtn4->setAlwaysShown(true);
    BitBtn9 = newPicker(Edit18, QStringLiteral("BitBtn9"));
    BitBtn9->setAlwaysShown(true);
    BitBtn7 = newPicker(Edit3, QStringLiteral("BitBtn7"));
    BitBtn8 = newPicker(Edit5, QStringLiteral("BitBtn8"));
    BitBtn10 = newPicker(Edit8, QStringLiteral("BitBtn10"));
    BitBtn11 = newPicker(Edit16, QStringLiteral("BitBtn11"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    ui::fitBoxes({Edit3, Edit13, Edit5, Edit14, Edit19, Edit8, Edit7, Edit16, Edit15},
                 ui::BoxContent::Name);
    ui::fitBoxes({Edit4, Edit6, Edit20}, ui::BoxContent::Telephone);
    ui::fitBox(esgdjh, ui::BoxContent::Code);
    ui::fitBox(Edit18, ui::BoxContent::Plate);
    ui::fitBoxes({ComboBox1, ComboBox5, cbcx1, cbcx2}, ui::BoxContent::Items);
    ui::fitBoxes({Edit9, Edit10, Edit17, Edit21, Edit22, Edit23}, ui::BoxContent::Amount);
    ui::fitBoxes({Edit24, Edit25, Edit26, Edit27, Edit12, Edit28}, ui::BoxContent::Amount);
    fieldlengths::limitBoxes(
        QStringLiteral("x_tyb"),
        {{esgdjh, "sgdjh"},    {cbfzmc, "sfaddr"},   {ComboBox4, "toaddr"}, {Edit3, "shdw"},
         {Edit4, "shlxdh"},    {Edit13, "shaddr"},   {Edit5, "fhdw"},       {Edit6, "fhlxdh"},
         {Edit14, "fhaddr"},   {Edit18, "cphm"},     {Edit19, "jsyxm"},     {Edit20, "jsydh"},
         {Edit8, "hwmc"},      {Edit7, "hwbh"},      {ComboBox1, "bzfs"},   {Edit9, "js"},
         {Edit10, "zl"},       {cbcx1, "cx"},        {Edit17, "yfje1"},     {Edit16, "hwmc2"},
         {Edit15, "hwbh2"},    {ComboBox5, "bzfs2"}, {Edit21, "js2"},       {Edit22, "zl2"},
         {cbcx2, "cx2"},       {Edit23, "yfje2"},    {Edit24, "smjg"},      {Edit25, "bxjg"},
         {Edit26, "shjg"},     {Edit27, "qtjg"},     {Edit12, "yfje"},      {ComboBox7, "jsfs"},
         {Edit28, "dshk"},     {ComboBox8, "jjfs"},  {Memo1, "bzsm"},       {Edit11, "tj"},
         {ComboBox2, "yfcdf"}, {ComboBox3, "sfxhd"}});
    setFixedSize(1121, 570);

    ui::disableAutoDefaultButtons(this);
    // "返回" is the way out: a stray Esc must not throw away a typed waybill.
    ui::ignoreEscape(this);
    for (QLineEdit *number : {Edit9,
                              Edit10,
                              Edit11,
                              Edit12,
                              Edit17,
                              Edit21,
                              Edit22,
                              Edit23,
                              Edit25,
                              Edit26,
                              Edit27,
                              Edit28})
        applySignedDecimalFilter(number);
}

void TFormxztyd::connectHandlers()
{
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormxztyd::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormxztyd::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormxztyd::BitBtn3Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormxztyd::BitBtn6Click);
    connectGuarded(prt, &QPushButton::clicked, this, &TFormxztyd::prtClick);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormxztyd::BitBtn5Click);
    connectGuarded(cb1, &QCheckBox::clicked, this, &TFormxztyd::cb1Click);
    connectGuarded(comje, &QPushButton::clicked, this, &TFormxztyd::comjeClick);
    // Every change of a freight or fee box, the program's own included, works out the total.
    for (QLineEdit *amount : {Edit17, Edit23, Edit25, Edit26, Edit27})
        connectGuarded(amount, &QLineEdit::textChanged, this, &TFormxztyd::comjeClick);
    BitBtn4->setAction([this] { BitBtn4Click(); });
    BitBtn9->setAction([this] { BitBtn9Click(); });
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
    BitBtn10->setAction([this] { BitBtn10Click(); });
    BitBtn11->setAction([this] { BitBtn11Click(); });
}

void TFormxztyd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TFormxztyd::FormShow()
{
    cb1->setChecked(GlobalSettings->ss_qydy == QStringLiteral("是"));
}

void TFormxztyd::cb1Click()
{
    GlobalSettings->ss_qydy = cb1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    GlobalSettings->SaveSettings();
}

void TFormxztyd::refillLists()
{
    const QString stations
        = QStringLiteral("select * from w_jsaddrb where bz= :bz order by jsaddr ");
    setListItems(ComboBox4, listItems(stations, QStringLiteral("jsaddr"), QStringLiteral("到站")));
    setListItems(cbfzmc, listItems(stations, QStringLiteral("jsaddr"), QStringLiteral("发站")));
    const QStringList packaging
        = listItems(QStringLiteral("select * from x_bzfsb order by bzfs "), QStringLiteral("bzfs"));
    setListItems(ComboBox1, packaging);
    setListItems(ComboBox5, packaging);
    const QStringList vehicleTypes
        = listItems(QStringLiteral("select * from x_cxmcb order by cxmc "), QStringLiteral("cxmc"));
    setListItems(cbcx1, vehicleTypes);
    setListItems(cbcx2, vehicleTypes);
    setListItems(
        ComboBox7,
        listItems(QStringLiteral("select * from x_jsfsb order by jsfs "), QStringLiteral("jsfs")));
    setListItems(
        ComboBox8,
        listItems(QStringLiteral("select * from x_jjfsb order by jjfs "), QStringLiteral("jjfs")));
}

void TFormxztyd::BitBtn1Click()
{
    const QString number = NextWaybillNumber(sessionInputs());
    m_storedIid = 0;
    Edit2->setText(number);
    esgdjh->setText(number);
    Edit1->setText(dateToText(QDate::currentDate()));
    for (QLineEdit *box : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        box->clear();
    Memo1->clear();
    refillLists();
    {
        // The total is worked out once, after all five boxes are empty.
        const QSignalBlocker b17(Edit17), b23(Edit23), b25(Edit25), b26(Edit26), b27(Edit27);
        for (QLineEdit *box : {Edit17,
                               Edit23,
                               Edit16,
                               Edit15,
                               Edit21,
                               Edit22,
                               Edit13,
                               Edit14,
                               Edit28,
                               Edit24,
                               Edit25,
                               Edit26,
                               Edit27,
                               Edit18,
                               Edit19,
                               Edit20})
            box->clear();
    }
    comjeClick();
}

void TFormxztyd::comjeClick()
{
    Money total;
    for (const QLineEdit *amount : {Edit17, Edit23, Edit25, Edit26, Edit27}) {
        const QString text = amount->text();
        if (text.isEmpty() || text == QStringLiteral("0"))
            continue;
        const std::optional<double> value = tryTextToFloat(text);
        // A box that is not a number (or not an amount) yet leaves the last total standing.
        if (!value || !amountFits(*value))
            return;
        total += Money::rounded(*value);
    }
    // Added in cents: 0.1 and 0.2 make 0.3.
    Edit12->setText(floatToText(total.toDouble()));
}

void TFormxztyd::fillEmptyNumbers()
{
    for (QLineEdit *box : {Edit9,
                           Edit10,
                           Edit11,
                           Edit12,
                           Edit21,
                           Edit22,
                           Edit23,
                           Edit24,
                           Edit25,
                           Edit26,
                           Edit27,
                           Edit28,
                           Edit17}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
}

Waybill TFormxztyd::waybillFromBoxes() const
{
    Waybill w;
    w.djh = Edit2->text();
    w.drq = textToDate(Edit1->text());
    w.toaddr = ComboBox4->currentText();
    w.sfsh = rbsh1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    w.shdw = Edit3->text();
    w.shlxdh = Edit4->text();
    w.shaddr = Edit13->text();
    w.fhdw = Edit5->text();
    w.fhlxdh = Edit6->text();
    w.fhaddr = Edit14->text();
    w.ysfs = rbys1->isChecked()   ? QStringLiteral("公路")
             : rbys2->isChecked() ? QStringLiteral("铁路")
                                  : QStringLiteral("航空");
    w.jsfs = ComboBox7->currentText();
    w.hwbh = Edit7->text();
    w.hwmc = Edit8->text();
    w.bzfs = ComboBox1->currentText();
    w.js = textToFloat(Edit9->text());
    w.zl = textToFloat(Edit10->text());
    w.tj = textToFloat(Edit11->text());
    w.yfje = Money::ofBox(Edit12, QStringLiteral("运费合计"));
    w.yfcdf = ComboBox2->currentText();
    w.sfxhd = ComboBox3->currentText();
    w.bzsm = Memo1->toPlainText();
    w.cphm = Edit18->text();
    w.jsyxm = Edit19->text();
    w.jsydh = Edit20->text();
    w.smjg = Edit24->text();
    w.bxjg = Edit25->text();
    w.shjg = Edit26->text();
    w.qtjg = Edit27->text();
    w.yfje1 = Money::ofBox(Edit17, QStringLiteral("第一行运费"));
    w.yfje2 = Money::ofBox(Edit23, QStringLiteral("第二行运费"));
    w.jjfs = ComboBox8->currentText();
    w.dshk = Money::ofBox(Edit28, QStringLiteral("代收货款"));
    w.sfaddr = cbfzmc->currentText();
    w.hwbh2 = Edit15->text();
    w.hwmc2 = Edit16->text();
    w.bzfs2 = ComboBox5->currentText();
    w.js2 = textToFloat(Edit21->text());
    w.zl2 = textToFloat(Edit22->text());
    w.cx = cbcx1->currentText();
    w.cx2 = cbcx2->currentText();
    w.sgdjh = esgdjh->text();
    return w;
}

void TFormxztyd::BitBtn2Click()
{
    if (Edit1->text().isEmpty()) {
        Edit1->setFocus();
        ui::refuse(QStringLiteral("日期不能为空！"));
    }
    if (ComboBox4->currentText().isEmpty())
        ui::refuse(QStringLiteral("到达站不能为空！"));
    if (Edit8->text().isEmpty()) {
        Edit8->setFocus();
        ui::refuse(QStringLiteral("货物名称不能为空！"));
    }
    fillEmptyNumbers();

    // Everything is converted before the first statement; the save is one transaction.
    const Waybill waybill = waybillFromBoxes();
    const bool wasStored = m_storedIid != 0;
    const StoredWaybill stored = storeWaybill(sessionInputs(), waybill, m_storedIid);
    // From here on the waybill is stored: saving it again updates it instead of adding a copy.
    m_storedIid = stored.iid;
    Edit2->setText(stored.djh);
    esgdjh->setText(stored.sgdjh);

    // A failed print does not undo the save; its error is shown and the save finishes.
    if (cb1->isChecked())
        ui::guarded([this] { prtClick(); });

    QString message = QStringLiteral("保存成功！");
    if (!stored.inserted)
        message = QStringLiteral("修改成功！");
    else if (stored.renumbered)
        message += QStringLiteral("\n单号已被其他托运单占用，本单已存为 %1").arg(stored.djh);
    // A waybill opened for change closes the editor, even when it went in as a new one because
    // its stored row had been deleted elsewhere meanwhile.
    if (wasStored) {
        ui::showMessage(message);
        accept();
    } else {
        BitBtn1Click();
        ui::showMessage(message);
    }
    emit waybillStored(stored.djh, !stored.inserted);
}

void TFormxztyd::BitBtn3Click()
{
    reject();
}

void TFormxztyd::BitBtn6Click()
{
    waybillprint::printWaybill(*this, false, sessionInputs().operatorName);
}

void TFormxztyd::prtClick()
{
    waybillprint::printWaybill(*this, true, sessionInputs().operatorName);
}

void TFormxztyd::BitBtn5Click()
{
    waybillprint::designWaybill(this);
}

void TFormxztyd::BitBtn4Click()
{
    pickDate(Edit1);
}

void TFormxztyd::BitBtn9Click()
{
    Query *q = dbhouse->qdcty;
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdcld dialog(this);
    const std::optional<LookupRow> vehicle = dialog.searchAndChoose(Edit18->text());
    if (!vehicle)
        return;
    Edit18->setText(vehicle->text(QStringLiteral("cphm")));
    Edit19->setText(vehicle->text(QStringLiteral("czxm")));
    Edit20->setText(vehicle->text(QStringLiteral("lxdh")));
    Edit8->setFocus();
}

std::optional<LookupRow> TFormxztyd::pickUnit(UnitKind kind, QLineEdit *box, QWidget *focusWhenNone)
{
    UnitLookup lookup = lookupUnit(this, kind, box->text());
    // A new party is simply typed on: no message, the cursor moves on.
    if (lookup.result == UnitLookupResult::NoRows)
        focusWhenNone->setFocus();
    return std::move(lookup.chosen);
}

void TFormxztyd::BitBtn7Click()
{
    const std::optional<LookupRow> unit = pickUnit(UnitKind::Consignee, Edit3, Edit4);
    if (!unit)
        return;
    Edit3->setText(unit->text(QStringLiteral("dwmc")));
    Edit4->setText(unit->text(QStringLiteral("lxdh")));
    Edit13->setText(unit->text(QStringLiteral("addr")));
}

void TFormxztyd::BitBtn8Click()
{
    const std::optional<LookupRow> unit = pickUnit(UnitKind::Consignor, Edit5, Edit6);
    if (!unit)
        return;
    Edit5->setText(unit->text(QStringLiteral("dwmc")));
    Edit6->setText(unit->text(QStringLiteral("lxdh")));
    Edit14->setText(unit->text(QStringLiteral("addr")));
}

void TFormxztyd::pickGoods(QLineEdit *nameBox, QLineEdit *materialBox)
{
    Query *q = dbhouse->qdchw;
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdchwxx dialog(this);
    const std::optional<LookupRow> goods = dialog.searchAndChoose(nameBox->text());
    if (!goods)
        return;
    nameBox->setText(goods->text(QStringLiteral("hwmc")));
    materialBox->setText(goods->text(QStringLiteral("xhgg")));
}

void TFormxztyd::BitBtn10Click()
{
    pickGoods(Edit8, Edit7);
}

void TFormxztyd::BitBtn11Click()
{
    pickGoods(Edit16, Edit15);
}

void TFormxztyd::loadWaybill(const Query &row)
{
    auto number
        = [&row](const char *field) { return floatToText(row.toFloat(QLatin1String(field))); };
    auto text = [&row](const char *field) { return row.text(QLatin1String(field)); };

    Edit1->setText(dateToText(row.toDate(QStringLiteral("drq"))));
    Edit2->setText(text("djh"));
    ComboBox4->setEditText(text("toaddr"));
    (text("sfsh") == QStringLiteral("是") ? rbsh1 : rbsh2)->setChecked(true);
    Edit3->setText(text("shdw"));
    Edit4->setText(text("shlxdh"));
    Edit5->setText(text("fhdw"));
    Edit6->setText(text("fhlxdh"));
    const QString ysfs = text("ysfs");
    (ysfs == QStringLiteral("公路")   ? rbys1
     : ysfs == QStringLiteral("铁路") ? rbys2
                                      : rbys3)
        ->setChecked(true);
    const QString jsfs = text("jsfs");
    (jsfs == QStringLiteral("现付")     ? rbjs1
     : jsfs == QStringLiteral("到付")   ? rbjs2
     : jsfs == QStringLiteral("回单付") ? rbjs3
                                        : rbjs4)
        ->setChecked(true);
    Edit7->setText(text("hwbh"));
    Edit8->setText(text("hwmc"));
    ComboBox1->setEditText(text("bzfs"));
    Edit9->setText(number("js"));
    Edit10->setText(number("zl"));
    Edit11->setText(number("tj"));
    Edit17->setText(number("yfje1"));
    ComboBox2->setEditText(text("yfcdf"));
    ComboBox3->setEditText(text("sfxhd"));
    Memo1->setPlainText(text("bzsm"));
    cbfzmc->setEditText(text("sfaddr"));
    Edit13->setText(text("shaddr"));
    Edit14->setText(text("fhaddr"));
    Edit18->setText(text("cphm"));
    Edit19->setText(text("jsyxm"));
    Edit20->setText(text("jsydh"));
    cbcx1->setEditText(text("cx"));
    Edit16->setText(text("hwmc2"));
    Edit15->setText(text("hwbh2"));
    ComboBox5->setEditText(text("bzfs2"));
    Edit21->setText(number("js2"));
    Edit22->setText(number("zl2"));
    cbcx2->setEditText(text("cx2"));
    Edit23->setText(number("yfje2"));
    Edit24->setText(text("smjg"));
    Edit25->setText(text("bxjg"));
    Edit26->setText(text("shjg"));
    Edit27->setText(text("qtjg"));
    // The stored total comes after the boxes whose changes work it out, so it is what shows.
    Edit12->setText(number("yfje"));
    Edit28->setText(number("dshk"));
    ComboBox7->setEditText(jsfs);
    ComboBox8->setEditText(text("jjfs"));
    esgdjh->setText(text("sgdjh"));
    m_storedIid = row.toInt(QStringLiteral("iid"));
}
