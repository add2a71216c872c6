/*
 * Edits a single waybill. The form is built from one table of boxes and fixed at a minimum size,
 * and its station, packaging, vehicle-type, payment and handover lists are filled from dbhouse's
 * adoacccon connection. The freight total in Edit12 is kept in step with the two freight lines and
 * three fee boxes. BitBtn1Click resets the form under a freshly drawn number, while loadWaybill
 * fills it from a stored row and records that row's iid and row_version in m_opened. BitBtn2Click
 * hands the boxes to storeWaybill with m_opened, then either closes the editor after a change or
 * resets it for the next new waybill.
 */
#include "freight/formxztyd.h"

#include "common/datepicker.h"
#include "common/formtable.h"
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
#include "settings/globalsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

void setListItems(QComboBox *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
    // Both the index and the edit text are cleared, so a refill leaves no pick and no typed text
    // from an earlier waybill in an editable list.
    list->setCurrentIndex(-1);
    list->setEditText(QString());
    ui::refitBox(list);
}

// One column of every row of a statement, in the statement's order, on the shared qcx.
QStringList listItems(const QString &statement, const QString &field, const QString &kind = {})
{
    // Each call opens and closes its own query. The default kind is a null string, so :bz is bound
    // only for statements that name it; the station statement passes 到站 or 发站.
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
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops its close
    // button, so 返回 is the one way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The widgets must exist before connectHandlers, which reaches every button and amount box
    // that buildForm creates.
    buildForm();
    connectHandlers();
}

TFormxztyd::~TFormxztyd() = default;

