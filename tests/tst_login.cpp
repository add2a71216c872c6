/*
 * Exercises the login dialog Tloginfm on top of a TFormmain, against a TestEnvironment database to
 * which addOperators adds test operators. Each test types a code and password through attempt(),
 * which clicks the login button. It then checks the boxes recorded by the FakePrompter,
 * FailedLoginCount, the global operator state, LoginSucceeded, the enabled menu items, the status
 * bar and the settings file. init resets that global state and the prompter before every test.
 * cleanup fails the test when an error escaped to the application or when a prompt arrived that no
 * handler expected. Further cases cover connection failure, legacy hash upgrade, text the settings
 * file cannot hold, closing, Enter keys and the modal path from the main window.
 */
#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "frame/loginfm.h"
#include "frame/menutable.h"
#include "frame/rights.h"
#include "frame/session.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "platform/text/conversions.h"
#include "platform/ui/application.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// Operators of the tests besides the seed admin: "clerk" (password 123, granted only the
// logistics list) and "nogrant" (password 5, no grant rows).
void addOperators(TestEnvironment &env)
{
    // A named, parameterized query on the test connection. Passwords go through hashPassword, so
    // pd holds its output, not the typed digits.
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    const struct
    {
        const char *code, *name, *password, *id, *station;
    } operators[]
        = {{"clerk", "张三", "123", "02", "北京站"}, {"nogrant", "李四", "5", "03", "所有"}};
    // For each operator the SQL is set again before binding and then executed once; names and
    // stations are converted from UTF-8 literals.
    for (const auto &op : operators) {
        q->setSql("insert into userk (dm, loginuser, pd, userid, yfjejx, ckmc) "
                  "values (:dm, :name, :pd, :id, 1, :station)");
        q->setText("dm", op.code);
        q->setText("name", QString::fromUtf8(op.name));
        q->setText("pd", password::hashPassword(op.password));
        q->setText("id", op.id);
        q->setText("station", QString::fromUtf8(op.station));
        q->execute();
    }
    // Two grants for the clerk: N38 shows up in enabledItems, while m_rccl is checked directly in
    // failedAttemptResetsTheMenu.
    env.exec("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 'm_rccl', '')");
    env.exec("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 'N38', '')");
}

// Collects the names of enabled, non-separator actions one level below each top-level menu, in
// menu order. Every top-level action is expected to carry a submenu.
QStringList enabledItems(TFormmain &main)
{
    QStringList names;
    for (QAction *top : main.MainMenu1->actions()) {
        for (QAction *item : top->menu()->actions()) {
            if (item->isEnabled() && !item->isSeparator())
                names << item->objectName();
        }
    }
    return names;
}

// Collects the names of the menu table's child entries that start enabled and visible. This is the
// menu that a failed or grantless login must fall back to.
QStringList initialItems()
{
    QStringList names;
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        if (entry.parent && entry.enabled && entry.visible && !entry.isSeparator())
            names << entry.name;
    }
    return names;
}

QByteArray settingsFile()
{
    // Returns the settings file as bytes; the tests treat an empty result as nothing written.
    return readFile(GlobalSettings->iniPath);
}

// Fills the code and password boxes and clicks the login button, the same path as the operator's
// click.
void attempt(Tloginfm &dialog, const QString &code, const QString &password)
{
    dialog.Edit1->setText(code);
    dialog.Edit2->setText(password);
    dialog.spSkinButton3->click();
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogLooksAsGiven();
    void oneAttempt_data();
    void oneAttempt();
    void thirdCountedFailureEndsTheLogin_data() { addEngineRows(); }
    void thirdCountedFailureEndsTheLogin();
    void failedAttemptResetsTheMenu_data() { addEngineRows(); }
    void failedAttemptResetsTheMenu();
    void operatorWithoutGrantsKeepsTheInitialMenu();
    void connectionFailureEndsTheProgram_data() { addEngineRows(); }
    void connectionFailureEndsTheProgram();
    void exitRemembersTheServer();
    void earlierHashReplacedAtLogin_data() { addEngineRows(); }
    void earlierHashReplacedAtLogin();
    void unstorableTextIsNotRemembered_data();
    void unstorableTextIsNotRemembered();
    void windowCloseActsLikeExit();
    void enterKeys();
    void modalEntryFromTheMainWindow();

private:
    // Created fresh in init, so recorded boxes never carry over between tests; cleanup checks its
    // unexpected list before dropping it.
    std::unique_ptr<FakePrompter> m_prompter;
    // The number of errors that had escaped to the application before the test, so that cleanup
    // can require the test to add none.
    int m_escapedBefore = 0;
};

