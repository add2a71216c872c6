#include "frame/formmain.h"

#include "data/dbhouse.h"
#include "frame/session.h"
#include "platform/ui/guard.h"

#include <QApplication>

TFormmain *Formmain = nullptr;

TFormmain::TFormmain(QWidget *parent)
    : QMainWindow(parent)
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(ui::applicationTitle());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
    FormCreate();
}

TFormmain::~TFormmain()
{
    if (Formmain == this)
        Formmain = nullptr;
}

void TFormmain::SetSystemDateFormats() {}

void TFormmain::FormCreate()
{
    try {
        SetSystemDateFormats();
    } catch (...) {
    }
}

void TFormmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded([this] { FormShow(); });
}

void TFormmain::FormShow()
{
    try {
        dbhouse->bdado.close();
        dbhouse->openLocal();
    } catch (...) {
        ui::showMessage(QStringLiteral("bddata error"));
        // Ends the run before the login timer can fire; the program body still writes the
        // settings on its way out.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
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
