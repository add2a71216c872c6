/*
 * Runs the operator grant screen. An operator code is picked in the combo box, and that operator's
 * rows in yhqxb are listed beside the main functions (funk, read from fcd) and the sub-functions
 * of the current main function (subfunk, filtered by ownerename). funk, subfunk and yhgrant are
 * shared datasets of dbhouse that the screen opens, and it closes them when it closes. Giving
 * focus to one of the three lists marks it active and enables either the grant buttons or the
 * revoke buttons. Every change of grants ends by reopening the grant list of the chosen code.
 */
#include "admin/yhsqglfm.h"

#include "admin/querysteps.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "frame/formmain.h"
#include "platform/sql/querymodel.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Changes the application-wide tooltip palette, not only this screen's, which is why closeEvent
// sets it back to white.
void setHintColour(const QColor &colour)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, colour);
    QToolTip::setPalette(palette);
}

// The lists are display-only: no editing and one selected row. syncCurrentRow then ties the list
// to its model.
QListView *lookupList(const char *name, QueryModel *model)
{
    auto *list = new QListView;
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    syncCurrentRow(list, model);
    return list;
}

QPushButton *commandButton(const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The three datasets are pointers taken from dbhouse. The screen opens and closes them but does
// not create them.
Tyhsqglfm::Tyhsqglfm(QWidget *parent)
    : ChildScreen(parent)
    , funk(dbhouse->funk)
    , subfunk(dbhouse->subfunk)
    , yhgrant(dbhouse->yhgrant)
{
    setObjectName(QStringLiteral("yhsqglfm"));
    setWindowTitle(QStringLiteral("用户授权管理"));
    setWindowState(Qt::WindowMaximized);
    // Hints of this screen stand out in red while it is open.
    setHintColour(QColor(221, 26, 99));

    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    fieldlengths::limitBoxes(QStringLiteral("userk"), {{Edit1, "loginuser"}});

    m_mainModel = new QueryModel(funk, this);
    m_mainModel->setColumns({{QStringLiteral("ownercname"), QStringLiteral("主要功能")}});
    m_subModel = new QueryModel(subfunk, this);
    m_subModel->setColumns({{QStringLiteral("funccname"), QStringLiteral("相关子功能")}});
    m_grantModel = new QueryModel(yhgrant, this);
    m_grantModel->setColumns({{QStringLiteral("funccname"), QStringLiteral("当前使用功能")}});
    Look1 = lookupList("Look1", m_mainModel);
    look3 = lookupList("look3", m_subModel);
    Look2 = lookupList("Look2", m_grantModel);
    Look1Label = new QLabel(QStringLiteral("主要功能"));
    look3Label = new QLabel(QStringLiteral("相关子功能"));
    Look2Label = new QLabel(QStringLiteral("当前使用功能"));

    SB1 = commandButton(QStringLiteral("&S  授 权 "), "SB1");
    sb2 = commandButton(QStringLiteral("&A 全部授权"), "sb2");
    SB3 = commandButton(QStringLiteral(" 撤 消   &Q"), "SB3");
    SB4 = commandButton(QStringLiteral("全部撤消 &N"), "SB4");
    BitBtn1 = commandButton(QStringLiteral("关闭[&C]"), "BitBtn1");
    // All four grant buttons start disabled. Only focus entering one of the lists enables a pair
    // of them.
    for (QPushButton *button : {SB1, sb2, SB3, SB4})
        button->setEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("代号")));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("姓名")));
    top->addWidget(Edit1);
    top->addStretch(1);

    auto *commands = new QVBoxLayout;
    commands->addStretch(1);
    for (QPushButton *button : {SB1, sb2, SB3, SB4})
        commands->addWidget(button);
    commands->addStretch(1);

    auto *lists = new QGridLayout;
    lists->addWidget(Look1Label, 0, 0);
    lists->addWidget(look3Label, 0, 1);
    lists->addWidget(Look2Label, 0, 3);
    lists->addWidget(Look1, 1, 0);
    lists->addWidget(look3, 1, 1);
    lists->addLayout(commands, 1, 2);
    lists->addWidget(Look2, 1, 3);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("注：权限设置好后，请重新登录系统！")));
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    ui::connectGuarded(ComboBox1, &QComboBox::activated, this, &Tyhsqglfm::ComboBox1Change);
    ComboBox1->installEventFilter(this);
    for (QListView *list : {Look1, look3, Look2}) {
        list->installEventFilter(this);
        // Clicking a list gives it focus, so a click alone triggers the FocusIn handling that
        // picks the active list.
        connect(list, &QListView::clicked, list, qOverload<>(&QWidget::setFocus));
    }
    ui::connectGuarded(Look1, &QListView::doubleClicked, this, &Tyhsqglfm::Look1DblClick);
    ui::connectGuarded(look3, &QListView::doubleClicked, this, &Tyhsqglfm::look3DblClick);
    // Each move in funk refilters subfunk to the sub-functions of the new main function.
    ui::connectGuarded(funk, &Query::currentRowChanged, this, &Tyhsqglfm::refreshSubFunctions);
    ui::connectGuarded(SB1, &QPushButton::clicked, this, &Tyhsqglfm::SB1Click);
    ui::connectGuarded(sb2, &QPushButton::clicked, this, &Tyhsqglfm::sb2Click);
    ui::connectGuarded(SB3, &QPushButton::clicked, this, &Tyhsqglfm::SB3Click);
    ui::connectGuarded(SB4, &QPushButton::clicked, this, &Tyhsqglfm::SB4Click);
    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
}

