/*
 * Builds the system initialisation screen and, once the operator confirms, deletes every row of
 * each table in tableGroups, group after group, inside one transaction on dbhouse->adoacccon.
 * After each group is emptied the progress bar jumps to that group's value. The confirmation
 * defaults to No, and declining throws SilentAbort, which ends the click handler. On success the
 * screen shows a message and closes itself; on any failure the bar drops back to 0 and the
 * exception is passed on.
 */
#include "admin/xtcsh.h"

#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Built once on first call and then shared. The group order is the deletion order, and each
// progress value is cumulative: the bar reads 20 after the first eight tables, then 40, 60, 70 and
// 99, and 100 after the last two.
const QVector<TFormxtcsh::TableGroup> &TFormxtcsh::tableGroups()
{
    static const QVector<TableGroup> groups = {
        {{"x_dwmcb", "x_fhhzb", "x_fhmxb", "x_jsfsb", "x_tyb", "jf_dhmxb", "jf_khzlb", "jf_xhgmb"},
         20},
        {{"w_cljyxxb", "w_clxxb", "w_fpb", "w_gysmcb", "w_hchzb", "w_hcmxb", "w_hkb", "dd_hkb"},
         40},
        {{"w_ksaddrb", "w_jsaddrb", "w_jsyb", "w_jyzmcb", "w_kczb", "w_khmcb"}, 60},
        {{"w_kxxb", "w_pcb", "w_qtkzb", "w_spmcb", "w_wdclxxb"}, 70},
        {{"w_wxcmcb", "w_wxhzb", "w_wxmxb", "w_yshzb", "w_ysmxb", "w_sfxmb"}, 99},
        {{"x_cwhzb", "x_cwmxb"}, 100},
    };
    return groups;
}

TFormxtcsh::TFormxtcsh(QWidget *parent)
    : ChildScreen(parent)
    , spSkinButton1(new QPushButton(QStringLiteral("初始化")))
    , spSkinButton2(new QPushButton(QStringLiteral("返回")))
    , pg1(new QProgressBar)
{
    setObjectName(QStringLiteral("Formxtcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));
    // CustomizeWindowHint with only the title hint gives a title bar with no system buttons, so
    // the screen is left through 返回.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowState(Qt::WindowMaximized);

    spSkinButton1->setObjectName(QStringLiteral("spSkinButton1"));
    spSkinButton1->setAutoDefault(false);
    spSkinButton2->setObjectName(QStringLiteral("spSkinButton2"));
    spSkinButton2->setAutoDefault(false);
    pg1->setObjectName(QStringLiteral("pg1"));
    pg1->setRange(0, 100);
    pg1->setValue(0);

    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto *texts = new QVBoxLayout;
    auto *warning = new QLabel(QStringLiteral("注意："));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    texts->addWidget(warning);
    texts->addWidget(new QLabel(QStringLiteral("系统如果被初始化，则原有的")));
    texts->addWidget(new QLabel(QStringLiteral("数据将被清空，且不可恢复！")));
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spSkinButton1);
    buttons->addWidget(spSkinButton2);
    buttons->addStretch(1);

    auto *box = new QVBoxLayout;
    box->addLayout(top);
    box->addWidget(pg1);
    box->addLayout(buttons);
    auto *boxWidget = new QWidget;
    boxWidget->setLayout(box);
    boxWidget->setMaximumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(boxWidget);
    layout->addStretch(1);

    ui::connectGuarded(spSkinButton1, &QPushButton::clicked, this, &TFormxtcsh::spSkinButton1Click);
    ui::connectGuarded(spSkinButton2, &QPushButton::clicked, this, [this] { close(); });
}

void TFormxtcsh::FormShow()
{
    MoveToChildOrigin(this);
}

void TFormxtcsh::spSkinButton1Click()
{
    if (!ui::askYesNoDefaultNo(QStringLiteral("您确定要初始化吗？")))
        throw SilentAbort{};
    // Sets the bar to 0 before any deletion, so each run starts from an empty bar.
    pg1->setRange(0, 100);
    pg1->setValue(0);
    // All or nothing: a failure part-way leaves every table as it was.
    try {
        Transaction transaction(dbhouse->adoacccon);
        Query emptyTable(&dbhouse->adoacccon, QStringLiteral("emptyTable"));
        for (const TableGroup &group : tableGroups()) {
            for (const QString &table : group.tables) {
                // One query object is reused for every table, so the previous statement is closed
                // and its text cleared before the next one is added.
                emptyTable.close();
                emptyTable.clearSql();
                // The table names are this program's own constants.
                emptyTable.addSql(QStringLiteral("delete from ") + table + QStringLiteral(" "));
                emptyTable.execute();
            }
            pg1->setValue(group.progress);
            // repaint draws at once. No event loop turns while the deletions run, so a queued
            // update would only show after the last group.
            pg1->repaint();
        }
        transaction.commit();
    } catch (...) {
        // The bar goes back to 0 so a failed run does not look partly done. The rethrow leaves
        // reporting the error to the caller.
        pg1->setValue(0);
        throw;
    }
    ui::showMessage(QStringLiteral("数据清除成功！"));
    pg1->setValue(0);
    close();
}