void TestLogin::init()
{
    m_prompter = std::make_unique<FakePrompter>();
    m_escapedBefore = QuenlorApplication::escapedErrors();
    resetProgramTermination();
    // The global operator state starts as the admin with id 001 and no name or station. Tests
    // compare against these values to see whether an attempt changed it.
    CurrentOperatorCode = QStringLiteral("admin");
    CurrentOperatorId = QStringLiteral("001");
    CurrentOperatorName.clear();
    CurrentOperatorStation.clear();
    LoginSucceeded = false;
}

void TestLogin::cleanup()
{
    // An error that reached the application instead of being shown fails the test here, even if
    // every check inside the test passed.
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join('\n')));
    m_prompter.reset();
    resetProgramTermination();
}

void TestLogin::dialogLooksAsGiven()
{
    TestEnvironment env;
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("用户登录"));
    // With no close button and the window kept on top, the exit button or a programmatic close are
    // the ways out.
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // No settings file yet: the code box offers the initial operator.
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("admin"));
    QCOMPARE(dialog.Edit3->text(), env.serverName());
    QCOMPARE(dialog.Edit2->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.spSkinButton3->text(), QStringLiteral("登录"));
    QCOMPARE(dialog.spSkinButton1->text(), QStringLiteral("退出"));
    QVERIFY(dialog.BitBtn1->isHidden() && dialog.BitBtn2->isHidden());
    QCOMPARE(dialog.Label3->text(),
             QStringLiteral("提示：请先开启数据库，电脑桌面上有一个开启数据库的快捷方式"));
    QCOMPARE(dialog.Label5->text(),
             QStringLiteral("双击它就可以开启数据库,数据库开启后，再登录本软件！"));
    // The hint names the initial code and never a password.
    QVERIFY(dialog.lts->text().contains(QStringLiteral("admin")));
    // No digit anywhere in the hint, so no numeric password can appear in it.
    QVERIFY(!dialog.lts->text().contains(QRegularExpression("[0-9]")));
    // Esc does not end the program.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(!programTerminating());
}

void TestLogin::oneAttempt_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("operatorCode"); // the logged-in state afterwards
    QTest::addColumn<QString>("operatorId");
    // Caption of the boxes for empty fields and for failed checks against the operator table; the
    // number-format boxes use a different caption.
    const QString plain = QStringLiteral("Quenlor ");
    for (Engine engine : testEngines()) {
        const QByteArray e = engineName(engine).toUtf8() + ": ";
        const int n = int(engine);
        // counted marks attempts that reach the operator table. Empty fields and passwords that
        // are not a 32-bit number stop earlier and leave FailedLoginCount alone.
        QTest::newRow(e + "empty code")
            << n << ""
            << "123"
            << "请输和用户名和密码" << plain << false << false << "admin"
            << "001";
        QTest::newRow(e + "empty password")
            << n << "clerk"
            << ""
            << "请输和用户名和密码" << plain << false << false << "admin"
            << "001";
        QTest::newRow(e + "not a number") << n << "clerk"
                                          << "12a"
                                          << "密码必须为数字值！"
                                          << "提示" << false << false << "admin"
                                          << "001";
        // Eleven digits exceed a 32-bit integer, so this text counts as not a number.
        QTest::newRow(e + "beyond 32 bits") << n << "clerk"
                                            << "99999999999"
                                            << "密码必须为数字值！"
                                            << "提示" << false << false << "admin"
                                            << "001";
        // An unknown code is counted but leaves the operator state as init set it.
        QTest::newRow(e + "unknown code")
            << n << "nobody"
            << "123"
            << "用户或密码输入不对！" << plain << true << false << "admin"
            << "001";
        // A known code with the wrong password already switches the operator state to that
        // operator, although the login fails.
        QTest::newRow(e + "wrong password")
            << n << "clerk"
            << "124"
            << "口令错误!,请核对后重新输入！" << plain << true << false << "clerk"
            << "02";
        // 0123 is refused even though 123 is the clerk's password, so the password is not compared
        // as a number.
        QTest::newRow(e + "leading zero")
            << n << "clerk"
            << "0123"
            << "口令错误!,请核对后重新输入！" << plain << true << false << "clerk"
            << "02";
        QTest::newRow(e + "success") << n << "clerk"
                                     << "123"
                                     << ""
                                     << "" << true << true << "clerk"
                                     << "02";
        // The code is matched regardless of case, and the operator state takes the stored code.
        QTest::newRow(e + "code in other case") << n << "CLERK"
                                                << "123"
                                                << ""
                                                << "" << true << true << "clerk"
                                                << "02";
        // The seed operator's id comes from the table, 01, replacing the 001 that init put in
        // place.
        QTest::newRow(e + "seed operator") << n << "admin"
                                           << "1"
                                           << ""
                                           << "" << true << true << "admin"
                                           << "01";
    }
}

