/*
 * Qt Test suite that seeds a database, opens three accounts list screens, sets their filter edits,
 * clicks the query button and checks the listed rows, grid footers and status panel. It also
 * checks a unit lookup picker, mouse-wheel row movement in a grid, and the screen registry.
 * Data-driven tests are repeated per database engine, and each builds a fresh TestEnvironment for
 * currentEngine() before seeding. FakePrompter records message boxes, file requests and dialogs,
 * so tests can assert that none appeared or script a dialog's answer. Each screen's close button
 * is expected to leave its list inactive.
 */
#include "accounts/accountslists.h"
#include "accountsfixture.h"
#include "app/screens.h"
#include "common/listscreen.h"
#include "frame/commandregistry.h"
#include "masterdata/lookups.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/pickerbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

using namespace accountstest;

namespace {

// Inserts one x_fhhzb row through run's named binds; every map key must match a :placeholder in
// the SQL.
void storeNote(const QString &djh,
               const QDate &drq,
               const QString &cphm,
               const QString &czxm,
               const QString &lxdh,
               double kzhjje)
{
    run(QStringLiteral("insert into x_fhhzb(djh,drq,cphm,czxm,lxdh,kzhjje) "
                       "values(:djh,:drq,:cphm,:czxm,:lxdh,:kzhjje)"),
        {{"djh", djh},
         {"drq", drq},
         {"cphm", cphm},
         {"czxm", czxm},
         {"lxdh", lxdh},
         {"kzhjje", kzhjje}});
}

} // namespace

// Each X_data slot supplies rows for slot X. The rows never give the engine column themselves, so
// forEachEngine must fill it.
class TestAccountsLists : public QObject
{
    Q_OBJECT
private slots:
    void vehicleExpenses_data();
    void vehicleExpenses();
    void statementPerConsignor_data();
    void statementPerConsignor();
    void consignorLookup();
    void statementWheelMovesRows();
    void receiptList_data();
    void receiptList();
    void screensAreRegistered();
};

// Notes sit at 0, 1, 180 and 181 days ago, and the default dates drop FH000 at 181: opening gives
// 10+20+30.5=60.5 and all dates adds 100 for 160.5. Edit1 matches plate or telephone: "京A" gives
// FH001+FH003=40.5, while "139" gives only FH002 because FH000 is out of range. The owner name is
// not searched, so "赵" lists nothing and the total is 0.
void TestAccountsLists::vehicleExpenses_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("total");
    forEachEngine([](auto row) {
        row("opening") << "" << false << QStringList{"FH001", "FH002", "FH003"} << "60.5";
        row("plate") << "京A" << false << QStringList{"FH001", "FH003"} << "40.5";
        row("telephone") << "139" << false << QStringList{"FH002"} << "20";
        row("owner not searched") << "赵" << false << QStringList{} << "0";
        row("all dates") << "" << true << QStringList{"FH000", "FH001", "FH002", "FH003"}
                         << "160.5";
    });
}

void TestAccountsLists::vehicleExpenses()
{
    QFETCH(QString, text);
    QFETCH(bool, allDates);
    QFETCH(QStringList, listed);
    QFETCH(QString, total);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    // Seeded out of djh and date order, so the expected FH001, FH002, FH003 proves djh ascending
    // order, not insertion or date order.
    storeNote("FH003", daysAgo(1), "京A12345", "赵师傅", "13800000001", 30.5);
    storeNote("FH001", daysAgo(180), "京A12345", "赵师傅", "13800000001", 10);
    storeNote("FH002", daysAgo(0), "沪B67890", "钱师傅", "13900000002", 20);
    storeNote("FH000", daysAgo(181), "沪B67890", "钱师傅", "13900000002", 100);
    auto screen = openScreen<ListScreen>(accounts::vehicleExpenses());
    QCOMPARE(screen->windowTitle(), QStringLiteral("车辆支出统计"));
    screen->edit("Edit1")->setText(text);
    // Clearing both date edits removes the range, which is the only way FH000 at 181 days is
    // listed.
    if (allDates) {
        screen->edit("Edit2")->clear();
        screen->edit("Edit4")->clear();
    }
    screen->button("BitBtn1")->click();
    QCOMPARE(fieldTexts(*screen->list(), QStringLiteral("djh")), listed);
    QCOMPARE(screen->grid("dbgrid1")->footerText(QStringLiteral("kzhjje")), total);
    // The djh column footer carries the label, while kzhjje carries the sum.
    QCOMPARE(screen->grid("dbgrid1")->footerText(QStringLiteral("djh")), QStringLiteral("合计："));
    if (listed.isEmpty()) {
        // Export with an empty list must not ask for a file name.
        screen->button("BitBtn5")->click(); // nothing to export
        QVERIFY(fake.fileRequests.isEmpty());
    }
    // The whole run, including an empty result, must raise no message box.
    QVERIFY(fake.boxes.isEmpty());
    screen->button("BitBtn6")->click();
    QVERIFY(!screen->list()->isActive());
}

