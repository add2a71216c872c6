#include "data/dbhouse.h"
#include "data/startupcheck.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "frame/menutable.h"
#include "frame/rights.h"
#include "frame/session.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "platform/ui/application.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A stand-in for a list screen: counts its instances and may refuse to close.
class FakeScreen : public QWidget
{
public:
    // Named and titled after its command. It opens maximised unless told otherwise, which the
    // frame shows as a maximised sub-window.
    explicit FakeScreen(const QString &name, bool maximised = true)
    {
        setObjectName(name);
        setWindowTitle(name);
        if (maximised)
            setWindowState(Qt::WindowMaximized);
        ++created;
    }
    // Counting deletions lets the tests tell a replaced screen that was really deleted from one
    // that was only hidden.
    ~FakeScreen() override { ++destroyed; }
    bool refuseClose = false;
    static int created;
    static int destroyed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Ignoring the close event keeps the screen open, which screenThatRefusesToCloseStays uses
        // to make the frame keep the existing instance.
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};
// Both counters are set back to 0 in init.
int FakeScreen::created = 0;
int FakeScreen::destroyed = 0;

void registerFake(const QString &command)
{
    // The factory captures the command by value, so every screen it makes is named after that
    // command.
    frame::registerScreen(command, [command] { return new FakeScreen(command); });
}

// Shows the main window without its login timer.
void showWithoutLogin(TFormmain &main)
{
    main.show();
    // Stopped right after showing, so the login that Timer1 starts never runs during a test that
    // does not want it.
    main.Timer1->stop();
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pbkdf2KnownVectors_data();
    void pbkdf2KnownVectors();
    void passwordHashes_data();
    void passwordHashes();
    void freshSaltEveryTime();

    void menuFollowsTheTable();
    void navigationPanel();
    void statusBar();
    void seedRowsMatchTheMenu_data() { addEngineRows(); }
    void seedRowsMatchTheMenu();

    void rightsByComponentName_data();
    void rightsByComponentName();
    void rightsResetToTheTable();

    void navigationRefusesWithoutTheRight();
    void oneInstancePerScreen();
    void closeOtherFormsClosesEveryWindow();
    void screenThatRefusesToCloseStays();
    void unregisteredCommandDoesNothing();
    void childWindowFollowsTheScreen();
    void hiddenItemsAreOutOfReach();

    void manualOnF1_data();
    void manualOnF1();
    void exitClosesTheMainWindow();

    void startupWithoutLocalDatabase();
    void startupRefusesAnUnknownEngine_data();
    void startupRefusesAnUnknownEngine();
    void readOnlyDataFolderIsNamed();
    void loginRunsOnceAfterShow();
    void failedLoginEndsTheRun();

private:
    // A fresh prompter for each test, released in cleanup once its unexpected list has been
    // checked.
    std::unique_ptr<FakePrompter> m_prompter;
    int m_escapedBefore = 0;
};

void TestFrame::init()
{
    m_prompter = std::make_unique<FakePrompter>();
    // Kept as a baseline so that cleanup fails only on errors that escaped during this test.
    m_escapedBefore = QuenlorApplication::escapedErrors();
    resetProgramTermination();
    // Clears registrations so screens registered by an earlier test cannot answer a command in
    // this one.
    frame::clearScreenRegistry();
    setLoginEntry(nullptr);
    LoginSucceeded = false;
    FakeScreen::created = FakeScreen::destroyed = 0;
}

void TestFrame::cleanup()
{
    // Runs pending events and deferred deletions first, so that errors they raise are counted
    // before the check.
    settle();
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join('\n')));
    m_prompter.reset();
    frame::clearScreenRegistry();
    setLoginEntry(nullptr);
    resetProgramTermination();
}