Tyhsqglfm::~Tyhsqglfm() = default;

void Tyhsqglfm::FormShow()
{
    MoveToChildOrigin(this);
    ComboBox1->setFocus();
    // Codes typed with stray blanks would never match their grants: the first operator's code
    // is kept trimmed.
    Query firstOperator(&dbhouse->adoacccon, QStringLiteral("firstOperator"));
    // Only the row with the smallest iid is checked and trimmed; every other code is left as
    // stored.
    openStatement(firstOperator, QStringLiteral("select * from userk order by iid"));
    if (!firstOperator.isEmpty()) {
        const QString code = firstOperator.text(QStringLiteral("dm"));
        if (code != code.trimmed())
            executeStatement(dbhouse->adoacccon,
                             QStringLiteral("update userk set dm=:dm where iid=:iid"),
                             {{QStringLiteral("dm"), code.trimmed()},
                              {QStringLiteral("iid"), firstOperator.value(QStringLiteral("iid"))}});
    }
    firstOperator.close();

    // funk is opened before refreshSubFunctions is called, so subfunk follows funk's starting row.
    openStatement(*funk, QStringLiteral("select * from fcd order by iid"));
    refreshSubFunctions();

    Query codes(&dbhouse->adoacccon, QStringLiteral("codes"));
    openStatement(codes, QStringLiteral("select loginuser,dm from userk order by iid"));
    ComboBox1->clear();
    for (codes.first(); !codes.eof(); codes.next())
        ComboBox1->addItem(codes.text(QStringLiteral("dm")));
    codes.close();
    // No code is chosen at first, so chosenCode() is empty and the grant actions refuse until a
    // code is picked.
    ComboBox1->setCurrentIndex(-1);
}

void Tyhsqglfm::closeEvent(QCloseEvent *event)
{
    ChildScreen::closeEvent(event);
    // The shared datasets are closed here, so a later opening of the screen reads fresh rows in
    // FormShow.
    funk->close();
    subfunk->close();
    yhgrant->close();
    setHintColour(Qt::white);
}

