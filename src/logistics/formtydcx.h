#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QComboBox;
class QLineEdit;
class QPushButton;

// "物流单明细": stored logistics-bill lines across bills, filtered by consignee, date, consignor,
// driver or plate and dispatch station, with their totals under the grid. It only reads.
class TFormtydcx : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormtydcx(QWidget *parent = nullptr);
    ~TFormtydcx() override;

    // Filters (group "查询条件").
    QLineEdit *Edit1; // consignee
    PickerButton *BitBtn9;
    QLineEdit *Edit2; // registered from
    PickerButton *BitBtn7;
    QLineEdit *Edit3; // to
    PickerButton *BitBtn8;
    QLineEdit *Edit4; // consignor
    PickerButton *BitBtn10;
    QLineEdit *Edit5;     // driver or plate
    QComboBox *ComboBox2; // dispatch station

    QPushButton *BitBtn1; // 查询
    QPushButton *BitBtn5; // 导出Excel
    QPushButton *BitBtn6; // 返回

    DataGrid *DBGrid2; // over qrkmxcx

    void BitBtn1Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void connectHandlers();
    // The unit lookup over qwty for consignees or consignors; the chosen name goes into the box.
    void pickUnit(bool consignee, const QStringList &statement, QLineEdit *nameBox);
};