// Published PBKDF2-HMAC-SHA256 test vectors.
void TestFrame::pbkdf2KnownVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1 << 32
                         << QByteArray(
                                "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2 << 32
                         << QByteArray(
                                "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("c=4096")
        << QByteArray("password") << QByteArray("salt") << 4096 << 32
        << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // 40 bytes is more than the 32 bytes one SHA-256 output gives, so the key needs a second
    // block.
    QTest::newRow("two blocks")
        << QByteArray("passwordPASSWORDpassword")
        << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 40
        << QByteArray(
               "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
}

void TestFrame::pbkdf2KnownVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    // The result is compared as lowercase hex text.
    QCOMPARE(password::pbkdf2Sha256(password, salt, iterations, length).toHex(), expected);
}

void TestFrame::passwordHashes_data()
{
    QTest::addColumn<QString>("stored"); // hash of "123" unless it is a malformed text
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<bool>("rehash"); // to be written again in the current form
    // Both hashes are made once per data run, so every row checks against the same salted hash.
    const QString hash = password::hashPassword(QStringLiteral("123"));
    const QString legacy = legacyPasswordHash(QStringLiteral("123"));
    QTest::newRow("same text") << hash << "123" << true << false;
    QTest::newRow("leading zero") << hash << "0123" << false << false;
    QTest::newRow("trailing blank") << hash << "123 " << false << false;
    QTest::newRow("other number") << hash << "124" << false << false;
    QTest::newRow("empty") << hash << "" << false << false;
    // An earlier-form hash still verifies, but it should be written again in the current form.
    QTest::newRow("earlier form") << legacy << "123" << true << true;
    QTest::newRow("earlier form, leading zero") << legacy << "0123" << false << true;
    QTest::newRow("earlier form, other number") << legacy << "124" << false << true;
    // A plain-text password is never accepted, even when it equals the typed text.
    QTest::newRow("plain text stored") << "123"
                                       << "123" << false << true;
    QTest::newRow("empty stored") << ""
                                  << "" << false << true;
    // The edits below corrupt one part each of the earlier form: its scheme name, its iteration
    // field, and its data after the third '$'-separated field.
    QTest::newRow("other scheme") << QString(legacy).replace("pbkdf2-sha256", "md5") << "123"
                                  << false << true;
    QTest::newRow("bad iterations")
        << QString(legacy).replace("$1000$", "$x$") << "123" << false << true;
    QTest::newRow("bad base64") << legacy.section('$', 0, 2) + "$!!!"
                                << "123" << false << true;
}

void TestFrame::passwordHashes()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QFETCH(bool, rehash);
    QCOMPARE(password::verifyPassword(typed, stored), matches);
    QCOMPARE(password::needsRehash(stored), rehash);
}

void TestFrame::freshSaltEveryTime()
{
    const QString first = password::hashPassword(QStringLiteral("7"));
    const QString second = password::hashPassword(QStringLiteral("7"));
    // Two hashes of the same password differ, because each one gets a new salt.
    QVERIFY(first != second);
    QVERIFY2(first.startsWith(QStringLiteral("$argon2id$")), qPrintable(first));
    // The password's own text must not appear as a field of the stored hash.
    QVERIFY(!first.contains(QStringLiteral("$7$")) && !first.endsWith(QStringLiteral("$7")));
    QVERIFY(password::verifyPassword(QStringLiteral("7"), first));
    QVERIFY(password::verifyPassword(QStringLiteral("7"), second));
    // A truncated hash must not verify.
    QVERIFY(!password::verifyPassword(QStringLiteral("7"), first.chopped(4)));
}

