/*
 * Builds the "修改信息" dialog, which lays out the line boxes two to a row, each with a caption. Box
 * lengths are limited to the dd_rkmxbls columns. "确定" reads the four amounts as Money, checks the
 * line with requireLineFits, stores the amounts and closes with mrYes. "取消", Esc and the close box
 * all close with mrNo. limitLineBoxes finds the boxes by object name, so any form whose boxes
 * share these names can use it.
 */
#include "logistics/formrkxg.h"

#include "common/money.h"
#include "data/fieldlengths.h"
#include "logistics/logisticsbill.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each logical column takes two grid columns, one for the caption and one for the box. For
// example, row 2 and column 1 place the label at (2,2) and the box at (2,3).
template<typename Box>
Box *addBox(QGridLayout *grid, int row, int column, const QString &name, const QString &label)
{
    auto *box = new Box;
    box->setObjectName(name);
    auto *caption = new QLabel(label);
    // The buddy makes the label's mnemonic move focus to the box.
    caption->setBuddy(box);
    grid->addWidget(caption, row, column * 2);
    grid->addWidget(box, row, column * 2 + 1);
    return box;
}

} // namespace

// The pairs map box object names to dd_rkmxbls columns, for example "Edit12" to "sl".
void limitLineBoxes(QWidget *form)
{
    static const std::pair<const char *, const char *> boxColumns[] = {{"Edit22", "fhr"},
                                                                       {"Edit23", "fhrdh"},
                                                                       {"Edit24", "shr"},
                                                                       {"Edit25", "shrdh"},
                                                                       {"eshaddr", "khdz"},
                                                                       {"cbdzmc", "dzmc"},
                                                                       {"Edit12", "sl"},
                                                                       {"Edit26", "zl"},
                                                                       {"Edit14", "xfje"},
                                                                       {"etfje", "tfje"},
                                                                       {"ehfje", "hfje"},
                                                                       {"cbzzzmc", "zzmc"},
                                                                       {"Edit17", "dsje"}};
    for (const auto &[name, column] : boxColumns) {
        // A name that is not among the form's children is skipped, so a form holding only some of
        // these boxes can still call this.
        if (auto *box = form->findChild<QWidget *>(QLatin1String(name)))
            fieldlengths::fitBox(box, QStringLiteral("dd_rkmxbls"), QLatin1String(column));
    }
}

TFormrkxg::TFormrkxg(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formrkxg"));
    setWindowTitle(QStringLiteral("修改信息"));

    auto *group = new QGroupBox(QStringLiteral("输入一行记录"), this);
    auto *grid = new QGridLayout(group);
    Edit22 = addBox<QLineEdit>(grid, 0, 0, QStringLiteral("Edit22"), QStringLiteral("发货人"));
    Edit23 = addBox<QLineEdit>(grid, 0, 1, QStringLiteral("Edit23"), QStringLiteral("发货电话"));
    Edit24 = addBox<QLineEdit>(grid, 1, 0, QStringLiteral("Edit24"), QStringLiteral("收货人"));
    Edit25 = addBox<QLineEdit>(grid, 1, 1, QStringLiteral("Edit25"), QStringLiteral("收货电话"));
    eshaddr = addBox<QLineEdit>(grid, 2, 0, QStringLiteral("eshaddr"), QStringLiteral("收货地址"));
    cbdzmc = addBox<QComboBox>(grid, 2, 1, QStringLiteral("cbdzmc"), QStringLiteral("到站名称"));
    Edit6 = addBox<QLineEdit>(grid, 3, 0, QStringLiteral("Edit6"), QStringLiteral("货物编号"));
    Edit7 = addBox<QLineEdit>(grid, 3, 1, QStringLiteral("Edit7"), QStringLiteral("货物名称"));
    Edit12 = addBox<QLineEdit>(grid, 4, 0, QStringLiteral("Edit12"), QStringLiteral("件数"));
    Edit26 = addBox<QLineEdit>(grid, 4, 1, QStringLiteral("Edit26"), QStringLiteral("吨数"));
    Edit14 = addBox<QLineEdit>(grid, 5, 0, QStringLiteral("Edit14"), QStringLiteral("现付金额"));
    etfje = addBox<QLineEdit>(grid, 5, 1, QStringLiteral("etfje"), QStringLiteral("提付金额"));
    ehfje = addBox<QLineEdit>(grid, 6, 0, QStringLiteral("ehfje"), QStringLiteral("回付金额"));
    cbzzzmc
        = addBox<QComboBox>(grid, 6, 1, QStringLiteral("cbzzzmc"), QStringLiteral("中转站名称"));
    Edit17 = addBox<QLineEdit>(grid, 7, 0, QStringLiteral("Edit17"), QStringLiteral("代收"));
    Edit3 = addBox<QLineEdit>(grid, 7, 1, QStringLiteral("Edit3"), QStringLiteral("备注"));
    // Both combo boxes are editable, so a station that is not in the list can be typed.
    for (QComboBox *list : {cbdzmc, cbzzzmc}) {
        list->setEditable(true);
        list->setMinimumWidth(160);
    }
    // The goods number and name are read-only and greyed, so this dialog shows them but never
    // changes them.
    for (QLineEdit *fixed : {Edit6, Edit7}) {
        fixed->setReadOnly(true);
        fixed->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    }
    limitLineBoxes(this);
    // Remarks and the goods fields are not in limitLineBoxes' table, so they are limited here
    // against the same scratch table.
    fieldlengths::limitBoxes(QStringLiteral("dd_rkmxbls"),
                             {{Edit3, "bzsm"}, {Edit6, "spbh"}, {Edit7, "spmc"}});

    BitBtn1 = ui::newButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn2 = ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] {
        // An amount too large is refused while the dialog still holds what was typed.
        const std::pair<QLineEdit *, QString> amounts[] = {{Edit14, QStringLiteral("现付金额")},
                                                           {etfje, QStringLiteral("提付金额")},
                                                           {ehfje, QStringLiteral("回付金额")},
                                                           {Edit17, QStringLiteral("代收")}};
        // values[0..3] are filled in the order xfje, tfje, hfje, dsje. If ofBox or requireLineFits
        // throws, m_amounts keeps its old values and done is never reached, so the dialog stays
        // open.
        Money values[4];
        Money *value = values;
        for (const auto &[box, caption] : amounts)
            *value++ = Money::ofBox(box, caption);
        requireLineFits(values[0], values[1], values[2], values[3]);
        // The order of the initializer follows the fields of Amounts.
        m_amounts = {values[0], values[1], values[2], values[3]};
        done(ui::mrYes);
    });
    // "取消" reads nothing, so it needs no guarded connection.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ui::mrNo); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its contents and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::disableAutoDefaultButtons(this);
}

// Esc and the window's close box cancel like "取消".
void TFormrkxg::reject()
{
    // Calls done(mrNo) instead of the base QDialog::reject, which would set QDialog::Rejected.
    // This gives the caller the same result code as "取消".
    done(ui::mrNo);
}
