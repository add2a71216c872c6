/*
 * A modal editor for one loading-and-dispatch note, with header boxes, a grid of rows and five
 * cost boxes. The rows live in a local scratch table reached through m_local and shown through
 * m_rows and DispatchRowModel. Picking a waybill into a row, deleting a row, saving and closing go
 * through dispatchediting, and m_holder and m_opened are handed to those calls and updated from
 * them. Callers run BitBtn1Click first and may then call loadStoredNote. Every close passes
 * through done, which stores the note in FormClose and keeps the dialog open when that fails; a
 * successful store emits noteStored.
 */
#include "freight/formxzfhd.h"

#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "freight/dispatchediting.h"
#include "freight/dispatchprint.h"
#include "freight/formdctyd.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets.h"
#include "settings/globalsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Compared with, and written into, GlobalSettings->ss_qydy, the setting behind cb1.
const QString yes = QStringLiteral("是");

// A new note stored under another number than the editor showed.
QString renumberedText(const QString &djh)
{
    return QStringLiteral("单号已被其他装车发货单占用，本单已存为 %1").arg(djh);
}

// Asked after the refusal of the close-time save.
QString closeWithoutStoringText()
{
    return QStringLiteral("\n关闭本窗口将放弃本窗口中的修改，是否关闭？");
}

} // namespace

// ---- the editor ----