// The default from date is 90 days ago. TY001 (100) and TY002 (50, exactly 90 days) make
// 华东机械厂=150, and TY004 at 91 days is dropped. Clearing the date adds its 1000 for 1150 and 1170 in
// all. TY005, whose fhdw is nulled, never appears in any row.
void TestAccountsLists::statementPerConsignor_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("consignor");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("rows"); // consignor=sum
    QTest::addColumn<QString>("total");
    forEachEngine([](auto row) {
        row("opening, 90 days") << ""
                                << "" << QStringList{"华东机械厂=150.00", "江南电器=20.00"}
                                << "170.00";
        row("one consignor") << "江南"
                             << "" << QStringList{"江南电器=20.00"} << "20.00";
        // "-" is the marker that makes the test clear Edit2.
        row("no date from") << ""
                            << "-" << QStringList{"华东机械厂=1150.00", "江南电器=20.00"}
                            << "1170.00";
    });
}

void TestAccountsLists::statementPerConsignor()
{
    QFETCH(QString, consignor);
    QFETCH(QString, from);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    Waybill a{QStringLiteral("TY001")};
    a.yfje = 100;
    a.wfkje = 0; // the billed freight counts, not the debt
    Waybill b{QStringLiteral("TY002")};
    b.yfje = 50;
    b.drq = daysAgo(90);
    Waybill c{QStringLiteral("TY003")};
    c.fhdw = QStringLiteral("江南电器");
    c.yfje = 20;
    Waybill old{QStringLiteral("TY004")};
    old.yfje = 1000;
    old.drq = daysAgo(91);
    Waybill nobody{QStringLiteral("TY005")};
    nobody.yfje = 7;
    for (const Waybill &w : {a, b, c, old, nobody})
        store(w);
    // Nulls the consignor after storing, since store writes the Waybill's fhdw.
    run(QStringLiteral("update x_tyb set fhdw=null where djh='TY005'"));
    auto screen = openScreen<ListScreen>(accounts::freightPerConsignor());
    QCOMPARE(screen->windowTitle(), QStringLiteral("运费查询统计(对账)"));
    QCOMPARE(screen->edit("Edit2")->text(), daysAgo(90).toString(QStringLiteral("yyyy-MM-dd")));
    screen->edit("Edit1")->setText(consignor);
    if (from == QLatin1String("-"))
        screen->edit("Edit2")->clear();
    screen->button("BitBtn1")->click();
    QStringList shown;
    // Reads the grid's shown text rather than the query values, so the two-decimal formatting is
    // part of what is compared.
    for (int row = 0; row < screen->list()->recordCount(); ++row)
        shown << screen->grid("dbgrid3")->cellText(row, QStringLiteral("fhdw")) + QLatin1Char('=')
                     + screen->grid("dbgrid3")->cellText(row, QStringLiteral("expr1001"));
    QCOMPARE(shown, rows);
    QCOMPARE(screen->grid("dbgrid3")->footerText(QStringLiteral("expr1001")), total);
    QCOMPARE(screen->grid("dbgrid3")->footerText(QStringLiteral("fhdw")), QStringLiteral("合计："));
    // BitBtn3 closes this screen's query.
    screen->button("BitBtn3")->click();
    QVERIFY(!screen->list()->isActive());
}