void TestFrame::menuFollowsTheTable()
{
    TFormmain main;
    QStringList topLevel;
    // The top-level items in their menu order, by object name.
    for (QAction *top : main.MainMenu1->actions())
        topLevel << top->objectName();
    QCOMPARE(topLevel,
             QStringList({"m_jcsjgl", "m_rccl", "N11", "m_sjtj", "m_czygl", "m_xtwh", "About"}));
    int items = 0;
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        // Looks each table entry up by object name. QVERIFY2 names the missing entry.
        QAction *action = main.menuItem(QString::fromUtf8(entry.name));
        QVERIFY2(action, entry.name);
        // A hidden action also reads as disabled, so it cannot be triggered at all.
        QCOMPARE(action->isEnabled(), entry.enabled && entry.visible);
        QCOMPARE(action->isVisible(), entry.visible);
        QCOMPARE(action->isSeparator(), entry.isSeparator());
        if (!entry.isSeparator()) {
            QCOMPARE(action->text(), QString::fromUtf8(entry.caption));
        }
        // indexOf gives -1 when the action is not in its parent's menu. value(-1) then gives
        // nullptr and the comparison fails.
        if (entry.parent) {
            QCOMPARE(main.menuItem(QString::fromUtf8(entry.parent))
                         ->menu()
                         ->actions()
                         .value(main.menuItem(QString::fromUtf8(entry.parent))
                                    ->menu()
                                    ->actions()
                                    .indexOf(action)),
                     action);
            ++items;
        }
    }
    // The number of table entries that have a parent, separators included.
    QCOMPARE(items, 38);
    // Spot checks against the menu as the users know it.
    QCOMPARE(main.menuItem("N38")->text(), QStringLiteral("物流单管理"));
    QCOMPARE(main.menuItem("m_sjtj")->text(), QStringLiteral("数据统计管理"));
    QVERIFY(!main.menuItem("m_sjtj")->isVisible());
    QVERIFY(!main.menuItem("s_qtsz")->isVisible());
    QVERIFY(main.menuItem("N52")->isSeparator() && main.menuItem("N52")->isEnabled());
    QCOMPARE(main.menuItem("N9")->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(main.menuItem("n22")->text(), QStringLiteral("退出"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Quenlor"));
}

void TestFrame::navigationPanel()
{
    TestEnvironment env;
    TFormmain main;
    QCOMPARE(main.ExPanel1->width(), 146);
    QStringList visible;
    QStringList all;
    // All nine buttons are counted, but only the four not hidden are compared, by caption and in
    // child order.
    for (QPushButton *button : main.Pcssz->findChildren<QPushButton *>()) {
        all << button->objectName();
        if (!button->isHidden())
            visible << button->text();
    }
    QCOMPARE(all.size(), 9);
    QCOMPARE(visible,
             QStringList({"物流单管理", "物流单明细查询", "车辆驾驶员设置", "收发货单位设置"}));
    QVERIFY(main.findChildren<QLabel *>().size() > 0);
    // The roll-up button folds the buttons away and back.
    showWithoutLogin(main);
    QVERIFY(main.Pcssz->isVisible());
    main.rollUpButton->click();
    QVERIFY(!main.Pcssz->isVisible());
    main.rollUpButton->click();
    QVERIFY(main.Pcssz->isVisible());
}

void TestFrame::statusBar()
{
    TFormmain main;
    // Panels are read by index: 0 and 2 hold fixed captions, 1 starts empty and setStatusPanel
    // fills it, and 4 is checked for width.
    QCOMPARE(main.statusPanel(0)->text(), QStringLiteral("当前操作员："));
    QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("日期："));
    QCOMPARE(main.statusPanel(1)->text(), QString());
    QCOMPARE(main.statusPanel(4)->width(), 190);
    main.setStatusPanel(1, QStringLiteral("admin"));
    QCOMPARE(main.statusPanel(1)->text(), QStringLiteral("admin"));
}

// The shipped catalogue names exactly the menu's commands, and the initial operator may use all.
void TestFrame::seedRowsMatchTheMenu()
{
    TestEnvironment env(currentEngine());
    QStringList expectedMain;
    QStringList expectedSub;
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        // Skips top-level items, entries that do not open a screen, and N4, which the catalogue
        // leaves out.
        if (!entry.parent || entry.command != frame::MenuCommand::OpenScreen
            || std::strcmp(entry.name, "N4") == 0)
            continue;
        // Each expected sub row reads as "parent/name/caption".
        expectedSub << QStringLiteral("%1/%2/%3").arg(entry.parent, entry.name, entry.caption);
        if (!expectedMain.contains(QString::fromUtf8(entry.parent)))
            expectedMain << QString::fromUtf8(entry.parent);
    }
    Query menus(&dbhouse->adoacccon, QStringLiteral("menus"));
    Query *q = &menus;
    q->setSql("select * from fcd order by iid");
    QVERIFY_SQL(q->open());
    // The main rows must be the parents of those entries, once each, in the order of first use.
    QCOMPARE(columnTexts(*q, "ownerename"), expectedMain);
    for (q->first(); !q->eof(); q->next())
        QCOMPARE(q->text("ownercname"),
                 QString::fromUtf8(frame::findMenuEntry(q->text("ownerename").toUtf8())->caption));
    q->setSql(
        "select ownerename || '/' || funcename || '/' || funccname as x from scd order by iid");
    QVERIFY_SQL(q->open());
    QCOMPARE(columnTexts(*q, "x"), expectedSub);
    // N9, the F1 item, and n22, the item that closes the main window, are never catalogued.
    QVERIFY(!expectedSub.join(',').contains("/N9/") && !expectedSub.join(',').contains("/n22/"));

    q->setSql("select funcename from yhqxb where loginuser = 'admin' order by iid");
    QVERIFY_SQL(q->open());
    // The admin's grants are all the main names, then every sub name, in iid order.
    QStringList expectedGrants = expectedMain;
    for (const QString &sub : expectedSub)
        expectedGrants << sub.section('/', 1, 1);
    QCOMPARE(columnTexts(*q, "funcename"), expectedGrants);

    q->setSql("select * from userk");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->text("dm"), QStringLiteral("admin"));
    QCOMPARE(q->text("loginuser"), QStringLiteral("管理员"));
    QCOMPARE(q->text("userid"), QStringLiteral("01"));
    QCOMPARE(q->text("ckmc"), QStringLiteral("所有"));
    QVERIFY(q->text("pd").startsWith(QStringLiteral("$argon2id$")));
    // The seeded password is "1". The user id "01" must not pass.
    QVERIFY(password::verifyPassword(QStringLiteral("1"), q->text("pd")));
    QVERIFY(!password::verifyPassword(QStringLiteral("01"), q->text("pd")));
}

