/*
 * A fixed-size dialog that records one receipt against a waybill. fillFromWaybill copies the
 * waybill's number, consignor and amounts into read-only boxes and proposes the next receipt
 * number. FormShow loads the payment methods from dd_fzb on the first show, and the operator
 * enters the amount, summary and date. Saving checks the required boxes and converts every input
 * into a ReceiptEntry. It then stores it through storeReceipt, which may give it another number,
 * learns the summary, emits receiptStored and closes with mrOk. Without fillFromWaybill, the
 * waybill and customer boxes stay empty and any save is refused.
 */
#include "accounts/formxzysk.h"

#include "accounts/formdczyxx.h"
#include "accounts/receipts.h"
#include "common/datepicker.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "platform/error.h"
#include "platform/sql/likepattern.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QLineEdit *newBox(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Refuses the save with its message, leaving the focus on the box that needs it.
void refuseEmpty(const QString &text, const QString &message, QWidget *focus = nullptr)
{
    // ui::refuse must end the save, because spSkinButton1Click goes on to its next check whenever
    // this returns.
    if (!text.isEmpty())
        return;
    if (focus)
        focus->setFocus();
    ui::refuse(message);
}

} // namespace

TFormxzysk::TFormxzysk(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formxzysk"));
    setWindowTitle(QStringLiteral("新增运费应收款"));
    // FormShow runs on the first show only, so the payment methods are loaded once per dialog.
    ui::onFirstShow(this, [this] { FormShow(); });
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Edit1 = newBox(this, "Edit1", true);
    Edit12 = newBox(this, "Edit12", true);
    Edit4 = newBox(this, "Edit4", true);
    Edit5 = newBox(this, "Edit5", true);
    Edit2 = newBox(this, "Edit2", true);
    eyfcdf = newBox(this, "eyfcdf", true);
    Edit3 = newBox(this, "Edit3");
    Edit6 = newBox(this, "Edit6", true);
    Edit7 = newBox(this, "Edit7");
    ComboBox5 = new QComboBox(this);
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->setEditable(true);
    // FormShow clears these items and loads the list from dd_fzb, so they show only until the
    // first show.
    ComboBox5->addItems({QStringLiteral("现金"),
                         QStringLiteral("打卡"),
                         QStringLiteral("微信"),
                         QStringLiteral("支付宝")});
    Edit9 = newBox(this, "Edit9");
    BitBtn2 = newButton(this, "BitBtn2", QStringLiteral("结清"));
    Edit8 = newBox(this, "Edit8");
    BitBtn4 = newButton(this, "BitBtn4", QStringLiteral("选择"));
    Edit10 = newBox(this, "Edit10");
    BitBtn1 = newButton(this, "BitBtn1", QStringLiteral(">>>"));
    spSkinButton1 = newButton(this, "spSkinButton1", QStringLiteral("保存"));
    spSkinButton2 = newButton(this, "spSkinButton2", QStringLiteral("返回"));
    spSkinButton3 = newButton(this, "spSkinButton3", QStringLiteral("打印预览"));
    BitBtn3 = newButton(this, "BitBtn3", QString());

    auto *grid = new QGridLayout;
    int row = 0;
    // Each call puts a caption, a box and an optional button on the next grid row. It returns the
    // label so that hidden rows can hide their label too.
    auto addRow = [&](const QString &caption, QWidget *box, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
        return label;
    };
    addRow(QStringLiteral("托运单号"), Edit1);
    addRow(QStringLiteral("总运费金额"), Edit12);
    addRow(QStringLiteral("本单据总欠款"), Edit4);
    addRow(QStringLiteral("本单已收款"), Edit5);
    addRow(QStringLiteral("客户名称"), Edit2);
    addRow(QStringLiteral("运费承担方"), eyfcdf);
    Label3 = addRow(QStringLiteral("车牌号码"), Edit3);
    addRow(QStringLiteral("自动单号"), Edit6);
    Label7 = addRow(QStringLiteral("手工单号"), Edit7);
    addRow(QStringLiteral("结算方式"), ComboBox5);
    addRow(QStringLiteral("本次收款金额"), Edit9, BitBtn2);
    addRow(QStringLiteral("收款摘要"), Edit8, BitBtn4);
    addRow(QStringLiteral("登记日期"), Edit10, BitBtn1);
    // The plate and manual-number labels, Edit7 and the two extra buttons never show. Edit3 is
    // hidden later by fillFromWaybill, yet it still feeds entry.phone.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{Label3, Label7, Edit7, spSkinButton3, BitBtn3})
        hidden->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {spSkinButton1, spSkinButton2, spSkinButton3, BitBtn3})
        buttons->addWidget(button);
    ui::fitBox(Edit10, ui::BoxContent::date());
    // The waybill's values, as wide as it holds them.
    fieldlengths::limitBoxes(QStringLiteral("x_tyb"),
                             {{Edit1, "djh"},
                              {Edit12, "yfje"},
                              {Edit4, "wfkje"},
                              {Edit5, "yfkje"},
                              {Edit2, "fhdw"},
                              {eyfcdf, "yfcdf"}});
    // The inputs the operator types or fills take the lengths of dd_hkb's columns.
    fieldlengths::limitBoxes(
        QStringLiteral("dd_hkb"),
        {{Edit6, "zddh"}, {Edit3, "lxdh"}, {ComboBox5, "skfs"}, {Edit9, "hkje"}, {Edit8, "zy"}});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Together with the fixed-size hint, this makes the dialog follow its layout's size and stay
    // unresizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::disableAutoDefaultButtons(this);

    using ui::connectGuarded;
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &TFormxzysk::BitBtn4Click);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormxzysk::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormxzysk::BitBtn2Click);
    connectGuarded(spSkinButton1, &QPushButton::clicked, this, &TFormxzysk::spSkinButton1Click);
    connectGuarded(spSkinButton2, &QPushButton::clicked, this, &TFormxzysk::spSkinButton2Click);
}