// With no match for "西北", the picker skips its dialog and moves focus to the date edit without a
// message. For "华东" the scripted dialog records what it offers, selects row 1 and accepts with
// mrYes.
void TestAccountsLists::consignorLookup()
{
    TestEnvironment env;
    FakePrompter fake;
    run(QStringLiteral("insert into x_dwmcb(bz,dwmc) values('发货单位','华东机械厂')"));
    run(QStringLiteral("insert into x_dwmcb(bz,dwmc) values('发货单位','华东电器')"));
    run(QStringLiteral("insert into x_dwmcb(bz,dwmc) values('收货单位','华东商行')"));
    auto screen = openScreen<ListScreen>(accounts::freightPerConsignor());
    // Nothing found: on to the dates, without a message.
    screen->edit("Edit1")->setText(QStringLiteral("西北"));
    screen->picker("BitBtn10")->run();
    QVERIFY(fake.boxes.isEmpty());
    QCOMPARE(QApplication::focusWidget(), screen->edit("Edit2"));

    QStringList offered;
    // Starts as Consignee so the final compare proves the picker asked for Consignor units.
    UnitKind kind = UnitKind::Consignee;
    fake.onDialog([&](QDialog *d) {
        auto *lookup = qobject_cast<TFormdcdwxx *>(d);
        kind = lookup->kind();
        offered = fieldTexts(*lookup->query(), QStringLiteral("dwmc"));
        lookup->query()->setCurrentRow(1);
        return int(ui::mrYes);
    });
    screen->edit("Edit1")->setText(QStringLiteral("华东"));
    screen->picker("BitBtn10")->run();
    // 华东商行 is filed under bz 收货单位, so only the two 发货单位 rows are offered.
    QCOMPARE(offered, (QStringList{"华东机械厂", "华东电器"}));
    QCOMPARE(screen->edit("Edit1")->text(), QStringLiteral("华东电器"));
    QCOMPARE(kind, UnitKind::Consignor);
    // The lookup must not leave dbhouse's qwty query open after the dialog closes.
    QVERIFY(!dbhouse->qwty->isActive());
}

