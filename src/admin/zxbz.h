#pragma once

#include "frame/childscreen.h"

class QProgressBar;
class QPushButton;

// The support page: product name, the supplier's contact lines and the upgrade button, which
// only plays its progress steps (nothing is downloaded or changed).
class TFormzxbz : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormzxbz(QWidget *parent = nullptr);

    QPushButton *BitBtn6; // 自动升级
    QPushButton *BitBtn3; // 返回
    QProgressBar *pg1;

    void BitBtn6Click();

    // Multiplies the waits of the upgrade steps (tests set 0).
    static double upgradeDelayScale;

protected:
    void FormShow() override;

private:
    void step(int waitMs, int position);
};
