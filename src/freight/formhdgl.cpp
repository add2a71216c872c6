/*
 * Builds the receipt-return screen and its value dialog. The list reads rows of x_fhmxb, with each
 * row's goods status looked up from x_tyb through tydjh. Ticks live in the rows' sfxz column:
 * writeTick writes them one row at a time, for a single grid check or for every row through
 * tickAll, and clearTicks clears them for the date range before each query. setReturned gathers
 * the iids the list shows as ticked, asks TFormshsz for the value and hands both to
 * dispatchnote::setReturnedFlag. The list is queried again on every exit of setReturned.
 */
#include "freight/formhdgl.h"

#include "common/daterange.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "freight/dispatchsave.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

using Box = ListScreen::Box;
using Button = ListScreen::Button;

void requireRows(const ListScreen &screen)
{
    // Both the tick action and the return action need at least one listed row; SilentAbort ends
    // them otherwise.
    if (!screen.hasRows())
        throw SilentAbort{};
}

// The tick goes to the row the screen's own list shows at that place.
void writeTick(const Query &rows, int queryRow, bool ticked)
{
    // A separate query object on the shared connection, so writing a tick neither moves nor
    // reopens the screen's list.
    Query tick(&dbhouse->adoacccon, QStringLiteral("tick"));
    tick.setSql(QStringLiteral("update x_fhmxb set sfxz= :t0 where iid= :iid "));
    tick.setBool(QStringLiteral("t0"), ticked);
    // The iid is read from queryRow rather than the current row, so tickAll can walk every row
    // without moving the cursor.
    tick.setValue(QStringLiteral("iid"),
                  rows.valueAt(queryRow, rows.fieldIndex(QStringLiteral("iid"))));
    tick.execute();
}

// Every query starts with no row of the date range ticked.
void clearTicks(ListScreen &screen)
{
    // The range is half-open: rq1 is the day after Edit4's date, so drq< :rq1 still takes rows
    // from anywhere on that last day.
    const QDate from = daterange::firstDay(screen.edit(QStringLiteral("Edit2"))->text());
    const QDate end = daterange::dayAfter(screen.edit(QStringLiteral("Edit4"))->text());
    Query &clear = screen.statement(QStringLiteral("clearTicks"));
    clear.setSql(QStringLiteral("update x_fhmxb set sfxz= :t0 where drq>= :rq0 and drq< :rq1 "));
    clear.setBool(QStringLiteral("t0"), false);
    clear.setDate(QStringLiteral("rq0"), from);
    clear.setDate(QStringLiteral("rq1"), end);
    clear.execute();
}

void tickAll(ListScreen &screen)
{
    requireRows(screen);
    Query *q = screen.list();
    // Every listed row gets the check box's state: checked ticks all of them, unchecked clears all
    // of them.
    const bool ticked = screen.checkBox(QStringLiteral("cbxz"))->isChecked();
    for (int row = 0; row < q->recordCount(); ++row) {
        // A row that cannot be ticked (e.g. deleted meanwhile) is simply left out.
        try {
            writeTick(*q, row, ticked);
        } catch (const DatabaseError &) {
        }
    }
    // Reopening the list rereads sfxz, so the grid shows the ticks as now stored, less any row
    // whose write failed.
    q->close();
    q->open();
}

void setReturned(ListScreen &screen)
{
    requireRows(screen);
    Query *q = screen.list();
    TFormshsz dialog(&screen);
    // Whatever the outcome, the list is read again, which also clears the ticks.
    const auto requery = qScopeGuard([&screen] { ui::guarded([&screen] { screen.runQuery(); }); });
    // Cancel, Esc and the title-bar close all give mrNo (see TFormshsz::reject), so only 确定 goes
    // on.
    if (ui::execModal(&dialog) != ui::mrYes)
        return;
    const QString returned = dialog.ComboBox1->currentText();
    // The combo is editable, so it can be left empty or typed into; any typed text other than 是 or
    // 否 passes on as it stands.
    if (returned.isEmpty()) {
        ui::showMessage(QStringLiteral("是否收回不能为空！"));
        return;
    }
    // Ticks are taken from the sfxz values the list last read, row by row, not from the database.
    const int tick = q->fieldIndex(QStringLiteral("sfxz"));
    const int iid = q->fieldIndex(QStringLiteral("iid"));
    QVector<qint64> ticked;
    for (int row = 0; row < q->recordCount(); ++row) {
        if (q->valueAt(row, tick).toBool())
            ticked.append(q->valueAt(row, iid).toLongLong());
    }
    // All ticked iids go in one call; with no row ticked the vector is empty.
    dispatchnote::setReturnedFlag(sessionInputs(), ticked, returned);
}

GridColumn column(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title)};
}

} // namespace

