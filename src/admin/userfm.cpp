/*
 * Maintains the operator table userk through the shared dataset quserk, which the grid shows and
 * three edit boxes mirror. Typing in a box writes into the dataset's current row, and the grid is
 * disabled while the dataset is out of Browse; the dataset's open, close and row-change signals
 * refill the boxes. Saving checks the boxes and asks for a password. Then, inside a write turn, it
 * confirms the row is unchanged and the id is unused, posts the row and moves the operator's
 * grants in yhqxb to the new code. Password change, rename, station change and delete each check
 * the stored row before writing.
 */
#include "admin/userfm.h"

#include "admin/querysteps.h"
#include "admin/userdialogs.h"
#include "common/keyfilters.h"
#include "common/openedrow.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "frame/formmain.h"
#include "platform/password/passwordhash.h"
#include "platform/sql/querymodel.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString fieldCode = QStringLiteral("dm");
const QString fieldName = QStringLiteral("loginuser");
const QString fieldId = QStringLiteral("userid");

bool readsAdmin(const QString &code)
{
    // Trimming and ignoring case make ' admin ' and 'Admin' both count as ADMIN.
    return code.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

// A message box with the caption "提示" and no icon.
void hint(const QString &text)
{
    ui::messageBox(text, QStringLiteral("提示"));
}

// Shows the hint and focuses the given box, if any, then throws SilentAbort to end the handler;
// [[noreturn]] lets callers skip an else branch.
[[noreturn]] void refuseHint(const QString &text, QWidget *focus = nullptr)
{
    hint(text);
    if (focus)
        focus->setFocus();
    throw SilentAbort{};
}

} // namespace