void TFormxztyd::buildForm()
{
    auto *grid = new QGridLayout;
    auto *goods = new QGridLayout;
    auto *fees = new QHBoxLayout;
    auto *driverPhone = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Nothing shows these; their buttons keep their start values or a loaded waybill's.
    auto *transport = new QGroupBox(QStringLiteral("运输方式"), this);
    auto *settlement = new QGroupBox(QStringLiteral("结算方式"), this);
    auto *delivery = new QGroupBox(QStringLiteral("是否送货"), this);
    for (QWidget *group : {transport, settlement, delivery})
        group->hide();
    // The enumerators index the areas vector, so both must stay in the same order. For example,
    // Fees is 2, and {Fees} puts a box into the third area, the fees row layout.
    enum { Grid, Goods, Fees, DriverPhone, Buttons, Transport, Settlement, Delivery };
    const QVector<formtable::Area> areas{{this, grid},
                                         {this, goods},
                                         {this, fees},
                                         {this, driverPhone},
                                         {this, buttons},
                                         {transport},
                                         {settlement},
                                         {delivery}};

    using Box = formtable::Box;
    using W = ui::BoxContent;
    constexpr int hidden = formtable::outOfSight;
    // Lists take an item or any typed text.
    constexpr int typed = Box::FreeText;
    constexpr int checked = Box::Checked;
    // These fixed items belong to the hidden ComboBox2 and ComboBox3. refillLists never touches
    // those two lists, so their items survive every reset.
    const QStringList parties{QStringLiteral("发货方"), QStringLiteral("收货方")};
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    // In the order Tab walks them.
    const QVector<Box> boxes{
        {&Edit1, "Edit1", "日期", {Grid, 0, 1}, W::date()},
        // The number and the arrival station are wider than the telephones under them: they
        // reach into the next label's column.
        {&esgdjh, "esgdjh", "单号", {Grid, 0, 3, 2}, {}, "x_tyb.sgdjh"},
        {&cbfzmc, "cbfzmc", "发站", {Grid, 1, 1}, {}, "x_tyb.sfaddr", typed, 45},
        {&ComboBox4, "ComboBox4", "到站", {Grid, 1, 3, 2}, {}, "x_tyb.toaddr", typed, 45},
        {&Edit3, "Edit3", "收货人姓名", {Grid, 3, 1}, {}, "x_tyb.shdw"},
        {&Edit4, "Edit4", "收货联系电话", {Grid, 3, 3}, {}, "x_tyb.shlxdh"},
        {&Edit13, "Edit13", "收货人地址", {Grid, 3, 5}, {}, "x_tyb.shaddr"},
        {&Edit5, "Edit5", "托运人姓名", {Grid, 4, 1}, {}, "x_tyb.fhdw"},
        {&Edit6, "Edit6", "托运联系电话", {Grid, 4, 3}, {}, "x_tyb.fhlxdh"},
        {&Edit14, "Edit14", "托运人地址", {Grid, 4, 5}, {}, "x_tyb.fhaddr"},
        {&Edit18, "Edit18", "车牌号码", {Grid, 5, 1}, {}, "x_tyb.cphm"},
        // The driver's name is wider than the telephones above it: it reaches into the next
        // label's column, and the driver's telephone follows in the addresses' column, so that
        // the form keeps its width.
        {&Edit19, "Edit19", "驾驶员", {Grid, 5, 3, 2}, {}, "x_tyb.jsyxm"},
        {&Edit20, "Edit20", "驾驶员电话", {DriverPhone}, {}, "x_tyb.jsydh"},
        // Two goods lines under the headings: name, material, packaging, pieces, weight,
        // vehicle type, freight.
        {&Edit8, "Edit8", nullptr, {Goods, 1, 0}, {}, "x_tyb.hwmc"},
        {&Edit7, "Edit7", nullptr, {Goods, 1, 1}, {}, "x_tyb.hwbh"},
        {&ComboBox1, "ComboBox1", nullptr, {Goods, 1, 2}, {}, "x_tyb.bzfs", typed, 22},
        {&Edit9, "Edit9", nullptr, {Goods, 1, 3}, {}, "x_tyb.js"},
        {&Edit10, "Edit10", nullptr, {Goods, 1, 4}, {}, "x_tyb.zl"},
        {&cbcx1, "cbcx1", nullptr, {Goods, 1, 5}, {}, "x_tyb.cx", typed, 33},
        {&Edit17, "Edit17", nullptr, {Goods, 1, 6}, {}, "x_tyb.yfje1"},
        {&Edit16, "Edit16", nullptr, {Goods, 2, 0}, {}, "x_tyb.hwmc2"},
        {&Edit15, "Edit15", nullptr, {Goods, 2, 1}, {}, "x_tyb.hwbh2"},
        {&ComboBox5, "ComboBox5", nullptr, {Goods, 2, 2}, {}, "x_tyb.bzfs2", typed, 22},
        {&Edit21, "Edit21", nullptr, {Goods, 2, 3}, {}, "x_tyb.js2"},
        {&Edit22, "Edit22", nullptr, {Goods, 2, 4}, {}, "x_tyb.zl2"},
        {&cbcx2, "cbcx2", nullptr, {Goods, 2, 5}, {}, "x_tyb.cx2", typed, 33},
        {&Edit23, "Edit23", nullptr, {Goods, 2, 6}, {}, "x_tyb.yfje2"},
        {&Edit24, "Edit24", "声明价格", {Fees}, {}, "x_tyb.smjg"},
        {&Edit25, "Edit25", "保险费", {Fees}, {}, "x_tyb.bxjg"},
        {&Edit26, "Edit26", "送货费", {Fees}, {}, "x_tyb.shjg"},
        {&Edit27, "Edit27", "其他费用", {Fees}, {}, "x_tyb.qtjg"},
        {&Edit12, "Edit12", "运费合计", {Fees}, {}, "x_tyb.yfje"},
        {&comje, "comje", "计算运费", {Fees}},
        {&ComboBox7, "ComboBox7", "付款方式", {Grid, 8, 1}, {}, "x_tyb.jsfs", typed, 22},
        {&Edit28, "Edit28", "代收货款", {Grid, 8, 3}, {}, "x_tyb.dshk"},
        {&ComboBox8, "ComboBox8", "交接方式", {Grid, 8, 5}, {}, "x_tyb.jjfs", typed, 22},
        {&Memo1, "Memo1", "备注说明", {Grid, 9, 1}, {}, "x_tyb.bzsm"},
        {&BitBtn6, "BitBtn6", "打印预览", {Buttons}},
        {&BitBtn1, "BitBtn1", "重填", {Buttons}},
        {&BitBtn2, "BitBtn2", "保存", {Buttons}},
        {&BitBtn3, "BitBtn3", "返回", {Buttons}},
        {&cb1, "cb1", "点“保存”按钮打印", {Buttons}},
        {&BitBtn5, "BitBtn5", "报表设计", {Buttons}},
        {&Edit2, "Edit2", nullptr, {hidden}, {}, nullptr, Box::ReadOnly},
        {&rbys1, "rbys1", "公路", {Transport}, {}, nullptr, checked},
        {&rbys2, "rbys2", "铁路", {Transport}},
        {&rbys3, "rbys3", "航空", {Transport}},
        {&rbjs1, "rbjs1", "现付", {Settlement}, {}, nullptr, checked},
        {&rbjs2, "rbjs2", "到付", {Settlement}},
        {&rbjs3, "rbjs3", "回单付", {Settlement}},
        {&rbjs4, "rbjs4", "月结", {Settlement}},
        {&rbsh1, "rbsh1", "是", {Delivery}, {}, nullptr, checked},
        {&rbsh2, "rbsh2", "否", {Delivery}},
        {&Edit11, "Edit11", nullptr, {hidden}, {}, "x_tyb.tj"},
        {&ComboBox2, "ComboBox2", nullptr, {hidden}, {}, "x_tyb.yfcdf", typed, 22, parties},
        {&ComboBox3, "ComboBox3", nullptr, {hidden}, {}, "x_tyb.sfxhd", typed, 22, yesNo},
        {&prt, "prt", "prt", {hidden}},
    };
    // The two blue hints sit in grid row 2, under the departure and arrival station lists. The
    // Goods row 0 notes head the columns of both goods lines.
    const QVector<formtable::Note> notes{
        {"(可以直接输入)", {Grid, 2, 1}, "blue"},
        {"(可以直接输入)", {Grid, 2, 3}, "blue"},
        {"货物名称", {Goods, 0, 0}},
        {"物料规格", {Goods, 0, 1}},
        {"包装", {Goods, 0, 2}},
        {"件数", {Goods, 0, 3}},
        {"重量(kg)", {Goods, 0, 4}},
        {"车型", {Goods, 0, 5}},
        {"运费", {Goods, 0, 6}},
    };
    // Each picker is placed beside the box whose object name it gives, so those names must match
    // the names in the boxes table above.
    const QVector<formtable::Picker> pickers{
        {&BitBtn4, "BitBtn4", "Edit1", formtable::Picker::Always},
        {&BitBtn9, "BitBtn9", "Edit18", formtable::Picker::Always},
        {&BitBtn7, "BitBtn7", "Edit3"},
        {&BitBtn8, "BitBtn8", "Edit5"},
        {&BitBtn10, "BitBtn10", "Edit8"},
        {&BitBtn11, "BitBtn11", "Edit16"},
    };
    formtable::build(this, {areas, boxes, pickers, notes});
    // Grid rows 6 and 7 hold no boxes of their own. The goods and fees layouts span all six
    // columns there, and the driver's telephone goes into row 5, column 5.
    grid->addLayout(driverPhone, 5, 5);
    grid->addLayout(goods, 6, 0, 1, 6);
    grid->addLayout(fees, 7, 0, 1, 6);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    // The form's own size, wider where its boxes need more to show what they hold.
    const QSize needed = layout->totalMinimumSize();
    // The floor is 1121 by 570. If the layout needs 1200 pixels of width, the form becomes 1200
    // wide and stays 570 high; it cannot be resized afterwards.
    setFixedSize(qMax(1121, needed.width()), qMax(570, needed.height()));

    ui::disableAutoDefaultButtons(this);
    // "返回" is the way out: a stray Esc must not throw away a typed waybill.
    ui::ignoreEscape(this);
    // Piece counts, weights, volume, the total, the freight lines, three fees and the collected
    // payment take only signed decimal text.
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
    // comje is the 计算运费 button, and it runs the same total as the amount boxes do.
    connectGuarded(comje, &QPushButton::clicked, this, &TFormxztyd::comjeClick);
    // Every change of a freight or fee box, the program's own included, works out the total.
    for (QLineEdit *amount : {Edit17, Edit23, Edit25, Edit26, Edit27})
        connectGuarded(amount, &QLineEdit::textChanged, this, &TFormxztyd::comjeClick);
    // Picker buttons run their handlers through setAction rather than through a connectGuarded
    // clicked signal.
    BitBtn4->setAction([this] { BitBtn4Click(); });
    BitBtn9->setAction([this] { BitBtn9Click(); });
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
    BitBtn10->setAction([this] { BitBtn10Click(); });
    BitBtn11->setAction([this] { BitBtn11Click(); });
}

