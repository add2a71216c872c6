#pragma once

#include "frame/childscreen.h"
#include <QStringList>
#include <QVector>

class QProgressBar;
class QPushButton;

// System initialisation: empties a fixed list of business tables so that a business can start
// over. Logistics bills, goods names, dispatch stations, operators and grants stay.
class TFormxtcsh : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormxtcsh(QWidget *parent = nullptr);

    QPushButton *spSkinButton1; // 初始化
    QPushButton *spSkinButton2; // 返回
    QProgressBar *pg1;

    void spSkinButton1Click();

    struct TableGroup
    {
        QStringList tables;
        int progress; // the bar's value once the group is emptied
    };
    // The tables emptied, in order, in their groups.
    static const QVector<TableGroup> &tableGroups();

protected:
    void FormShow() override;
};
