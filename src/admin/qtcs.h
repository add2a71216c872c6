#pragma once

#include "frame/childscreen.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// The report header of this workstation: company name, address and telephone, kept in the
// settings file and printed on waybills and dispatch notes.
class TFormqtcs : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormqtcs(QWidget *parent = nullptr);

    QGroupBox *GroupBox5;
    QLineEdit *Edit5;     // s_gsmc
    QLineEdit *Edit6;     // s_gsdz
    QLineEdit *Edit7;     // s_gsdh
    QPushButton *BitBtn5; // 保存
    QPushButton *BitBtn6; // 返回

    void BitBtn5Click();

protected:
    void FormShow() override;
};