void TFormxztyd::showEvent(QShowEvent *event)
{
    // The base show runs first, so the dialog is on screen even when FormShow fails under its
    // guard.
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TFormxztyd::FormShow()
{
    // Only the exact setting 是 checks the box; any other stored value leaves it unchecked.
    cb1->setChecked(GlobalSettings->ss_qydy == QStringLiteral("是"));
}

void TFormxztyd::cb1Click()
{
    // The choice is written and saved at once, so the next editor opened reads it in FormShow.
    GlobalSettings->ss_qydy = cb1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    GlobalSettings->SaveSettings();
}

void TFormxztyd::refillLists()
{
    // One statement serves both station lists. The bound bz value selects the arrival rows or the
    // departure rows of w_jsaddrb, each sorted by name.
    const QString stations
        = QStringLiteral("select * from w_jsaddrb where bz= :bz order by jsaddr ");
    setListItems(ComboBox4, listItems(stations, QStringLiteral("jsaddr"), QStringLiteral("到站")));
    setListItems(cbfzmc, listItems(stations, QStringLiteral("jsaddr"), QStringLiteral("发站")));
    // Packaging and vehicle types are each read once and given to both goods lines, so line one
    // and line two offer the same items.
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
    // The number is drawn before anything is cleared. If drawing fails, the form and m_opened are
    // left as they were.
    const QString number = NextWaybillNumber(sessionInputs());
    // With no held version, the next save inserts a waybill instead of replacing one.
    m_opened = {};
    Edit2->setText(number);
    esgdjh->setText(number);
    Edit1->setText(dateToText(QDate::currentDate()));
    // Edit12 is not one of the amounts that trigger comjeClick, so clearing it here starts no
    // total.
    for (QLineEdit *box : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        box->clear();
    Memo1->clear();
    // Refilling also empties the typed text of the station, packaging, vehicle-type, payment and
    // handover lists.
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
    // With all five amounts empty, every amount is skipped, and Edit12 shows the total of nothing.
    comjeClick();
}

// The sum covers both freight lines (Edit17, Edit23) plus insurance, delivery and other fees
// (Edit25 to Edit27). The declared price in Edit24 is not added. For example, 120.5 and 30 make
// 150.5.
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
        // Each amount is rounded to cents before it is added, so the total is a sum of cent
        // values.
        total += Money::rounded(*value);
    }
    // Added in cents: 0.1 and 0.2 make 0.3.
    Edit12->setText(floatToText(total.toDouble()));
}

