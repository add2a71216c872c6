#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login dialog, shown once per run about a second after the main window. It connects to
// the business database named in the server box, checks the operator's code and numeric
// password, fills the logged-in operator, applies the grants and remembers server and code.
// Three counted failures or "退出" end the program.
class Tloginfm : public QDialog
{
    Q_OBJECT
public:
    explicit Tloginfm(QWidget *owner = nullptr);
    ~Tloginfm() override;

    QLineEdit *Edit1;           // operator code
    QLineEdit *Edit2;           // password
    QLineEdit *Edit3;           // server computer name or IP address
    QPushButton *spSkinButton3; // 登录
    QPushButton *spSkinButton1; // 退出
    QPushButton *BitBtn1;       // 登陆 (hidden step)
    QPushButton *BitBtn2;       // 退出 (hidden step)
    QLabel *lts;
    QLabel *Label3;
    QLabel *Label5;
    QTimer *Timer1;

    int FailedLoginCount = 0;

    void BitBtn1Click(); // one attempt
    void BitBtn2Click(); // 退出

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void Timer1Timer();
    void Edit1Return();
    void Edit2Return();
    void upgradePasswordHash(const QVariant &iid, const QString &stored, const QString &typed);
    void finishAttempt(bool succeeded);
    bool m_closing = false;
};

// The login entry the program body runs: creates the dialog over the owner, shows it modally
// and frees it.
void showLoginDialog(QWidget *owner);