TFormxzfhd::TFormxzfhd(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_server(dbhouse->adoacccon)
    , m_local(dbhouse->bdado)
    , m_rows(dbhouse->qfhmxbd)
{
    // The flags give a title bar with no close, minimize or maximize button, so the dialog is
    // closed through its own buttons.
    setObjectName(QStringLiteral("Formxzfhd"));
    setWindowTitle(QStringLiteral("编辑装车发货"));
    buildForm();
}

TFormxzfhd::~TFormxzfhd() = default;

void TFormxzfhd::buildForm()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    Edit1 = ui::newEdit(header, QStringLiteral("Edit1"));
    BitBtn4 = ui::newButton(header, QStringLiteral("BitBtn4"), QStringLiteral(">>>"));
    Edit2 = ui::newEdit(header, QStringLiteral("Edit2"));
    // Edit2 is read-only: its number comes from NextDispatchNumber or the stored note, and a store
    // can replace it through adoptStored.
    Edit2->setReadOnly(true);
    Edit2->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    Memo1 = new QPlainTextEdit(header);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(48);
    ComboBox4 = new QComboBox(header);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setEditable(true);
    // With no completer, a typed station is not completed to a listed one.
    ComboBox4->setCompleter(nullptr);
    Edit3 = ui::newEdit(header, QStringLiteral("Edit3"));
    Edit3->setStyleSheet(QStringLiteral("background-color: aqua;"));
    BitBtn7 = ui::newButton(header, QStringLiteral("BitBtn7"), QStringLiteral(">>>"));
    Edit10 = ui::newEdit(header, QStringLiteral("Edit10"));
    Edit4 = ui::newEdit(header, QStringLiteral("Edit4"));

    auto *dateBox = new QHBoxLayout;
    dateBox->addWidget(Edit1);
    dateBox->addWidget(BitBtn4);
    grid->addWidget(new QLabel(QStringLiteral("日期")), 0, 0, Qt::AlignRight);
    grid->addLayout(dateBox, 0, 1);
    ui::placeBox(grid, 0, 1, QStringLiteral("发货单号"), Edit2);
    ui::placeBox(grid, 0, 2, QStringLiteral("到达站"), ComboBox4);
    auto *plateBox = new QHBoxLayout;
    plateBox->addWidget(Edit3);
    plateBox->addWidget(BitBtn7);
    grid->addWidget(new QLabel(QStringLiteral("车牌号")), 1, 0, Qt::AlignRight);
    grid->addLayout(plateBox, 1, 1);
    ui::placeBox(grid, 1, 1, QStringLiteral("车主姓名"), Edit10);
    ui::placeBox(grid, 1, 2, QStringLiteral("随车电话"), Edit4);
    grid->addWidget(new QLabel(QStringLiteral("备注说明")), 2, 0, Qt::AlignRight);
    grid->addWidget(Memo1, 2, 1, 1, 5);

    auto *rowsGroup = new QGroupBox(QStringLiteral("装车明细"), this);
    auto *rowsLayout = new QVBoxLayout(rowsGroup);
    DBGrid2 = new QTableView(rowsGroup);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // rowModel shows m_rows, and the delegate's edit button runs DBGrid2EditButtonClick under
    // ui::guarded.
    rowModel = new DispatchRowModel(m_rows, this);
    DBGrid2->setModel(rowModel);
    rowDelegate = new DispatchRowDelegate(
        [this] { ui::guarded([this] { DBGrid2EditButtonClick(); }); }, this);
    DBGrid2->setItemDelegate(rowDelegate);
    for (int i = 0; i < rowModel->columnCount(); ++i)
        DBGrid2->setColumnWidth(i, DispatchRowModel::columnWidth(i));
    // Applied after the fixed widths, fitted to the field lengths of x_fhmxbls.
    fieldlengths::fitViewColumns(DBGrid2, QStringLiteral("x_fhmxbls"));
    DBGrid2->horizontalHeader()->setHighlightSections(false);
    syncCurrentRow(DBGrid2, rowModel);
    // The filter lets eventFilter grow the grid by one row when Down is pressed on its last row.
    DBGrid2->installEventFilter(this);
    rowsLayout->addWidget(DBGrid2);

    auto *costs = new QWidget(this);
    auto *costGrid = new QGridLayout(costs);
    Edit5 = ui::newEdit(costs, QStringLiteral("Edit5"));
    Edit6 = ui::newEdit(costs, QStringLiteral("Edit6"));
    Edit7 = ui::newEdit(costs, QStringLiteral("Edit7"));
    Edit8 = ui::newEdit(costs, QStringLiteral("Edit8"));
    Edit9 = ui::newEdit(costs, QStringLiteral("Edit9"));
    for (QLineEdit *box : {Edit5, Edit6, Edit7, Edit8, Edit9})
        box->setText(QStringLiteral("0"));
    ui::placeBox(costGrid, 0, 0, QStringLiteral("装卸费"), Edit5);
    ui::placeBox(costGrid, 0, 1, QStringLiteral("提货费"), Edit6);
    ui::placeBox(costGrid, 0, 2, QStringLiteral("管理费"), Edit7);
    ui::placeBox(costGrid, 0, 3, QStringLiteral("其他"), Edit8);
    ui::placeBox(costGrid, 0, 4, QStringLiteral("开支合计"), Edit9);

    BitBtn8 = ui::newButton(this, QStringLiteral("BitBtn8"), QStringLiteral("删除一行"));
    BitBtn6 = ui::newButton(this, QStringLiteral("BitBtn6"), QStringLiteral("打印预览"));
    BitBtn1 = ui::newButton(this, QStringLiteral("BitBtn1"), QStringLiteral("重填"));
    BitBtn2 = ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("保存"));
    BitBtn3 = ui::newButton(this, QStringLiteral("BitBtn3"), QStringLiteral("返回"));
    BitBtn5 = ui::newButton(this, QStringLiteral("BitBtn5"), QStringLiteral("报表设计"));
    cb1 = new QCheckBox(QStringLiteral("点“保存”按钮打印"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    btnfh = ui::newButton(this, QStringLiteral("btnfh"), QStringLiteral("btnfh"));
    // prt stays hidden, and BitBtn2Click clicks it to print after a store when cb1 is checked.
    prt = ui::newButton(this, QStringLiteral("prt"), QStringLiteral("prt"));
    btnfh->hide();
    prt->hide();
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn8, BitBtn6, BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(BitBtn5);
    buttons->addWidget(cb1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(rowsGroup, 1);
    layout->addWidget(costs);
    layout->addLayout(buttons);
    ui::fitBox(Edit1, ui::BoxContent::date());
    fieldlengths::limitBoxes(QStringLiteral("x_fhhzb"),
                             {{Edit2, "djh"},
                              {Memo1, "bzsm"},
                              {ComboBox4, "toaddr"},
                              {Edit3, "cphm"},
                              {Edit10, "czxm"},
                              {Edit4, "lxdh"},
                              {Edit5, "zxje"},
                              {Edit6, "thje"},
                              {Edit7, "glje"},
                              {Edit8, "qtje"},
                              {Edit9, "kzhjje"}});
    resize(1000, 640);

    ui::disableAutoDefaultButtons(this);
    // A stray Esc must not close the editor: every close stores the note as it stands.
    ui::ignoreEscape(this);
    using ui::connectGuarded;
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormxzfhd::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormxzfhd::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormxzfhd::BitBtn3Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &TFormxzfhd::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &TFormxzfhd::BitBtn6Click);
    connectGuarded(BitBtn7, &QPushButton::clicked, this, &TFormxzfhd::BitBtn7Click);
    connectGuarded(BitBtn8, &QPushButton::clicked, this, &TFormxzfhd::BitBtn8Click);
    connectGuarded(btnfh, &QPushButton::clicked, this, &TFormxzfhd::btnfhClick);
    connectGuarded(prt, &QPushButton::clicked, this, &TFormxzfhd::prtClick);
    connectGuarded(cb1, &QCheckBox::clicked, this, &TFormxzfhd::cb1Click);
    connectGuarded(DBGrid2, &QTableView::clicked, this, &TFormxzfhd::DBGrid2CellClick);
    // Only the four parts are connected: Edit9 holds the total, which Edit5Change writes and which
    // would otherwise fire it again.
    for (QLineEdit *cost : {Edit5, Edit6, Edit7, Edit8})
        connectGuarded(cost, &QLineEdit::textChanged, this, &TFormxzfhd::Edit5Change);
}

void TFormxzfhd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs guarded after the base show, so an error in it does not stop the dialog from
    // showing.
    ui::guarded([this] { FormShow(); });
}

