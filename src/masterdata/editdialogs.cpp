/*
 * Builds the master-data add and change dialogs by declaring each one's widgets. For every widget
 * it gives a caption, a label and the column parameter it fills, then marks the fields that must
 * not be empty and adds the buttons. Storing, refusing duplicates and replacing by key are left to
 * the three base dialog kinds, which each constructor hands its table's statements. The vehicle
 * and unit dialogs get a hidden `ini` button through which their openers reset them. The employee
 * dialog instead keeps its quick code in step with the name and resets itself each time it is
 * shown.
 */
#include "masterdata/editdialogs.h"

#include "masterdata/mastertables.h"
#include "platform/pinyin/pinyin.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The station kinds come from one list, so the add and the change station dialogs always offer the
// same three choices in the same order.
QStringList stationKinds()
{
    return {QStringLiteral("发站"), QStringLiteral("到站"), QStringLiteral("中转站")};
}

// Adds a hidden button named "ini" whose click calls reset() on the dialog. It is not
// auto-default, so it never becomes the button that Enter presses. The dialog is its parent and
// owns it.
QPushButton *addHiddenReset(ReplaceByKeyDialog *dialog)
{
    auto *button = new QPushButton(dialog);
    button->setObjectName(QStringLiteral("ini"));
    button->setAutoDefault(false);
    button->hide();
    ui::connectGuarded(button, &QPushButton::clicked, dialog, [dialog] { dialog->reset(); });
    return button;
}

} // namespace

// Dispatch stations have a single column typed by the clerk, the station name, bound to parameter
// "bzfs".
TFormxzksdz::TFormxzksdz(QWidget *owner)
    : RefuseDuplicateDialog(owner,
                            QStringLiteral("Formxzksdz"),
                            QStringLiteral("新增发货站点名称"),
                            mastertables::dispatchStations())
{
    Edit2 = addLineEdit(
        QStringLiteral("Edit2"), QStringLiteral("发货站点名称"), QStringLiteral("bzfs"));
    require(Edit2, QStringLiteral("发货站点名称不能为空！"));
    addButtons(Edit2);
}

TFormxzjsaddr::TFormxzjsaddr(QWidget *owner)
    : RefuseDuplicateDialog(owner,
                            QStringLiteral("Formxzjsaddr"),
                            QStringLiteral("新增站名称"),
                            mastertables::stations())
{
    Edit2
        = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("站名称"), QStringLiteral("jsaddr"));
    ComboBox1 = addComboBox(QStringLiteral("ComboBox1"),
                            QStringLiteral("类别"),
                            QStringLiteral("bz"),
                            stationKinds(),
                            true);
    // The pinyin initials column is never typed. The lambda reads Edit2's text at the moment the
    // derived value is asked for, so it follows the name as it stands then.
    addDerived(QStringLiteral("pyzjh"), [this] { return PinyinInitials(Edit2->text()); });
    require(Edit2, QStringLiteral("站名称不能为空！"));
    require(ComboBox1, QStringLiteral("类别不能为空！"));
    addButtons(Edit2);
}

// Only the table name of the stations' statements is passed on, not the statements themselves.
TFormxgzmc::TFormxgzmc(QWidget *owner)
    : ChangeDialog(owner,
                   QStringLiteral("Formxgzmc"),
                   QStringLiteral("修改站名称"),
                   mastertables::stations().table)
{
    // The parameters only name the columns: the station list writes the change itself.
    Edit2
        = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("站名称"), QStringLiteral("jsaddr"));
    ComboBox1 = addComboBox(QStringLiteral("ComboBox1"),
                            QStringLiteral("类别"),
                            QStringLiteral("bz"),
                            stationKinds(),
                            true);
    addButtons();
}

// The vehicle dialog keys on the plate, which is the only field that must be filled. Driver,
// telephone and remark may stay empty.
TFormxzcl::TFormxzcl(QWidget *owner)
    : ReplaceByKeyDialog(owner,
                         QStringLiteral("Formxzcl"),
                         QStringLiteral("编辑车辆/司机"),
                         {mastertables::vehicles(), true, {}})
{
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("车牌号"), QStringLiteral("cphm"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("司机"), QStringLiteral("czxm"));
    Edit3
        = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("随车电话"), QStringLiteral("lxdh"));
    Edit4
        = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("备注说明"), QStringLiteral("bzsm"));
    require(Edit1, QStringLiteral("车牌号不能为空！"));
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), [this] { save(); });
    BitBtn2 = addCloseButton(QStringLiteral("BitBtn2"));
    // Kept in `ini` so that an opener can click it before showing the dialog.
    ini = addHiddenReset(this);
}

TFormxzwdcl::TFormxzwdcl(QWidget *owner)
    : ReplaceByKeyDialog(owner,
                         QStringLiteral("Formxzwdcl"),
                         QStringLiteral("编辑车队管理"),
                         {mastertables::units(), true, {}})
{
    cbdwmc = addComboBox(QStringLiteral("cbdwmc"),
                         QStringLiteral("单位类别"),
                         QStringLiteral("bz"),
                         {QStringLiteral("收货单位"), QStringLiteral("发货单位")},
                         false);
    Edit1
        = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("单位名称"), QStringLiteral("dwmc"));
    Edit2
        = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("联系电话"), QStringLiteral("lxdh"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("地址"), QStringLiteral("addr"));
    Edit4
        = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("备注说明"), QStringLiteral("bzsm"));
    require(Edit1, QStringLiteral("单位名称不能为空！"));
    require(cbdwmc, QStringLiteral("单位类别不能为空！"));
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), [this] { save(); });
    BitBtn2 = addCloseButton(QStringLiteral("BitBtn2"));
    ini = addHiddenReset(this);
}

