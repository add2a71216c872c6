/*
 * Builds the modal dialogs of the operator screen and the list of dispatch stations. Helpers make
 * buttons that are not auto-default, masked password boxes limited to the password length, and
 * right-aligned button rows. Each dialog reports its outcome through the code it passes to done:
 * the password dialogs use mrOk, while the rename and station dialogs run the caller's write
 * callback and return mrYes or mrNo. stationChoices reads the station table for the combo boxes.
 */
#include "admin/userdialogs.h"

#include "admin/querysteps.h"
#include "common/keyfilters.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *dialogButton(const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit *passwordBox(const char *name)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    // Each password box is limited to the password length that fieldlengths gives and shows its
    // text masked.
    ui::limitBox(box, fieldlengths::limitOf(fieldlengths::Kind::Password));
    box->setEchoMode(QLineEdit::Password);
    applySignedDecimalFilter(box);
    return box;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

// Both password dialogs show this one hint text beneath their boxes.
const QString passwordHint = QStringLiteral("提示：密码为数字,且最长不超过7位！");

} // namespace

TDialogfm::TDialogfm(QWidget *parent)
    : QDialog(parent)
    , Edit1(passwordBox("Edit1"))
    , BitBtn1(dialogButton(QStringLiteral("确定"), "BitBtn1"))
    , BitBtn2(dialogButton(QStringLiteral("取消"), "BitBtn2"))
{
    setObjectName(QStringLiteral("Dialogfm"));
    setWindowTitle(QStringLiteral("对话输入框"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入密码")));
    layout->addWidget(Edit1);
    layout->addWidget(new QLabel(passwordHint));
    layout->addLayout(buttonRow({BitBtn1, BitBtn2}));
    // done with ui::mrOk, rather than accept, gives the caller the exact code it compares the exec
    // result against.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, &TDialogfm::reject);
    // Enter in an empty box does nothing, so the keyboard never confirms an empty password. The 确定
    // button still closes with mrOk.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (!Edit1->text().isEmpty())
            BitBtn1->click();
    });
}

// QDialog routes both Esc and the close box through reject, so every way out other than 确定 yields
// mrCancel.
void TDialogfm::reject()
{
    done(ui::mrCancel);
}

Tmmlr1_fm::Tmmlr1_fm(QWidget *parent)
    : QDialog(parent)
    , Edit1(passwordBox("Edit1"))
    , Edit2(passwordBox("Edit2"))
    , Edit3(passwordBox("Edit3"))
    , BitBtn1(dialogButton(QStringLiteral("确定"), "BitBtn1"))
{
    setObjectName(QStringLiteral("mmlr1_fm"));
    setWindowTitle(QStringLiteral("密码录入框"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("请输入你的旧密码:"), Edit1);
    form->addRow(QStringLiteral("请确认你的新密码:"), Edit2);
    form->addRow(QStringLiteral("请确认你的新密码:"), Edit3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(passwordHint));
    layout->addLayout(buttonRow({BitBtn1}));
    // Enter moves focus from the old box to the new box to the confirmation box, but only past a
    // box that holds text.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (!Edit1->text().isEmpty())
            Edit2->setFocus();
    });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!Edit2->text().isEmpty())
            Edit3->setFocus();
    });
    // Enter in the confirmation box runs the same checks as the button.
    ui::connectGuarded(Edit3, &QLineEdit::returnPressed, this, &Tmmlr1_fm::BitBtn1Click);
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, &Tmmlr1_fm::BitBtn1Click);
}

