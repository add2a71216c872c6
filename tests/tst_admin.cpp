/*
 * Drives the administration screens through their widgets and checks what they leave in the
 * database and the settings file. It covers the report header form, system initialisation, the
 * support page, the operator screen and the grant screen. Each test builds a TestEnvironment,
 * queues answers for message boxes and dialogs on the FakePrompter that init creates, presses
 * buttons or calls handlers, and then reads tables back through the small query helpers in the
 * anonymous namespace. cleanup fails a test whose run raised escaped errors or left entries in the
 * prompter's unexpected list. Tests that simulate another workstation use OverlappingTransaction
 * or TwoWorkstations, and some of them skip without a PostgreSQL server.
 */
#include "admin/qtcs.h"
#include "admin/userdialogs.h"
#include "admin/userfm.h"
#include "admin/xtcsh.h"
#include "admin/yhsqglfm.h"
#include "admin/zxbz.h"
#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "frame/rights.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "platform/ui/application.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/workstations.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

// Runs a query that yields one value and returns its first column as an int. The :code parameter
// is bound only when code is not null. The default QString() skips binding, but an empty literal
// is not null and still gets bound.
int count(const QString &sql, const QString &code = QString())
{
    Query q(&dbhouse->adoacccon, QStringLiteral("count"));
    q.setSql(sql);
    if (!code.isNull())
        q.setText(QStringLiteral("code"), code);
    q.open();
    // Reading the field by position means the alias in the caller's SQL does not matter.
    return int(q.toInt(q.fieldName(0)));
}

int rows(const QString &table)
{
    // The table name is joined into the SQL text as it stands, so only the fixed names of this
    // file are passed here.
    return count(QStringLiteral("select count(*) as expr1000 from ") + table);
}

// Returns the grant names of one operator code, in iid order. Callers that compare whole lists
// depend on that order; the ones that do not sort first.
QStringList grantsOf(const QString &code)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("grants"));
    q.setSql(QStringLiteral("select funcename from yhqxb where loginuser = :code order by iid"));
    q.setText(QStringLiteral("code"), code);
    q.open();
    return columnTexts(q, QStringLiteral("funcename"));
}

QString storedPassword(const QString &code)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("pd"));
    q.setSql(QStringLiteral("select pd from userk where dm = :code"));
    q.setText(QStringLiteral("code"), code);
    q.open();
    // Returns a null string when no operator has this code, so verifyPassword then compares
    // against nothing.
    return q.isEmpty() ? QString() : q.text(QStringLiteral("pd"));
}

// Inserts an operator straight into the table, without going through the screen and its checks.
// Every operator made here gets the hash of "9", yfjejx 1, and the station "所有" unless another is
// given.
void addOperator(const char *code, const char *name, const char *id, const char *station = "所有")
{
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    q->setSql("insert into userk (dm, loginuser, pd, userid, yfjejx, ckmc) "
              "values (:dm, :name, :pd, :id, 1, :station)");
    q->setText("dm", QString::fromUtf8(code));
    q->setText("name", QString::fromUtf8(name));
    // "9" is the old password that enterPassword and changeClerk type for these operators, so
    // their saves and password changes pass the old-password check.
    q->setText("pd", password::hashPassword(QStringLiteral("9")));
    q->setText("id", QString::fromUtf8(id));
    q->setText("station", QString::fromUtf8(station));
    q->execute();
}

// Writes a grant row for any code, existing operator or not, keeping the case as given. The tests
// use "CLERK" next to "clerk" to check that codes match without regard to case.
void addGrant(const QString &code, const QString &name)
{
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    q->setSql("insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, '')");
    q->setText("u", code);
    q->setText("f", name);
    q->execute();
}

// Answers the next modal dialog with a function of its own type.
template<typename Dialog, typename F>
void onDialog(FakePrompter &prompter, F handler)
{
    // The prompter keeps the handler for the next modal dialog, so it must be queued before the
    // click that opens that dialog.
    prompter.onDialog([handler](QDialog *dialog) {
        auto *typed = qobject_cast<Dialog *>(dialog);
        if (!typed) {
            // The failure is recorded, and the dialog is cancelled so the screen under test can
            // carry on instead of hanging.
            QTest::qFail("unexpected dialog type", __FILE__, __LINE__);
            return int(ui::mrCancel);
        }
        return handler(typed);
    });
}

// Answers the next password entry dialog: the password, then BitBtn1 to confirm or BitBtn2 to
// cancel. A dialog with another title, or with Edit1 not limited to 7 characters, is cancelled
// untouched, so a wrong dialog shows up as a failed comparison later in the test.
void enterPassword(FakePrompter &prompter, const QString &password, bool ok = true)
{
    onDialog<TDialogfm>(prompter, [password, ok](TDialogfm *dialog) {
        if (dialog->windowTitle() != QStringLiteral("对话输入框")
            || ui::boxLimit(dialog->Edit1).length != 7)
            return int(ui::mrCancel);
        dialog->Edit1->setText(password);
        (ok ? dialog->BitBtn1 : dialog->BitBtn2)->click();
        // The click has set the dialog's result, which the prompter hands back as the dialog's
        // outcome.
        return dialog->result();
    });
}