bool Tyhsqglfm::eventFilter(QObject *watched, QEvent *event)
{
    // Focus decides which list the grant buttons act on. Leaving the code box reopens the grants
    // of whatever code it holds.
    if (event->type() == QEvent::FocusIn) {
        if (watched == Look1)
            ui::guarded([this] { Look1Enter(); });
        else if (watched == look3)
            ui::guarded([this] { look3Enter(); });
        else if (watched == Look2)
            ui::guarded([this] { Look2Enter(); });
    } else if (event->type() == QEvent::FocusOut && watched == ComboBox1) {
        ui::guarded([this] { ComboBox1Exit(); });
    }
    // Always hands the event on to the base class, so no focus event is swallowed here.
    return ChildScreen::eventFilter(watched, event);
}

QString Tyhsqglfm::chosenCode() const
{
    // Returned untrimmed. Only refuseForAdmin and sb2Click trim it; the other statements use it as
    // it stands.
    return ComboBox1->currentText();
}

void Tyhsqglfm::refuseWithoutCode() const
{
    if (chosenCode().isEmpty())
        ui::refuse(QStringLiteral("代号不能为空！"));
}

void Tyhsqglfm::refuseForAdmin() const
{
    const QString code = chosenCode().trimmed();
    // The match is exact after trimming: " admin " and "ADMIN" are refused, "Admin" is not. This
    // check is used by the revoke buttons only.
    if (code == QLatin1String("admin") || code == QLatin1String("ADMIN")) {
        ui::messageBox(QStringLiteral("超级用户不能修改!"), QStringLiteral("提示"));
        throw SilentAbort{};
    }
}

void Tyhsqglfm::openGrants(const QString &code)
{
    // Reopens yhgrant with the rows of `code`, ordered by iid.
    openStatement(*yhgrant,
                  QStringLiteral("select * from yhqxb where loginuser=:iddifjd order by iid"),
                  {{QStringLiteral("iddifjd"), code}});
}

void Tyhsqglfm::refreshSubFunctions()
{
    // With no main function to follow, subfunk is closed so the sub-function list does not show
    // stale rows.
    if (!funk->isActive() || funk->currentRow() < 0) {
        subfunk->close();
        return;
    }
    subfunk->openFiltered(QStringLiteral("ownerename"), funk->value(QStringLiteral("ownerename")));
}

void Tyhsqglfm::ComboBox1Change()
{
    const QString code = chosenCode();
    // An empty code leaves both the grant list and the name box as they were.
    if (code.isEmpty())
        return;
    openGrants(code);
    // The name of exactly the chosen code.
    Query name(&dbhouse->adoacccon, QStringLiteral("name"));
    openStatement(name,
                  QStringLiteral("select loginuser,dm from userk where dm = :tj"),
                  {{QStringLiteral("tj"), code}});
    // A code with no userk row empties the name box instead of keeping the previous operator's
    // name.
    Edit1->setText(name.isEmpty() ? QString() : name.text(QStringLiteral("loginuser")));
    name.close();
}

void Tyhsqglfm::ComboBox1Exit()
{
    if (!chosenCode().isEmpty())
        openGrants(chosenCode());
}

void Tyhsqglfm::markActive(ActiveList active)
{
    // SB1Click reads m_active to choose between granting a main function and granting a
    // sub-function. The red label shows the user which list is active.
    m_active = active;
    const QPair<QLabel *, ActiveList> labels[] = {{Look1Label, ActiveList::Main},
                                                  {look3Label, ActiveList::Sub},
                                                  {Look2Label, ActiveList::Granted}};
    for (const auto &[label, list] : labels)
        label->setStyleSheet(list == active ? QStringLiteral("color: red")
                                            : QStringLiteral("color: black"));
}

void Tyhsqglfm::Look1Enter()
{
    markActive(ActiveList::Main);
    // Granting from the main list needs the grant list open and a code chosen. Otherwise the
    // buttons keep their earlier state.
    if (yhgrant->isActive() && !chosenCode().isEmpty()) {
        SB1->setEnabled(true);
        sb2->setEnabled(true);
        SB3->setEnabled(false);
        SB4->setEnabled(false);
    }
}

