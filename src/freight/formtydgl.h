#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLabel;
class QLineEdit;
class QPushButton;

// "托运单管理": finds waybills by consignee, date range and consignor with the sum of their
// freight, opens the editor for a new or the current waybill, deletes a waybill with its
// receipts, and exports the grid. The grid shows the data module's qhchz, which the editor also
// reopens after each save.
class Tformtydgl : public ChildScreen
{
    Q_OBJECT
public:
    explicit Tformtydgl(QWidget *parent = nullptr);
    ~Tformtydgl() override;

    QLineEdit *Edit1; // consignee
    QLineEdit *Edit2; // date from
    QLineEdit *Edit3; // date to
    QLineEdit *Edit4; // consignor
    PickerButton *BitBtn9, *BitBtn7, *BitBtn8, *BitBtn10;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6;
    QLabel *Label4;
    DataGrid *dbgrid1;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void connectHandlers();
    void pickUnit(bool consignee, const QStringList &statement, QLineEdit *box);
};