// Replaces what a box holds as a clerk does: everything selected and erased, then Latin letters
// and digits as key clicks and Chinese as an input method commits it. A read-only box takes
// nothing, as on the screen.
void typeOver(QLineEdit *box, const QString &text)
{
    // Focus first, so the key clicks and the input method event reach this box.
    box->setFocus();
    box->selectAll();
    // An empty box has no selection, so no Backspace is sent.
    if (box->hasSelectedText())
        QTest::keyClick(box, Qt::Key_Backspace);
    // Splits the text into runs of ASCII and non-ASCII code units. For "王五05" the run "王五" is
    // committed as one input method event, then "05" goes in as two key clicks. Both halves of a
    // surrogate pair are at or above 0x80, so they stay together in one run.
    for (qsizetype from = 0; from < text.size();) {
        const bool latin = text.at(from).unicode() < 0x80;
        qsizetype to = from;
        while (to < text.size() && (text.at(to).unicode() < 0x80) == latin)
            ++to;
        const QString run = text.mid(from, to - from);
        if (latin) {
            QTest::keyClicks(box, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QCoreApplication::sendEvent(box, &commit);
        }
        from = to;
    }
}

// The operator screen after its opening, once its timer dropped the appended row.
struct OperatorScreen
{
    // The constructor shows the screen and then runs Timer1Timer at once instead of waiting. Every
    // test therefore starts from the browse state, with the row that the opening appended already
    // dropped.
    Tuserfm screen;
    OperatorScreen()
    {
        screen.show();
        screen.Timer1Timer();
    }
    // Moves quserk to the row with this dm, then runs the grid's click handler.
    // operatorScreenOpens shows that this handler sets the station combo and makes the code box
    // read-only.
    void select(const QString &code)
    {
        QVERIFY(dbhouse->quserk->locate(QStringLiteral("dm"), code, false));
        screen.DBGrid1CellClick();
    }
    // Types over the boxes as the clerk does, so the screen's own typing path runs.
    void fill(const QString &code, const QString &name, const QString &id, const QString &station)
    {
        typeOver(screen.DBEdit1, code);
        typeOver(screen.DBEdit2, name);
        typeOver(screen.DBEdit3, id);
        // findText gives -1 for a station the combo lacks, and index -1 clears the selection. That
        // is how the "no station" row of saveRefusals passes "" and gets an empty station.
        screen.ComboBox2->setCurrentIndex(screen.ComboBox2->findText(station));
    }
};

// The message expected when the operator "clerk" was changed elsewhere after this screen opened.
// The concurrency tests compare it whole.
const QString clerkChanged
    = QStringLiteral("操作员“clerk”在本窗口打开后已被其他工作站修改并保存，本次保存没有写入，"
                     "以免覆盖对方的修改。请关闭后重新打开再修改。");

// The type and shown overloads let confirmChange serve both a line edit and a combo box through
// one member pointer.
void type(QLineEdit *box, const QString &text)
{
    typeOver(box, text);
}

void type(QComboBox *box, const QString &text)
{
    // The combo's text is set directly rather than typed.
    box->setCurrentText(text);
}

QString shown(const QLineEdit *box)
{
    return box->text();
}

QString shown(const QComboBox *box)
{
    return box->currentText();
}

// Answers the next change dialog: the value goes into its box, then "确定". `kept` gets what the
// box still shows when the dialog stayed open.
template<typename Dialog, typename Box>
void confirmChange(FakePrompter &prompter, Box *Dialog::*box, const QString &value, QString *kept)
{
    // The lambda copies the kept pointer. The handler runs during the click that changeClerk makes
    // right after queuing it, so the caller's QString is still alive.
    onDialog<Dialog>(prompter, [=](Dialog *dialog) {
        type(dialog->*box, value);
        dialog->BitBtn1->click();
        // A dialog that is still visible refused the value, so what its box shows is recorded for
        // the caller to compare.
        if (dialog->isVisible())
            *kept = shown(dialog->*box);
        return dialog->result();
    });
}

// What the clerk at `fixture` does to the operator "clerk" with `value` (a name, a station or a
// new password): "save" through the boxes, "rename", "station" or "password" through their
// dialogs. `kept` gets what a dialog still shows after its "确定", empty when it closed.
void changeClerk(FakePrompter &prompter,
                 OperatorScreen &fixture,
                 const QString &action,
                 const QString &value,
                 QString *kept)
{
    // The operator is selected before any action, and kept is cleared so that a dialog that closes
    // leaves it empty.
    fixture.select("clerk");
    kept->clear();
    // For "save", the value goes in as the operator's name, with code "clerk", id "02" and station
    // "所有", and the old password "9" is queued before the save button is pressed.
    if (action == "save") {
        fixture.screen.spSkinButton2->click();
        fixture.fill("clerk", value, "02", "所有");
        enterPassword(prompter, "9");
        fixture.screen.spSkinButton5->click();
    } else if (action == "rename") {
        // The answer for the rename dialog is queued before spSkinButton11 opens it; for
        // "station", the same holds for spSkinButton8.
        confirmChange(prompter, &TFormxgxm::Edit2, value, kept);
        fixture.screen.spSkinButton11->click();
    } else if (action == "station") {
        confirmChange(prompter, &TFormxgzdmc::ComboBox2, value, kept);
        fixture.screen.spSkinButton8->click();
    } else {
        // For "password", the old password "9" from addOperator goes into Edit1, and the new one
        // goes into both Edit2 and Edit3 so the dialog's own checks pass.
        onDialog<Tmmlr1_fm>(prompter, [=](Tmmlr1_fm *dialog) {
            dialog->Edit1->setText("9");
            dialog->Edit2->setText(value);
            dialog->Edit3->setText(value);
            dialog->BitBtn1->click();
            return dialog->result();
        });
        fixture.screen.spSkinButton6->click();
    }
}

// Whether the operator "clerk" holds the value a change stored.
bool clerkHolds(const QString &action, const QString &value)
{
    // A password is checked through its hash. The other actions are checked by comparing a column
    // with the value.
    if (action == "password")
        return password::verifyPassword(value, storedPassword("clerk"));
    // Only "station" writes ckmc. "save" and "rename" both put the value into loginuser, because
    // changeClerk passes it as the name.
    const QString column = action == "station" ? "ckmc" : "loginuser";
    return count("select count(*) as expr1000 from userk where dm = 'clerk' and " + column
                     + " = :code",
                 value)
           == 1;
}

// The order matters. initialisationEmptiesExactlyItsTables compares this list exactly with the
// screen's tableGroups, and initialisationIsAllOrNothing drops the last table, x_cwmxb, to make
// the run fail at its end.
const QStringList emptiedTables
    = {"x_dwmcb",  "x_fhhzb",   "x_fhmxb",   "x_jsfsb",   "x_tyb",    "jf_dhmxb",  "jf_khzlb",
       "jf_xhgmb", "w_cljyxxb", "w_clxxb",   "w_fpb",     "w_gysmcb", "w_hchzb",   "w_hcmxb",
       "w_hkb",    "dd_hkb",    "w_ksaddrb", "w_jsaddrb", "w_jsyb",   "w_jyzmcb",  "w_kczb",
       "w_khmcb",  "w_kxxb",    "w_pcb",     "w_qtkzb",   "w_spmcb",  "w_wdclxxb", "w_wxcmcb",
       "w_wxhzb",  "w_wxmxb",   "w_yshzb",   "w_ysmxb",   "w_sfxmb",  "x_cwhzb",   "x_cwmxb"};
// Tables whose row counts must come through initialisation unchanged, operators and grants among
// them.
const QStringList keptTables = {"dd_ckhzb",
                                "dd_ckmxb",
                                "x_hwmcb",
                                "x_bzfsb",
                                "x_jjfsb",
                                "x_cxmcb",
                                "jf_ygb",
                                "x_zyb",
                                "userk",
                                "yhqxb",
                                "fcd",
                                "scd",
                                "dd_fzb",
                                "yhczrz"};

} // namespace

// QTest runs each private slot as a test, with init before and cleanup after each one. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestAdmin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reportHeader();
    void unstorableReportHeaderIsRefused();

    // addEngineRows adds the rows that the paired test reads back through currentEngine(), which
    // it passes to TestEnvironment.
    void initialisationEmptiesExactlyItsTables_data() { addEngineRows(); }
    void initialisationEmptiesExactlyItsTables();
    void initialisationIsAllOrNothing_data() { addEngineRows(); }
    void initialisationIsAllOrNothing();

    void supportPageUpgradesNothing();

    void operatorScreenOpens();
    void saveRefusals_data();
    void saveRefusals();
    void passwordEntryGuards_data();
    void passwordEntryGuards();
    void newOperatorIsStoredHashed_data() { addEngineRows(); }
    void newOperatorIsStoredHashed();
    void duplicateCodeIsRefusedOnPost_data() { addEngineRows(); }
    void duplicateCodeIsRefusedOnPost();
    void idStaysUniqueOnEverySave_data() { addEngineRows(); }
    void idStaysUniqueOnEverySave();
    void idTakenByAnOverlappingSaveIsRefused();
    void pendingRowIsNeverStoredUnchecked();
    void deleteGuardsAndGrants_data() { addEngineRows(); }
    void deleteGuardsAndGrants();
    void mixedCaseAdmin();
    void passwordChangeDialogChecks_data();
    void passwordChangeDialogChecks();
    void passwordChange_data() { addEngineRows(); }
    void passwordChange();
    void renamedOperatorKeepsItsGrants_data() { addEngineRows(); }
    void renamedOperatorKeepsItsGrants();
    void renameWaitsForAnOverlappingRename();
    void renameAndStation_data() { addEngineRows(); }
    void renameAndStation();
    void secondOperatorChangeKeepsTheFirst_data();
    void secondOperatorChangeKeepsTheFirst();
    void operatorChangeWaitsForAnOverlappingChange_data();
    void operatorChangeWaitsForAnOverlappingChange();

    void grantListsAndButtons();
    void grantMainAndSubFunctions_data() { addEngineRows(); }
    void grantMainAndSubFunctions();
    void grantedSubFunctionAloneIsEnabled();
    void grantAllUnderTheChosenCode_data() { addEngineRows(); }
    void grantAllUnderTheChosenCode();
    void revoke_data() { addEngineRows(); }
    void revoke();
    void grantRefusals();

private:
    // A fresh prompter for every test, so answers and recorded boxes never carry over from one
    // test to the next.
    std::unique_ptr<FakePrompter> m_prompter;
    // The escaped error count at the start of the test. cleanup requires it unchanged.
    int m_escapedBefore = 0;
};

void TestAdmin::init()
{
    m_prompter = std::make_unique<FakePrompter>();
    m_escapedBefore = QuenlorApplication::escapedErrors();
}

void TestAdmin::cleanup()
{
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    // The unexpected prompts are joined into the failure message, so a failing run shows what
    // appeared.
    QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join('\n')));
    m_prompter.reset();
}

