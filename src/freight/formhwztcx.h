#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QComboBox;
class QLineEdit;
class QPushButton;

// "货物状态查询": waybills with their goods status, "在库" or "已发货". It only reads.
class TFormhwztcx : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormhwztcx(QWidget *parent = nullptr);
    ~TFormhwztcx() override;

    QLineEdit *Edit1; // consignee
    QLineEdit *Edit2; // registered from
    PickerButton *BitBtn7;
    QLineEdit *Edit3; // to
    PickerButton *BitBtn8;
    QLineEdit *Edit4;     // consignor
    QComboBox *ComboBox1; // goods status
    QPushButton *BitBtn1; // 查询
    QPushButton *BitBtn5; // 导出Excel
    QPushButton *BitBtn6; // 返回
    DataGrid *dbgrid1;    // over qhchz

    void BitBtn1Click();
    void BitBtn5Click(); // the grid to a file; silent without rows
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
};