void TestLogin::oneAttempt()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(bool, counted);
    QFETCH(bool, succeeded);
    QFETCH(QString, operatorCode);
    QFETCH(QString, operatorId);
    TestEnvironment env(currentEngine());
    addOperators(env);
    dbhouse->adoacccon.close(); // the login opens it itself
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    dialog.Edit3->setText(env.serverName());
    attempt(dialog, code, password);

    // Exactly one box when a message is expected, and none otherwise.
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_prompter->boxes.first().caption, caption);
    // Only a counted failure raises the count, and within a single attempt it goes no higher than
    // 1.
    QCOMPARE(dialog.FailedLoginCount, counted && !succeeded ? 1 : 0);
    QCOMPARE(LoginSucceeded, succeeded);
    // Success closes the dialog; every other outcome leaves it open.
    QCOMPARE(dialog.isVisible(), !succeeded);
    // The connection is open after every attempt, including those stopped by input checks.
    QVERIFY(dbhouse->adoacccon.isOpen());
    // The text in the server box reaches the settings object on each attempt.
    QCOMPARE(GlobalSettings->server_name, env.serverName());
    QCOMPARE(CurrentOperatorCode, operatorCode);
    QCOMPARE(CurrentOperatorId, operatorId);
    if (succeeded && operatorCode == QLatin1String("clerk")) {
        QCOMPARE(CurrentOperatorName, QStringLiteral("张三"));
        QCOMPARE(CurrentOperatorStation, QStringLiteral("北京站"));
    }
    // Settings written and status bar filled after every counted attempt only.
    const QByteArray written = settingsFile();
    if (counted) {
        // The code is written as typed, so the upper-case row writes ss_czy=CLERK.
        QVERIFY(written.contains("ss_czy=" + code.toUtf8() + "\n"));
        QVERIFY(written.contains("server_name=" + env.serverName().toUtf8()));
        QCOMPARE(main.statusPanel(1)->text(), CurrentOperatorCode);
        QCOMPARE(main.statusPanel(3)->text(), dateToText(QDate::currentDate()));
        // These three items are enabled after every counted attempt, whether it failed or not.
        QVERIFY(main.menuItem("N9")->isEnabled() && main.menuItem("N4")->isEnabled()
                && main.menuItem("n22")->isEnabled());
    } else {
        QVERIFY(written.isEmpty());
        QCOMPARE(main.statusPanel(1)->text(), QString());
    }
    // The clerk's menu is its granted N38 plus the three initial items.
    if (succeeded && operatorCode == QLatin1String("clerk"))
        QCOMPARE(enabledItems(main), QStringList({"N38", "N9", "N4", "n22"}));
    // A failed attempt leaves exactly the menu table's initial items enabled.
    if (!succeeded)
        QCOMPARE(enabledItems(main), initialItems());
    QVERIFY(!programTerminating());
}