void Tyhsqglfm::look3Enter()
{
    markActive(ActiveList::Sub);
    if (!chosenCode().isEmpty()) {
        SB1->setEnabled(true);
        sb2->setEnabled(true);
        SB3->setEnabled(false);
        SB4->setEnabled(false);
    }
}

void Tyhsqglfm::Look2Enter()
{
    markActive(ActiveList::Granted);
    // Revoke is enabled without a code check; SB3Click and SB4Click refuse an empty code
    // themselves.
    if (funk->isActive()) {
        SB1->setEnabled(false);
        sb2->setEnabled(false);
        SB3->setEnabled(true);
        SB4->setEnabled(true);
    }
}

// Keeps one row per operator and item: the row is deleted before it is inserted again.
void Tyhsqglfm::scjl(bool sub)
{
    // Uses the same value that insertGrant writes as funcename: the sub-function's funcename or
    // the main function's ownerename. So granting main function X twice still leaves a single row
    // for X.
    const QString name = sub ? subfunk->text(QStringLiteral("funcename"))
                             : funk->text(QStringLiteral("ownerename"));
    executeStatement(dbhouse->adoacccon,
                     QStringLiteral("delete from yhqxb where funcename=:fdde and loginuser= :user"),
                     {{QStringLiteral("fdde"), name}, {QStringLiteral("user"), chosenCode()}});
}

void Tyhsqglfm::insertGrant(const QString &funcename, const QString &funccname)
{
    executeStatement(
        dbhouse->adoacccon,
        QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values(:t0,:t1,:t2)"),
        {{QStringLiteral("t0"), chosenCode()},
         {QStringLiteral("t1"), funcename},
         {QStringLiteral("t2"), funccname}});
}

// Deletes, then inserts the grant of the current main or sub-function.
void Tyhsqglfm::grantCurrent(bool sub)
{
    // The delete runs before the insert, so repeating a grant replaces its row instead of adding a
    // second one.
    scjl(sub);
    if (sub)
        insertGrant(subfunk->text(QStringLiteral("funcename")),
                    subfunk->text(QStringLiteral("funccname")));
    else
        insertGrant(funk->text(QStringLiteral("ownerename")),
                    funk->text(QStringLiteral("ownercname")));
}

// The main function and every sub-function under it.
void Tyhsqglfm::grantMainFunction(const QString &code)
{
    // All rows are written in one transaction: the main function's row plus one row per
    // sub-function under it. The grant list is reopened only after the commit, so it shows the
    // stored rows.
    Transaction transaction(dbhouse->adoacccon);
    grantCurrent(false);
    if (subfunk->isActive()) {
        for (subfunk->first(); !subfunk->eof(); subfunk->next())
            grantCurrent(true);
    }
    transaction.commit();
    openGrants(code);
}

// The current sub-function, and its main function with it.
void Tyhsqglfm::grantSubFunction(const QString &code)
{
    Transaction transaction(dbhouse->adoacccon);
    grantCurrent(false);
    // The main function's row is written even when no sub-function is current; in that case only
    // the main function is granted.
    if (subfunk->isActive() && subfunk->currentRow() >= 0)
        grantCurrent(true);
    transaction.commit();
    openGrants(code);
}

bool Tyhsqglfm::canGrant() const
{
    // SB1 being enabled stands for "a main or sub list has had focus with a code chosen". So the
    // double clicks also refuse until focus has enabled SB1.
    return funk->recordCount() > 0 && funk->currentRow() >= 0 && SB1->isEnabled();
}

void Tyhsqglfm::SB1Click()
{
    refuseWithoutCode();
    if (!canGrant())
        return;
    // With the granted list active, neither branch runs and nothing is written.
    if (m_active == ActiveList::Main)
        grantMainFunction(chosenCode());
    else if (m_active == ActiveList::Sub)
        grantSubFunction(chosenCode());
}

