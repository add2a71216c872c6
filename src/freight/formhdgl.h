#pragma once

#include "frame/childscreen.h"

#include <QDialog>

class DataGrid;
class PickerButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "收回状态设置": the value the receipt-return screen writes into the ticked rows.
class TFormshsz : public QDialog
{
    Q_OBJECT
public:
    explicit TFormshsz(QWidget *owner = nullptr);

    QComboBox *ComboBox1;
    QPushButton *BitBtn1; // 确定, 6
    QPushButton *BitBtn2; // 取消, 7

    void reject() override;
};

// "回单管理": the rows of stored dispatch notes, whose receipts are marked returned ("是") or not
// ("否") for the ticked rows. The ticks live in the shared rows themselves.
class TFormhdgl : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormhdgl(QWidget *parent = nullptr);
    ~TFormhdgl() override;

    QLineEdit *Edit1; // goods name
    QLineEdit *Edit6; // consignee
    QLineEdit *Edit3; // plate, not searched
    QComboBox *cbsh;  // 是否收回
    QLineEdit *Edit2; // hidden date range
    PickerButton *BitBtn2;
    QLineEdit *Edit4;
    PickerButton *BitBtn3;
    QLabel *Label2;
    QLabel *Label4;
    QPushButton *BitBtn1; // 查询
    QPushButton *BitBtn5; // 导出到Excel
    QPushButton *BitBtn6; // 返回
    QPushButton *BitBtn7; // 回单收回设置
    QCheckBox *cbxz;      // 选择
    DataGrid *dbgrid1;    // over qhchz

    void BitBtn1Click();
    void cbxzClick();
    void BitBtn7Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void writeTick(int queryRow, bool ticked);
};