void TestLogin::thirdCountedFailureEndsTheLogin()
{
    TestEnvironment env(currentEngine());
    addOperators(env);
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    // The counted failures are the wrong password, the unknown code and finally 0123. The empty
    // and non-numeric passwords in between do not count, so the count is 2 before the last
    // attempt, and the third counted failure closes the dialog without success.
    attempt(dialog, "clerk", "1");
    attempt(dialog, "clerk", "");  // not counted
    attempt(dialog, "clerk", "x"); // not counted
    attempt(dialog, "ghost", "1");
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.FailedLoginCount, 2);
    attempt(dialog, "clerk", "0123");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.FailedLoginCount, 3);
    QVERIFY(!LoginSucceeded);
    // One box per attempt, including the attempts that were not counted.
    QCOMPARE(m_prompter->texts(),
             QStringList({"口令错误!,请核对后重新输入！",
                          "请输和用户名和密码",
                          "密码必须为数字值！",
                          "用户或密码输入不对！",
                          "口令错误!,请核对后重新输入！"}));
    // The last counted attempt still wrote the settings and filled the status bar.
    QVERIFY(settingsFile().contains("ss_czy=clerk\n"));
    QCOMPARE(main.statusPanel(1)->text(), QStringLiteral("clerk"));
}

// A failed attempt must not leave anybody's grants in the menu.
void TestLogin::failedAttemptResetsTheMenu()
{
    TestEnvironment env(currentEngine());
    addOperators(env);
    TFormmain main;
    // The menu as the admin's grants leave it, and the state still naming the admin.
    QVERIFY_SQL(ApplyOperatorRights(main.MainMenu1, QStringLiteral("admin")));
    QVERIFY(main.menuItem("s_xzczy")->isEnabled());
    Tloginfm dialog(&main);
    dialog.show();
    attempt(dialog, "nobody", "1");
    QCOMPARE(enabledItems(main), initialItems());
    QVERIFY(!main.menuItem("s_xzczy")->isEnabled());

    // The clerk's code with the admin's password: the clerk's grants are not applied either.
    attempt(dialog, "clerk", "1");
    // The wrong password still switches the operator code, yet the menu is reset to the initial
    // items.
    QCOMPARE(CurrentOperatorCode, QStringLiteral("clerk"));
    QCOMPARE(enabledItems(main), initialItems());

    // The clerk's own password is what finally applies the clerk's grants.
    attempt(dialog, "clerk", "123");
    QVERIFY(LoginSucceeded);
    QCOMPARE(enabledItems(main), QStringList({"N38", "N9", "N4", "n22"}));
    QVERIFY(main.menuItem("m_rccl")->isEnabled());
}

void TestLogin::operatorWithoutGrantsKeepsTheInitialMenu()
{
    TestEnvironment env;
    addOperators(env);
    TFormmain main;
    QVERIFY_SQL(ApplyOperatorRights(main.MainMenu1, QStringLiteral("admin")));
    Tloginfm dialog(&main);
    dialog.show();
    // A login with no grant rows succeeds and resets the menu to the three initial items, dropping
    // what the admin's grants had enabled.
    attempt(dialog, "nogrant", "5");
    QVERIFY(LoginSucceeded);
    QCOMPARE(enabledItems(main), initialItems());
    QCOMPARE(initialItems(), QStringList({"N9", "N4", "n22"}));
}

void TestLogin::connectionFailureEndsTheProgram()
{
    TestEnvironment env(currentEngine());
    if (env.engine() == Engine::SQLite)
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/nosuchfile.db");
    else
        GlobalSettings->database.port = 1; // nobody listens there
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    dialog.Edit3->setText(QStringLiteral("127.0.0.1"));
    attempt(dialog, "admin", "1");
    // The connection failure is reported once, ends the program and is not counted; nothing is
    // written to the settings file.
    QCOMPARE(m_prompter->texts(), QStringList({"SQL数据库连接不对！"}));
    QVERIFY(programTerminating());
    QVERIFY(!dialog.isVisible());
    QVERIFY(!LoginSucceeded);
    QCOMPARE(dialog.FailedLoginCount, 0);
    QVERIFY(settingsFile().isEmpty());
}