// The settings are set before the screen is built, so the screen opens showing them.
void TestAdmin::reportHeader()
{
    TestEnvironment env;
    GlobalSettings->s_gsmc = QStringLiteral("旧公司");
    GlobalSettings->s_gsdz = QStringLiteral("旧地址");
    GlobalSettings->s_gsdh = QStringLiteral("123");
    {
        TFormqtcs screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("打印报表抬头名称设置"));
        QVERIFY(screen.windowState().testFlag(Qt::WindowMaximized));
        screen.show();
        QCOMPARE(screen.Edit5->text(), QStringLiteral("旧公司"));
        QCOMPARE(screen.Edit6->text(), QStringLiteral("旧地址"));
        QCOMPARE(screen.Edit7->text(), QStringLiteral("123"));
        screen.Edit5->setText(QStringLiteral("顺达物流"));
        // A cleared box must be stored as an empty value, not kept at its old one.
        screen.Edit6->clear();
        screen.Edit7->setText(QStringLiteral("0571-1234"));
        screen.BitBtn5->click();
        QCOMPARE(m_prompter->texts(), QStringList({"保存成功！"}));
        QVERIFY(screen.isVisible()); // stays open
    }
    QCOMPARE(GlobalSettings->s_gsmc, QStringLiteral("顺达物流"));
    QCOMPARE(GlobalSettings->s_gsdz, QString());
    // Reading the ini file into a new TGlobal proves the values reached the file, not just the
    // object in memory.
    TGlobal reread(GlobalSettings->iniPath);
    QCOMPARE(reread.s_gsmc, QStringLiteral("顺达物流"));
    QCOMPARE(reread.s_gsdz, QString());
    QCOMPARE(reread.s_gsdh, QStringLiteral("0571-1234"));

    // Closing without saving keeps the stored values.
    TFormqtcs again;
    again.show();
    again.Edit5->setText(QStringLiteral("丢弃"));
    // BitBtn6 closes the screen without saving; the value typed before it must not be stored.
    again.BitBtn6->click();
    QVERIFY(!again.isVisible());
    QCOMPARE(GlobalSettings->s_gsmc, QStringLiteral("顺达物流"));
}

// A header the settings file cannot hold never reaches the settings, so the saves after it work.
void TestAdmin::unstorableReportHeaderIsRefused()
{
    TestEnvironment env;
    GlobalSettings->s_gsmc = QStringLiteral("旧公司");
    TFormqtcs screen;
    screen.show();
    screen.Edit5->setText(QStringLiteral("顺达物流😀"));
    screen.Edit7->setText(QStringLiteral("0571-1234"));
    screen.BitBtn5->click();
    QCOMPARE(m_prompter->boxes.size(), 1);
    QVERIFY2(m_prompter->lastText().startsWith(QStringLiteral("报表抬头“顺达物流😀”")),
             qPrintable(m_prompter->lastText()));
    QCOMPARE(GlobalSettings->s_gsmc, QStringLiteral("旧公司"));
    // The address and phone from the same refused save are not applied either, so nothing of it is
    // stored partly.
    QCOMPARE(GlobalSettings->s_gsdh, QString());
    // The refused save writes no settings file at all.
    QVERIFY(!QFile::exists(GlobalSettings->iniPath));

    // Any other save of the run still writes the file.
    GlobalSettings->server_name = QStringLiteral("server-9");
    // An unrelated field is saved first, then the header again without the emoji. Both must end up
    // in the file.
    GlobalSettings->SaveSettings();
    screen.Edit5->setText(QStringLiteral("顺达物流"));
    screen.BitBtn5->click();
    QCOMPARE(m_prompter->lastText(), QStringLiteral("保存成功！"));
    TGlobal reread(GlobalSettings->iniPath);
    QCOMPARE(reread.server_name, QStringLiteral("server-9"));
    QCOMPARE(reread.s_gsmc, QStringLiteral("顺达物流"));
    QCOMPARE(reread.s_gsdh, QStringLiteral("0571-1234"));
}

void TestAdmin::initialisationEmptiesExactlyItsTables()
{
    TestEnvironment env(currentEngine());
    // Every table gets one row with default values, so each emptied table starts at 1 and each
    // kept table has something to lose.
    for (const QString &table : emptiedTables + keptTables)
        QVERIFY_SQL(env.exec(QStringLiteral("insert into %1 default values").arg(table)));
    QMap<QString, int> before;
    for (const QString &table : keptTables)
        before[table] = rows(table);

    TFormxtcsh screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("系统初始化"));
    // Setting the progress bar to 33 shows that a refused run leaves it untouched.
    screen.pg1->setValue(33);
    // No, and one Enter too many, empty nothing: No is the default button.
    for (const bool byEnter : {false, true}) {
        if (byEnter)
            m_prompter->answerWithEnter();
        else
            m_prompter->answer(ui::mrNo);
        screen.spSkinButton1->click();
        QCOMPARE(screen.pg1->value(), 33);
        for (const QString &table : emptiedTables)
            QCOMPARE(rows(table), 1);
    }
    QCOMPARE(m_prompter->boxes.size(), 2);
    for (const ui::MessageBox &box : std::as_const(m_prompter->boxes)) {
        QCOMPARE(box.text, QStringLiteral("您确定要初始化吗？"));
        QCOMPARE(box.caption, QStringLiteral("询问"));
        QCOMPARE(box.buttons, ui::Buttons::YesNo);
    }
    // The default answer recorded for the second box, the one answered with Enter.
    QCOMPARE(m_prompter->defaultAnswer(1), int(ui::mrNo));

    // The recorded boxes are cleared, so the next comparison sees only the confirmed run.
    m_prompter->clear();
    m_prompter->answer(ui::mrYes);
    screen.spSkinButton1->click();
    QCOMPARE(m_prompter->texts(), QStringList({"您确定要初始化吗？", "数据清除成功！"}));
    for (const QString &table : emptiedTables)
        QVERIFY2(rows(table) == 0, qPrintable(table));
    for (const QString &table : keptTables)
        QVERIFY2(rows(table) == before[table], qPrintable(table));
    // After a successful run the bar is back at 0 and the screen has closed.
    QCOMPARE(screen.pg1->value(), 0);
    QVERIFY(!screen.isVisible());

    // Every table of the list exists in both engines' schema and is listed once.
    QStringList listed;
    for (const auto &group : TFormxtcsh::tableGroups())
        listed += group.tables;
    QCOMPARE(listed, emptiedTables);
}

void TestAdmin::initialisationIsAllOrNothing()
{
    TestEnvironment env(currentEngine());
    for (const QString &table : emptiedTables)
        QVERIFY_SQL(env.exec(QStringLiteral("insert into %1 default values").arg(table)));
    // Dropping the last table of the list makes the final delete fail after all the others have
    // run.
    QVERIFY_SQL(env.exec(QStringLiteral("drop table x_cwmxb"))); // the last one fails
    TFormxtcsh screen;
    screen.show();
    m_prompter->answer(ui::mrYes);
    screen.spSkinButton1->click();
    QCOMPARE(m_prompter->boxes.size(), 2);
    QCOMPARE(m_prompter->boxes.last().icon, ui::Icon::Critical);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("x_cwmxb")));
    // Every table before the dropped one still holds its row, so the failure also undid the
    // deletions that had already succeeded.
    for (const QString &table : emptiedTables.mid(0, emptiedTables.size() - 1))
        QVERIFY2(rows(table) == 1, qPrintable(table));
    // After the failure the screen stays open and the progress bar is reset.
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.pg1->value(), 0);
}

void TestAdmin::supportPageUpgradesNothing()
{
    TestEnvironment env;
    // Lists each file under the program folder as its path, size and modification time, sorted, so
    // any write or replacement changes the listing.
    auto listing = [&] {
        QStringList files;
        QDirIterator it(env.programFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files << it.filePath() + QString::number(it.fileInfo().size())
                         + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
        }
        files.sort();
        return files;
    };
    const QStringList before = listing();
    // It is a static member, set to zero before the screen is built; the value stays for later
    // tests in this run.
    TFormzxbz::upgradeDelayScale = 0;
    TFormzxbz screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("在线技术支持"));
    QCOMPARE(screen.size(), QSize(715, 480));
    QVERIFY(!screen.windowState().testFlag(Qt::WindowMaximized));
    screen.show();
    // The progress bar stays hidden both before and after the button press, because nothing was
    // found to fetch.
    QVERIFY(screen.pg1->isHidden());
    screen.BitBtn6->click();
    QCOMPARE(m_prompter->texts(), QStringList({"当前没有可用的在线升级！"}));
    QVERIFY(screen.pg1->isHidden());
    QCOMPARE(listing(), before);
    screen.BitBtn3->click();
    QVERIFY(!screen.isVisible());
}

