/*
 * Sums yfje of x_tyb per consignor (fhdw) for a consignor text and a drq date range, giving one
 * row per consignor with a footer label and grand total. The consignor box has a picker that
 * searches x_dwmcb over the shared qwty and lets the operator choose in TFormdcdwxx, writing the
 * chosen name back. An event filter on the grid and its viewport turns wheel turns into Up or Down
 * key presses while the grid has focus. FormShow fills in the last 90 days and runs the sum.
 */
#include "accounts/formkhysktj.h"

#include "common/accountsui.h"
#include "common/datepicker.h"
#include "common/gridexport.h"
#include "data/dbhouse.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace accountsui;

TFormkhysktj::TFormkhysktj(QWidget *parent)
    : ChildScreen(parent)
{
    setObjectName(QStringLiteral("Formkhysktj"));
    setWindowTitle(QStringLiteral("运费查询统计(对账)"));
    setWindowState(Qt::WindowMaximized);

    auto *filters = new QGroupBox(QStringLiteral("统计条件"), this);
    auto *row = new QHBoxLayout(filters);
    Edit1 = addBox(filters, row, QStringLiteral("托运人姓名(单位)"), "Edit1");
    Edit2 = addBox(filters, row, QStringLiteral("日期从"), "Edit2");
    Edit3 = addBox(filters, row, QStringLiteral("到"), "Edit3");
    BitBtn1 = addButton(filters, row, "BitBtn1", QStringLiteral("统计"));
    BitBtn2 = addButton(filters, row, "BitBtn2", QStringLiteral("导出Excel"));
    BitBtn3 = addButton(filters, row, "BitBtn3", QStringLiteral("返回"));
    row->addStretch();
    // Unlike the two date pickers, BitBtn10 is a plain PickerButton on Edit1 whose action is the
    // unit lookup.
    BitBtn10 = new PickerButton(Edit1);
    BitBtn10->setObjectName(QStringLiteral("BitBtn10"));
    BitBtn7 = attachDatePicker(Edit2, QStringLiteral("BitBtn7"), Edit3);
    BitBtn8 = attachDatePicker(Edit3, QStringLiteral("BitBtn8"));

    // Both columns come from the grouped query, fhdw and the sum aliased expr1001, and the footer
    // totals the per-consignor sums. For example, sums of 100.00 and 250.50 give a footer of
    // 350.50.
    dbgrid3 = newListGrid(this,
                          "dbgrid3",
                          dbhouse->qkhystj,
                          {
                              {QStringLiteral("fhdw"),
                               QStringLiteral("托运人姓名(单位)"),
                               0,
                               GridFooter::label(QStringLiteral("合计："))},
                              {QStringLiteral("expr1001"),
                               QStringLiteral("运费金额"),
                               0,
                               GridFooter::sum(),
                               QStringLiteral("0.00")},
                          });
    // Wheel events of a scroll area reach its viewport, so the filter goes on both objects.
    // eventFilter checks the view's focus rather than which object got the event.
    dbgrid3->view()->viewport()->installEventFilter(this);
    dbgrid3->view()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(dbgrid3, 1);
    ui::disableAutoDefaultButtons(this);

    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormkhysktj::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormkhysktj::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormkhysktj::BitBtn3Click);
    BitBtn10->setAction([this] { BitBtn10Click(); });
    BitBtn7->setAction([this] { BitBtn7Click(); });
    BitBtn8->setAction([this] { BitBtn8Click(); });
}

TFormkhysktj::~TFormkhysktj() = default;

void TFormkhysktj::FormShow()
{
    fillLastDays(Edit2, Edit3, 90);
    BitBtn1Click();
}

void TFormkhysktj::closeEvent(QCloseEvent *event)
{
    dbgrid3->setFooterSumsEnabled(false);
    dbhouse->qkhystj->close();
    ChildScreen::closeEvent(event);
}

bool TFormkhysktj::eventFilter(QObject *watched, QEvent *event)
{
    // A positive y delta becomes Up; anything else, including a purely horizontal turn with y 0,
    // becomes Down. Each event moves one row whatever its size, so a delta of 240 still moves one
    // row.
    if (event->type() == QEvent::Wheel && dbgrid3->view()->hasFocus()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QKeyEvent key(QEvent::KeyPress,
                      wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down,
                      Qt::NoModifier);
        QApplication::sendEvent(dbgrid3->view(), &key);
        // Returning true swallows the wheel event, so the view does not also scroll.
        return true;
    }
    return ChildScreen::eventFilter(watched, event);
}

void TFormkhysktj::BitBtn1Click()
{
    dbgrid3->setFooterSumsEnabled(false);
    Query *q = dbhouse->qkhystj;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral(
        "select fhdw,sum(yfje) as expr1001 from x_tyb  where ( fhdw like :fhdw escape '\\'  )   "));
    q->setText(QStringLiteral("fhdw"), contains(Edit1->text()));
    // The date conditions must land before group by, so they are added between the bracketed fhdw
    // test and the closing clause.
    addDateRange(*q, QStringLiteral("drq"), Edit2, Edit3);
    q->addSql(QStringLiteral(" group by fhdw order by fhdw  "));
    q->open();
    dbgrid3->setFooterSumsEnabled(true);
}

void TFormkhysktj::BitBtn10Click()
{
    // This is set before the query and the dialog, so it is already in place when TFormdcdwxx is
    // built.
    UnitLookupKind = false;
    Query *q = dbhouse->qwty;
    // The guard closes the shared qwty on every exit, including the SilentAbort below and the path
    // after the dialog.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\'  "));
    q->addSql(QStringLiteral(" and bz= :bz "));
    q->addSql(QStringLiteral("    order by dwmc "));
    q->setText(QStringLiteral("dwmc"), contains(Edit1->text()));
    q->setText(QStringLiteral("bz"), QStringLiteral("发货单位"));
    q->open();
    // With no matching unit the lookup stops silently, moves the focus on to the date box and
    // leaves Edit1 as typed.
    if (q->isEmpty()) {
        Edit2->setFocus();
        throw SilentAbort{};
    }
    TFormdcdwxx dialog(this);
    // The name is read from qwty's current row after the dialog closes, not from a value the
    // dialog returns, and before the guard closes the query.
    if (dialog.choose())
        Edit1->setText(q->text(QStringLiteral("dwmc")));
}

void TFormkhysktj::BitBtn2Click()
{
    requireRows(dbhouse->qkhystj);
    // Export is refused unless qkhystj has rows, and it works from the grid.
    ExportGridToFile(this, dbgrid3);
}

void TFormkhysktj::BitBtn3Click()
{
    close();
}

void TFormkhysktj::BitBtn7Click()
{
    pickDate(Edit2, Edit3);
}

void TFormkhysktj::BitBtn8Click()
{
    pickDate(Edit3);
}
