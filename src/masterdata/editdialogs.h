#pragma once

#include "masterdata/masterdialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The add and change dialogs of the master-data lists. The add dialogs write their table and
// announce each row they stored (rowStored); the change dialogs only return 6 ("确定") or 7
// ("返回").

// "新增发货站点名称": dispatch stations, a name may be stored once.
class TFormxzksdz : public RefuseDuplicateDialog
{
    Q_OBJECT
public:
    explicit TFormxzksdz(QWidget *owner);
    QLineEdit *Edit2;
};

// "新增站名称": stations, a name once per kind; the kind stays for the next entry.
class TFormxzjsaddr : public RefuseDuplicateDialog
{
    Q_OBJECT
public:
    explicit TFormxzjsaddr(QWidget *owner);
    QLineEdit *Edit2;
    QComboBox *ComboBox1;
};

// "修改站名称".
class TFormxgzmc : public ChangeDialog
{
    Q_OBJECT
public:
    explicit TFormxgzmc(QWidget *owner);
    QLineEdit *Edit2;
    QComboBox *ComboBox1;
};

// "编辑车辆/司机": vehicles by plate. Openers click `ini` first.
class TFormxzcl : public ReplaceByKeyDialog
{
    Q_OBJECT
public:
    explicit TFormxzcl(QWidget *owner);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *BitBtn1, *BitBtn2;
    QPushButton *ini; // hidden: the reset
};

// "编辑车队管理": consignor and consignee units by category and name. Openers click `ini` first.
class TFormxzwdcl : public ReplaceByKeyDialog
{
    Q_OBJECT
public:
    explicit TFormxzwdcl(QWidget *owner);
    QComboBox *cbdwmc;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *BitBtn1, *BitBtn2;
    QPushButton *ini; // hidden: the reset
};

// "新增货物名称": goods names by name and number.
class TFormxzhwmc : public ReplaceByKeyDialog
{
    Q_OBJECT
public:
    explicit TFormxzhwmc(QWidget *owner);
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn1, *BitBtn2;
};

// "修改货物名称".
class TFormxghwmc : public ChangeDialog
{
    Q_OBJECT
public:
    explicit TFormxghwmc(QWidget *owner);
    QLineEdit *Edit1, *Edit2;
};

// The three one-column code lists share one dialog design.
class CodeListDialog : public ReplaceByKeyDialog
{
    Q_OBJECT
public:
    QLineEdit *Edit1;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    struct Texts
    {
        QString name, caption, label, emptyMessage;
    };
    CodeListDialog(QWidget *owner, const Texts &texts, const KeyedStatements &statements);
};

// "新增结算方式".
class TFormxzsfxm : public CodeListDialog
{
    Q_OBJECT
public:
    explicit TFormxzsfxm(QWidget *owner);
};

// "新增交接方式".
class TFormxzjjfs : public CodeListDialog
{
    Q_OBJECT
public:
    explicit TFormxzjjfs(QWidget *owner);
};

// "新增车型".
class TFormcxmcgl : public CodeListDialog
{
    Q_OBJECT
public:
    explicit TFormcxmcgl(QWidget *owner);
};

// "编辑员工": employees by name; the quick code follows the name as it is typed.
class TFormxzyg : public ReplaceByKeyDialog
{
    Q_OBJECT
public:
    explicit TFormxzyg(QWidget *owner);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *spSkinButton4, *spSkinButton1;

    void Edit1Change();

protected:
    void showEvent(QShowEvent *event) override;
};