// Three consignors give three grid rows, so one wheel notch each way has room to move the current
// row instead of scrolling.
void TestAccountsLists::statementWheelMovesRows()
{
    TestEnvironment env;
    FakePrompter fake;
    for (const char *name : {"甲", "乙", "丙"}) {
        Waybill w{QStringLiteral("TY") + QString::fromUtf8(name)};
        w.fhdw = QString::fromUtf8(name);
        store(w);
    }
    auto screen = openScreen<ListScreen>(accounts::freightPerConsignor());
    QTableView *view = screen->grid("dbgrid3")->view();
    view->setFocus();
    // Starting at row 0 makes the single-row move down and back measurable.
    view->setCurrentIndex(view->model()->index(0, 0));
    const QPoint centre = view->viewport()->rect().center();
    // An angle delta of -120 is one standard notch toward the user, so the current row moves down
    // by one.
    QWheelEvent down(centre,
                     view->viewport()->mapToGlobal(centre),
                     {},
                     {0, -120},
                     Qt::NoButton,
                     Qt::NoModifier,
                     Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(view->viewport(), &down);
    QCOMPARE(view->currentIndex().row(), 1);
    // +120 is one notch away from the user and must return the current row to 0.
    QWheelEvent up(centre,
                   view->viewport()->mapToGlobal(centre),
                   {},
                   {0, 120},
                   Qt::NoButton,
                   Qt::NoModifier,
                   Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(view->viewport(), &up);
    QCOMPARE(view->currentIndex().row(), 0);
}

// The default from date is 30 days ago, so CW4 at 31 days is dropped, and CW5 is dropped by its
// bz. Everyone gives 4+2.5+10=16.5, and "机械" gives CW1+CW2=6.5. "K0" is a prefix of code K01 and
// gives CW3=10, but "01" only occurs inside the code, so it matches nothing.
void TestAccountsLists::receiptList_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("total");
    forEachEngine([](auto row) {
        row("everyone of 30 days") << "" << QStringList{"CW1", "CW2", "CW3"} << "16.5";
        row("name contains") << "机械" << QStringList{"CW1", "CW2"} << "6.5";
        row("code begins") << "K0" << QStringList{"CW3"} << "10";
        row("code middle does not") << "01" << QStringList{} << "0";
    });
}

void TestAccountsLists::receiptList()
{
    QFETCH(QString, customer);
    QFETCH(QStringList, listed);
    QFETCH(QString, total);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    storeReceiptRow("CW2", "TY1", 2.5, daysAgo(30), QStringLiteral("华东机械厂"));
    storeReceiptRow("CW1", "TY1", 4, daysAgo(0), QStringLiteral("华东机械厂"));
    storeReceiptRow("CW3", "TY2", 10, daysAgo(3), QStringLiteral("江南电器"), "K01");
    storeReceiptRow("CW4", "TY2", 100, daysAgo(31), QStringLiteral("江南电器"), "K01");
    storeReceiptRow("CW5", "TY2", 1000, daysAgo(1), QStringLiteral("江南电器"), "K01");
    // CW5 lies inside the date range, and its large 1000 amount makes any failure to filter on bz
    // obvious in the total.
    run(QStringLiteral("update dd_hkb set bz='其他' where zddh='CW5'"));
    auto screen = openScreen<ListScreen>(accounts::customerReceipts());
    QCOMPARE(screen->windowTitle(), QStringLiteral("运费收款明细查询"));
    QCOMPARE(screen->edit("Edit60")->text(), daysAgo(30).toString(QStringLiteral("yyyy-MM-dd")));
    screen->edit("Edit59")->setText(customer);
    screen->button("BitBtn61")->click();
    QCOMPARE(fieldTexts(*screen->list(), QStringLiteral("zddh")), listed);
    // This screen puts its total in status panel 1, labelled by panel 0, rather than in a grid
    // footer.
    QCOMPARE(screen->statusPanels("sb1")->panelText(0), QStringLiteral("总收款金额"));
    QCOMPARE(screen->statusPanels("sb1")->panelText(1), total);
    if (listed.isEmpty()) {
        screen->button("BitBtn62")->click();
        QVERIFY(fake.fileRequests.isEmpty());
    }
    // Here BitBtn1 closes the screen, unlike the query button of the other screens.
    screen->button("BitBtn1")->click();
    QVERIFY(!screen->list()->isActive());
}

// The registry is cleared before and after, so registrations made elsewhere cannot mask a missing
// one or leak into later tests.
void TestAccountsLists::screensAreRegistered()
{
    TestEnvironment env;
    FakePrompter fake;
    frame::clearScreenRegistry();
    registerScreens();
    const QList<QPair<QString, const QMetaObject *>> screens{
        {"TFormhdgl", &ListScreen::staticMetaObject},
        {"TFormhwztcx", &ListScreen::staticMetaObject},
    };
    // These two commands must create a ListScreen directly.
    for (const auto &[command, meta] : screens) {
        QVERIFY2(frame::isScreenRegistered(command), qPrintable(command));
        // unique_ptr deletes each created screen at the end of its iteration.
        std::unique_ptr<QWidget> screen(frame::createScreen(command));
        QCOMPARE(screen->metaObject(), meta);
    }
    // The list screens, each made from its own description.
    const QList<QPair<QString, QString>> lists{
        {"TFormclzccx", "Formclzccx"},
        {"TFormysyskgl", "Formysyskgl"},
        {"TFormkhysktj", "Formkhysktj"},
        {"TFormkhhkmx", "Formkhhkmx"},
    };
    // All four list commands build the same ListScreen class, so only objectName shows which
    // description each one used.
    for (const auto &[command, formName] : lists) {
        QVERIFY2(frame::isScreenRegistered(command), qPrintable(command));
        std::unique_ptr<QWidget> screen(frame::createScreen(command));
        QCOMPARE(screen->metaObject(), &ListScreen::staticMetaObject);
        QCOMPARE(screen->objectName(), formName);
    }
    frame::clearScreenRegistry();
}

// QTEST_MAIN supplies main() with an application object. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAccountsLists)
#include "tst_accounts_lists.moc"
