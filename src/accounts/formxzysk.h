#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Query;

// "新增运费应收款": one receipt against one waybill. The receivables list fills it from the
// waybill under its cursor; saving stores the receipt, moves its amount on the waybill and
// learns its summary text.
class TFormxzysk : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxzysk(QWidget *owner = nullptr);

    // Fills the boxes from the current row of a waybill list, with a new receipt number and
    // today's date.
    void fillFromWaybill(const Query &waybills);

    QLineEdit *Edit1;  // 托运单号
    QLineEdit *Edit12; // 总运费金额
    QLineEdit *Edit4;  // 本单据总欠款
    QLineEdit *Edit5;  // 本单已收款
    QLineEdit *Edit2;  // 客户名称
    QLineEdit *eyfcdf; // 运费承担方
    QLineEdit *Edit3;  // 车牌号码, hidden
    QLabel *Label3;
    QLineEdit *Edit6; // 自动单号
    QLineEdit *Edit7; // 手工单号, hidden
    QLabel *Label7;
    QComboBox *ComboBox5;       // 结算方式
    QLineEdit *Edit9;           // 本次收款金额
    QPushButton *BitBtn2;       // 结清
    QLineEdit *Edit8;           // 收款摘要
    QPushButton *BitBtn4;       // 选择
    QLineEdit *Edit10;          // 登记日期
    QPushButton *BitBtn1;       // >>>
    QPushButton *spSkinButton1; // 保存
    QPushButton *spSkinButton2; // 返回
    QPushButton *spSkinButton3; // 打印预览, hidden
    QPushButton *BitBtn3;       // hidden

    void FormShow();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void spSkinButton1Click();
    void spSkinButton2Click();

signals:
    // The receipt was stored under `number` (another than typed when that was taken
    // meanwhile). The receivables list that opened the dialog reads its receipts again on this.
    void receiptStored(const QString &number);
};