void TestAdmin::operatorScreenOpens()
{
    TestEnvironment env;
    // One station is stored, so the combo has something between its two "所有" entries.
    QVERIFY_SQL(env.exec("insert into x_bzfsb (bzfs) values ('北京站')"));
    Tuserfm screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("用户管理"));
    screen.show();
    // The opening appends an empty row, which the timer drops half a second later.
    QCOMPARE(dbhouse->quserk->state(), TableDataset::State::Insert);
    // Two records: the stored ADMIN row plus the empty row the opening appended.
    QCOMPARE(dbhouse->quserk->recordCount(), 2);
    QVERIFY(!screen.DBEdit1->isReadOnly() && !screen.DBEdit2->isReadOnly());
    QVERIFY(!screen.DBGrid1->isEnabled());
    QCOMPARE(screen.ComboBox2->currentText(), QString());
    QStringList stations;
    for (int i = 0; i < screen.ComboBox2->count(); ++i)
        stations << screen.ComboBox2->itemText(i);
    // The station list starts and ends with "所有", with the stored stations in between.
    QCOMPARE(stations, QStringList({"所有", "北京站", "所有"}));
    // Waits up to three seconds for the screen's own timer to drop the appended row.
    QTRY_COMPARE_WITH_TIMEOUT(dbhouse->quserk->state(), TableDataset::State::Browse, 3000);
    QCOMPARE(dbhouse->quserk->recordCount(), 1);
    QVERIFY(screen.DBGrid1->isEnabled());
    QVERIFY(screen.DBEdit2->isReadOnly());
    QCOMPARE(screen.DBGrid1->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("所在发货站点名称"));
    // A click on the admin row selects its station and locks its code.
    screen.DBGrid1CellClick();
    // The admin row's code is upper case here; mixedCaseAdmin checks another spelling of it.
    QCOMPARE(screen.selectedCode(), QStringLiteral("ADMIN"));
    QCOMPARE(screen.ComboBox2->currentIndex(), 0);
    QVERIFY(screen.DBEdit1->isReadOnly());
    screen.close();
    // Closing the screen closes quserk too, so a later screen opens it afresh.
    QVERIFY(!dbhouse->quserk->isActive());
}

void TestAdmin::saveRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    const QString hint = QStringLiteral("提示");
    // This caption has a trailing space and differs from the "提示" used by the other refusals.
    const QString plain = QStringLiteral("Quenlor ");
    QTest::newRow("no code") << ""
                             << "王五"
                             << "05"
                             << "所有"
                             << "请输入用户代号!" << hint;
    QTest::newRow("no name") << "wang"
                             << ""
                             << "05"
                             << "所有"
                             << "请输入用户姓名!" << hint;
    QTest::newRow("no id") << "wang"
                           << "王五"
                           << ""
                           << "所有"
                           << "请输入用户ID号!" << hint;
    QTest::newRow("short id") << "wang"
                              << "王五"
                              << "5"
                              << "所有"
                              << "输入用户ID号长度应为2位!" << hint;
    QTest::newRow("no station") << "wang"
                                << "王五"
                                << "05"
                                << ""
                                << "所在发货站点名称，不能为空！" << plain;
    // A conflict on "01" can only come from the single stored operator, since saveRefusals checks
    // that the table holds one row.
    QTest::newRow("id taken") << "wang"
                              << "王五"
                              << "01"
                              << "所有"
                              << "用户ID不能重复！" << plain;
}

void TestAdmin::saveRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, station);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    TestEnvironment env;
    OperatorScreen fixture;
    // spSkinButton1 starts a new row, and the grid is disabled while it is pending.
    fixture.screen.spSkinButton1->click();
    QVERIFY(!fixture.screen.DBGrid1->isEnabled());
    fixture.fill(code, name, id, station);
    fixture.screen.spSkinButton5->click();
    QCOMPARE(m_prompter->texts(), QStringList{message});
    QCOMPARE(m_prompter->boxes.first().caption, caption);
    // No password dialog appears, so every one of these checks runs before the password is asked
    // for.
    QVERIFY(m_prompter->dialogsShown.isEmpty());
    QCOMPARE(rows("userk"), 1);
    // After a refusal the row stays in insert mode, so the clerk can correct it without retyping.
    QCOMPARE(dbhouse->quserk->state(), TableDataset::State::Insert); // the typing stays
}

void TestAdmin::passwordEntryGuards_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("cancelled") << "123" << false << "";
    QTest::newRow("cancelled empty") << "" << false << "";
    QTest::newRow("empty") << "" << true << "密码必须为数字值！";
    QTest::newRow("not an integer") << "1.5" << true << "密码必须为数字值！";
    QTest::newRow("minus only") << "-" << true << "密码必须为数字值！";
}

void TestAdmin::passwordEntryGuards()
{
    QFETCH(QString, password);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    TestEnvironment env;
    OperatorScreen fixture;
    fixture.screen.spSkinButton1->click();
    fixture.fill("wang", "王五", "05", "所有");
    enterPassword(*m_prompter, password, confirm);
    fixture.screen.spSkinButton5->click();
    // The password dialog appears exactly once in every row, whether it is cancelled or refused.
    QCOMPARE(m_prompter->dialogsShown.size(), 1);
    // A cancelled dialog ends the save silently. Any other row gets exactly one message.
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("提示"));
    // In no row is an operator stored.
    QCOMPARE(rows("userk"), 1);
}

void TestAdmin::newOperatorIsStoredHashed()
{
    TestEnvironment env(currentEngine());
    QVERIFY_SQL(env.exec("insert into x_bzfsb (bzfs) values ('北京站')"));
    OperatorScreen fixture;
    fixture.screen.spSkinButton1->click();
    fixture.fill("wang", "王五", "05", "北京站");
    // Filling the boxes opens no dialog; the password is asked for only when saving.
    QCOMPARE(m_prompter->dialogsShown.size(), 0);
    enterPassword(*m_prompter, "0123");
    fixture.screen.DBEdit3->setFocus();
    QTest::keyClick(fixture.screen.DBEdit3, Qt::Key_Return); // Enter in the id box saves
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(rows("userk"), 2);
    Query q(&dbhouse->adoacccon, "check");
    q.setSql("select * from userk where dm = 'wang'");
    QVERIFY_SQL(q.open());
    QCOMPARE(q.text("loginuser"), QStringLiteral("王五"));
    QCOMPARE(q.text("userid"), QStringLiteral("05"));
    QCOMPARE(q.text("ckmc"), QStringLiteral("北京站"));
    QCOMPARE(q.toFloat("yfjejx"), 1.0);
    // The stored value does not contain the typed password.
    QVERIFY(!q.text("pd").contains(QStringLiteral("0123")));
    QVERIFY(password::verifyPassword("0123", q.text("pd")));
    // "123" does not verify against the hash of "0123", so the leading zero is kept and the
    // password is stored as typed text rather than as a number.
    QVERIFY(!password::verifyPassword("123", q.text("pd")));
    QVERIFY(fixture.screen.DBEdit2->isReadOnly());
    QVERIFY(fixture.screen.DBGrid1->isEnabled());
    QCOMPARE(dbhouse->quserk->recordCount(), 2);
}

void TestAdmin::duplicateCodeIsRefusedOnPost()
{
    TestEnvironment env(currentEngine());
    OperatorScreen fixture;
    fixture.screen.spSkinButton1->click();
    fixture.fill("ADMIN", "另一个", "07", "所有");
    enterPassword(*m_prompter, "5");
    fixture.screen.spSkinButton5->click();
    // The code "ADMIN" already exists, so the insert is refused when it is posted.
    QCOMPARE(m_prompter->texts(), QStringList({"用户重复，请重新输入!"}));
    QCOMPARE(rows("userk"), 1);
    // Unlike the refusals in saveRefusals, this one drops the pending row: the dataset is back in
    // browse mode with only the stored record.
    QCOMPARE(dbhouse->quserk->state(), TableDataset::State::Browse);
    QCOMPARE(dbhouse->quserk->recordCount(), 1);
}

// Two operators with one id would draw the same document numbers.
void TestAdmin::idStaysUniqueOnEverySave()
{
    TestEnvironment env(currentEngine());
    addOperator("clerk", "张三", "02");
    addOperator("boss", "赵六", "03");
    OperatorScreen fixture;
    fixture.select("clerk");
    // "03" is boss's id, typed over clerk's "02".
    fixture.screen.DBEdit3->selectAll();
    QTest::keyClicks(fixture.screen.DBEdit3, "03");
    // Typing into the box puts the dataset into edit mode, which disables the grid.
    QCOMPARE(dbhouse->quserk->state(), TableDataset::State::Edit);
    QVERIFY(!fixture.screen.DBGrid1->isEnabled());
    fixture.screen.spSkinButton5->click();
    QCOMPARE(m_prompter->texts(), QStringList({"用户ID不能重复！"}));
    // The id is refused before the password is asked for.
    QVERIFY(m_prompter->dialogsShown.isEmpty());

    // Its own id is no conflict; a browsed row is written again as it stands.
    m_prompter->clear();
    // spSkinButton4 cancels the typing, and the row is selected again.
    fixture.screen.spSkinButton4->click();
    fixture.select("clerk");
    enterPassword(*m_prompter, "77");
    fixture.screen.spSkinButton5->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(m_prompter->dialogsShown.size(), 1);
    // Saving with the unchanged id "02" passes, and the newly entered password is stored.
    QVERIFY(password::verifyPassword("77", storedPassword("clerk")));
    // Still one operator with "02", so the row was rewritten rather than added.
    QCOMPARE(count("select count(*) as expr1000 from userk where userid = '02'"), 1);
}