TFormshsz::TFormshsz(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Formshsz"));
    setWindowTitle(QStringLiteral("收回状态设置"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("是否收回"), this);
    // The combo starts with no item chosen and empty text, so the operator picks or types a value
    // each time.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    // The typed length is capped at the length of x_fhmxb's shf field.
    fieldlengths::limitBoxes(QStringLiteral("x_fhmxb"), {{ComboBox1, "shf"}});
    label->setBuddy(ComboBox1);
    row->addWidget(label);
    row->addWidget(ComboBox1, 1);
    layout->addLayout(row);
    auto *hint
        = new QLabel(QStringLiteral("提示：请先钩选好要设置的记录，然后点“确定”按钮！"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = ui::newButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn2 = ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    ui::disableAutoDefaultButtons(this);
    // 确定 ends the dialog with mrYes and 取消 with mrNo, the two codes setReturned tells apart.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

void TFormshsz::reject()
{
    // Esc and the title-bar close call reject, so they end with mrNo rather than
    // QDialog::Rejected.
    done(ui::mrNo);
}

ListScreen::Description receiptReturns()
{
    ListScreen::Page page;
    // The plate box searches nothing.
    Box plate{Box::Head, QStringLiteral("Edit3"), QStringLiteral("车牌号码"), QString(), {}};
    // The choice box binds its chosen item to :shf through " and shf= :shf ".
    Box returned{Box::Choice,
                 QStringLiteral("cbsh"),
                 QStringLiteral("是否收回"),
                 QStringLiteral(" and shf= :shf "),
                 {QStringLiteral("shf")}};
    returned.items
        = QStringList{QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")};
    // The Edit1 head box binds its text to :hwmc in the head statement, and Edit6 adds a like
    // clause on shdw.
    page.boxes = {{Box::Head,
                   QStringLiteral("Edit1"),
                   QStringLiteral("货物名称"),
                   QString(),
                   {QStringLiteral("hwmc")}},
                  {Box::Contains,
                   QStringLiteral("Edit6"),
                   QStringLiteral("收货单位"),
                   QStringLiteral(" and shdw like :shdw escape '\\' "),
                   {QStringLiteral("shdw")}},
                  plate};
    // The date range only bounds the ticks that a query clears; the operator never sees it.
    page.boxes
        += ListScreen::hiddenLastHalfYear(QStringLiteral("发货日期从"), QStringLiteral("drq"));
    page.boxes << returned;
    page.buttons = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Button::Query},
                    {QStringLiteral("BitBtn5"), QStringLiteral("导出到Excel"), Button::Export},
                    {QStringLiteral("BitBtn6"), QStringLiteral("返回"), Button::Close}};
    // The tool shows as a check box, and clicking it runs tickAll, which reads that same box's
    // state.
    Button tickBox{QStringLiteral("cbxz"), QStringLiteral("选择"), Button::Run, &tickAll};
    tickBox.checkBox = true;
    page.tools
        = {tickBox,
           {QStringLiteral("BitBtn7"), QStringLiteral("回单收回设置"), Button::Run, &setReturned}};
    // clearTicks reads this screen's Edit2 and Edit4 for the range it clears.
    page.beforeQuery = &clearTicks;
    page.exportKind = ListScreen::Export::DataSetToXls;

    page.list.dataset = QStringLiteral("qhchz");
    page.list.table = QStringLiteral("x_fhmxb");
    // js is the only column given a display format, "0.00".
    page.list.columns = {
        column("sfxz", "选择"),
        column("djh", "发货单号"),
        column("hwzt", "货物状态"),
        column("sfxhd", "是否需回单"),
        column("shf", "是否收回"),
        column("toaddr", "到达站"),
        column("shdw", "收货单位"),
        column("shlxdh", "收货联系电话"),
        column("fhdw", "发货单位"),
        column("fhlxdh", "发货联系电话"),
        column("drq", "发货日期"),
        column("hwbh", "货号"),
        column("hwmc", "货物名称"),
        {QStringLiteral("js"), QStringLiteral("件数"), 0, {}, QStringLiteral("0.00")},
        column("zl", "重量"),
        column("tj", "体积"),
        column("yfje", "运费"),
        column("cphm", "车牌号"),
        column("czxm", "车主姓名"),
        column("lxdh", "联系电话"),
    };
    // Single rows can be ticked in the grid as well as all at once with "选择".
    page.list.checkField = QStringLiteral("sfxz");
    // onCheck gets the list and the row checked, the same writeTick that tickAll calls for each
    // row.
    page.list.onCheck = &writeTick;
    // The rows carry no goods status of their own: the status shown is the waybill's.
    page.listHead = QStringLiteral(
        "select iid,djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf,yfkje,wfkje,toaddr,jsfs,"
        "shdw,shlxdh,fhdw,fhlxdh,cphm,czxm,lxdh,tydjh,sfxz,shf,"
        "(select t.hwzt from x_tyb t where t.djh=x_fhmxb.tydjh) as hwzt "
        "from x_fhmxb where hwmc like :hwmc escape '\\' ");
    // Ordering by djh and then iid keeps each note's rows together in their stored order.
    page.listTail = QStringLiteral(" order by djh,iid ");

    return {QStringLiteral("Formhdgl"), QStringLiteral("回单管理"), {page}};
}