void TFormxztyd::fillEmptyNumbers()
{
    // Empty number boxes get a visible 0 before waybillFromBoxes converts them. textToFloat and
    // Money::ofBox therefore never meet an empty box on a save.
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
    // Fields are read straight from the boxes. The payment way comes from ComboBox7's text; the
    // hidden settlement radios are not read.
    Waybill w;
    w.djh = Edit2->text();
    w.drq = textToDate(Edit1->text());
    w.toaddr = ComboBox4->currentText();
    // Delivery is 是 only while rbsh1 is checked. Transport falls to 航空 whenever neither of the
    // first two radios is checked.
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
    // Money amounts carry a caption naming the box they came from, passed to Money::ofBox with the
    // box.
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
    // The checks run in order: date, arrival station, then goods name. The date and goods checks
    // move the cursor to the box they refuse.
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
    StoredWaybill stored;
    try {
        // m_opened tells storeWaybill which stored version, if any, this save replaces.
        stored = storeWaybill(sessionInputs(), waybill, m_opened);
    } catch (const DocumentChanged &changed) {
        // The signal goes out before the refusal, so the listener hears that the stored waybill
        // changed elsewhere. m_opened keeps its old version.
        emit waybillChangedElsewhere();
        ui::refuse(changed.message());
    }
    // From here on the waybill is stored: saving it again updates this version, adds no copy.
    m_opened = stored.held;
    // The stored numbers can differ from the typed ones when the number was taken, so both boxes
    // take them before printing. The print reads the form and shows the number actually stored.
    Edit2->setText(stored.djh);
    esgdjh->setText(stored.sgdjh);

    // A failed print does not undo the save; its error is shown and the save finishes.
    if (cb1->isChecked())
        ui::guarded([this] { prtClick(); });

    // A change reports 修改成功. A new waybill stored under a different number gets a second line
    // naming that number.
    QString message = QStringLiteral("保存成功！");
    if (!stored.inserted)
        message = QStringLiteral("修改成功！");
    else if (stored.renumbered)
        message += QStringLiteral("\n单号已被其他托运单占用，本单已存为 %1").arg(stored.djh);
    // A waybill opened for change closes the editor; a new one makes room for the next.
    if (!stored.inserted) {
        // A change shows its message and then closes the editor. A new waybill is reset first,
        // under a new number, so the message appears over an empty form.
        ui::showMessage(message);
        accept();
    } else {
        BitBtn1Click();
        ui::showMessage(message);
    }
    // The signal is last, after the editor has closed or been reset. Its second argument is true
    // only when a stored waybill was replaced.
    emit waybillStored(stored.djh, !stored.inserted);
}