// Another workstation stores an operator with the same id while this screen saves: the save
// waits for it and refuses the id instead of storing two operators who draw the same numbers.
void TestAdmin::idTakenByAnOverlappingSaveIsRefused()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    OperatorScreen fixture;
    fixture.screen.spSkinButton1->click();
    fixture.fill("wang", "王五", "05", "所有");
    // The other transaction locks the table and inserts boss with id "05" before this save starts.
    // Its result is checked only after the save has returned.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        connection.executeRaw(QStringLiteral("LOCK TABLE userk IN SHARE ROW EXCLUSIVE MODE"));
        execOn(connection,
               "insert into userk (dm, loginuser, pd, userid, yfjejx, ckmc) "
               "values ('boss', '赵六', :pd, '05', 1, '所有')",
               {{"pd", password::hashPassword("9")}});
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    enterPassword(*m_prompter, "5");
    fixture.screen.spSkinButton5->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(m_prompter->texts(), QStringList({"用户ID不能重复！"}));
    QCOMPARE(count("select count(*) as expr1000 from userk where userid = '05'"), 1);
    // No row for "wang" was stored, so there is no second operator with id "05".
    QCOMPARE(count("select count(*) as expr1000 from userk where dm = 'wang'"), 0);
    // The typing stays for another id.
    QCOMPARE(dbhouse->quserk->state(), TableDataset::State::Insert);
    QCOMPARE(fixture.screen.DBEdit2->text(), QStringLiteral("王五"));
    // The screen's connection has no transaction left open after the refusal.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

void TestAdmin::pendingRowIsNeverStoredUnchecked()
{
    TestEnvironment env;
    OperatorScreen fixture;
    fixture.screen.spSkinButton1->click();
    fixture.fill("wang", "王五", "05", "所有");
    // The existing comment names the button. The later comparisons show the typed row is never
    // written and the box is empty again.
    fixture.screen.spSkinButton1->click(); // 新增 again drops the unsaved row
    QCOMPARE(rows("userk"), 1);
    // Two records: the stored admin row and the new empty one. The dropped row is gone from the
    // dataset as well.
    QCOMPARE(dbhouse->quserk->recordCount(), 2);
    QCOMPARE(fixture.screen.DBEdit1->text(), QString());
    fixture.screen.spSkinButton4->click(); // 取消
    // Cancelling removes the pending row and puts the screen back into browsing, with the grid
    // enabled and the boxes read-only.
    QCOMPARE(dbhouse->quserk->recordCount(), 1);
    QVERIFY(fixture.screen.DBGrid1->isEnabled());
    QVERIFY(fixture.screen.DBEdit1->isReadOnly() && fixture.screen.DBEdit2->isReadOnly());
}

void TestAdmin::deleteGuardsAndGrants()
{
    TestEnvironment env(currentEngine());
    {
        // With only the admin row present, deleting is refused before any confirmation is asked
        // for.
        OperatorScreen only;
        only.screen.spSkinButton3->click();
        QCOMPARE(m_prompter->texts(), QStringList({"系统至少要有一条用户登录记录!"}));
        QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("提示"));
    }
    m_prompter->clear();
    addOperator("clerk", "张三", "02");
    addGrant("clerk", "N38");
    // A grant under "CLERK" checks that deleting "clerk" also removes rows whose code differs only
    // in case.
    addGrant("CLERK", "N17");
    OperatorScreen fixture;
    fixture.select("admin");
    m_prompter->answer(ui::mrYes);
    fixture.screen.spSkinButton3->click();
    // The delete is confirmed first, and then refused for the admin row.
    QCOMPARE(m_prompter->texts(), QStringList({"您确定要删除该记录吗？!", "超级用户，不能删除!"}));
    QCOMPARE(m_prompter->boxes.first().icon, ui::Icon::Question);
    QCOMPARE(rows("userk"), 2);

    m_prompter->clear();
    fixture.select("clerk");
    m_prompter->answer(ui::mrNo);
    fixture.screen.spSkinButton3->click();
    QCOMPARE(rows("userk"), 2);
    // One Enter too many deletes nothing: No is the default button.
    m_prompter->answerWithEnter();
    fixture.screen.spSkinButton3->click();
    // The default answer recorded for the second box, the one answered with Enter.
    QCOMPARE(m_prompter->defaultAnswer(1), int(ui::mrNo));
    QCOMPARE(rows("userk"), 2);

    // Admin's grant count is taken before the delete, so the test can show that only clerk's
    // grants were removed.
    const int adminGrants = grantsOf("admin").size();
    m_prompter->answer(ui::mrYes);
    fixture.screen.spSkinButton3->click();
    QCOMPARE(rows("userk"), 1);
    QCOMPARE(dbhouse->quserk->recordCount(), 1);
    // The grants went with it, so a later operator with the same code inherits nothing.
    QCOMPARE(grantsOf("clerk"), QStringList());
    QCOMPARE(grantsOf("admin").size(), adminGrants);
}

void TestAdmin::mixedCaseAdmin()
{
    TestEnvironment env;
    // Storing the admin code as "Admin" checks that the super user is recognised in a case other
    // than the one used elsewhere in this file.
    QVERIFY_SQL(env.exec("update userk set dm = 'Admin'"));
    addOperator("clerk", "张三", "02");
    OperatorScreen fixture;
    fixture.select("Admin");
    QVERIFY(fixture.screen.DBEdit1->isReadOnly());
    fixture.screen.spSkinButton2->click();
    // spSkinButton2 is refused for the super user, and its boxes stay read-only.
    QCOMPARE(m_prompter->texts(), QStringList({"超级用户不能修改！"}));
    QVERIFY(fixture.screen.DBEdit2->isReadOnly());
    m_prompter->clear();
    // Even with the delete confirmed, the row stays, so the one-row count shows the refusal.
    m_prompter->answer(ui::mrYes);
    fixture.screen.spSkinButton3->click();
    QCOMPARE(rows("userk"), 1);

    // Any other operator can be edited.
    m_prompter->clear();
    // The ordinary operator is editable: its code box is writable and spSkinButton2 opens its
    // boxes without any message.
    fixture.select("clerk");
    QVERIFY(!fixture.screen.DBEdit1->isReadOnly());
    fixture.screen.spSkinButton2->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(!fixture.screen.DBEdit2->isReadOnly());
}

void TestAdmin::passwordChangeDialogChecks_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message"); // empty: handed back
    QTest::addColumn<QString>("focus");
    // Each refusal names the box that keeps the focus afterwards. The "passes" row hands the
    // values back instead.
    QTest::newRow("no old") << ""
                            << "2"
                            << "2"
                            << "请重输新密码！"
                            << "Edit1";
    QTest::newRow("no new") << "1"
                            << ""
                            << "2"
                            << "请输入新确认密码！"
                            << "Edit2";
    QTest::newRow("no confirmation") << "1"
                                     << "2"
                                     << ""
                                     << "请重输确认密码！"
                                     << "Edit3";
    QTest::newRow("differ") << "1"
                            << "2"
                            << "3"
                            << "新密码与确认密码不相符,请重输！"
                            << "Edit3";
    QTest::newRow("passes") << "1"
                            << "22"
                            << "22"
                            << ""
                            << "";
}

