#include "frame/formmain.h"

#include "data/dbhouse.h"
#include "data/schemaupgrade.h"
#include "data/startupcheck.h"
#include "frame/commandregistry.h"
#include "frame/menutable.h"
#include "frame/session.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TFormmain *Formmain = nullptr;
int ChildFormTop = 0;
int ChildFormLeft = 0;

void MoveToChildOrigin(QWidget *screen)
{
    QWidget *window = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    if (!window)
        window = screen;
    window->move(ChildFormLeft, ChildFormTop);
}

namespace {

// The client area with the background picture: a calm gradient stretched over the whole area.
// The gradient is laid over the area's own size, not over each repainted rectangle, so a part
// uncovered by a closing child window is painted exactly as the rest.
class BackgroundArea : public QMdiArea
{
protected:
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            QLinearGradient background(0, 0, size.width(), size.height());
            background.setColorAt(0, QColor(0xe8, 0xf0, 0xf8));
            background.setColorAt(1, QColor(0x9c, 0xb8, 0xd4));
            setBackground(background);
        }
        return QMdiArea::viewportEvent(event);
    }
};

} // namespace

TFormmain::TFormmain(QWidget *parent)
    : QMainWindow(parent)
    , Timer1(new QTimer(this))
{
    Formmain = this;
    ui::onFirstShow(this, [this] { FormShow(); });
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(QStringLiteral("Quenlor"));

    mdiArea = new BackgroundArea;
    mdiArea->setObjectName(QStringLiteral("mdiArea"));

    buildMenu();
    buildNavigationPanel();
    buildStatusBar();

    auto *client = new QWidget;
    auto *layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ExPanel1);
    layout->addWidget(mdiArea, 1);
    setCentralWidget(client);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    ui::connectGuarded(Timer1, &QTimer::timeout, this, &TFormmain::Timer1Timer);
    FormCreate();
}

TFormmain::~TFormmain()
{
    if (Formmain == this)
        Formmain = nullptr;
}

void TFormmain::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *current = nullptr;
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        const QString name = QString::fromUtf8(entry.name);
        QAction *action = nullptr;
        if (!entry.parent) {
            current = MainMenu1->addMenu(QString::fromUtf8(entry.caption));
            current->setObjectName(name);
            action = current->menuAction();
        } else if (entry.isSeparator()) {
            action = current->addSeparator();
        } else {
            action = current->addAction(QString::fromUtf8(entry.caption));
            ui::connectGuarded(
                action, &QAction::triggered, this, [this, &entry] { runMenuItem(entry); });
        }
        action->setObjectName(name);
        action->setEnabled(entry.enabled);
        action->setVisible(entry.visible);
    }
    // F1 belongs to the main window's menu, so it works whichever child screen has the focus.
    menuItem(QStringLiteral("N9"))->setShortcut(QKeySequence(Qt::Key_F1));
}

void TFormmain::buildNavigationPanel()
{
    ExPanel1 = new QWidget;
    ExPanel1->setObjectName(QStringLiteral("ExPanel1"));
    ExPanel1->setFixedWidth(146);
    auto *panelLayout = new QVBoxLayout(ExPanel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);

    auto *header = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("导航向导"));
    caption->setObjectName(QStringLiteral("ExPanel1Caption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    rollUpButton = new QToolButton;
    rollUpButton->setObjectName(QStringLiteral("rollUpButton"));
    rollUpButton->setArrowType(Qt::UpArrow);
    rollUpButton->setAutoRaise(true);
    header->addWidget(caption, 1);
    header->addWidget(rollUpButton);
    panelLayout->addLayout(header);

    Pcssz = new QWidget;
    Pcssz->setObjectName(QStringLiteral("Pcssz"));
    auto *buttons = new QVBoxLayout(Pcssz);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (const frame::NavigationButton &entry : frame::navigationButtons()) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption));
        button->setObjectName(QString::fromUtf8(entry.name));
        button->setAutoDefault(false);
        button->setMinimumHeight(36);
        button->setVisible(entry.visible);
        buttons->addWidget(button);
        ui::connectGuarded(
            button, &QPushButton::clicked, this, [this, &entry] { runNavigationButton(entry); });
    }
    buttons->addStretch(1);
    panelLayout->addWidget(Pcssz, 1);
    panelLayout->addStretch(0);

    // The roll-up button folds the panel's buttons away and back.
    connect(rollUpButton, &QToolButton::clicked, this, [this] {
        const bool rollUp = Pcssz->isVisible();
        Pcssz->setVisible(!rollUp);
        rollUpButton->setArrowType(rollUp ? Qt::DownArrow : Qt::UpArrow);
    });
}

void TFormmain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sb1"));
    bar->setSizeGripEnabled(false);
    const int widths[] = {160, 160, 160, 160, 190};
    const QString texts[] = {
        QStringLiteral("当前操作员："), QString(), QStringLiteral("日期："), QString(), QString()};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(texts[i]);
        panel->setObjectName(QStringLiteral("sb1Panel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 0 || i == 2)
            panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel);
        m_statusPanels.append(panel);
    }
}

QAction *TFormmain::menuItem(const QString &name) const
{
    for (QAction *top : MainMenu1->actions()) {
        if (top->objectName() == name)
            return top;
        if (QMenu *items = top->menu()) {
            for (QAction *item : items->actions()) {
                if (item->objectName() == name)
                    return item;
            }
        }
    }
    return nullptr;
}

QPushButton *TFormmain::navigationButton(const QString &name) const
{
    return Pcssz->findChild<QPushButton *>(name);
}

QLabel *TFormmain::statusPanel(int index) const
{
    return m_statusPanels.value(index);
}

void TFormmain::setStatusPanel(int index, const QString &text)
{
    if (QLabel *panel = statusPanel(index))
        panel->setText(text);
}

