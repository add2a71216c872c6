#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLineEdit;
class QPushButton;

// "车辆支出统计": the trip costs of stored dispatch notes by plate or telephone and date, with
// the total of the listed costs. It only reads.
class TFormclzccx : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormclzccx(QWidget *parent = nullptr);
    ~TFormclzccx() override;

    QLineEdit *Edit1; // plate or telephone
    QLineEdit *Edit2; // from
    PickerButton *BitBtn2;
    QLineEdit *Edit4; // to
    PickerButton *BitBtn3;
    QPushButton *BitBtn1; // 查询
    QPushButton *BitBtn5; // 导出Excel
    QPushButton *BitBtn6; // 返回
    DataGrid *dbgrid1;    // over qhchz

    void BitBtn1Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
};