void TestAdmin::passwordChangeDialogChecks()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Tmmlr1_fm dialog;
    // The dialog must limit its first box to 7 characters, the same limit that enterPassword
    // checks.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("密码录入框"));
    QCOMPARE(ui::boxLimit(dialog.Edit1).length, 7);
    dialog.show();
    dialog.Edit1->setText(old);
    dialog.Edit2->setText(fresh);
    dialog.Edit3->setText(confirmation);
    dialog.BitBtn1->click();
    if (message.isEmpty()) {
        QVERIFY(m_prompter->boxes.isEmpty());
        QVERIFY(dialog.handedBack());
        QCOMPARE(dialog.oldPassword(), old);
        // The new password handed back is the confirmation, which in the passing row equals the
        // new one.
        QCOMPARE(dialog.newPassword(), confirmation);
        QVERIFY(!dialog.isVisible());
    } else {
        QCOMPARE(m_prompter->texts(), QStringList{message});
        // Every refusal is an information box with the caption "系统", and the dialog stays open.
        QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("系统"));
        QCOMPARE(m_prompter->boxes.first().icon, ui::Icon::Information);
        // The focus must sit on the box named in the row, by its object name.
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(!dialog.handedBack());
        QVERIFY(dialog.isVisible());
    }
}

void TestAdmin::passwordChange()
{
    TestEnvironment env(currentEngine());
    OperatorScreen fixture;
    fixture.select("admin");
    // Queues an answer for the next password change dialog. With viaCloseBox the dialog is closed
    // instead of confirmed, and its result is returned either way.
    auto change = [this](const QString &old, const QString &fresh, bool viaCloseBox = false) {
        onDialog<Tmmlr1_fm>(*m_prompter, [=](Tmmlr1_fm *dialog) {
            dialog->Edit1->setText(old);
            dialog->Edit2->setText(fresh);
            dialog->Edit3->setText(fresh);
            if (viaCloseBox)
                dialog->close();
            else
                dialog->BitBtn1->click();
            return dialog->result();
        });
    };
    // "2" is not admin's current password, so the change is refused. The later rows show the
    // current password is "1".
    change("2", "5");
    fixture.screen.spSkinButton6->click();
    QCOMPARE(m_prompter->texts(), QStringList({"原密码输入不对！"}));
    m_prompter->clear();
    change("1", "5x");
    // The existing comment says N1 runs the same command as spSkinButton6; here it checks that
    // "5x" is not numeric.
    fixture.screen.N1->trigger(); // the pop-up item runs the same command
    QCOMPARE(m_prompter->texts(), QStringList({"密码必须为数字值！"}));
    m_prompter->clear();
    change("1", "456");
    fixture.screen.spSkinButton6->click();
    // From here on, admin's password is "456". The next change uses it as the old one.
    QCOMPARE(m_prompter->texts(), QStringList({"密码成功更改！"}));
    QVERIFY(password::verifyPassword("456", storedPassword("admin")));
    // Closing the dialog with its close box changes nothing.
    m_prompter->clear();
    // Closing with the close box leaves the stored hash at "456" and shows no message.
    change("456", "789", true);
    fixture.screen.spSkinButton6->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(password::verifyPassword("456", storedPassword("admin")));
}

// Grants are kept by operator code: they follow a new code, and a later operator with the old
// code starts without any.
void TestAdmin::renamedOperatorKeepsItsGrants()
{
    TestEnvironment env(currentEngine());
    addOperator("clerk", "张三", "02");
    addGrant("clerk", "N38");
    addGrant("CLERK", "N17");
    addGrant("boss", "N99"); // left by an operator removed before grants went with it
    const int adminGrants = grantsOf("admin").size();
    auto sortedGrants = [](const QString &code) {
        QStringList names = grantsOf(code);
        names.sort();
        return names;
    };
    OperatorScreen fixture;
    // Selects an operator, presses spSkinButton2, types the new code, name, id and station,
    // answers the password dialog with "9", and saves.
    auto saveAs = [&](const QString &from, const QString &to, const QString &id) {
        fixture.select(from);
        fixture.screen.spSkinButton2->click(); // 修改
        fixture.fill(to, "张三", id, "所有");
        enterPassword(*m_prompter, "9");
        fixture.screen.spSkinButton5->click();
    };

    saveAs("clerk", "boss", "02");
    QVERIFY(m_prompter->boxes.isEmpty());
    // Both clerk's grants, including the one stored as "CLERK", moved to "boss". The stale N99
    // under "boss" is gone, since only N17 and N38 remain.
    QCOMPARE(sortedGrants("boss"), QStringList({"N17", "N38"}));
    QCOMPARE(grantsOf("clerk"), QStringList());

    // spSkinButton1 starts a new operator under the old code "clerk". It must start with no
    // grants.
    fixture.screen.spSkinButton1->click(); // 新增 under the old code
    fixture.fill("clerk", "新人", "06", "所有");
    enterPassword(*m_prompter, "5");
    fixture.screen.spSkinButton5->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    // Three operators now: admin, boss and the new clerk.
    QCOMPARE(rows("userk"), 3);
    QCOMPARE(grantsOf("clerk"), QStringList());

    // Codes compare without case: a change of case keeps the grants.
    saveAs("boss", "BOSS", "02");
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(sortedGrants("BOSS"), QStringList({"N17", "N38"}));

    // A rename that cannot be stored moves nothing.
    saveAs("BOSS", "clerk", "02");
    QCOMPARE(m_prompter->texts(), QStringList({"用户重复，请重新输入!"}));
    QCOMPARE(sortedGrants("BOSS"), QStringList({"N17", "N38"}));
    QCOMPARE(grantsOf("clerk"), QStringList());
    QCOMPARE(grantsOf("admin").size(), adminGrants);
    // The operator keeps the code "BOSS", so the refused rename left its row as it was.
    QCOMPARE(count("select count(*) as expr1000 from userk where dm = :code", "BOSS"), 1);
}

// Another workstation renames the same operator while this screen still shows the old code:
// this save waits for it and then writes nothing, so the rename and the grants stay as the other
// workstation left them.
void TestAdmin::renameWaitsForAnOverlappingRename()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    addOperator("clerk", "张三", "02");
    addGrant("clerk", "N38");
    OperatorScreen fixture;
    fixture.select("clerk");

    // The other transaction locks the table and renames clerk to boss, in both the operator row
    // and its grants, before this screen saves.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        connection.executeRaw(QStringLiteral("LOCK TABLE userk IN SHARE ROW EXCLUSIVE MODE"));
        connection.executeRaw(QStringLiteral("update userk set dm = 'boss' where dm = 'clerk'"));
        connection.executeRaw(
            QStringLiteral("update yhqxb set loginuser = 'boss' where loginuser = 'clerk'"));
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    fixture.screen.spSkinButton2->click();
    fixture.fill("chief", "张三", "02", "所有");
    enterPassword(*m_prompter, "9");
    fixture.screen.spSkinButton5->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // The save ends with the message about a change from another workstation, not with an error.
    QCOMPARE(m_prompter->texts(), QStringList{clerkChanged});
    // The typed new code stays in its box.
    QCOMPARE(fixture.screen.DBEdit1->text(), QStringLiteral("chief"));
    QCOMPARE(grantsOf("boss"), QStringList({"N38"}));
    QCOMPARE(grantsOf("chief"), QStringList());
    // Neither the new code nor the old one exists, so the save wrote nothing over the other
    // workstation's rename.
    QCOMPARE(count("select count(*) as expr1000 from userk where dm in ('chief', 'clerk')"), 0);
}

void TestAdmin::renameAndStation()
{
    TestEnvironment env(currentEngine());
    QVERIFY_SQL(env.exec("insert into x_bzfsb (bzfs) values ('北京站')"));
    addOperator("clerk", "张三", "02");
    OperatorScreen fixture;
    fixture.select("clerk");

    // The handler checks the dialog's title and preset contents and answers mrNo if any differ. In
    // that case the count below fails, because no rename happens.
    onDialog<TFormxgxm>(*m_prompter, [](TFormxgxm *dialog) {
        if (dialog->Edit1->text() != QLatin1String("clerk") || !dialog->Edit1->isReadOnly()
            || dialog->Edit2->text() != QStringLiteral("张三")
            || dialog->windowTitle() != QStringLiteral("修改操作员姓名"))
            return int(ui::mrNo);
        dialog->Edit2->setText(QStringLiteral("张三丰"));
        dialog->BitBtn1->click();
        return dialog->result();
    });
    fixture.screen.spSkinButton11->click();
    QCOMPARE(count("select count(*) as expr1000 from userk where loginuser = :code", "张三丰"), 1);

    fixture.select("clerk");
    onDialog<TFormxgzdmc>(*m_prompter, [](TFormxgzdmc *dialog) {
        // Index -1 empties the station, which the dialog refuses.
        dialog->ComboBox2->setCurrentIndex(-1);
        dialog->BitBtn1->click();
        return dialog->result();
    });
    fixture.screen.spSkinButton8->click();
    QCOMPARE(m_prompter->texts(), QStringList({"所在发货站点名称，不能为空！"}));

    m_prompter->clear();
    fixture.select("clerk");
    onDialog<TFormxgzdmc>(*m_prompter, [](TFormxgzdmc *dialog) {
        // The station dialog shows the name stored by the rename and lists three stations, like
        // the main combo.
        if (dialog->eyhmc->text() != QStringLiteral("张三丰") || dialog->ComboBox2->count() != 3)
            return int(ui::mrNo);
        dialog->ComboBox2->setCurrentText(QStringLiteral("北京站"));
        dialog->BitBtn1->click();
        return dialog->result();
    });
    fixture.screen.spSkinButton8->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(count("select count(*) as expr1000 from userk where ckmc = :code", "北京站"), 1);

    // "取消" changes nothing.
    fixture.select("clerk");
    // BitBtn2 cancels, so the name typed before it is never stored.
    onDialog<TFormxgxm>(*m_prompter, [](TFormxgxm *dialog) {
        dialog->Edit2->setText(QStringLiteral("别名"));
        dialog->BitBtn2->click();
        return dialog->result();
    });
    fixture.screen.spSkinButton11->click();
    QCOMPARE(count("select count(*) as expr1000 from userk where loginuser = :code", "别名"), 0);
}