// The server typed before an attempt that stopped at a message reaches the file at the end.
void TestLogin::exitRemembersTheServer()
{
    TestEnvironment env;
    // The path is saved first because GlobalSettings is deleted before the file is read.
    const QString iniPath = GlobalSettings->iniPath;
    {
        // The dialog and the main window are destroyed at the end of this block, before the
        // settings are written out.
        TFormmain main;
        Tloginfm dialog(&main);
        dialog.show();
        dialog.Edit3->setText(QStringLiteral("server-7"));
        // Empty fields stop the attempt at a message, yet the server text that was typed is kept
        // until the end.
        attempt(dialog, "", "");
        QCOMPARE(m_prompter->texts(), QStringList({"请输和用户名和密码"}));
        // The exit button closes the dialog and ends the program.
        dialog.spSkinButton1->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(programTerminating());
        QVERIFY(!LoginSucceeded);
    }
    // Deleting the settings object is what writes the file here.
    delete GlobalSettings; // the end of the run
    GlobalSettings = nullptr;
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("server_name=server-7\n"));
}

// Reads the stored pd for one operator code straight from userk, without going through the login.
static QString storedHash(const QString &code)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("check"));
    q.setSql(QStringLiteral("select pd from userk where dm=:dm"));
    q.setText(QStringLiteral("dm"), code);
    q.open();
    return q.text(QStringLiteral("pd"));
}

// A database from before Argon2id: its hashes still let their operators in, once in that form.
void TestLogin::earlierHashReplacedAtLogin()
{
    TestEnvironment env(currentEngine());
    // legacyPasswordHash gives the stored form from before Argon2id for password 77.
    const QString legacy = legacyPasswordHash(QStringLiteral("77"));
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    q->setSql("insert into userk (dm, loginuser, pd, userid, yfjejx, ckmc) "
              "values ('veteran', '王五', :pd, '04', 1, '所有')");
    q->setText("pd", legacy);
    q->execute();

    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    // 077 and 78 are both refused: the leading zero matters for legacy hashes too.
    attempt(dialog, "veteran", "077");
    attempt(dialog, "veteran", "78");
    QCOMPARE(m_prompter->texts(), QStringList(2, QStringLiteral("口令错误!,请核对后重新输入！")));
    QCOMPARE(storedHash("veteran"), legacy); // a refused password changes nothing

    attempt(dialog, "veteran", "77");
    QVERIFY(LoginSucceeded);
    // The successful login replaced the legacy hash with an Argon2id one that verifies 77 only and
    // needs no further rehash.
    const QString upgraded = storedHash("veteran");
    QVERIFY2(upgraded.startsWith(QStringLiteral("$argon2id$")), qPrintable(upgraded));
    QVERIFY(password::verifyPassword(QStringLiteral("77"), upgraded));
    QVERIFY(!password::verifyPassword(QStringLiteral("077"), upgraded));
    QVERIFY(!password::needsRehash(upgraded));

    // The next login takes the new form and leaves it as it is.
    LoginSucceeded = false;
    // A second dialog on the same window. The stored hash stays as it is, and no box appears
    // beyond the two earlier refusals.
    Tloginfm again(&main);
    again.show();
    attempt(again, "veteran", "77");
    QVERIFY(LoginSucceeded);
    QCOMPARE(storedHash("veteran"), upgraded);
    QCOMPARE(m_prompter->boxes.size(), 2);
}

void TestLogin::unstorableTextIsNotRemembered_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refused"); // the box the message names
    // An emoji cannot be stored in the settings file. The row names the box whose text is refused,
    // and the message must start with that name.
    QTest::newRow("server") << QStringLiteral("服务器😀") << "admin"
                            << QStringLiteral("服务器电脑名称或IP");
    QTest::newRow("code") << QString() << QStringLiteral("admin😀") << QStringLiteral("用户代码");
}