void TestFrame::rightsByComponentName_data()
{
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<QStringList>("enabled"); // the sub-items enabled afterwards
    // The state with no grants: every sub-item that the table marks enabled and visible.
    QStringList initial;
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        if (entry.parent && entry.enabled && entry.visible)
            initial << entry.name;
    }
    QTest::newRow("no grants: initial state") << QStringList() << initial;
    // A sub-item grant alone enables it. A main item grant enables no sub-item by itself.
    QTest::newRow("only N38") << QStringList({"N38"}) << QStringList({"N38"});
    QTest::newRow("main item and one of its sub-items")
        << QStringList({"m_jcsjgl", "N30"}) << QStringList({"N30"});
    QTest::newRow("main and subs") << QStringList({"m_rccl", "N38", "N17", "s_csh", "N8"})
                                   << QStringList({"N38", "N17", "s_csh"}); // N8 is hidden
    // Names match by exact case, so n38 enables nothing and unknown names are ignored. N9 is
    // enabled because it is granted by its exact name.
    QTest::newRow("unknown and other case")
        << QStringList({"n38", "NoSuchItem", "N9"}) << QStringList({"N9"});
}

void TestFrame::rightsByComponentName()
{
    QFETCH(QStringList, grants);
    QFETCH(QStringList, enabled);
    TestEnvironment env;
    // Each grant becomes its own yhqxb row for the user "clerk".
    for (const QString &name : grants) {
        Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
        Query *q = &insert;
        q->setSql("insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, '')");
        q->setText("u", "clerk");
        q->setText("f", name);
        QVERIFY_SQL(q->execute());
    }
    TFormmain main;
    QVERIFY_SQL(ApplyOperatorRights(main.MainMenu1, QStringLiteral("clerk")));
    QStringList actual;
    for (QAction *top : main.MainMenu1->actions()) {
        QCOMPARE(top->isEnabled(), top->isVisible()); // never disabled while visible
        for (QAction *item : top->menu()->actions()) {
            if (item->isEnabled())
                actual << item->objectName();
        }
    }
    QCOMPARE(actual, enabled);
}

void TestFrame::rightsResetToTheTable()
{
    TestEnvironment env;
    TFormmain main;
    for (QAction *top : main.MainMenu1->actions()) {
        // Flips every sub-item, so that the reset has to set each one back from the table.
        for (QAction *item : top->menu()->actions())
            item->setEnabled(!item->isEnabled());
    }
    ResetOperatorRights(main.MainMenu1);
    for (const frame::MenuEntry &entry : frame::mainMenuTable())
        QCOMPARE(main.menuItem(entry.name)->isEnabled(), entry.enabled && entry.visible);
    // The admin's grants enable every catalogued command, hidden ones too.
    QVERIFY_SQL(ApplyOperatorRights(main.MainMenu1, QStringLiteral("ADMIN")));
    QVERIFY(main.menuItem("N38")->isEnabled() && main.menuItem("s_sjtj")->isEnabled());
    QVERIFY(!main.menuItem("N9")->isEnabled()); // the login enables the help items again
}

