/*
 * Edits the report header stored in the global settings: company name, address and telephone. The
 * constructor builds a group box holding three line edits and two buttons, wires 保存 to
 * BitBtn5Click and wires 返回 to close. FormShow fills the boxes from GlobalSettings. BitBtn5Click
 * checks each value, copies all three back and writes the settings file.
 */
#include "admin/qtcs.h"

#include "data/fieldlengths.h"
#include "frame/formmain.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormqtcs::TFormqtcs(QWidget *parent)
    : ChildScreen(parent)
    , GroupBox5(new QGroupBox(QStringLiteral("报表抬头设置")))
    , Edit5(new QLineEdit)
    , Edit6(new QLineEdit)
    , Edit7(new QLineEdit)
    , BitBtn5(new QPushButton(QStringLiteral("保存")))
    , BitBtn6(new QPushButton(QStringLiteral("返回")))
{
    setObjectName(QStringLiteral("Formqtcs"));
    setWindowTitle(QStringLiteral("打印报表抬头名称设置"));
    // No border icons; opens maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowState(Qt::WindowMaximized);

    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit7->setObjectName(QStringLiteral("Edit7"));
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    // Neither button is auto-default, so moving focus onto it does not make it the button Enter
    // presses.
    BitBtn5->setAutoDefault(false);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setAutoDefault(false);
    // No longer than the waybill and dispatch-note prints carry.
    fieldlengths::limitBoxes(QStringLiteral("judge"),
                             {{Edit5, "s_gsmc"}, {Edit6, "s_gsdz"}, {Edit7, "s_gsdh"}});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("报表抬头"), Edit5);
    form->addRow(QStringLiteral("公司地址"), Edit6);
    form->addRow(QStringLiteral("公司电话"), Edit7);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn6);
    auto *group = new QVBoxLayout(GroupBox5);
    group->addLayout(form);
    group->addLayout(buttons);
    // The minimum width keeps the three boxes readable, because the stretches below and to the
    // right give the group no extra room.
    GroupBox5->setMinimumWidth(420);

    // The group sits in a left column with a stretch beneath it and another to its right, so it
    // stays in the top-left corner of the maximised window.
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox5);
    left->addStretch(1);
    layout->addLayout(left);
    layout->addStretch(1);

    ui::connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormqtcs::BitBtn5Click);
    ui::connectGuarded(BitBtn6, &QPushButton::clicked, this, [this] { close(); });
}

void TFormqtcs::FormShow()
{
    // The boxes are refilled each time the screen shows, so text typed but not saved is replaced
    // by the stored values.
    MoveToChildOrigin(this);
    Edit5->setText(GlobalSettings->s_gsmc);
    Edit6->setText(GlobalSettings->s_gsdz);
    Edit7->setText(GlobalSettings->s_gsdh);
}

void TFormqtcs::BitBtn5Click()
{
    // All three checks run before any setting is assigned, so when a check ends the handler by
    // throwing, the settings keep their earlier values. Each check receives its box.
    TGlobal::requireStorable(QStringLiteral("报表抬头"), Edit5->text(), Edit5);
    TGlobal::requireStorable(QStringLiteral("公司地址"), Edit6->text(), Edit6);
    TGlobal::requireStorable(QStringLiteral("公司电话"), Edit7->text(), Edit7);
    GlobalSettings->s_gsmc = Edit5->text();
    GlobalSettings->s_gsdz = Edit6->text();
    GlobalSettings->s_gsdh = Edit7->text();
    // The three values are assigned first and then written to the settings file in one call.
    GlobalSettings->SaveSettings();
    ui::showMessage(QStringLiteral("保存成功！"));
}
