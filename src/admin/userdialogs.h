#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// The small modal dialogs of the operator screen.

// Password entry for "保存": "确定" closes with mrOk, "取消" (or Esc) with mrCancel; the caller
// reads Edit1 afterwards.
class TDialogfm : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogfm(QWidget *parent = nullptr);
    QLineEdit *Edit1;
    QPushButton *BitBtn1; // 确定
    QPushButton *BitBtn2; // 取消
    void reject() override;
};

// Password change: the old password, the new one and its confirmation. Hands both back only
// when its checks passed in this opening.
class Tmmlr1_fm : public QDialog
{
    Q_OBJECT
public:
    explicit Tmmlr1_fm(QWidget *parent = nullptr);
    QLineEdit *Edit1;     // old password
    QLineEdit *Edit2;     // new password
    QLineEdit *Edit3;     // confirmation
    QPushButton *BitBtn1; // 确定

    bool handedBack() const { return m_handedBack; }
    QString oldPassword() const { return m_oldPassword; }
    QString newPassword() const { return m_newPassword; }

    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_handedBack = false;
    QString m_oldPassword;
    QString m_newPassword;
};

// Rename an operator: "确定" runs the screen's write and closes with mrYes, "取消" closes with
// mrNo. A refused write keeps the dialog open with the name typed.
class TFormxgxm : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxgxm(QWidget *parent = nullptr);
    QLineEdit *Edit1; // the code, read-only
    QLineEdit *Edit2; // the name
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    std::function<void()> write;
    void reject() override;
};

// Change an operator's dispatch station: as TFormxgxm.
class TFormxgzdmc : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxgzdmc(QWidget *parent = nullptr);
    QLineEdit *eyhmc;     // the operator's name, read-only
    QComboBox *ComboBox2; // the station, typed or chosen
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    std::function<void()> write;
    void reject() override;
};

// "所有" followed by every dispatch station; the stations' own "所有" row follows as a second
// entry. Throws DatabaseError.
QStringList stationChoices();
