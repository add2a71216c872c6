#pragma once

#include <QMainWindow>
#include <QTimer>

// The main window: every list and query screen opens inside it.
class TFormmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormmain(QWidget *parent = nullptr);
    ~TFormmain() override;

    QTimer *Timer1;

    // Desktop date formats have no counterpart here: the program's own text conversions apply
    // whatever the locale, and the desktop's settings are left alone.
    static void SetSystemDateFormats();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    bool m_shown = false;
};

extern TFormmain *Formmain;
