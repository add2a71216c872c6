/*
 * Builds the support page: an icon and the product name as a heading, the contact lines, a hidden
 * progress bar and two buttons. The upgrade button shows the bar, moves it through fixed timed
 * steps by way of step, hides it again and then reports that no online upgrade is available. The
 * return button only closes the page. Every wait is multiplied by upgradeDelayScale, so a scale of
 * 0 runs the same sequence without pausing.
 */
#include "admin/zxbz.h"

#include "frame/formmain.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

// Shared by every instance. At 0.5 each wait is halved, so step(2000, 30) sleeps for 1000 ms.
double TFormzxbz::upgradeDelayScale = 1.0;

TFormzxbz::TFormzxbz(QWidget *parent)
    : ChildScreen(parent)
    , BitBtn6(new QPushButton(QStringLiteral("自动升级")))
    , BitBtn3(new QPushButton(QStringLiteral("返回")))
    , pg1(new QProgressBar)
{
    setObjectName(QStringLiteral("Formzxbz"));
    setWindowTitle(QStringLiteral("在线技术支持"));
    // A fixed single border with the system menu and the minimise button; not maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(715, 480);

    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Neither button becomes the default that Enter presses merely because it has focus.
    BitBtn6->setAutoDefault(false);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    pg1->setObjectName(QStringLiteral("pg1"));
    // The bar starts hidden and stays hidden until BitBtn6Click shows it.
    pg1->setRange(0, 100);
    pg1->hide();

    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    auto *product = new QLabel(QStringLiteral("Quenlor"));
    product->setObjectName(QStringLiteral("productName"));
    QFont large = product->font();
    // The heading's font is twice the label's usual size, so a 9-point font becomes 18 points.
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    product->setFont(large);
    auto *head = new QHBoxLayout;
    head->addWidget(picture);
    head->addWidget(product);
    head->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    for (const QString &line : {QStringLiteral("技术支持：请与本软件的供应商联系"),
                                QStringLiteral("服务时间：工作日 9:00-17:30")})
        layout->addWidget(new QLabel(line));
    layout->addWidget(new QLabel(QStringLiteral("提示：需要定制和修改软件的用户请和开发商联系")));
    layout->addStretch(1);
    layout->addWidget(pg1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn6);
    buttons->addWidget(BitBtn3);
    layout->addLayout(buttons);

    ui::connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormzxbz::BitBtn6Click);
    ui::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { close(); });
}

void TFormzxbz::FormShow()
{
    MoveToChildOrigin(this);
}

// Waits on the user-interface thread, then lets only the repaints through, so the bar shows
// each step and no click lands in the middle.
void TFormzxbz::step(int waitMs, int position)
{
    // The sleep blocks the user-interface thread for the whole wait. At scale 1.0 the four steps
    // together take 2000 + 1000 + 700 + 500 = 4200 ms.
    QThread::msleep(static_cast<unsigned long>(waitMs * upgradeDelayScale));
    // A negative position ends the sequence by hiding the bar rather than setting a value.
    if (position >= 0)
        pg1->setValue(position);
    else
        pg1->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormzxbz::BitBtn6Click()
{
    // The range and the value are reset on every click, so a second run starts from 0 again.
    pg1->setMaximum(100);
    pg1->setValue(0);
    pg1->show();
    // Events are processed once before the first 2-second sleep, so the empty bar appears before
    // the thread blocks.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The bar goes to 30, 60 and 100, and the last step hides it before the message box opens.
    step(2000, 30);
    step(1000, 60);
    step(700, 100);
    step(500, -1);
    // Nothing was upgraded, so the page says so instead of claiming an upgrade.
    ui::showMessage(QStringLiteral("当前没有可用的在线升级！"));
}