void TestFrame::navigationRefusesWithoutTheRight()
{
    TestEnvironment env;
    registerFake("TFormrkgl");
    registerFake("TFormtydcx");
    TFormmain main;
    showWithoutLogin(main);
    // Stands in for granting only N38, the right the first navigation button checks.
    main.menuItem("N38")->setEnabled(true); // granted only the logistics list
    main.navigationButton("spSkinButton2")->click();
    QWidget *list = frame::screenInstance("TFormrkgl");
    QVERIFY(list);
    QVERIFY(m_prompter->boxes.isEmpty());

    // This button checks N17, which is still disabled. The refusal opens nothing and leaves the
    // open list in place.
    main.navigationButton("spSkinButton15")->click();
    QCOMPARE(m_prompter->texts(), QStringList({"您没有此操作权限"}));
    QCOMPARE(m_prompter->boxes.first().caption, QStringLiteral("Quenlor "));
    settle();
    QCOMPARE(frame::screenInstance("TFormrkgl"), list); // nothing was closed
    QVERIFY(!frame::screenInstance("TFormtydcx"));

    // The hidden button of the same right passes; a button without a check always does.
    m_prompter->clear();
    main.menuItem("N17")->setEnabled(true);
    // With N17 enabled the same button opens its screen, and the previous screen is closed,
    // because only one screen is kept open.
    main.navigationButton("spSkinButton15")->click();
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(frame::screenInstance("TFormtydcx"));
    QVERIFY(!frame::screenInstance("TFormrkgl"));
}

void TestFrame::oneInstancePerScreen()
{
    // A screen that asked to open maximised comes into the main window without a window of its
    // own on the desktop.
    QTest::failOnWarning("This plugin does not support setParent!");
    TestEnvironment env;
    registerFake("TFormrkgl");
    registerFake("TFormtydcx");
    TFormmain main;
    showWithoutLogin(main);
    main.menuItem("N38")->setEnabled(true);
    main.menuItem("N17")->setEnabled(true);

    main.menuItem("N38")->trigger();
    QWidget *first = frame::screenInstance("TFormrkgl");
    QVERIFY(first);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
    QVERIFY(main.mdiArea->subWindowList().first()->isMaximized());
    QCOMPARE(main.mdiArea->subWindowList().first()->widget(), first);

    // The command of the open screen closes it and opens a fresh one.
    main.menuItem("N38")->trigger();
    QWidget *second = frame::screenInstance("TFormrkgl");
    QVERIFY(second && second != first);
    // Lets the deferred deletion of the first screen run before the counters are read.
    settle();
    QCOMPARE(FakeScreen::created, 2);
    QCOMPARE(FakeScreen::destroyed, 1);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);

    // Another command closes the list and opens the line query.
    main.menuItem("N17")->trigger();
    settle();
    QVERIFY(!frame::screenInstance("TFormrkgl"));
    QVERIFY(frame::screenInstance("TFormtydcx"));
    QCOMPARE(FakeScreen::destroyed, 2);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);
}

void TestFrame::closeOtherFormsClosesEveryWindow()
{
    TestEnvironment env;
    registerFake("TFormrkgl");
    registerFake("TFormzxbz");
    TFormmain main;
    showWithoutLogin(main);
    main.OpenScreen("TFormrkgl");
    QWidget other;
    // This widget lives on the stack, so closing must only hide it, never delete it.
    other.setAttribute(Qt::WA_DeleteOnClose, false);
    other.show();
    QVERIFY(other.isVisible());
    // N4's screen is registered here, so triggering it closes the other top-level window and the
    // open list while the main window stays.
    main.menuItem("N4")->trigger(); // 在线帮助: no rights check, like any screen command
    QVERIFY(!other.isVisible());
    QVERIFY(main.isVisible());
    QVERIFY(!frame::screenInstance("TFormrkgl"));
    QVERIFY(frame::screenInstance("TFormzxbz"));
    // Closes every screen in the MDI area but not the main window.
    main.CloseOtherForms();
    settle();
    QVERIFY(!frame::screenInstance("TFormzxbz"));
    QVERIFY(main.mdiArea->subWindowList().isEmpty());
    QVERIFY(main.isVisible());
}

void TestFrame::screenThatRefusesToCloseStays()
{
    TestEnvironment env;
    registerFake("TFormrkgl");
    TFormmain main;
    showWithoutLogin(main);
    auto *screen = static_cast<FakeScreen *>(main.OpenScreen("TFormrkgl"));
    screen->refuseClose = true;
    // A screen that refuses to close stays the open instance, and nothing new is created.
    QCOMPARE(main.OpenScreen("TFormrkgl"), screen);
    QCOMPARE(FakeScreen::created, 1);
    // Minimised, it is still the open instance.
    main.mdiArea->subWindowList().first()->showMinimized();
    QCOMPARE(frame::screenInstance("TFormrkgl"), screen);
    screen->refuseClose = false;
    main.mdiArea->subWindowList().first()->showNormal();
    // Once the screen no longer refuses, the same command replaces it, and the count rises to 2.
    main.OpenScreen("TFormrkgl");
    QCOMPARE(FakeScreen::created, 2);
}