void TFormmain::SetSystemDateFormats() {}

void TFormmain::FormCreate()
{
    try {
        SetSystemDateFormats();
    } catch (...) {
    }
}

void TFormmain::FormShow()
{
    // Before any database opens: a setting the program cannot use would otherwise show up as a
    // failed or, worse, a wrong connection. Settings read with such values are not written back.
    if (const QString problem = startup::problem(*GlobalSettings); !problem.isEmpty()) {
        ui::showMessage(problem);
        TerminateProgram(exitCodeStartStopped);
        return;
    }
    try {
        dbhouse->bdado.close();
        dbhouse->openLocal();
    } catch (const schema::UpgradeError &e) {
        // Not "bddata error": the file is there, and the operator needs to know what failed.
        ui::showMessage(e.message());
        TerminateProgram(exitCodeStartStopped);
        return;
    } catch (...) {
        ui::showMessage(QStringLiteral("bddata error"));
        // Ends the run before the login timer can fire; the program body still writes the
        // settings on its way out.
        TerminateProgram(exitCodeStartStopped);
        return;
    }
    Timer1->start();
}

void TFormmain::Timer1Timer()
{
    Timer1->stop();
    runLogin(this);
    if (!LoginSucceeded)
        close();
}

QString TFormmain::titleWithScreen() const
{
    const QString own = QStringLiteral("Quenlor");
    if (!mdiArea)
        return own;
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow *window = *it;
        if (!window->isVisible())
            continue;
        if (!window->isMaximized() || window->windowTitle().isEmpty())
            return own;
        return QStringLiteral("%1 - [%2]").arg(own, window->windowTitle());
    }
    return own;
}

void TFormmain::showTitle()
{
    m_titleCheckPending = false;
    const QString title = titleWithScreen();
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TFormmain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A child window that is being closed or freed writes the title it remembers, which may be
    // that of a screen long gone; the title is checked again once the windows have settled.
    if (event->type() == QEvent::WindowTitleChange && !m_titleCheckPending
        && windowTitle() != titleWithScreen()) {
        m_titleCheckPending = true;
        QMetaObject::invokeMethod(this, &TFormmain::showTitle, Qt::QueuedConnection);
    }
}

void TFormmain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        TerminateProgram();
}

void TFormmain::CloseOtherForms()
{
    // Taken once: closing a window changes neither list, since closed windows are freed only
    // after the current event.
    QVector<QPointer<QWidget>> windows;
    for (QMdiSubWindow *child : mdiArea->subWindowList())
        windows.append(child);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != this && window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            windows.append(window);
    }
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            window->close();
    }
}

QWidget *TFormmain::OpenScreen(const QString &command)
{
    if (!frame::isScreenRegistered(command))
        return nullptr;
    CloseOtherForms();
    if (QWidget *open = frame::screenInstance(command))
        return open;
    QWidget *screen = frame::createScreen(command);
    if (screen)
        showChildScreen(screen);
    return screen;
}

void TFormmain::showChildScreen(QWidget *screen)
{
    screen->setAttribute(Qt::WA_DeleteOnClose);
    const Qt::WindowFlags own = screen->windowFlags();
    Qt::WindowFlags flags;
    if (own.testFlag(Qt::CustomizeWindowHint))
        flags = (own & ~Qt::WindowType_Mask) | Qt::SubWindow;
    const bool maximised = screen->windowState().testFlag(Qt::WindowMaximized);
    // Asking for the maximised state in its constructor gave the screen a window of its own on
    // the desktop; a child window needs none. Released here, it is not carried over into the
    // main window first (which the offscreen platform warns about).
    if (QWindow *desktopWindow = screen->windowHandle())
        desktopWindow->destroy();
    QMdiSubWindow *window = mdiArea->addSubWindow(screen, flags);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A screen that closes itself ("返回") takes its child window with it.
    QPointer<QMdiSubWindow> guard(window);
    connect(screen, &QObject::destroyed, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
    if (maximised)
        window->showMaximized();
    else
        window->show();
    screen->setFocus();
}

void TFormmain::runMenuItem(const frame::MenuEntry &entry)
{
    switch (entry.command) {
    case frame::MenuCommand::OpenScreen:
        OpenScreen(QString::fromUtf8(entry.screen));
        break;
    case frame::MenuCommand::OpenManual:
        N9Click();
        break;
    case frame::MenuCommand::Exit:
        n22Click();
        break;
    case frame::MenuCommand::None:
        break;
    }
}

void TFormmain::runNavigationButton(const frame::NavigationButton &button)
{
    if (button.requiredItem) {
        const QAction *item = menuItem(QString::fromUtf8(button.requiredItem));
        if (!item || !item->isEnabled())
            ui::refuse(QStringLiteral("您没有此操作权限"));
    }
    OpenScreen(QString::fromUtf8(button.screen));
}

void TFormmain::N9Click()
{
    const QString folder
        = GlobalSettings ? GlobalSettings->programFolder() : QCoreApplication::applicationDirPath();
    const QString manual = QDir(folder).absoluteFilePath(QString::fromUtf8(frame::manualFileName));
    // A missing manual is simply not opened, without a message.
    if (!QFileInfo(manual).isFile())
        return;
    // Told once the desktop has answered, which on Linux is when xdg-open has finished.
    ui::openPath(manual,
                 QStringLiteral("无法打开操作手册：%1\n"
                                "这台电脑上没有能打开它的程序。请安装能打开 Word（.doc）或 RTF "
                                "文件的程序（例如 LibreOffice Writer），或者在文件夹里找到这个"
                                "文件，用其他程序手动打开。")
                     .arg(QDir::toNativeSeparators(manual)));
}

void TFormmain::n22Click()
{
    close();
}