void TestAdmin::secondOperatorChangeKeepsTheFirst_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("openerSavesFirst");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message"); // to the workstation that saves second
    // forEachEngine supplies the engine column. Each row is named after the action and after which
    // workstation saves first, for example "save/opener saves first".
    forEachEngine([](auto newRow) {
        for (const bool openerFirst : {true, false}) {
            auto row = [&](const char *name) -> QTestData & {
                const QByteArray order = openerFirst ? "/opener saves first" : "/opener saves last";
                return newRow((QByteArray(name) + order).constData()) << openerFirst << name;
            };
            row("save") << clerkChanged;
            row("rename") << clerkChanged;
            row("station") << clerkChanged;
            // The old password no longer matches the one the other workstation stored.
            row("password") << QStringLiteral("原密码输入不对！");
        }
    });
}

// Two workstations show the operator "clerk"; whichever changes it second, the first change
// stays as it was stored and the second clerk keeps what they typed.
void TestAdmin::secondOperatorChangeKeepsTheFirst()
{
    QFETCH(bool, openerSavesFirst);
    QFETCH(QString, action);
    QFETCH(QString, message);
    TestEnvironment env(currentEngine());
    QVERIFY_SQL(env.exec("insert into x_bzfsb (bzfs) values ('甲'), ('乙')"));
    addOperator("clerk", "张三", "02");
    // Both screens are opened before anything changes, so both show the original "clerk" row.
    TwoWorkstations workstations(env);
    std::unique_ptr<OperatorScreen> screens[2];
    for (int w : {0, 1}) {
        workstations.use(w);
        screens[w] = std::make_unique<OperatorScreen>();
    }
    // The workstation that changes first: the one that opened first, or the other one.
    const int saver = openerSavesFirst ? 0 : 1;
    // The first and second values differ, so clerkHolds can tell which one was stored.
    const QString first = action == "password" ? "5" : "甲";
    const QString second = action == "password" ? "6" : "乙";
    QString kept;

    workstations.use(saver);
    changeClerk(*m_prompter, *screens[saver], action, first, &kept);
    // The first change meets no conflict, so none of its messages mentions another workstation.
    for (const QString &text : m_prompter->texts())
        QVERIFY2(!text.contains("其他工作站"), qPrintable(text));
    QVERIFY(clerkHolds(action, first));

    m_prompter->clear();
    workstations.use(1 - saver);
    OperatorScreen &other = *screens[1 - saver];
    changeClerk(*m_prompter, other, action, second, &kept);
    QCOMPARE(m_prompter->lastText(), message);
    // After the second change is refused, the first value is still stored.
    QVERIFY(clerkHolds(action, first));
    // What the second clerk typed is still there.
    if (action == "save")
        QCOMPARE(other.screen.DBEdit2->text(), second);
    else if (action != "password")
        QCOMPARE(kept, second);
    // Still two operators, so the refused change added no row.
    QCOMPARE(count("select count(*) as expr1000 from userk"), 2);
    // Switching back to the first workstation before teardown leaves the environment where it
    // started.
    workstations.use(0);
}

void TestAdmin::operatorChangeWaitsForAnOverlappingChange_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("otherChange"); // another workstation's, on the row "clerk"
    forEachEngine([](auto row) {
        // The save path writes the name, yet the other workstation changes only the station. The
        // refusal must therefore come from the row having changed, not from a clash in a column
        // the save itself writes.
        row("save") << "save"
                    << "update userk set ckmc = '丙' where dm = 'clerk'";
        row("rename") << "rename"
                      << "update userk set loginuser = '丙' where dm = 'clerk'";
        row("station") << "station"
                       << "update userk set ckmc = '丙' where dm = 'clerk'";
        // Between the check of the old password and the write of the new one.
        row("password") << "password"
                        << "update userk set pd = :pd where dm = 'clerk'";
    });
}

// Another workstation is in the middle of changing the operator when this one saves: the save
// waits for it, finds the row changed and writes nothing.
void TestAdmin::operatorChangeWaitsForAnOverlappingChange()
{
    QFETCH(QString, action);
    QFETCH(QString, otherChange);
    TestEnvironment env(currentEngine());
    QVERIFY_SQL(env.exec("insert into x_bzfsb (bzfs) values ('甲')"));
    addOperator("clerk", "张三", "02");
    OperatorScreen fixture;
    // The hash is made once outside the transaction, so the stored value can be compared exactly
    // with it.
    const QString otherPassword = password::hashPassword("7");
    // The lambda captures action and otherPassword by reference; only the password row binds a
    // value.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [&](Connection &connection) {
        execOn(connection,
               otherChange,
               action == "password" ? Values{{"pd", otherPassword}} : Values{});
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const QString value = action == "password" ? "5" : "甲";
    QString kept;
    changeClerk(*m_prompter, fixture, action, value, &kept);
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(m_prompter->lastText(), clerkChanged);
    // The value this screen tried to store is not there.
    QVERIFY(!clerkHolds(action, value));
    // For a password change, the hash from the other workstation remains. For rename and station,
    // the dialog still shows what was typed.
    if (action == "password")
        QCOMPARE(storedPassword("clerk"), otherPassword);
    else if (action != "save")
        QCOMPARE(kept, value);
    // The refused change leaves no transaction open on the screen's connection.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

namespace {

struct GrantScreen
{
    Tyhsqglfm screen;
    GrantScreen() { screen.show(); }
    // Selects the exact text in the code combo and then runs its change handler directly.
    void choose(const QString &code)
    {
        screen.ComboBox1->setCurrentIndex(screen.ComboBox1->findText(code));
        screen.ComboBox1Change();
    }
    void mainFunction(const QString &name)
    {
        // Moves funk to the main function with this ownerename; subFunction does the same on
        // subfunk by funcename.
        QVERIFY(dbhouse->funk->locate(QStringLiteral("ownerename"), name, false));
    }
    void subFunction(const QString &name)
    {
        QVERIFY(dbhouse->subfunk->locate(QStringLiteral("funcename"), name, false));
    }
};

} // namespace

void TestAdmin::grantListsAndButtons()
{
    TestEnvironment env;
    // "abc" and "ab" share a prefix, so choosing "ab" must pick exactly that code, which the name
    // "甲" shows.
    addOperator("abc", "乙", "03");
    addOperator("ab", "甲", "02");
    {
        GrantScreen fixture;
        Tyhsqglfm &screen = fixture.screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("用户授权管理"));
        // While the screen is open the tooltip palette has this colour. After the screen closes it
        // is white again.
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(221, 26, 99));
        // Three codes are listed and none is chosen when the screen opens.
        QCOMPARE(screen.ComboBox1->count(), 3);
        QCOMPARE(screen.ComboBox1->currentText(), QString());
        QCOMPARE(screen.Look1->model()->rowCount(), 6);
        QCOMPARE(screen.look3->model()->rowCount(), 10); // the first main function's commands
        for (QPushButton *button : {screen.SB1, screen.sb2, screen.SB3, screen.SB4})
            QVERIFY(!button->isEnabled());

        // Without a chosen code the main list enables nothing.
        screen.Look1Enter();
        QVERIFY(!screen.SB1->isEnabled());
        QCOMPARE(screen.activeList(), Tyhsqglfm::ActiveList::Main);

        fixture.choose("ab");
        QCOMPARE(screen.Edit1->text(), QStringLiteral("甲")); // exactly that code
        screen.Look1Enter();
        QVERIFY(screen.SB1->isEnabled() && screen.sb2->isEnabled());
        QVERIFY(!screen.SB3->isEnabled() && !screen.SB4->isEnabled());
        // The entered list's label turns red, and the label of the list left turns black.
        QCOMPARE(screen.Look1Label->styleSheet(), QStringLiteral("color: red"));
        screen.Look2Enter();
        QVERIFY(!screen.SB1->isEnabled() && !screen.sb2->isEnabled());
        QVERIFY(screen.SB3->isEnabled() && screen.SB4->isEnabled());
        QCOMPARE(screen.Look1Label->styleSheet(), QStringLiteral("color: black"));
        QCOMPARE(screen.Look2Label->styleSheet(), QStringLiteral("color: red"));

        // A double click with nothing to grant.
        ui::guarded([&] { screen.Look1DblClick(); });
        QCOMPARE(m_prompter->texts(), QStringList({"没有选择权限等级，操作无效!"}));
        QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("提示"));
        QCOMPARE(m_prompter->boxes.first().icon, ui::Icon::Critical);

        fixture.mainFunction("m_czygl");
        // After main function m_czygl is chosen, the command list shows its two commands.
        QCOMPARE(screen.look3->model()->rowCount(), 2);
        screen.close();
    }
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
    // Closing the screen closes funk and yhgrant.
    QVERIFY(!dbhouse->funk->isActive() && !dbhouse->yhgrant->isActive());
}

