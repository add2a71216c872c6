#pragma once

#include "common/money.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "修改信息": changes one scratch line of the logistics-bill editor. The dialog holds the boxes
// and checks the amounts on "确定"; the editor fills the boxes, runs it, and writes the line back
// when it returns 6.
class TFormrkxg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormrkxg(QWidget *owner);

    QLineEdit *Edit22, *Edit23, *Edit24, *Edit25, *eshaddr;
    QComboBox *cbdzmc;
    QLineEdit *Edit6, *Edit7; // goods number and name: shown, not changed
    QLineEdit *Edit12, *Edit26, *Edit14, *etfje, *ehfje;
    QComboBox *cbzzzmc;
    QLineEdit *Edit17, *Edit3;
    QPushButton *BitBtn1; // "确定": 6
    QPushButton *BitBtn2; // "取消": 7

    // The four amounts as "确定" read and checked them (paid now, on pickup, on return,
    // collection); set once the dialog returned 6.
    struct Amounts
    {
        Money xfje, tfje, hfje, dsje;
    };
    const Amounts &amounts() const { return m_amounts; }

    void reject() override;

private:
    Amounts m_amounts;
};

// Limits the line boxes that the editor and this dialog share by name (consignor to collection)
// to their scratch columns.
void limitLineBoxes(QWidget *form);