Tuserfm::Tuserfm(QWidget *parent)
    : ChildScreen(parent)
    , quserk(dbhouse->quserk)
{
    setObjectName(QStringLiteral("userfm"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowState(Qt::WindowMaximized);

    auto makeButton = [this](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    spSkinButton1 = makeButton(QStringLiteral("新增"), "spSkinButton1");
    spSkinButton2 = makeButton(QStringLiteral("修改"), "spSkinButton2");
    spSkinButton3 = makeButton(QStringLiteral("删除"), "spSkinButton3");
    spSkinButton4 = makeButton(QStringLiteral("取消"), "spSkinButton4");
    spSkinButton5 = makeButton(QStringLiteral("保存"), "spSkinButton5");
    spSkinButton6 = makeButton(QStringLiteral("密码修改"), "spSkinButton6");
    spSkinButton7 = makeButton(QStringLiteral("返回"), "spSkinButton7");
    spSkinButton11 = makeButton(QStringLiteral("修改用户姓名"), "spSkinButton11");
    spSkinButton8 = makeButton(QStringLiteral("修改所在发货站点名称"), "spSkinButton8");

    DBEdit1 = new QLineEdit;
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new QLineEdit;
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new QLineEdit;
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    fieldlengths::limitBoxes(QStringLiteral("userk"),
                             {{DBEdit1, "dm"}, {DBEdit2, "loginuser"}, {DBEdit3, "userid"}});
    applySignedDecimalFilter(DBEdit3);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // ComboBox1 is hidden and never laid out. DBGrid1CellClick still sets its index from yfjejx.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("管理所有记录"), QStringLiteral("只管理自已录入记录")});
    ComboBox1->hide();

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new QueryModel(quserk, this);
    // The grid shows only these four columns, so pd, yfjejx and iid stay out of view.
    m_model->setColumns({{fieldCode, QStringLiteral("用户代码")},
                         {fieldName, QStringLiteral("用户姓名")},
                         {fieldId, QStringLiteral("用户ID")},
                         {QStringLiteral("ckmc"), QStringLiteral("所在发货站点名称")}});
    DBGrid1->setModel(m_model);
    fieldlengths::fitViewColumns(DBGrid1, QStringLiteral("userk"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    syncCurrentRow(DBGrid1, m_model);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {spSkinButton1,
                                spSkinButton2,
                                spSkinButton3,
                                spSkinButton4,
                                spSkinButton5,
                                spSkinButton6,
                                spSkinButton7})
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户代码"), DBEdit1);
    form->addRow(QStringLiteral("用户姓名"), DBEdit2);
    form->addRow(QStringLiteral("用户ID"), DBEdit3);
    auto *stationRow = new QHBoxLayout;
    stationRow->addWidget(ComboBox2, 1);
    stationRow->addWidget(spSkinButton8);
    form->addRow(QStringLiteral("所在发货站点名称"), stationRow);
    auto *nameRow = new QHBoxLayout;
    nameRow->addStretch(1);
    nameRow->addWidget(spSkinButton11);
    form->addRow(nameRow);

    auto *notes = new QVBoxLayout;
    for (const QString &note :
         {QStringLiteral("注：用户ID号不能有重复！"),
          QStringLiteral("admin用户是系统默认用户,用户代号不能删除和修改，密码可以修改"),
          QStringLiteral("输入用户ID后请直接回车或点上面的“保存”按钮！")})
        notes->addWidget(new QLabel(note));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(form);
    layout->addLayout(notes);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("密码修改"));
    N1->setObjectName(QStringLiteral("N1"));
    // The context menu covers the whole screen and offers only the password change, which runs the
    // same handler as 密码修改.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(mapToGlobal(at));
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Because it is single shot, each FormShow start gives one Timer1Timer call 500 ms later.
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);

    ui::connectGuarded(spSkinButton1, &QPushButton::clicked, this, &Tuserfm::spSkinButton1Click);
    ui::connectGuarded(spSkinButton2, &QPushButton::clicked, this, &Tuserfm::BitBtn2Click);
    ui::connectGuarded(spSkinButton3, &QPushButton::clicked, this, &Tuserfm::BitBtn3Click);
    ui::connectGuarded(spSkinButton4, &QPushButton::clicked, this, &Tuserfm::BitBtn6Click);
    ui::connectGuarded(spSkinButton5, &QPushButton::clicked, this, &Tuserfm::BitBtn1Click);
    ui::connectGuarded(spSkinButton6, &QPushButton::clicked, this, &Tuserfm::N1Click);
    ui::connectGuarded(N1, &QAction::triggered, this, &Tuserfm::N1Click);
    ui::connectGuarded(spSkinButton7, &QPushButton::clicked, this, [this] { close(); });
    ui::connectGuarded(spSkinButton11, &QPushButton::clicked, this, &Tuserfm::spSkinButton11Click);
    ui::connectGuarded(spSkinButton8, &QPushButton::clicked, this, &Tuserfm::spSkinButton8Click);
    ui::connectGuarded(Timer1, &QTimer::timeout, this, &Tuserfm::Timer1Timer);
    ui::connectGuarded(DBGrid1, &QTableView::clicked, this, &Tuserfm::DBGrid1CellClick);

    // Enter moves code → name → id, and in the id box saves.
    connect(DBEdit1, &QLineEdit::returnPressed, DBEdit2, qOverload<>(&QWidget::setFocus));
    connect(DBEdit2, &QLineEdit::returnPressed, DBEdit3, qOverload<>(&QWidget::setFocus));
    ui::connectGuarded(DBEdit3, &QLineEdit::returnPressed, this, &Tuserfm::BitBtn1Click);

    // The boxes show the current row; typing in one puts the row into edit mode.
    connect(quserk, &Query::opened, this, &Tuserfm::showCurrentRow);
    connect(quserk, &Query::closed, this, &Tuserfm::showCurrentRow);
    connect(quserk, &Query::currentRowChanged, this, &Tuserfm::showCurrentRow);
    // Only textEdited, which comes from the user typing, writes into the row. setText from
    // showCurrentRow does not emit it, so refilling the boxes never loops back into the dataset.
    ui::connectGuarded(DBEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        boxEdited(fieldCode, text);
    });
    ui::connectGuarded(DBEdit2, &QLineEdit::textEdited, this, [this](const QString &text) {
        boxEdited(fieldName, text);
    });
    ui::connectGuarded(DBEdit3, &QLineEdit::textEdited, this, [this](const QString &text) {
        boxEdited(fieldId, text);
    });
    // textChanged also fires on setText, so the code box turns read-only as soon as a row holding
    // admin is shown.
    connect(DBEdit1, &QLineEdit::textChanged, this, &Tuserfm::guardCodeBox);
    // The event filter repeats the same check whenever the code box gains or loses focus.
    DBEdit1->installEventFilter(this);
}

Tuserfm::~Tuserfm() = default;

void Tuserfm::FormShow()
{
    MoveToChildOrigin(this);
    // The table is reread on each showing. A blank row is appended and the boxes are made
    // editable; half a second later Timer1Timer cancels that row and locks the boxes.
    quserk->close();
    quserk->openTable();
    setEditable(true);
    quserk->append();
    followState();
    Timer1->start();
    // The station choices are reloaded and none is selected, so BitBtn1Click refuses an empty
    // station until one is chosen.
    ComboBox2->clear();
    ComboBox2->addItems(stationChoices());
    ComboBox2->setCurrentIndex(-1);
}

void Tuserfm::Timer1Timer()
{
    Timer1->stop();
    // BitBtn6Click drops the row FormShow appended and leaves the boxes read-only on the current
    // row.
    BitBtn6Click();
}

void Tuserfm::closeEvent(QCloseEvent *event)
{
    ChildScreen::closeEvent(event);
    // Stopping the timer keeps Timer1Timer from running after the screen closes. Closing quserk
    // emits Query::closed, which clears the boxes.
    Timer1->stop();
    quserk->close();
}

bool Tuserfm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched here; the base filter's answer decides whether it goes on.
    if (watched == DBEdit1
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        guardCodeBox();
    return ChildScreen::eventFilter(watched, event);
}

// The initial operator's code is never typed over.
void Tuserfm::guardCodeBox()
{
    // This runs on every text change and focus change of the box, so for the admin row it
    // overrides the read-only state that setEditable(true) set.
    DBEdit1->setReadOnly(readsAdmin(DBEdit1->text()));
}

void Tuserfm::setEditable(bool editable)
{
    // DBEdit3, the id, is never made read-only and stays writable in every mode.
    DBEdit1->setReadOnly(!editable);
    DBEdit2->setReadOnly(!editable);
}

void Tuserfm::showCurrentRow()
{
    // With no open dataset or no current row, every box is cleared. A box is set only when its
    // text differs, which avoids moving the cursor of a box being typed into.
    const bool onRow = quserk->isActive() && quserk->currentRow() >= 0;
    const QPair<QLineEdit *, QString> boxes[]
        = {{DBEdit1, fieldCode}, {DBEdit2, fieldName}, {DBEdit3, fieldId}};
    for (const auto &[box, field] : boxes) {
        const QString text = onRow ? quserk->text(field) : QString();
        if (box->text() != text)
            box->setText(text);
    }
}

void Tuserfm::boxEdited(const QString &field, const QString &text)
{
    // Typing with no current row changes nothing.
    if (!quserk->isActive() || quserk->currentRow() < 0)
        return;
    quserk->setField(field, text);
    // If the write left the dataset out of Browse, the grid is disabled here.
    followState();
}

// While a row is being added or changed the grid stays where it is: moving to another row
// would otherwise store the pending one without its checks and password.
void Tuserfm::followState()
{
    DBGrid1->setEnabled(quserk->state() == TableDataset::State::Browse);
}

void Tuserfm::reopen()
{
    // Closing and reopening rereads userk, so the grid shows what the database holds, including
    // changes made by other workstations.
    quserk->close();
    quserk->openTable();
    followState();
}

void Tuserfm::DBGrid1CellClick()
{
    // A click on an empty grid, or with no current row, changes nothing.
    if (!quserk->isActive() || quserk->isEmpty() || quserk->currentRow() < 0)
        return;
    guardCodeBox();
    // The code is stored trimmed and upper-cased so BitBtn2Click can compare it with ADMIN
    // exactly.
    m_selectedCode = quserk->text(fieldCode).trimmed().toUpper();
    // A nonzero yfjejx selects the first entry and zero selects the second. BitBtn1Click always
    // stores 1.0.
    ComboBox1->setCurrentIndex(quserk->toFloat(QStringLiteral("yfjejx")) != 0 ? 0 : 1);
    // findText returns -1 for a station not among the choices, which clears the selection.
    ComboBox2->setCurrentIndex(ComboBox2->findText(quserk->text(QStringLiteral("ckmc"))));
}

void Tuserfm::spSkinButton1Click()
{
    setEditable(true);
    if (!quserk->isActive())
        quserk->openTable();
    // An unsaved row is dropped rather than stored without its checks and password.
    quserk->cancel();
    quserk->append();
    // The code of a row clicked earlier no longer applies once a new row is appended.
    m_selectedCode.clear();
    followState();
    DBEdit1->setFocus();
}

void Tuserfm::BitBtn2Click()
{
    // Both the box text and the code last clicked are checked, so admin is refused whether it
    // shows in the box or was picked in the grid.
    if (readsAdmin(DBEdit1->text()) || m_selectedCode == QLatin1String("ADMIN")) {
        DBEdit1->setReadOnly(true);
        ui::refuse(QStringLiteral("超级用户不能修改！"));
    }
    setEditable(true);
}

void Tuserfm::BitBtn6Click()
{
    // Any pending append or edit is dropped. The boxes are then refilled from the current row and
    // locked.
    quserk->cancel();
    setEditable(false);
    showCurrentRow();
    followState();
}

void Tuserfm::BitBtn1Click()
{
    const QString code = DBEdit1->text();
    const QString name = DBEdit2->text();
    const QString id = DBEdit3->text();
    const QString station = ComboBox2->currentText();
    // The checks follow box order and stop at the first failure, focusing that box. For example,
    // with code and name filled, an id of '7' fails the two-character check with focus on the id
    // box.
    if (code.isEmpty())
        refuseHint(QStringLiteral("请输入用户代号!"), DBEdit1);
    if (name.isEmpty())
        refuseHint(QStringLiteral("请输入用户姓名!"), DBEdit2);
    if (id.isEmpty())
        refuseHint(QStringLiteral("请输入用户ID号!"), DBEdit3);
    if (id.size() != 2)
        refuseHint(QStringLiteral("输入用户ID号长度应为2位!"), DBEdit3);
    if (station.isEmpty()) {
        ComboBox2->setFocus();
        ui::refuse(QStringLiteral("所在发货站点名称，不能为空！"));
    }
    // With the dataset closed or no current row there is nothing to post, and the handler stops
    // without a message.
    if (!quserk->isActive() || quserk->currentRow() < 0)
        throw SilentAbort{};

    // A new row has no iid of its own, so any existing row with this id clashes. A stored row
    // excludes its own iid.
    const QVariant ownRow = quserk->state() == TableDataset::State::Insert
                                ? QVariant()
                                : quserk->value(QStringLiteral("iid"));
    // Checking before the password dialog spares the clerk a password prompt for a save that would
    // be refused.
    requireIdFree(id, ownRow);

    TDialogfm dialog(this);
    // Cancel, Esc or the close box ends the save with nothing written.
    if (ui::execModal(&dialog) != ui::mrOk)
        throw SilentAbort{};
    const QString password = dialog.Edit1->text();
    if (!tryTextToInt(password))
        refuseHint(QStringLiteral("密码必须为数字值！"));

    // Only the hash is stored in pd; the typed password itself is never written.
    const QString passwordHash = password::hashPassword(password);
    // A stored row is written whole: it must still be the row this screen read.
    const OpenedRow opened = openedOperator();
    try {
        // Saves of operators take turns: the code read below is still the row's code when its
        // grants move.
        WriteTurn turn(dbhouse->adoacccon, {QStringLiteral("userk")});
        // A RowChanged thrown here is passed on unchanged by the first handler below.
        requireRowUnchanged(dbhouse->adoacccon, opened);
        // Asked again in the turn: another workstation may have stored the id meanwhile.
        requireIdFree(id, ownRow);
        // The code is read from the database inside the turn, so moveGrants works from the code
        // the grants are filed under now. A new row has no stored code.
        const QString storedCode = ownRow.isNull() ? QString() : storedOperatorCode(ownRow);
        // A row that is only browsed is written again as it stands in the boxes.
        quserk->setField(fieldCode, code);
        quserk->setField(fieldName, name);
        quserk->setField(fieldId, id);
        // Every save stores a new password hash and sets yfjejx to 1.0, whatever the row held
        // before.
        quserk->setField(QStringLiteral("pd"), passwordHash);
        quserk->setField(QStringLiteral("yfjejx"), 1.0);
        quserk->setField(QStringLiteral("ckmc"), station);
        quserk->post();
        // Grants move after post and before commit, so the row and its grants are committed
        // together.
        moveGrants(storedCode, code);
        turn.commit();
    } catch (const RowChanged &) {
        // Nothing was written and the boxes keep what the clerk typed.
        throw;
    } catch (const Error &) {
        // Any other Error is reported as a duplicate operator, and the write turn is never
        // committed.
        ui::showMessage(QStringLiteral("用户重复，请重新输入!"));
        // A row that was written before the rollback is read back as the database kept it.
        if (quserk->state() == TableDataset::State::Browse)
            reopen();
        else
            quserk->cancel();
        showCurrentRow();
        followState();
        throw SilentAbort{};
    }
    // After a successful save the boxes lock and the table is reread, so the grid shows the row as
    // stored.
    setEditable(false);
    reopen();
}

// Two operators with one id would draw the same document numbers: the id is unique on every
// save, the operator's own row excepted.
void Tuserfm::requireIdFree(const QString &id, const QVariant &ownRow)
{
    Query sameId(&dbhouse->adoacccon, QStringLiteral("sameId"));
    openStatement(sameId,
                  QStringLiteral("select * from userk where userid=:userid"),
                  {{QStringLiteral("userid"), id}});
    for (sameId.first(); !sameId.eof(); sameId.next()) {
        // A row found with this id clashes unless it is the operator's own row. For example,
        // editing iid 5 with id 07 passes when the only 07 row is iid 5, but a new row with id 07
        // fails.
        if (ownRow.isNull() || sameId.toInt(QStringLiteral("iid")) != ownRow.toLongLong()) {
            // The query is closed before refusing so it is not left open when the handler stops.
            sameId.close();
            ui::refuse(QStringLiteral("用户ID不能重复！"));
        }
    }
}

OpenedRow Tuserfm::openedOperator(QStringList columns) const
{
    // A row that is not stored yet has nothing to compare against and yields an empty OpenedRow.
    if (!quserk->isActive() || quserk->state() == TableDataset::State::Insert)
        return {};
    // With no columns named, every field except iid is compared, so a full save stops if any
    // stored column changed after this screen read it.
    if (columns.isEmpty()) {
        for (int i = 0; i < quserk->fieldCount(); ++i) {
            if (quserk->fieldName(i).compare(QLatin1String("iid"), Qt::CaseInsensitive) != 0)
                columns.append(quserk->fieldName(i));
        }
    }
    return openedRow(
        *quserk, QStringLiteral("userk"), columns, {fieldCode}, QStringLiteral("操作员"));
}

QString Tuserfm::storedOperatorCode(const QVariant &iid)
{
    Query stored(&dbhouse->adoacccon, QStringLiteral("storedCode"));
    openStatement(stored,
                  QStringLiteral("select dm from userk where iid=:iid"),
                  {{QStringLiteral("iid"), iid}});
    // An iid that is no longer in the table gives an empty code, which moveGrants treats like a
    // new operator.
    return stored.isEmpty() ? QString() : stored.text(fieldCode);
}

// Grants are kept by operator code: they follow a renamed operator, and rows that no operator
// holds (left by an earlier program) never reach the operator that now takes their code.
void Tuserfm::moveGrants(const QString &storedCode, const QString &code)
{
    if (storedCode == code)
        return;
    // Codes compare without case: a change of case only must not drop the operator's own rows.
    if (storedCode.compare(code, Qt::CaseInsensitive) != 0)
        executeStatement(dbhouse->adoacccon,
                         QStringLiteral("delete from yhqxb where loginuser=:dm"),
                         {{QStringLiteral("dm"), code}});
    // For example, renaming ab to cd first deletes any rows filed under cd, then moves ab's rows
    // to cd. Renaming ab to AB skips the delete and only rewrites the code. A new operator, with
    // no stored code, only has the rows under its code deleted.
    if (!storedCode.isEmpty())
        executeStatement(dbhouse->adoacccon,
                         QStringLiteral("update yhqxb set loginuser=:newdm where loginuser=:olddm"),
                         {{QStringLiteral("newdm"), code}, {QStringLiteral("olddm"), storedCode}});
}

void Tuserfm::BitBtn3Click()
{
    Query operators(&dbhouse->adoacccon, QStringLiteral("operators"));
    openStatement(operators, QStringLiteral("select * from userk"));
    // Every operator is counted, so the delete stops while exactly one remains.
    const int count = operators.recordCount();
    operators.close();
    if (count == 1)
        refuseHint(QStringLiteral("系统至少要有一条用户登录记录!"));
    if (!quserk->isActive() || quserk->isEmpty() || quserk->currentRow() < 0)
        refuseHint(QStringLiteral("没有数据记录可删除了!"));
    // Any answer other than Yes, including the default No, stops without a message.
    if (ui::messageBox(QStringLiteral("您确定要删除该记录吗？!"),
                       QStringLiteral("提示"),
                       ui::Icon::Question,
                       ui::Buttons::YesNo,
                       ui::DefaultButton::No)
        != ui::mrYes)
        throw SilentAbort{};
    // A row not stored yet is only dropped.
    if (quserk->state() == TableDataset::State::Insert) {
        quserk->cancel();
        followState();
        return;
    }
    // A pending edit is dropped so the code read next is the stored one, not the typed one.
    quserk->cancel();
    const QString code = quserk->text(fieldCode);
    if (code == QLatin1String("admin"))
        refuseHint(QStringLiteral("超级用户，不能删除!"));

    // The grants go with the operator, so a later operator with the same code inherits none.
    try {
        // The grants and the operator row are deleted in one transaction. On any failure the table
        // is reread so the grid matches the database, and the error goes on to the caller.
        Transaction transaction(dbhouse->adoacccon);
        executeStatement(dbhouse->adoacccon,
                         QStringLiteral("delete from yhqxb where loginuser=:dm"),
                         {{QStringLiteral("dm"), code}});
        quserk->deleteRow();
        transaction.commit();
    } catch (...) {
        reopen();
        throw;
    }
    followState();
}

void Tuserfm::N1Click()
{
    // Only the code is compared later, so the change goes through if other columns changed, but
    // stops if the operator was renamed or deleted.
    const OpenedRow shown = openedOperator({fieldCode});
    Tmmlr1_fm dialog(this);
    ui::execModal(&dialog);
    // If the dialog closed without passing its checks, nothing happens.
    if (!dialog.handedBack())
        return;
    if (!tryTextToInt(dialog.newPassword()))
        refuseHint(QStringLiteral("密码必须为数字值！"));
    // An operator renamed or deleted by another workstation is told as such, not as a wrong
    // password.
    requireRowUnchanged(dbhouse->adoacccon, shown);
    // The account is looked up by the code shown in DBEdit1.
    const QString code = DBEdit1->text();
    Query account(&dbhouse->adoacccon, QStringLiteral("account"));
    openStatement(account,
                  QStringLiteral("select * from userk where dm= :sm"),
                  {{QStringLiteral("sm"), code}});
    // A missing account counts as a wrong password. Otherwise the typed old password is verified
    // against the stored hash.
    const bool matches
        = !account.isEmpty()
          && password::verifyPassword(dialog.oldPassword(), account.text(QStringLiteral("pd")));
    // The new password replaces only the password just checked: one that another workstation
    // stored since is never overwritten.
    const OpenedRow checked = openedRow(account,
                                        QStringLiteral("userk"),
                                        {fieldCode, QStringLiteral("pd")},
                                        {fieldCode},
                                        QStringLiteral("操作员"));
    account.close();
    if (!matches)
        ui::refuse(QStringLiteral("原密码输入不对！"));
    updateOpenedRow(dbhouse->adoacccon,
                    checked,
                    QStringLiteral("update userk set pd=:aaspd where dm=:qdsm"),
                    {{QStringLiteral("aaspd"), password::hashPassword(dialog.newPassword())},
                     {QStringLiteral("qdsm"), code}});
    ui::showMessage(QStringLiteral("密码成功更改！"));
}

void Tuserfm::spSkinButton11Click()
{
    if (!quserk->isActive() || quserk->currentRow() < 0)
        return;
    // Code and name come from the dataset row, not the boxes, so unsaved typing does not change
    // which operator is renamed.
    const QString code = quserk->text(fieldCode);
    const OpenedRow opened = openedOperator({fieldCode, fieldName});
    TFormxgxm dialog(this);
    dialog.Edit1->setText(code);
    dialog.Edit2->setText(quserk->text(fieldName));
    // The callback captures the dialog, the code and the opened row by reference; it runs inside
    // execModal while all three are still alive.
    dialog.write = [&] {
        updateOpenedRow(
            dbhouse->adoacccon,
            opened,
            QStringLiteral("update userk set loginuser= :loginuser where dm= :dm "),
            {{QStringLiteral("loginuser"), dialog.Edit2->text()}, {QStringLiteral("dm"), code}});
    };
    // Only a dialog closed with mrYes rereads the table.
    if (ui::execModal(&dialog) != ui::mrYes)
        return;
    reopen();
}

void Tuserfm::spSkinButton8Click()
{
    if (!quserk->isActive() || quserk->currentRow() < 0)
        return;
    const QString code = quserk->text(fieldCode);
    // The code, name and station must all be unchanged for the station update to be written.
    const OpenedRow opened = openedOperator({fieldCode, fieldName, QStringLiteral("ckmc")});
    TFormxgzdmc dialog(this);
    dialog.eyhmc->setText(quserk->text(fieldName));
    dialog.ComboBox2->addItems(stationChoices());
    dialog.ComboBox2->setCurrentIndex(-1);
    // An empty station makes write return without writing, yet 确定 still closes with mrYes. The
    // check after execModal then refuses it.
    dialog.write = [&] {
        const QString station = dialog.ComboBox2->currentText();
        if (station.isEmpty())
            return; // refused once the dialog has closed
        updateOpenedRow(dbhouse->adoacccon,
                        opened,
                        QStringLiteral("update userk set ckmc= :ckmc where dm= :dm "),
                        {{QStringLiteral("ckmc"), station}, {QStringLiteral("dm"), code}});
    };
    if (ui::execModal(&dialog) != ui::mrYes)
        return;
    if (dialog.ComboBox2->currentText().isEmpty())
        ui::refuse(QStringLiteral("所在发货站点名称，不能为空！"));
    reopen();
}