void TestAdmin::grantMainAndSubFunctions()
{
    TestEnvironment env(currentEngine());
    addOperator("clerk", "张三", "02");
    GrantScreen fixture;
    Tyhsqglfm &screen = fixture.screen;
    fixture.choose("clerk");

    fixture.mainFunction("m_rccl");
    screen.Look1Enter();
    screen.SB1->click();
    // The main function comes first, then its commands, in the order they were stored.
    const QStringList daily{"m_rccl", "N38", "N8", "N3", "N16"};
    QCOMPARE(grantsOf("clerk"), daily);
    // A second grant of the same function adds no duplicate rows.
    screen.SB1->click(); // again: one row each
    QCOMPARE(grantsOf("clerk"), daily);
    QCOMPARE(screen.Look2->model()->rowCount(), 5);

    // One sub-function also grants its main function.
    fixture.mainFunction("N11");
    fixture.subFunction("N17");
    screen.look3Enter();
    screen.SB1->click();
    QCOMPARE(grantsOf("clerk"), daily + QStringList({"N11", "N17"}));
    fixture.subFunction("N20");
    // A double click in the command list grants that command too.
    QVERIFY(ui::guarded([&] { screen.look3DblClick(); }));
    QCOMPARE(grantsOf("clerk"), daily + QStringList({"N17", "N11", "N20"}));
    // A double click in the main list grants the whole function.
    fixture.mainFunction("m_xtwh");
    screen.Look1Enter();
    QVERIFY(ui::guarded([&] { screen.Look1DblClick(); }));
    QVERIFY(grantsOf("clerk").contains("s_csh"));
    QVERIFY(m_prompter->boxes.isEmpty());
    // Granting to clerk leaves admin's 34 grants alone.
    QCOMPARE(grantsOf("admin").size(), 34);
}

// Granting one sub-function stores its main function too; the operator still sees only that
// sub-function enabled in the main function's menu.
void TestAdmin::grantedSubFunctionAloneIsEnabled()
{
    TestEnvironment env;
    addOperator("clerk", "张三", "02");
    GrantScreen fixture;
    fixture.choose("clerk");
    fixture.mainFunction("m_jcsjgl");
    fixture.subFunction("N30");
    fixture.screen.look3Enter();
    fixture.screen.SB1->click();
    // The main function m_jcsjgl is stored together with the one command N30.
    QCOMPARE(grantsOf("clerk"), QStringList({"m_jcsjgl", "N30"}));

    TFormmain main;
    // The rights are applied to a fresh main window's menu for "clerk".
    QVERIFY_SQL(ApplyOperatorRights(main.MainMenu1, QStringLiteral("clerk")));
    QAction *masterData = main.menuItem("m_jcsjgl");
    QVERIFY(masterData->isEnabled());
    QStringList enabled;
    for (QAction *item : masterData->menu()->actions()) {
        if (item->isEnabled())
            enabled << item->objectName();
    }
    // Of m_jcsjgl's menu, only N30 is enabled, although the main function itself is enabled.
    QCOMPARE(enabled, QStringList({"N30"}));
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestAdmin::grantAllUnderTheChosenCode()
{
    TestEnvironment env(currentEngine());
    addOperator("clerk", "张三", "02");
    addOperator("K", "K先生", "04");
    addGrant("clerk", "N38");
    // A grant named "stale" must be gone after granting all, since clerk's list then equals
    // admin's exactly.
    addGrant("clerk", "stale");
    addGrant("K", "N17");
    GrantScreen fixture;
    fixture.choose("clerk");
    fixture.screen.Look1Enter();
    fixture.screen.sb2->click();
    // The comparison includes order, so clerk's grants are stored in the same iid order as
    // admin's.
    QCOMPARE(grantsOf("clerk"), grantsOf("admin")); // the whole catalogue, nothing else
    QCOMPARE(grantsOf("clerk").size(), 34);
    // Granting all to clerk leaves the grants of operator "K" alone.
    QCOMPARE(grantsOf("K"), QStringList({"N17"})); // another operator's rows stay his
    QCOMPARE(fixture.screen.Look2->model()->rowCount(), 34);
    // "admin" may be granted all too.
    fixture.choose("admin");
    fixture.screen.sb2->click();
    QCOMPARE(grantsOf("admin").size(), 34);
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestAdmin::revoke()
{
    TestEnvironment env(currentEngine());
    addOperator("clerk", "张三", "02");
    for (const char *name : {"m_rccl", "N38", "N8"})
        addGrant("clerk", name);
    GrantScreen fixture;
    Tyhsqglfm &screen = fixture.screen;
    fixture.choose("clerk");
    screen.Look2Enter();
    // The main function row is chosen in the granted list before SB3 revokes it.
    QVERIFY(dbhouse->yhgrant->locate("funcename", "m_rccl", false));
    screen.SB3->click();
    QCOMPARE(grantsOf("clerk"), QStringList({"N38", "N8"})); // its sub-functions stay
    // SB4 revokes all of clerk's grants and reports success.
    screen.SB4->click();
    QCOMPARE(m_prompter->texts(), QStringList({"用户权限删除成功！"}));
    QCOMPARE(grantsOf("clerk"), QStringList());
    QCOMPARE(screen.Look2->model()->rowCount(), 0);
    // An empty list: revoking one does nothing.
    screen.SB3->click();
    // SB3 on an empty list adds no box; the only one recorded is the success message.
    QCOMPARE(m_prompter->boxes.size(), 1);

    m_prompter->clear();
    fixture.choose("admin");
    screen.Look2Enter();
    const int adminGrants = grantsOf("admin").size();
    // For admin, both SB3 and SB4 are refused with the same message, and admin's grants stay.
    screen.SB3->click();
    screen.SB4->click();
    QCOMPARE(m_prompter->texts(), QStringList({"超级用户不能修改!", "超级用户不能修改!"}));
    QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("提示"));
    QCOMPARE(grantsOf("admin").size(), adminGrants);
}

void TestAdmin::grantRefusals()
{
    TestEnvironment env;
    GrantScreen fixture;
    Tyhsqglfm &screen = fixture.screen;
    // The buttons are disabled without a code; their commands refuse all the same.
    for (auto command :
         {&Tyhsqglfm::SB1Click, &Tyhsqglfm::sb2Click, &Tyhsqglfm::SB3Click, &Tyhsqglfm::SB4Click})
        QVERIFY(!ui::guarded([&] { (screen.*command)(); }));
    QCOMPARE(m_prompter->texts(), QStringList(4, QStringLiteral("代号不能为空！")));
    // The table still holds just admin's 34 grants.
    QCOMPARE(rows("yhqxb"), 34);
}

int main(int argc, char *argv[])
{
    // The application object must exist before the test object, because the tests build widgets.
    QuenlorApplication application(argc, argv);
    TestAdmin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin.moc"