// The double clicks say why they grant nothing.
void Tyhsqglfm::refuseNothingToGrant() const
{
    // The "nothing chosen" refusal is checked before the empty-code refusal, so an empty code with
    // SB1 disabled gets the first message.
    if (!canGrant()) {
        ui::messageBox(QStringLiteral("没有选择权限等级，操作无效!"),
                       QStringLiteral("提示"),
                       ui::Icon::Critical);
        throw SilentAbort{};
    }
    refuseWithoutCode();
}

void Tyhsqglfm::Look1DblClick()
{
    refuseNothingToGrant();
    grantMainFunction(chosenCode());
}

void Tyhsqglfm::look3DblClick()
{
    refuseNothingToGrant();
    grantSubFunction(chosenCode());
}

void Tyhsqglfm::sb2Click()
{
    refuseWithoutCode();
    // The code is trimmed here, so " u1 " gets its grants stored under "u1".
    const QString code = chosenCode().trimmed();
    // Straight under the chosen code: nothing passes through a placeholder code that another
    // operator could own.
    Transaction transaction(dbhouse->adoacccon);
    // All existing grants of the code are removed first. Each catalogue row is then inserted once,
    // with no duplicates left over from earlier grants.
    executeStatement(dbhouse->adoacccon,
                     QStringLiteral("delete from yhqxb where loginuser=:swqdqq"),
                     {{QStringLiteral("swqdqq"), code}});
    const QString insert
        = QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values(:t0,:t1,:t2)");
    // Two query objects are used: catalogue is read row by row while grant runs the inserts, so
    // the inserts never move the read cursor.
    Query catalogue(&dbhouse->adoacccon, QStringLiteral("catalogue"));
    Query grant(&dbhouse->adoacccon, QStringLiteral("grant"));
    openStatement(catalogue, QStringLiteral("select * from fcd order by iid"));
    for (catalogue.first(); !catalogue.eof(); catalogue.next())
        executeStatement(grant,
                         insert,
                         {{QStringLiteral("t0"), code},
                          {QStringLiteral("t1"), catalogue.text(QStringLiteral("ownerename"))},
                          {QStringLiteral("t2"), catalogue.text(QStringLiteral("ownercname"))}});
    // The same catalogue object is reopened on scd, adding every sub-function after every main
    // function.
    openStatement(catalogue, QStringLiteral("select * from scd order by iid"));
    for (catalogue.first(); !catalogue.eof(); catalogue.next())
        executeStatement(grant,
                         insert,
                         {{QStringLiteral("t0"), code},
                          {QStringLiteral("t1"), catalogue.text(QStringLiteral("funcename"))},
                          {QStringLiteral("t2"), catalogue.text(QStringLiteral("funccname"))}});
    catalogue.close();
    transaction.commit();
    openGrants(code);
}

void Tyhsqglfm::SB3Click()
{
    refuseWithoutCode();
    refuseForAdmin();
    // With no current grant row there is nothing to delete, and the click does nothing.
    if (!yhgrant->isActive() || yhgrant->isEmpty() || yhgrant->currentRow() < 0)
        return;
    // The position is saved before reopening. For example, deleting the 3rd of 5 grants leaves the
    // cursor on the grant that followed it.
    const int row = yhgrant->currentRow();
    executeStatement(dbhouse->adoacccon,
                     QStringLiteral("delete from yhqxb where iid=:iid"),
                     {{QStringLiteral("iid"), yhgrant->value(QStringLiteral("iid"))}});
    openGrants(chosenCode());
    yhgrant->setCurrentRow(row);
}

void Tyhsqglfm::SB4Click()
{
    refuseWithoutCode();
    refuseForAdmin();
    // Deletes every grant of the code in one statement. The success message is shown even when the
    // code had no grants.
    executeStatement(dbhouse->adoacccon,
                     QStringLiteral("delete from yhqxb where loginuser=:ssw2"),
                     {{QStringLiteral("ssw2"), chosenCode()}});
    ui::showMessage(QStringLiteral("用户权限删除成功！"));
    openGrants(chosenCode());
}