void TestFrame::unregisteredCommandDoesNothing()
{
    TestEnvironment env;
    registerFake("TFormrkgl");
    TFormmain main;
    showWithoutLogin(main);
    QWidget *open = main.OpenScreen("TFormrkgl");
    main.menuItem("N34")->setEnabled(true);
    // N34's command names TFormjsaddrgl, which is not registered. Triggering it must neither close
    // the open screen nor show a prompt.
    main.menuItem("N34")->trigger(); // its screen is not built into this program
    QVERIFY(!frame::isScreenRegistered("TFormjsaddrgl"));
    QCOMPARE(frame::screenInstance("TFormrkgl"), open);
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestFrame::childWindowFollowsTheScreen()
{
    TestEnvironment env;
    frame::registerScreen("TFormzxbz", [] {
        // Not maximised and without the close button hint, so the sub-window keeps its own size
        // and shows no close button.
        auto *screen = new FakeScreen("TFormzxbz", false);
        screen->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        screen->resize(300, 200);
        return screen;
    });
    TFormmain main;
    showWithoutLogin(main);
    QWidget *screen = main.OpenScreen("TFormzxbz");
    QMdiSubWindow *window = main.mdiArea->subWindowList().first();
    QVERIFY(!window->isMaximized());
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    MoveToChildOrigin(screen);
    // MoveToChildOrigin places the sub-window, not the screen inside it, at ChildFormLeft and
    // ChildFormTop.
    QCOMPARE(window->pos(), QPoint(ChildFormLeft, ChildFormTop));
    // A screen that closes itself takes its child window with it.
    screen->close();
    QVERIFY(!frame::screenInstance("TFormzxbz"));
    settle();
    // The sub-window goes away only after pending events run.
    QVERIFY(main.mdiArea->subWindowList().isEmpty());
}

void TestFrame::hiddenItemsAreOutOfReach()
{
    TFormmain main;
    QVERIFY(!main.menuItem("m_sjtj")->isVisible());
    // Each name is given to QVERIFY2 so that a failure says which item is still visible.
    for (const char *name :
         {"N7", "N2", "N12", "s_qtsz", "N5", "N8", "N3", "N16", "N13", "n118", "N15", "N20"})
        QVERIFY2(!main.menuItem(name)->isVisible(), name);
    for (const char *name :
         {"spSkinButton13", "BitBtn1", "spSkinButton3", "spSkinButton14", "spSkinButton6"})
        QVERIFY2(main.navigationButton(name)->isHidden(), name);
}

// An xdg-open of the test's own, first on PATH: it writes the argument it was given to a file
// and then runs the script's body (empty: no xdg-open on PATH at all).
class StandInOpener
{
public:
    // Keeps the current PATH so that the destructor can restore it.
    explicit StandInOpener(const QString &body)
        : m_path(qgetenv("PATH"))
    {
        if (!body.isEmpty()) {
            // The script writes its first argument, without a newline, into the file named by
            // givenPath, then runs the body.
            writeFile(m_dir.filePath("xdg-open"),
                      QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n")
                          .arg(givenPath(), body)
                          .toUtf8());
            // Read and execute for the owner only, which is enough for the test user to run it.
            QFile::setPermissions(m_dir.filePath("xdg-open"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // The temporary folder comes first on PATH. With an empty body PATH holds only that empty
        // folder, so no xdg-open can be found at all.
        qputenv("PATH", (m_dir.path() + (body.isEmpty() ? "" : ":" + m_path)).toUtf8());
    }
    // Restores PATH before the temporary folder and its script are removed.
    ~StandInOpener() { qputenv("PATH", m_path.toUtf8()); }
    QString givenPath() const { return m_dir.filePath("given"); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestFrame::manualOnF1_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("opener"); // the stand-in xdg-open's body
    QTest::addColumn<bool>("opens");
    QTest::newRow("manual present") << true << "exit 0" << true;
    // With no manual file nothing is opened, and no box is expected.
    QTest::newRow("manual missing") << false << "exit 0" << true;
    QTest::newRow("no program opens the manual")
        << true << "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3" << false;
    QTest::newRow("no xdg-open") << true << "" << false;
}

// The opening is real: xdg-open is run and its end looked at; only the message box is answered
// by the test.
void TestFrame::manualOnF1()
{
    QFETCH(bool, present);
    QFETCH(QString, opener);
    QFETCH(bool, opens);
    StandInOpener standIn(opener);
    // Makes the prompter really start the opener instead of only recording the path.
    m_prompter->openForReal = true;
    TestEnvironment env;
    const QString manual
        = QDir(env.programFolder()).filePath(QString::fromUtf8(frame::manualFileName));
    if (present) {
        QFile file(manual);
        // An empty file is enough for the manual to count as present.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    registerFake("TFormrkgl");
    TFormmain main;
    showWithoutLogin(main);
    QWidget *screen = main.OpenScreen("TFormrkgl");
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    screen->setFocus();
    // F1 is pressed on the screen, not on the main window, so the shortcut must reach the menu
    // item from inside the MDI area.
    QTest::keyClick(screen, Qt::Key_F1);
    QCOMPARE(m_prompter->openedPaths, present ? QStringList{manual} : QStringList());
    // The window goes on while xdg-open runs: its answer comes through the event loop.
    if (present && !opener.isEmpty())
        QVERIFY(m_prompter->openResults.isEmpty());
    if (present)
        QTRY_COMPARE_WITH_TIMEOUT(m_prompter->openResults, QVector<bool>{opens}, 20000);
    if (present && !opener.isEmpty())
        QCOMPARE(QString::fromUtf8(readFile(standIn.givenPath())), manual);
    if (opens) {
        QVERIFY(m_prompter->boxes.isEmpty());
    } else {
        // It names the file and says what to do.
        QCOMPARE(m_prompter->boxes.size(), 1);
        QCOMPARE(m_prompter->boxes.first().caption, ui::applicationTitle());
        const QString text = m_prompter->lastText();
        QVERIFY2(text.contains(manual) && text.contains(QStringLiteral("LibreOffice Writer"))
                     && text.contains(QStringLiteral("手动打开")),
                 qPrintable(text));
    }
    // Opening the manual, or failing to, leaves the open screen in place.
    QCOMPARE(frame::screenInstance("TFormrkgl"), screen);
}

void TestFrame::exitClosesTheMainWindow()
{
    TestEnvironment env;
    TFormmain main;
    showWithoutLogin(main);
    main.menuItem("n22")->trigger();
    QVERIFY(!main.isVisible());
    // Closing the main window through the exit item marks the program as ending, without any
    // prompt.
    QVERIFY(programTerminating());
    QVERIFY(m_prompter->boxes.isEmpty());
}

// Runs the message loop until it ends or the time is up; true when it ended by itself.
static bool runLoop(int limitMs)
{
    // Set only by the timer, so a false result means the loop had to be stopped from outside.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        timedOut = true;
        // Ends the loop with code 1 when nothing else has ended it in time.
        QCoreApplication::exit(1);
    });
    limit.start(limitMs);
    QCoreApplication::exec();
    return !timedOut;
}

void TestFrame::startupWithoutLocalDatabase()
{
    TestEnvironment env(Engine::SQLite, false);
    // The local SQLite file is removed, so start-up has no local database to open.
    QVERIFY(QFile::remove(QDir(env.programFolder()).filePath("dat/drelmdemo.db")));
    int logins = 0;
    setLoginEntry([&](QWidget *) { ++logins; });
    TFormmain main;
    // Shows the window only once the loop below is running, so start-up happens inside it.
    QTimer::singleShot(0, &main, [&] { main.show(); });
    QVERIFY(runLoop(5000));
    QCOMPARE(m_prompter->texts(), QStringList({"bddata error"}));
    QCOMPARE(logins, 0);
    // The login timer is stopped before it fires, which is why no login ran.
    QVERIFY(!main.Timer1->isActive());
    QVERIFY(programTerminating());
}

void TestFrame::startupRefusesAnUnknownEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("other engine") << "mysql";
    QTest::newRow("empty") << "";
}

// Never a silent fall-back to SQLite: the start names the value and ends before the login.
void TestFrame::startupRefusesAnUnknownEngine()
{
    QFETCH(QString, engine);
    TestEnvironment env(Engine::SQLite, false);
    // Set after the environment is built, so only the start-up check sees the unknown value.
    GlobalSettings->database.engine = engine;
    int logins = 0;
    setLoginEntry([&](QWidget *) { ++logins; });
    TFormmain main;
    QTimer::singleShot(0, &main, [&] { main.show(); });
    QVERIFY(runLoop(5000));
    QCOMPARE(m_prompter->boxes.size(), 1);
    const QString text = m_prompter->lastText();
    // The message names the rejected value and the settings file to change.
    QVERIFY2(text.contains("engine=" + engine + " 无法识别")
                 && text.contains(QDir::toNativeSeparators(GlobalSettings->iniPath)),
             qPrintable(text));
    QCOMPARE(logins, 0);
    QVERIFY(programTerminating());
    // The data module refuses it as well, should anything try to connect.
    try {
        // openServer must throw the same message rather than connect.
        dbhouse->openServer(QStringLiteral("127.0.0.1"));
        QFAIL("opened a server of an unknown engine");
    } catch (const Error &e) {
        QCOMPARE(e.message(), text);
    }
}

// Root may write anywhere, so the check runs in a child process as an ordinary user.
static bool readOnlyFolderNamedAsUser(const QString &dat)
{
    // A non-root user is checked directly in this process.
    if (geteuid() != 0)
        return startup::readOnlyFolderProblem(*GlobalSettings)
            .contains(QDir::toNativeSeparators(dat));
    const pid_t child = fork();
    if (child == 0) {
        // The group must be set before the user, because after setuid the process can no longer
        // change its group. Failing to drop either one ends the child with 2.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const QString problem = startup::readOnlyFolderProblem(*GlobalSettings);
        // Exit 0 means the folder was named, 1 means no problem was found, and 3 means a problem
        // was found that does not name the folder.
        _exit(problem.isEmpty() ? 1 : problem.contains(QDir::toNativeSeparators(dat)) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a normal exit with code 0 counts as named. A signal or any other code counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TestFrame::readOnlyDataFolderIsNamed()
{
    TestEnvironment env(Engine::SQLite, false);
    const QString dat = QDir(env.programFolder()).filePath(QStringLiteral("dat"));
    const auto everybody = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The program folder is writable by its owner only, so the data folder is the only folder in
    // question.
    QVERIFY(QFile::setPermissions(env.programFolder(), everybody | QFileDevice::WriteOwner));
    // A data folder writable by everyone must not be reported.
    QVERIFY(QFile::setPermissions(dat,
                                  everybody | QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                      | QFileDevice::WriteOther));
    QVERIFY(!readOnlyFolderNamedAsUser(dat));
    // Without any write bit the data folder must be reported by its native path.
    QVERIFY(QFile::setPermissions(dat, everybody));
    QVERIFY(readOnlyFolderNamedAsUser(dat));
    QVERIFY(QFile::setPermissions(dat, everybody | QFileDevice::WriteOwner));
}

void TestFrame::loginRunsOnceAfterShow()
{
    TestEnvironment env(Engine::SQLite, false);
    int logins = 0;
    qint64 loginAt = -1;
    QElapsedTimer clock;
    QWidget *owner = nullptr;
    setLoginEntry([&](QWidget *given) {
        ++logins;
        loginAt = clock.elapsed();
        owner = given;
        // Marks the login as successful, so start-up carries on instead of ending the run.
        LoginSucceeded = true;
    });
    TFormmain main;
    QTimer::singleShot(0, &main, [&] {
        clock.start();
        main.show();
    });
    // runLoop returns false here, because the loop is still running when the 2600 ms limit ends
    // it.
    QVERIFY(!runLoop(2600)); // the run goes on after a successful login
    QCOMPARE(logins, 1);
    // The login comes through Timer1 at least 900 ms after the window is shown, not straight away.
    QVERIFY2(loginAt >= 900, qPrintable(QString::number(loginAt)));
    QCOMPARE(owner, &main);
    QVERIFY(main.isVisible());
    // A successful start leaves the bdado connection open.
    QVERIFY(dbhouse->bdado.isOpen());
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestFrame::failedLoginEndsTheRun()
{
    TestEnvironment env(Engine::SQLite, false);
    int logins = 0;
    setLoginEntry([&](QWidget *) {
        ++logins;
        // A failed login makes start-up hide the main window and end the loop, which runLoop sees
        // as ending by itself.
        LoginSucceeded = false;
    });
    TFormmain main;
    QTimer::singleShot(0, &main, [&] { main.show(); });
    QVERIFY(runLoop(5000));
    QCOMPARE(logins, 1);
    QVERIFY(!main.isVisible());
    QVERIFY(programTerminating());
}

int main(int argc, char *argv[])
{
    // Uses the program's own application object rather than QTEST_MAIN, so that its escapedErrors
    // count, which cleanup checks, is kept.
    QuenlorApplication application(argc, argv);
    TestFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frame.moc"
