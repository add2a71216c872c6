#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// "运费收款明细查询": the receipts of one customer over a range of receipt dates, with their
// total in the status bar.
class TFormkhhkmx : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormkhhkmx(QWidget *parent = nullptr);
    ~TFormkhhkmx() override;

    QLineEdit *Edit59; // customer
    QLineEdit *Edit60; // receipt date from
    PickerButton *BitBtn63;
    QLineEdit *Edit61; // to
    PickerButton *BitBtn64;
    QPushButton *BitBtn61; // 查询
    QPushButton *BitBtn62; // 导出Excel
    QPushButton *BitBtn1;  // 返回
    DataGrid *DBGridEh1;   // over qhkmx
    QStatusBar *sb1;
    QLabel *sb1Panel0; // "总收款金额"
    QLabel *sb1Panel1; // the total

    void BitBtn61Click();
    void BitBtn62Click();
    void BitBtn63Click();
    void BitBtn64Click();
    void BitBtn1Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
};