// Text the settings file cannot hold is refused before it reaches the settings, so the login
// after it still writes them.
void TestLogin::unstorableTextIsNotRemembered()
{
    QFETCH(QString, server);
    QFETCH(QString, code);
    QFETCH(QString, refused);
    TestEnvironment env;
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    // An empty server column keeps the environment's real server, so only the code carries the bad
    // text.
    dialog.Edit3->setText(server.isEmpty() ? env.serverName() : server);
    attempt(dialog, code, "1");
    QCOMPARE(m_prompter->boxes.size(), 1);
    QVERIFY2(m_prompter->lastText().startsWith(refused), qPrintable(m_prompter->lastText()));
    // The refusal is not counted, and the settings keep their earlier server and code.
    QCOMPARE(dialog.FailedLoginCount, 0);
    QVERIFY(!LoginSucceeded);
    QCOMPARE(GlobalSettings->server_name, env.serverName());
    QCOMPARE(GlobalSettings->ss_czy, QStringLiteral("admin"));

    // A storable server on the next attempt reaches the file, so the refused text left nothing
    // behind that blocks the write.
    dialog.Edit3->setText(QStringLiteral("server-8"));
    attempt(dialog, "admin", "1");
    QVERIFY(LoginSucceeded);
    const QByteArray written = settingsFile();
    QVERIFY2(written.contains("server_name=server-8\n"), written.constData());
    QVERIFY(written.contains("ss_czy=admin\n"));
}

void TestLogin::windowCloseActsLikeExit()
{
    TestEnvironment env;
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    // close() returns true: the window closes and the program ends with no box, just as with the
    // exit button.
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    QVERIFY(programTerminating());
    QVERIFY(!LoginSucceeded);
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestLogin::enterKeys()
{
    TestEnvironment env;
    TFormmain main;
    Tloginfm dialog(&main);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.Edit1->clear();
    dialog.Edit1->setFocus();
    // Enter on the code box moves on only when a code is typed; on the password box it runs the
    // login only when a password is typed.
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.Edit1); // empty code: stays
    dialog.Edit1->setText(QStringLiteral("admin"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    QCOMPARE(dialog.focusWidget(), dialog.Edit2);
    QTest::keyClick(dialog.Edit2, Qt::Key_Return); // empty password: nothing runs
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(dialog.isVisible());
    dialog.Edit2->setText(QStringLiteral("1"));
    QTest::keyClick(dialog.Edit2, Qt::Key_Return);
    QVERIFY(LoginSucceeded);
    QVERIFY(!dialog.isVisible());
}

// The program body's path: the main window runs the entry, which shows the dialog modally.
void TestLogin::modalEntryFromTheMainWindow()
{
    TestEnvironment env;
    // Points the login entry at showLoginDialog for this test; it is reset to nullptr at the end
    // so that later tests are not affected.
    setLoginEntry(&showLoginDialog);
    TFormmain main;
    main.show();
    main.Timer1->stop(); // the test runs the login itself
    // Answers the modal dialog. The code box already holds admin, so the handler types the seed
    // password, clicks login and returns the dialog's result as the modal result.
    m_prompter->onDialog([](QDialog *dialog) {
        auto *login = qobject_cast<Tloginfm *>(dialog);
        if (!login)
            return int(ui::mrCancel);
        login->Edit2->setText(QStringLiteral("1"));
        login->spSkinButton3->click();
        return login->result();
    });
    // runLogin goes through the entry set above. Exactly one dialog is shown, and success fills in
    // the operator name, the status bar and the grants.
    runLogin(&main);
    QCOMPARE(m_prompter->dialogsShown.size(), 1);
    QVERIFY(LoginSucceeded);
    QCOMPARE(CurrentOperatorName, QStringLiteral("管理员"));
    QCOMPARE(main.statusPanel(1)->text(), QStringLiteral("admin"));
    QVERIFY(main.menuItem("N38")->isEnabled());
    setLoginEntry(nullptr);
}

int main(int argc, char *argv[])
{
    // The program's own application class is constructed before qExec, so the escaped-error count
    // that init and cleanup read exists for every test.
    QuenlorApplication application(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