void TFormxztyd::BitBtn3Click()
{
    reject();
}

void TFormxztyd::BitBtn6Click()
{
    // Preview and prtClick differ only in the flag passed to printWaybill; both pass the session's
    // operator name.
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
    // The chosen date is written into Edit1.
    pickDate(Edit1);
}

void TFormxztyd::BitBtn9Click()
{
    Query *q = dbhouse->qdcty;
    // The guard closes qdcty on every way out, including when no vehicle is chosen or the dialog
    // fails.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdcld dialog(this);
    // The search starts from the plate typed so far. A chosen row fills plate, driver (czxm) and
    // telephone, then moves the cursor to the first goods name.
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
    // The lookup searches with the text already in the name box.
    UnitLookup lookup = lookupUnit(this, kind, box->text());
    // A new party is simply typed on: no message, the cursor moves on.
    if (lookup.result == UnitLookupResult::NoRows)
        focusWhenNone->setFocus();
    return std::move(lookup.chosen);
}

void TFormxztyd::BitBtn7Click()
{
    // A chosen consignee fills name, telephone and address, in Edit3, Edit4 and Edit13.
    const std::optional<LookupRow> unit = pickUnit(UnitKind::Consignee, Edit3, Edit4);
    if (!unit)
        return;
    Edit3->setText(unit->text(QStringLiteral("dwmc")));
    Edit4->setText(unit->text(QStringLiteral("lxdh")));
    Edit13->setText(unit->text(QStringLiteral("addr")));
}

void TFormxztyd::BitBtn8Click()
{
    // A chosen consignor fills Edit5, Edit6 and Edit14 in the same way.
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
    // As with the vehicle lookup, qdchw is closed on every way out of the pick.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdchwxx dialog(this);
    const std::optional<LookupRow> goods = dialog.searchAndChoose(nameBox->text());
    if (!goods)
        return;
    nameBox->setText(goods->text(QStringLiteral("hwmc")));
    // Only the name and specification boxes of the given line are filled; pieces, weight and
    // freight stay as typed.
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
    // Numeric fields pass through floatToText, so stored numbers show in the same text form the
    // total uses.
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
    // Setting Edit17, Edit23 and the three fee boxes each starts comjeClick with whatever the
    // boxes hold at that moment.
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
    // Recording the row's iid and version last means a later save replaces that stored version
    // only, and fails with DocumentChanged if the stored waybill has moved on since.
    m_opened = {row.toInt(QStringLiteral("iid")), row.toInt(QStringLiteral("row_version"))};
}