bool TFormxzfhd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Query *rows = m_rows;
        // Only a plain Down on the last row of an open list is taken. For example, with 30 rows
        // and row 29 current, a row 30 is appended and made current, and the key is consumed so
        // the view does not move again.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && rows->isActive()
            && DBGrid2->currentIndex().row() == rows->recordCount() - 1) {
            ui::guarded([this] { appendRowBelow(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxzfhd::appendRowBelow()
{
    // With no current index the column is -1, and qMax turns it into 0.
    const int column = qMax(0, DBGrid2->currentIndex().column());
    dispatchscratch::appendBlankRows(m_local, Edit2->text(), 1);
    // recordCount is read before the rows are reopened, so with n rows it passes n, which after
    // the append is the new last row.
    refreshRows(m_rows->recordCount());
    const int last = m_rows->recordCount() - 1;
    m_rows->setCurrentRow(last);
    DBGrid2->setCurrentIndex(rowModel->index(last, column));
}

void TFormxzfhd::done(int result)
{
    // The close-time save decides: when it fails the note stays on the screen, not lost.
    if (!ui::guarded([this] { FormClose(); }))
        return;
    // Reached only when FormClose completed; a throw, including the SilentAbort of a declined
    // close, makes guarded return false.
    QDialog::done(result);
}

void TFormxzfhd::commitPendingEdit()
{
    // Commits a cell still being edited, so the typed value reaches the scratch rows before they
    // are read, saved or deleted.
    rowDelegate->commitOpenEditor();
}

void TFormxzfhd::refreshRows(int currentRow)
{
    // Reopening rereads the scratch table; a row number outside the new count leaves the row that
    // reopenRows chose.
    dispatchscratch::reopenRows(*m_rows);
    if (currentRow >= 0 && currentRow < m_rows->recordCount())
        m_rows->setCurrentRow(currentRow);
}

void TFormxzfhd::resetNote()
{
    const SaveInputs inputs = sessionInputs();
    // The date and number come from the session inputs, and clearing m_opened marks the note as
    // not yet stored.
    Edit1->setText(dateToText(inputs.day));
    Edit2->setText(NextDispatchNumber(inputs));
    m_opened = {};

    Query q(&m_server, QStringLiteral("resetNote"));
    q.setSql(QStringLiteral("select * from w_jsaddrb order by jsaddr "));
    q.open();
    QStringList stations;
    for (q.first(); !q.eof(); q.next())
        stations.append(q.text(QStringLiteral("jsaddr")));
    q.close();
    // The typed station is kept across the refill, since clear() would drop it.
    const QString station = ComboBox4->currentText();
    ComboBox4->clear();
    ComboBox4->addItems(stations);
    ComboBox4->setCurrentIndex(-1);
    ComboBox4->setEditText(station);

    dispatchscratch::clearRows(m_local);
    // The blank rows carry the new number, 30 of them for typing.
    dispatchscratch::appendBlankRows(m_local, Edit2->text(), 30);
    dispatchscratch::reopenRows(*m_rows);

    // Clearing Edit5 to Edit8 fires Edit5Change, which writes 0 back into them; Edit9 has no
    // handler, so it stays empty until fillEmptyCostBoxes or the next cost change.
    for (QLineEdit *box : {Edit3, Edit4, Edit10, Edit5, Edit6, Edit7, Edit8, Edit9})
        box->clear();
    Memo1->clear();
}

void TFormxzfhd::BitBtn1Click()
{
    // Every editor starts here, so this also settles what the workstation's last editor left.
    m_holder = dispatchediting::discardRows(m_server, m_local, m_holder);
    // resetNote follows discardRows, which takes the previous holder and returns the one this
    // editor keeps.
    resetNote();
}

void TFormxzfhd::loadStoredNote(const Query &header)
{
    // Hiding BitBtn1 keeps a stored note from being reset into a new one.
    BitBtn1->hide();
    // The note is found by the list row's iid. nullopt means it is gone, and refuse ends the load
    // before stored is read.
    const std::optional<dispatchediting::StoredNote> stored
        = dispatchediting::openStoredNote(m_server, m_local, header.toInt(QStringLiteral("iid")));
    if (!stored)
        ui::refuse(QStringLiteral("该装车发货单已被其他工作站删除，请重新查询！"));
    const DispatchNoteHeader &note = stored->header;
    Edit1->setText(dateToText(note.drq));
    Edit2->setText(note.djh);
    Memo1->setPlainText(note.bzsm);
    ComboBox4->setEditText(note.toaddr);
    Edit3->setText(note.cphm);
    Edit10->setText(note.czxm);
    Edit4->setText(note.lxdh);
    // Setting Edit5 to Edit8 fires Edit5Change, which recomputes Edit9, so Edit9 is set last and
    // the stored kzhjje is what shows.
    Edit5->setText(floatToText(note.zxje.toDouble()));
    Edit6->setText(floatToText(note.thje.toDouble()));
    Edit7->setText(floatToText(note.glje.toDouble()));
    Edit8->setText(floatToText(note.qtje.toDouble()));
    Edit9->setText(floatToText(note.kzhjje.toDouble()));
    // m_opened is handed to the later save and close calls.
    m_opened = stored->opened;
    dispatchscratch::reopenRows(*m_rows);
}

void TFormxzfhd::DBGrid2CellClick()
{
    commitPendingEdit();
}

void TFormxzfhd::DBGrid2Exit()
{
    commitPendingEdit();
}

void TFormxzfhd::DBGrid2EditButtonClick()
{
    // Only the goods-number column has a picker; an edit button in any other column does nothing.
    if (DBGrid2->currentIndex().column() != DispatchRowModel::goodsNumberColumn)
        return;
    if (Edit3->text().isEmpty()) {
        ui::showMessage(QStringLiteral("车牌号不能为空！"));
        Edit3->setFocus();
        throw SilentAbort{};
    }
    if (ComboBox4->currentText().isEmpty()) {
        ui::showMessage(QStringLiteral("到达站不能为空！"));
        ComboBox4->setFocus();
        throw SilentAbort{};
    }
    Query *rows = m_rows;
    if (!rows->isActive() || rows->currentRow() < 0)
        throw SilentAbort{};
    // The row, iid and tydjh are taken before the picker, which works on qwty rather than on the
    // scratch rows.
    const int row = rows->currentRow();
    const qint64 iid = rows->toInt(QStringLiteral("iid"));
    const QString rowWaybill = rows->text(QStringLiteral("tydjh"));

    Query *q = dbhouse->qwty;
    // qwty is closed on every exit, including each SilentAbort and refusal below.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    // The picker starts on what the goods-number cell holds.
    listWaybillsInStock(*q, rows->text(QStringLiteral("hwbh")));
    if (q->isEmpty()) {
        q->close();
        ui::showMessage(QStringLiteral("没有查询到您需要的数据！"));
        DBGrid2->setCurrentIndex(rowModel->index(row, DispatchRowModel::goodsNumberColumn));
        DBGrid2->setFocus();
        throw SilentAbort{};
    }

    TFormdctyd picker(this);
    // Only 确定 with a chosen waybill row goes on; a cancelled picker leaves the row as it was.
    if (ui::execModal(&picker) != ui::mrYes || q->currentRow() < 0)
        return;
    // The pick carries the row's iid and current tydjh, the number in Edit2, the chosen waybill
    // row and its fhdh.
    const dispatchediting::WaybillPick pick{iid,
                                            rowWaybill,
                                            Edit2->text(),
                                            dispatchediting::pickedRow(*q),
                                            q->text(QStringLiteral("fhdh"))};
    // A false result ends the action with the refusal, leaving the row unchanged.
    if (!dispatchediting::pick(m_server, m_local, pick, m_holder))
        ui::refuse(QStringLiteral("该托运单已经装车发货，请重新选择！"));
    // The cursor moves on for the next pick: row 4 of 30 goes to row 5, while the last row stays
    // where it is.
    refreshRows(row + 1 < rows->recordCount() ? row + 1 : row);
}

void TFormxzfhd::BitBtn8Click()
{
    Query *rows = m_rows;
    if (!rows->isActive() || rows->isEmpty() || rows->currentRow() < 0)
        throw SilentAbort{};
    // Committing first keeps an open cell editor from writing into rows that are reopened below.
    commitPendingEdit();
    const int row = rows->currentRow();
    const qint64 iid = rows->toInt(QStringLiteral("iid"));
    dispatchediting::deleteRow(m_server, m_local, iid, m_holder);
    // The same index then holds the row that followed; after the last row is deleted it is out of
    // range, and refreshRows leaves the row reopenRows chose.
    refreshRows(row);
    ui::showMessage(QStringLiteral("删除成功！"));
}

void TFormxzfhd::Edit5Change()
{
    // Turning an empty box into 0 fires this handler again for that box, and the nested run does
    // the same sum.
    for (QLineEdit *box : {Edit5, Edit6, Edit7, Edit8, Edit9}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    // Each part is rounded by Money before adding, so the total is the sum of the rounded parts.
    Money total;
    for (QLineEdit *cost : {Edit5, Edit6, Edit7, Edit8}) {
        const std::optional<double> value = tryTextToFloat(cost->text());
        // A text that does not parse, or an amount that does not fit, leaves Edit9 as it was. For
        // example, 10.25, 2.5, 0 and 0 put 12.75 in Edit9.
        if (!value || !amountFits(*value))
            return;
        total += Money::rounded(*value);
    }
    Edit9->setText(floatToText(total.toDouble()));
}

void TFormxzfhd::BitBtn7Click()
{
    Query *q = dbhouse->qdcty;
    // qdcty is closed on every exit of the lookup.
    const auto closeQuery = qScopeGuard([q] { q->close(); });
    TFormdcld dialog(this);
    // When no vehicle is chosen, the three boxes keep what they hold.
    const std::optional<LookupRow> vehicle = dialog.searchAndChoose(Edit3->text());
    if (!vehicle)
        return;
    Edit3->setText(vehicle->text(QStringLiteral("cphm")));
    Edit10->setText(vehicle->text(QStringLiteral("czxm")));
    Edit4->setText(vehicle->text(QStringLiteral("lxdh")));
    // Focus goes to the owner's name box, just filled from the vehicle.
    Edit10->setFocus();
}

void TFormxzfhd::FormShow()
{
    // cb1 follows the shared setting each time the editor is shown.
    cb1->setChecked(GlobalSettings->ss_qydy == yes);
}

void TFormxzfhd::cb1Click()
{
    // Saved at once, so every later editor starts with this choice.
    GlobalSettings->ss_qydy = cb1->isChecked() ? yes : QStringLiteral("否");
    GlobalSettings->SaveSettings();
}

void TFormxzfhd::BitBtn3Click()
{
    // reject goes through done, so 返回 also stores the note.
    reject();
}

void TFormxzfhd::requireHeaderBoxes()
{
    // The date and the station stop with refuse; the plate shows its message, takes focus and ends
    // with SilentAbort.
    if (Edit1->text().isEmpty())
        ui::refuse(QStringLiteral("日期不能为空！"));
    if (ComboBox4->currentText().isEmpty())
        ui::refuse(QStringLiteral("到达站不能为空！"));
    if (Edit3->text().isEmpty()) {
        ui::showMessage(QStringLiteral("车牌号不能为空！"));
        Edit3->setFocus();
        throw SilentAbort{};
    }
}

void TFormxzfhd::fillEmptyCostBoxes()
{
    // Edit9 is included because resetNote can leave it empty.
    for (QLineEdit *box : {Edit5, Edit6, Edit7, Edit8, Edit9}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
}

// Each cost box is converted by Money::ofBox along with its caption.
DispatchNoteHeader TFormxzfhd::headerFromBoxes() const
{
    DispatchNoteHeader header;
    header.djh = Edit2->text();
    header.drq = textToDate(Edit1->text());
    header.toaddr = ComboBox4->currentText();
    header.cphm = Edit3->text();
    header.czxm = Edit10->text();
    header.lxdh = Edit4->text();
    header.bzsm = Memo1->toPlainText();
    header.zxje = Money::ofBox(Edit5, QStringLiteral("装卸费"));
    header.thje = Money::ofBox(Edit6, QStringLiteral("提货费"));
    header.glje = Money::ofBox(Edit7, QStringLiteral("管理费"));
    header.qtje = Money::ofBox(Edit8, QStringLiteral("其他"));
    header.kzhjje = Money::ofBox(Edit9, QStringLiteral("开支合计"));
    return header;
}

void TFormxzfhd::adoptStored(const dispatchnote::StoreResult &stored)
{
    // A store can put the note under another number, so Edit2 and m_opened follow what was stored
    // for the next save or close.
    m_opened = stored.held();
    Edit2->setText(stored.djh);
}

void TFormxzfhd::BitBtn2Click()
{
    // The checks and the zero-filling run before the open cell is committed and the boxes are
    // converted.
    requireHeaderBoxes();
    fillEmptyCostBoxes();
    commitPendingEdit();
    // Converted before anything is written or deleted.
    const DispatchNoteHeader header = headerFromBoxes();
    std::optional<dispatchnote::StoreResult> saved;
    try {
        // save returns nullopt when the note has no rows.
        saved = dispatchediting::save(sessionInputs(), m_local, header, m_opened, m_holder);
    } catch (...) {
        // A refused save leaves the rows as they are, less the blank ones it dropped: the grid
        // shows the rows the table holds, so that what is typed next lands in one of them.
        dispatchscratch::reopenRows(*m_rows);
        throw;
    }
    // The grid is reread after a successful store too, since the table may now hold fewer rows.
    dispatchscratch::reopenRows(*m_rows);
    if (!saved)
        ui::refuse(QStringLiteral("至少输入一行记录！"));
    const dispatchnote::StoreResult &stored = *saved;
    adoptStored(stored);
    // Listeners get the number the note was stored under.
    emit noteStored(stored.djh, stored.replaced);

    // prt prints the header as the boxes now show it, after adoptStored has set the stored number.
    if (cb1->isChecked())
        prt->click();

    // For a stored note, reject goes through done, so FormClose runs once more from the state
    // adoptStored left; a new note instead leaves the editor open with a fresh number.
    if (stored.replaced) {
        ui::showMessage(QStringLiteral("修改成功！"));
        reject();
        return;
    }
    resetNote();
    // renumbered means the shown number was taken, so the message names the one stored.
    if (stored.renumbered)
        ui::showMessage(QStringLiteral("新增成功！\n") + renumberedText(stored.djh));
    else
        ui::showMessage(QStringLiteral("新增成功！"));
}

void TFormxzfhd::FormClose()
{
    fillEmptyCostBoxes();
    commitPendingEdit();
    std::optional<dispatchnote::StoreResult> stored;
    try {
        // The header is passed as a callback built from the boxes, not converted up front as in
        // BitBtn2Click.
        stored = dispatchediting::close(
            sessionInputs(), m_local, Edit2->text(), m_opened, m_holder, [this] {
                return headerFromBoxes();
            });
    } catch (const DocumentChanged &changed) {
        // Storing would undo the other workstation's saved change: the clerk may keep the
        // editor open to look at the rows, or close it and open the note again.
        dispatchscratch::reopenRows(*m_rows);
        // Answering No keeps the editor open, because SilentAbort makes done skip closing.
        if (!ui::askYesNoDefaultNo(changed.message() + closeWithoutStoringText()))
            throw SilentAbort{};
        // Nothing of this note is stored: its rows go, and this editor's own picks go back
        // unless the note as stored now carries them, as after a reset.
        dispatchediting::discardRows(m_server, m_local, m_holder);
        m_opened = {};
        m_rows->close();
        return;
    }
    // nullopt means nothing was stored, and m_opened is cleared.
    if (!stored) {
        m_opened = {};
    } else {
        adoptStored(*stored);
        emit noteStored(stored->djh, stored->replaced);
        // The close stores silently, but a note printed or noted under the shown number must
        // be found under its new one.
        if (stored->renumbered)
            ui::showMessage(renumberedText(stored->djh));
    }
    // The scratch rows' query is closed before the dialog ends.
    m_rows->close();
}

void TFormxzfhd::btnfhClick()
{
    // Hands the current scratch rows to dispatchprint::groupPages.
    dispatchprint::groupPages(*m_rows);
}

void TFormxzfhd::BitBtn6Click()
{
    requireHeaderBoxes();
    fillEmptyCostBoxes();
    commitPendingEdit();
    const DispatchNoteHeader header = headerFromBoxes();
    // Blank rows are dropped so that the preview holds only filled rows.
    dispatchediting::dropBlankRows(m_server, m_local, m_holder);
    dispatchscratch::reopenRows(*m_rows);
    // Checked before the guard exists, so a refusal here does not add blank rows back.
    if (m_rows->isEmpty())
        ui::refuse(QStringLiteral("至少输入一行记录！"));
    // The operator goes on adding rows afterwards, also when the print failed.
    const auto blankRowsAgain = qScopeGuard([this] {
        ui::guarded([this] {
            // 15 blank rows come back under the shown number once the preview ends.
            dispatchscratch::appendBlankRows(m_local, Edit2->text(), 15);
            dispatchscratch::reopenRows(*m_rows);
        });
    });
    dispatchprint::fillPrintTables(m_server, *m_rows, header);
    dispatchprint::showPreview(this);
}

void TFormxzfhd::prtClick()
{
    // prt makes no checks of its own, and BitBtn2Click clicks it only after a successful store.
    const DispatchNoteHeader header = headerFromBoxes();
    dispatchprint::fillPrintTables(m_server, *m_rows, header);
    dispatchprint::printDirect(this);
}

void TFormxzfhd::BitBtn5Click()
{
    // Opens the report designer through dispatchprint, with this editor as owner.
    dispatchprint::designReport(this);
}
