#pragma once

#include "common/listscreen.h"

#include <QDialog>

class QComboBox;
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

// "回单管理" (TFormhdgl): the rows of stored dispatch notes (over its own qhchz), whose receipts
// are marked returned ("是") or not ("否") for the ticked rows. The ticks live in the shared rows
// themselves.
ListScreen::Description receiptReturns();