// Unlike the vehicle and unit dialogs, this one passes false and a success text, "货物名称保存成功", to
// its base.
TFormxzhwmc::TFormxzhwmc(QWidget *owner)
    : ReplaceByKeyDialog(owner,
                         QStringLiteral("Formxzhwmc"),
                         QStringLiteral("新增货物名称"),
                         {mastertables::goodsNames(), false, QStringLiteral("货物名称保存成功")})
{
    Edit1
        = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("货物名称"), QStringLiteral("hwmc"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("编号"), QStringLiteral("xhgg"));
    require(Edit1, QStringLiteral("货物名称不能为空！"));
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), [this] { save(); });
    BitBtn2 = addCloseButton(QStringLiteral("BitBtn2"));
}

// Like the station change dialog, it passes only the goods names' table name.
TFormxghwmc::TFormxghwmc(QWidget *owner)
    : ChangeDialog(owner,
                   QStringLiteral("Formxghwmc"),
                   QStringLiteral("修改货物名称"),
                   mastertables::goodsNames().table)
{
    Edit1
        = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("货物名称"), QStringLiteral("hwmc"));
    Edit2
        = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("物料规格"), QStringLiteral("xhgg"));
    addButtons();
}

// The dialog's only line edit fills the first key column of `statements`. `statements.key` must
// therefore hold at least one column, because constFirst() on an empty list is undefined.
CodeListDialog::CodeListDialog(QWidget *owner,
                               const Texts &texts,
                               const KeyedStatements &statements)
    : ReplaceByKeyDialog(owner, texts.name, texts.caption, {statements, false, {}})
{
    // The label and the message for an empty field come from `texts`, so the three code lists
    // differ only in what their subclasses pass in.
    Edit1 = addLineEdit(QStringLiteral("Edit1"), texts.label, statements.key.constFirst());
    require(Edit1, texts.emptyMessage);
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), [this] { save(); });
    BitBtn2 = addCloseButton(QStringLiteral("BitBtn2"));
}

// Each code-list subclass supplies just its four texts and its table's statements.
TFormxzsfxm::TFormxzsfxm(QWidget *owner)
    : CodeListDialog(owner,
                     {QStringLiteral("Formxzsfxm"),
                      QStringLiteral("新增结算方式"),
                      QStringLiteral("付款/结算方式"),
                      QStringLiteral("结算方式不能为空！")},
                     mastertables::settlementMethods())
{
}

TFormxzjjfs::TFormxzjjfs(QWidget *owner)
    : CodeListDialog(owner,
                     {QStringLiteral("Formxzjjfs"),
                      QStringLiteral("新增交接方式"),
                      QStringLiteral("交接方式"),
                      QStringLiteral("交接方式不能为空！")},
                     mastertables::handoverMethods())
{
}

TFormcxmcgl::TFormcxmcgl(QWidget *owner)
    : CodeListDialog(owner,
                     {QStringLiteral("Formcxmcgl"),
                      QStringLiteral("新增车型"),
                      QStringLiteral("车型名称"),
                      QStringLiteral("车型名称不能为空！")},
                     mastertables::vehicleTypes())
{
}

// The employee dialog keys on the name. The quick code in Edit2 can still be typed, but
// Edit1Change overwrites it.
TFormxzyg::TFormxzyg(QWidget *owner)
    : ReplaceByKeyDialog(owner,
                         QStringLiteral("Formxzyg"),
                         QStringLiteral("编辑员工"),
                         {mastertables::employees(), false, QStringLiteral("保存成功！")})
{
    Edit1
        = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("员工姓名"), QStringLiteral("ygxm"));
    Edit2 = addLineEdit(
        QStringLiteral("Edit2"), QStringLiteral("拼音助记符"), QStringLiteral("pyzjh"));
    Edit3
        = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("联系方式"), QStringLiteral("lxdh"));
    Edit4
        = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("备注说明"), QStringLiteral("bzsm"));
    require(Edit1, QStringLiteral("员工姓名不能为空！"));
    spSkinButton4
        = addButton(QStringLiteral("spSkinButton4"), QStringLiteral("保存"), [this] { save(); });
    spSkinButton1 = addCloseButton(QStringLiteral("spSkinButton1"));
    // textChanged is also emitted for changes made by code, so a reset that changes the name
    // recomputes the quick code too.
    ui::connectGuarded(Edit1, &QLineEdit::textChanged, this, &TFormxzyg::Edit1Change);
}

// For an empty name the quick code becomes an empty string rather than the initials of nothing.
// For a non-empty name it is PinyinInitials of the whole name, recomputed after every keystroke.
void TFormxzyg::Edit1Change()
{
    // A quick code typed by hand gives way to the next change of the name.
    Edit2->setText(Edit1->text().isEmpty() ? QString() : PinyinInitials(Edit1->text()));
}

// reset() runs after the base class's own show handling on every show. That is why openers of this
// dialog need no `ini` click, unlike those of TFormxzcl and TFormxzwdcl.
void TFormxzyg::showEvent(QShowEvent *event)
{
    ReplaceByKeyDialog::showEvent(event);
    reset();
}
