#pragma once

#include "frame/childscreen.h"
#include "logistics/printbuffers.h"

#include <functional>

class DataGrid;
class PickerButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TFormxzrk;

// The number (ddbh) of the bill last clicked in the list's bill grid; empty at program start. It
// outlives the screen: after the editor closes, the list moves back to that bill.
extern QString ClickedBillNumber;

// "物流单管理": finds, opens, changes, re-prints, deletes and exports logistics bills. The bill
// grid shows the headers that match the filters, the line grid the lines of one bill, where the
// operator ticks lines for the freight joint forms.
class TFormrkgl : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormrkgl(QWidget *parent = nullptr);
    ~TFormrkgl() override;

    // Filters (group "查询条件").
    QLineEdit *Edit4; // driver or plate
    QLineEdit *Edit2; // date from
    QLineEdit *Edit3; // date to
    PickerButton *BitBtn2, *BitBtn3;
    QLineEdit *Edit5;     // remark
    QLineEdit *Edit1;     // hand number
    QComboBox *ComboBox2; // dispatch station

    QPushButton *spSkinButton5; // 查询
    QPushButton *spSkinButton2; // 新增
    QPushButton *spSkinButton6; // 修改/重打印
    QPushButton *spSkinButton3; // 导出汇总表Excel
    QPushButton *spSkinButton1; // 删除
    QPushButton *spSkinButton7; // 导出明细表Excel
    QPushButton *spSkinButton4; // 返回
    QPushButton *BitBtn1;       // hidden: the query
    QPushButton *btnfh2;        // hidden: print groups of the ticked lines

    DataGrid *dbgrid3; // bills, over qrkhzcx
    DataGrid *DBGrid2; // the lines of one bill, over qrkmxcx
    QMenu *popdy;      // the line grid's pop-up menu
    QAction *MenuItem33, *N2, *N4, *N6;

    // The number and remark of the bill grid's current row; empty when the list shows none.
    QString currentBillNumber() const;
    QString currentBillRemark() const;

    void spSkinButton5Click();
    void BitBtn1Click();
    void dbgrid3CellClick(int queryRow);
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton7Click();
    void spSkinButton4Click();
    void N2Click();
    void N4Click();
    void N6Click();
    void MenuItem33Click();
    void btnfh2Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void connectHandlers();
    void requireBills() const;
    // Unticks every line of the bill on the server, then shows its lines (all of them, or those
    // of one printed mark).
    void showLinesOf(const QString &ddbh, const QString &printedMark = QString());
    void showCurrentBillLines(const QString &printedMark);
    // Runs the editor modally, then frees it and queries again, also when it failed; after a
    // change the bill grid moves back to the bill last clicked.
    void runEditor(const std::function<void(TFormxzrk &)> &prepare, bool backToClickedBill);
    void refreshAfterEditor(bool backToClickedBill);
    // Numbers the ticked lines of the current bill three to a form and fills the print tables.
    logisticsprint::PrintRun numberTickedLines();
};