void TFormxzysk::fillFromWaybill(const Query &waybills)
{
    Edit1->setText(waybills.text(QStringLiteral("djh")));
    Edit2->setText(waybills.text(QStringLiteral("fhdw")));
    // The bearer is set to 发货方 rather than read from the waybill, and it is saved as entry.bearer.
    eyfcdf->setText(QStringLiteral("发货方"));
    Edit3->clear();
    Edit3->hide();
    // The amounts are held as text; only Edit9 is parsed when saving, and BitBtn2 copies Edit4's
    // text into it.
    Edit4->setText(floatToText(waybills.toFloat(QStringLiteral("wfkje"))));
    Edit12->setText(floatToText(waybills.toFloat(QStringLiteral("yfje"))));
    Edit5->setText(floatToText(waybills.toFloat(QStringLiteral("yfkje"))));
    // This number is only proposed. storeReceipt may store the receipt under another number if
    // this one is taken in the meantime, and the save message then reports it.
    Edit6->setText(NextReceiptNumber(sessionInputs()));
    Edit9->clear();
    Edit8->clear();
    Edit10->setText(dateToText(QDate::currentDate()));
}

void TFormxzysk::FormShow()
{
    // A local query over adoacccon, closed by the guard on any exit, leaves the data module's
    // shared queries untouched.
    Query q(&dbhouse->adoacccon, QStringLiteral("FormShow"));
    const auto closeQuery = qScopeGuard([&q] { q.close(); });
    q.close();
    q.setSql(QStringLiteral("select * from dd_fzb where bz= :bz order by nr "));
    q.setText(QStringLiteral("bz"), QStringLiteral("付款方式"));
    q.open();
    ComboBox5->clear();
    // The items follow nr order. The edit text is then set to 现金 whether or not that item was
    // loaded, and since the box is editable any text can be saved.
    for (q.first(); !q.eof(); q.next())
        ComboBox5->addItem(q.text(QStringLiteral("nr")));
    ComboBox5->setEditText(QStringLiteral("现金"));
}

