#include "frame/loginfm.h"

#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "data/schemaupgrade.h"
#include "frame/formmain.h"
#include "frame/rights.h"
#include "frame/session.h"
#include "platform/password/passwordhash.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton *plainButton(const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *namedLabel(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

Tloginfm::Tloginfm(QWidget *owner)
    : QDialog(owner)
    , Edit1(new QLineEdit)
    , Edit2(new QLineEdit)
    , Edit3(new QLineEdit)
    , spSkinButton3(plainButton(QStringLiteral("登录"), "spSkinButton3"))
    , spSkinButton1(plainButton(QStringLiteral("退出"), "spSkinButton1"))
    , BitBtn1(plainButton(QStringLiteral("登陆"), "BitBtn1"))
    , BitBtn2(plainButton(QStringLiteral("退出"), "BitBtn2"))
    // Names the initial operator only; a password is never shown.
    , lts(namedLabel(QStringLiteral("初始用户代码：admin"), "lts"))
    , Label3(namedLabel(
          QStringLiteral("提示：请先开启数据库，电脑桌面上有一个开启数据库的快捷方式"), "Label3"))
    , Label5(namedLabel(QStringLiteral("双击它就可以开启数据库,数据库开启后，再登录本软件！"),
                        "Label5"))
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("loginfm"));
    setWindowTitle(QStringLiteral("用户登录"));
    // No close box; always on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowStaysOnTopHint);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    fieldlengths::limitBoxes(QStringLiteral("judge"), {{Edit3, "server_name"}});
    BitBtn1->hide();
    BitBtn2->hide();

    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("用户代码：")), 0, 0);
    boxes->addWidget(Edit1, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("口    令:")), 1, 0);
    boxes->addWidget(Edit2, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("服务器电脑名称或IP")), 2, 0);
    boxes->addWidget(Edit3, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(spSkinButton3);
    buttons->addWidget(spSkinButton1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(lts);
    layout->addLayout(buttons);
    layout->addWidget(Label3);
    layout->addWidget(Label5);
    // A dialog border: the size its content needs, nothing the window manager could offer to
    // resize (a sizing handle along the bottom, a maximise box).
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The visible buttons run the hidden ones, which hold the steps.
    connect(spSkinButton3, &QPushButton::clicked, BitBtn1, &QPushButton::click);
    connect(spSkinButton1, &QPushButton::clicked, BitBtn2, &QPushButton::click);
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, &Tloginfm::BitBtn1Click);
    ui::connectGuarded(BitBtn2, &QPushButton::clicked, this, &Tloginfm::BitBtn2Click);
    ui::connectGuarded(Edit1, &QLineEdit::returnPressed, this, &Tloginfm::Edit1Return);
    ui::connectGuarded(Edit2, &QLineEdit::returnPressed, this, &Tloginfm::Edit2Return);

    FailedLoginCount = 0;
    LoginSucceeded = false;

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    ui::connectGuarded(Timer1, &QTimer::timeout, this, &Tloginfm::Timer1Timer);
    Timer1->start();
}

Tloginfm::~Tloginfm() = default;

void Tloginfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void Tloginfm::FormShow()
{
    if (GlobalSettings) {
        Edit3->setText(GlobalSettings->server_name);
        Edit1->setText(GlobalSettings->ss_czy);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Edit1->setFocus();
}

void Tloginfm::Timer1Timer()
{
    Timer1->stop();
    Edit1->setFocus();
}

void Tloginfm::Edit1Return()
{
    if (!Edit1->text().isEmpty())
        Edit2->setFocus();
}

void Tloginfm::Edit2Return()
{
    if (!Edit1->text().isEmpty() && !Edit2->text().isEmpty())
        BitBtn1Click();
}

void Tloginfm::BitBtn2Click()
{
    done(QDialog::Rejected);
    TerminateProgram();
}

void Tloginfm::BitBtn1Click()
{
    schema::UpgradeResult upgraded;
    try {
        dbhouse->adoacccon.close();
        upgraded = dbhouse->openServer(Edit3->text());
    } catch (const schema::UpgradeError &e) {
        // The server was reached: saying the connection is wrong would send the operator astray.
        ui::showMessage(e.message());
        TerminateProgram();
        done(QDialog::Rejected);
        throw SilentAbort{};
    } catch (const Error &) {
        ui::showMessage(QStringLiteral("SQL数据库连接不对！"));
        TerminateProgram();
        done(QDialog::Rejected);
        throw SilentAbort{};
    }
    // Told once, by the start that added the checks; a later start finds nothing to add.
    if (const QString notice
        = schema::rowsOutsideChecksNotice(dbhouse->adoacccon, schema::Database::Business, upgraded);
        !notice.isEmpty())
        ui::notice(notice);
    // Both are remembered in the settings file; text it cannot hold would spoil every save.
    TGlobal::requireStorable(QStringLiteral("服务器电脑名称或IP"), Edit3->text(), Edit3);
    TGlobal::requireStorable(QStringLiteral("用户代码"), Edit1->text(), Edit1);
    // Remembered at once: the end of the run writes it even if this attempt goes no further.
    GlobalSettings->server_name = Edit3->text();

    if (Edit2->text().isEmpty() || Edit1->text().isEmpty()) {
        Edit1->setFocus();
        ui::refuse(QStringLiteral("请输和用户名和密码"));
    }
    if (!tryTextToInt(Edit2->text())) {
        ui::messageBox(QStringLiteral("密码必须为数字值！"), QStringLiteral("提示"));
        Edit2->setFocus();
        throw SilentAbort{};
    }

    Query account(&dbhouse->adoacccon, QStringLiteral("account"));
    account.addSql(QStringLiteral("select * from userk where dm=:tj1 "));
    account.setText(QStringLiteral("tj1"), Edit1->text());
    account.open();
    bool succeeded = false;
    if (account.isEmpty()) {
        ui::showMessage(QStringLiteral("用户或密码输入不对！"));
        account.close();
        ++FailedLoginCount;
    } else {
        CurrentOperatorCode = account.text(QStringLiteral("dm"));
        CurrentOperatorId = account.text(QStringLiteral("userid"));
        CurrentOperatorName = account.text(QStringLiteral("loginuser"));
        CurrentOperatorStation = account.text(QStringLiteral("ckmc"));
        // The exact text: "0123" does not match a password of "123".
        const QString stored = account.text(QStringLiteral("pd"));
        succeeded = password::verifyPassword(Edit2->text(), stored);
        if (!succeeded) {
            ui::showMessage(QStringLiteral("口令错误!,请核对后重新输入！"));
            ++FailedLoginCount;
        } else if (password::needsRehash(stored)) {
            upgradePasswordHash(account.value(QStringLiteral("iid")), stored, Edit2->text());
        }
    }
    finishAttempt(succeeded);
}

// A hash of an earlier form is replaced at the first login that proves the password. The old
// hash is part of the condition, so a password changed meanwhile elsewhere is not overwritten.
void Tloginfm::upgradePasswordHash(const QVariant &iid, const QString &stored, const QString &typed)
{
    Query upgrade(&dbhouse->adoacccon, QStringLiteral("upgrade"));
    upgrade.addSql(QStringLiteral("update userk set pd=:newpd where iid=:iid and pd=:oldpd"));
    upgrade.setText(QStringLiteral("newpd"), password::hashPassword(typed));
    upgrade.setValue(QStringLiteral("iid"), iid);
    upgrade.setText(QStringLiteral("oldpd"), stored);
    upgrade.execute();
}

// What runs after every counted attempt, failed ones included.
void Tloginfm::finishAttempt(bool succeeded)
{
    auto *main = qobject_cast<TFormmain *>(parentWidget());
    if (!main)
        main = Formmain;
    // A failed attempt must not leave anybody's grants in the menu: it returns to its initial
    // state, and only the operator whose password matched gets his grants.
    if (main) {
        if (succeeded)
            ApplyOperatorRights(main->MainMenu1, CurrentOperatorCode);
        else
            ResetOperatorRights(main->MainMenu1);
    }

    bool closeDialog = false;
    if (succeeded) {
        LoginSucceeded = true;
        closeDialog = true;
    } else if (FailedLoginCount >= 3) {
        LoginSucceeded = false;
        closeDialog = true;
    }

    GlobalSettings->ss_czy = Edit1->text();
    // A settings file that cannot be written is reported; the login goes on.
    ui::guarded([] { GlobalSettings->SaveSettings(); });

    if (main) {
        for (const char *name : {"N9", "N4", "n22"}) {
            if (QAction *item = main->menuItem(QLatin1String(name)))
                item->setEnabled(true);
        }
        main->setStatusPanel(1, CurrentOperatorCode);
        main->setStatusPanel(3, dateToText(QDate::currentDate()));
    }
    if (closeDialog)
        done(succeeded ? QDialog::Accepted : QDialog::Rejected);
}

void Tloginfm::closeEvent(QCloseEvent *event)
{
    // Only the window manager closes the dialog this way (it has no close box): like "退出".
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    ui::guarded([this] { BitBtn2Click(); });
}

void Tloginfm::keyPressEvent(QKeyEvent *event)
{
    // Esc must not end the program; "退出" does that.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showLoginDialog(QWidget *owner)
{
    Tloginfm dialog(owner);
    ui::execModal(&dialog);
}
