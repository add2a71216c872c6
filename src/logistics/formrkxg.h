#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "修改信息": changes one scratch line of the logistics-bill editor. The dialog only holds the
// boxes; the editor fills them, runs it, and writes the line back when it returns 6.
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

    void reject() override;
};

// Limits the line boxes that the editor and this dialog share by name (consignor to collection)
// to their scratch columns.
void limitLineBoxes(QWidget *form);