void Tmmlr1_fm::BitBtn1Click()
{
    // The checks run in order, and the first one that fails shows its message and focuses its box.
    // For example, with the old password filled, new 123 and confirmation 124, the first three
    // checks pass and the fourth stops on the confirmation box.
    const struct
    {
        QLineEdit *box;
        bool failed;
        const char *message;
    } checks[] = {
        {Edit1, Edit1->text().isEmpty(), "请重输新密码！"},
        {Edit2, Edit2->text().isEmpty(), "请输入新确认密码！"},
        {Edit3, Edit3->text().isEmpty(), "请重输确认密码！"},
        {Edit3, Edit2->text() != Edit3->text(), "新密码与确认密码不相符,请重输！"},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            ui::messageBox(
                QString::fromUtf8(check.message), QStringLiteral("系统"), ui::Icon::Information);
            check.box->setFocus();
            return;
        }
    }
    // The passwords are copied out before closing, and m_handedBack is set only here. A dialog
    // left through the close box therefore reports handedBack false.
    m_oldPassword = Edit1->text();
    m_newPassword = Edit3->text();
    m_handedBack = true;
    done(ui::mrOk);
}

void Tmmlr1_fm::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Esc does not throw the typed passwords away; the close box does.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event and returning keeps QDialog from turning Esc into reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormxgxm::TFormxgxm(QWidget *parent)
    : QDialog(parent)
    , Edit1(new QLineEdit)
    , Edit2(new QLineEdit)
    , BitBtn1(dialogButton(QStringLiteral("确定"), "BitBtn1"))
    , BitBtn2(dialogButton(QStringLiteral("取消"), "BitBtn2"))
{
    setObjectName(QStringLiteral("Formxgxm"));
    setWindowTitle(QStringLiteral("修改操作员姓名"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Only the name is editable; the code is shown for reference.
    Edit1->setReadOnly(true);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    fieldlengths::limitBoxes(QStringLiteral("userk"), {{Edit1, "dm"}, {Edit2, "loginuser"}});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("员工编号"), Edit1);
    form->addRow(QStringLiteral("员工姓名"), Edit2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({BitBtn1, BitBtn2}));
    // write is optional: without one, 确定 only closes with mrYes. If write throws, done is not
    // reached.
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] {
        if (write)
            write();
        done(ui::mrYes);
    });
    connect(BitBtn2, &QPushButton::clicked, this, &TFormxgxm::reject);
}

// Esc, the close box and 取消 all close the dialog with mrNo.
void TFormxgxm::reject()
{
    done(ui::mrNo);
}

TFormxgzdmc::TFormxgzdmc(QWidget *parent)
    : QDialog(parent)
    , eyhmc(new QLineEdit)
    , ComboBox2(new QComboBox)
    , BitBtn1(dialogButton(QStringLiteral("确定"), "BitBtn1"))
    , BitBtn2(dialogButton(QStringLiteral("取消"), "BitBtn2"))
{
    setObjectName(QStringLiteral("Formxgzdmc"));
    setWindowTitle(QStringLiteral("修改所在站点名称"));
    eyhmc->setObjectName(QStringLiteral("eyhmc"));
    eyhmc->setReadOnly(true);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The combo is editable with NoInsert, so a station the clerk types is read through
    // currentText but is never added to the list.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    fieldlengths::limitBoxes(QStringLiteral("userk"), {{eyhmc, "loginuser"}, {ComboBox2, "ckmc"}});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户姓名"), eyhmc);
    form->addRow(QStringLiteral("所在发货站点名称"), ComboBox2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({BitBtn1, BitBtn2}));
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] {
        if (write)
            write();
        done(ui::mrYes);
    });
    connect(BitBtn2, &QPushButton::clicked, this, &TFormxgzdmc::reject);
}

void TFormxgzdmc::reject()
{
    done(ui::mrNo);
}

QStringList stationChoices()
{
    // 所有 is placed first, ahead of the table's rows.
    QStringList choices{QStringLiteral("所有")};
    Query stations(&dbhouse->adoacccon, QStringLiteral("stations"));
    openStatement(stations, QStringLiteral("select * from x_bzfsb order by bzfs "));
    // The loop walks every row in bzfs order. An empty table leaves only the leading entry.
    for (stations.first(); !stations.eof(); stations.next())
        choices.append(stations.text(QStringLiteral("bzfs")));
    stations.close();
    return choices;
}