void TFormxzysk::BitBtn4Click()
{
    Query *q = dbhouse->qzy;
    // The guard closes the shared qzy on every path, including after the lookup dialog, which
    // works on this same query.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    q->close();
    q->setSql(
        QStringLiteral("select * from x_zyb where zymc like :zymc escape '\\' order by zymc "));
    q->setText(QStringLiteral("zymc"), likepattern::startsWith(Edit8->text()));
    q->open();
    // No match leaves Edit8 as typed, and exactly one match is taken at once. For example, typing
    // 运 with 运费 as the only stored summary starting with it fills in 运费. More matches open
    // TFormdczyxx.
    if (q->isEmpty())
        return;
    if (q->recordCount() == 1) {
        Edit8->setText(q->text(QStringLiteral("zymc")));
        return;
    }
    TFormdczyxx lookup(this);
    // choose gives nothing on cancel, leaving Edit8 as typed.
    if (const std::optional<LookupRow> summary = lookup.choose())
        Edit8->setText(summary->text(QStringLiteral("zymc")));
}

void TFormxzysk::BitBtn1Click()
{
    pickDate(Edit10);
}

void TFormxzysk::BitBtn2Click()
{
    // 结清 copies the outstanding amount's text unchanged as this receipt's amount.
    Edit9->setText(Edit4->text());
}

void TFormxzysk::spSkinButton1Click()
{
    // The order decides which message shows when several boxes are empty. The first two checks
    // move no focus because their boxes are read-only.
    refuseEmpty(Edit1->text(), QStringLiteral("托运单号不能为空！"));
    refuseEmpty(Edit2->text(), QStringLiteral("客户名称不能为空！"));
    refuseEmpty(ComboBox5->currentText(), QStringLiteral("结算方式不能为空！"), ComboBox5);
    refuseEmpty(Edit9->text(), QStringLiteral("本次收金额不能为空！"), Edit9);
    refuseEmpty(Edit10->text(), QStringLiteral("登记日期不能为空！"), Edit10);
    // The owed and received boxes are filled with 0 only for display; neither goes into the entry
    // below.
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0"));

    // Everything is converted before the first write.
    ReceiptEntry entry;
    entry.number = Edit6->text();
    entry.waybill = Edit1->text();
    entry.summary = Edit8->text();
    entry.amount = Money::ofBox(Edit9, QStringLiteral("本次收款金额"));
    entry.date = textToDate(Edit10->text());
    entry.payer = Edit2->text();
    entry.phone = Edit3->text();
    entry.method = ComboBox5->currentText();
    entry.bearer = eyfcdf->text();

    const SaveInputs inputs = sessionInputs();
    // storeReceipt returns the number it actually used, which goes into Edit6 and is compared
    // below.
    const QString stored = storeReceipt(inputs, entry);
    Edit6->setText(stored);
    // Edit8 is never checked, so the summary passed here may be empty.
    learnSummary(inputs.business, entry.summary);

    // The receipt is stored: a failed refresh of the receipts list must not keep the dialog
    // open for a second save.
    ui::guarded([&] { emit receiptStored(stored); });
    // A differing number means another receipt took the proposed one, and the message names the
    // number actually stored.
    if (stored == entry.number)
        ui::showMessage(QStringLiteral("数据保存成功！"));
    else
        ui::showMessage(
            QStringLiteral("数据保存成功！\n单号已被其他收款占用，本笔收款已存为 %1").arg(stored));
    // mrOk tells the caller that a receipt was stored; the return button gives mrCancel.
    done(ui::mrOk);
}

void TFormxzysk::spSkinButton2Click()
{
    done(ui::mrCancel);
}
