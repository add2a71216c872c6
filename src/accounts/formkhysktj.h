#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLineEdit;
class QPushButton;

// "运费查询统计(对账)": the billed freight of the waybills summed per consignor over a date range.
class TFormkhysktj : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormkhysktj(QWidget *parent = nullptr);
    ~TFormkhysktj() override;

    QLineEdit *Edit1; // consignor
    PickerButton *BitBtn10;
    QLineEdit *Edit2; // from
    PickerButton *BitBtn7;
    QLineEdit *Edit3; // to
    PickerButton *BitBtn8;
    QPushButton *BitBtn1; // 统计
    QPushButton *BitBtn2; // 导出Excel
    QPushButton *BitBtn3; // 返回
    DataGrid *dbgrid3;    // over qkhystj

    void BitBtn1Click();
    void BitBtn10Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn7Click();
    void BitBtn8Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    // The wheel over the grid moves its current row, as the arrow keys do.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
