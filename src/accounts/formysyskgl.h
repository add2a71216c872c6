#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The waybill last clicked in the receivables list; kept while the program runs, so the list
// returns to it after a receipt was added or deleted.
extern QString LastClickedWaybill;

// "运输应收款管理": waybills with their freight, amount received and amount owed, the receipts
// of the waybill chosen, and where receipts are added and deleted.
class TFormysyskgl : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormysyskgl(QWidget *parent = nullptr);
    ~TFormysyskgl() override;

    // Group "查询条件".
    QLineEdit *Edit1; // goods name
    QLineEdit *Edit6; // consignee
    PickerButton *BitBtn4;
    QLineEdit *Edit3; // consignor
    QLineEdit *Edit2; // hidden date range
    PickerButton *BitBtn2;
    QLineEdit *Edit4;
    PickerButton *BitBtn3;
    QLabel *Label2;
    QLabel *Label4;
    QRadioButton *rbb1;   // 所有
    QRadioButton *rbb2;   // 已收清
    QRadioButton *rbb3;   // 未收清
    QPushButton *BitBtn1; // 查询
    QPushButton *BitBtn5; // 导出运输汇总表到Excel
    QPushButton *BitBtn6; // 返回

    DataGrid *dbgrid1; // waybills over qhchz
    QTabWidget *pgg1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    DataGrid *dbgrid2;           // receipts over qskmx
    QPushButton *spSkinButton9;  // 新增收款
    QPushButton *spSkinButton10; // 删除收款
    QPushButton *spSkinButton11; // 导出收款

    void BitBtn1Click();
    void dbgrid1CellClick();
    void spSkinButton9Click();
    void spSkinButton10Click();
    void BitBtn5Click();
    void spSkinButton11Click();
    void BitBtn6Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    // Reopens the receipts of the current waybill (none when the list is empty).
    void loadReceipts();
    // Reads the waybill list again and returns to the waybill last clicked.
    void requeryAtLastClicked();
};
