/*
 * Qt Test suite that drives the logistics bill list screen, for each database engine, from a fixed
 * set of stored bills. The anonymous-namespace helpers build bills whose dates are counted back
 * from today. ListFixture wraps ScreenFixture, stores the same four bills each time it is built,
 * and offers click and query shortcuts, so each test starts from identical data. Tests open the
 * screen, act on its grids, buttons and menu items, and then check three things: the list and
 * detail queries, the server rows (through lineField and serverCount), and the message boxes,
 * dialogs and file requests recorded by the fake UI. The print tests also copy the joint-form
 * template and read the local print tables through localColumn.
 */
#include "common/datepicker.h"
#include "listfixture.h"
#include "logistics/formrkgl.h"
#include "logistics/printcommands.h"
#include "logisticsfixture.h"
#include "platform/grid/datagrid.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportprint.h"
#include "platform/text/conversions.h"
#include "platform/text/gbk.h"
#include "platform/ui/guard.h"
#include "platform/ui/pickerbutton.h"
#include "support/printing.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QQueue>
#include <QTableView>
#include <QTemporaryDir>

using namespace logisticstest;
using namespace listtest;

namespace {

// The expected lists put these bills in number order, not date order (B2 is the newest but comes
// second), and they depend on that ordering.
const QString B1 = QStringLiteral("TY250101070001");
const QString B2 = QStringLiteral("TY250101070002");
const QString B3 = QStringLiteral("TY250101070003");
const QString B4 = QStringLiteral("TY250101070004");

// Builds one stored line from its name, quantity and three amounts; the mark defaults to "否". The
// footer sums below follow from these values: yfje is xfje plus tfje, so B1 gives 10+20 + 5+0 + 0
// = 35.
StoredLine line(const QString &spmc,
                double sl,
                double xfje,
                double tfje,
                double dsje,
                const QString &sfdyld = QStringLiteral("否"))
{
    StoredLine l;
    l.spmc = spmc;
    l.sl = sl;
    l.xfje = xfje;
    l.tfje = tfje;
    l.dsje = dsje;
    l.sfdyld = sfdyld;
    return l;
}

// Four bills: B1 and B3 of 北京站 within the last 35 days (B3 exactly on the first day), B2 of
// 上海站 today, B4 of 北京站 just before the 35 days.
void storeBills()
{
    // B1 carries three lines with mixed marks, so the mark filters each keep part of it; its plate
    // and hand number are shared or nearly shared with other bills, for the filter rows.
    StoredBill b1{B1, daysAgo(10), "北京站", "赵师傅", "京A12345", "H-001", "整车", {}};
    b1.lines
        = {line("螺丝", 2, 10, 20, 100), line("轴承", 3, 5, 0, 0, "是"), line("垫圈", 1, 0, 0, 0)};
    StoredBill b2{B2, daysAgo(0), "上海站", "钱师傅", "沪B67890", "H-002", "零担", {}};
    b2.lines = {line("电缆", 4, 0, 40, 50)};
    StoredBill b3{B3, daysAgo(35), "北京站", "孙师傅", "京C24680", "X-003", "加急整车", {}};
    b3.lines = {line("钢管", 1, 7, 0, 0)};
    // B4 has an empty remark and is 40 days old, so it lies outside the default date range of the
    // opened screen, but it is found once a query leaves both date boxes empty.
    StoredBill b4{B4, daysAgo(40), "北京站", "赵师傅", "京A12345", "H-004", "", {}};
    b4.lines = {line("木箱", 9, 9, 0, 0)};
    // Every bill goes in through store, so each ListFixture starts with exactly these four bills
    // and their lines.
    for (const StoredBill &bill : {b1, b2, b3, b4})
        store(bill);
}

// Fixture opening the bill list under a given station setting ("所有" means no station lock). The
// bills are stored in the constructor, before open(), so the first query already sees them.
struct ListFixture : ScreenFixture
{
    explicit ListFixture(Engine engine, const QString &station = QStringLiteral("所有"))
        : ScreenFixture(engine, station, &logisticsBillList)
    {
        storeBills();
    }

    // Bill numbers of the list query, in displayed order; used as the main check for every query
    // and station case.
    QStringList bills() const { return fieldTexts(*screen->list(), QStringLiteral("ddbh")); }
    // Line names of the detail query, which holds only the lines of the bill the screen is
    // currently showing.
    QStringList shownLines() const { return fieldTexts(*screen->detail(), QStringLiteral("spmc")); }

    // Clicks the centre of column 0 of a displayed row through the viewport, so the view's own
    // mouse handling runs. A click is what sets clickedNumber; keyboard moves change the current
    // row without it.
    void clickBill(int displayRow)
    {
        QTableView *view = screen->grid(QStringLiteral("dbgrid3"))->view();
        const QRect cell = view->visualRect(view->model()->index(displayRow, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Writes all five filter boxes on every call and then presses spSkinButton5. The defaults
    // therefore clear any box not given, including both date boxes, and empty dates mean no bound:
    // query() with no arguments returns all four bills.
    void query(const QString &driver = QString(),
               const QString &from = QString(),
               const QString &to = QString(),
               const QString &remark = QString(),
               const QString &hand = QString())
    {
        screen->edit(QStringLiteral("Edit4"))->setText(driver);
        screen->edit(QStringLiteral("Edit2"))->setText(from);
        screen->edit(QStringLiteral("Edit3"))->setText(to);
        screen->edit(QStringLiteral("Edit5"))->setText(remark);
        screen->edit(QStringLiteral("Edit1"))->setText(hand);
        // The query runs only on this click; setting the texts alone does not requery.
        screen->button(QStringLiteral("spSkinButton5"))->click();
    }
};

// Tick values of a bill's stored lines, one per line in line order, read back as "True"/"False"
// text.
QStringList ticks(const QString &ddbh)
{
    return lineField(ddbh, QStringLiteral("sfxz"));
}

// The bill printed from the list: eight lines of 北京站 from yesterday, first in number order.
const QString B0 = QStringLiteral("TY250101060001");

// Eight lines, where line i has quantity i, amounts 1, 10 and 5.5, and its own receiver. The sums
// in the joint-form test are worked from these numbers.
void storePrintedBill()
{
    StoredBill b0{B0, daysAgo(1), "北京站", "李师傅", "京D11111", "P-000", "加急", {}};
    // Its number sorts before TY250101070001, so B0 becomes display row 0 of the "所有" list.
    for (int i = 1; i <= 8; ++i) {
        StoredLine l = line(QStringLiteral("货%1").arg(i), i, 1, 10, 5.5);
        l.shr = QStringLiteral("收货人%1").arg(i);
        b0.lines.append(l);
    }
    store(b0);
}

// The shipped templates in the program folder, as the installed program has them.
void copyTemplates(const TestEnvironment &env)
{
    // The template is read from the report folder two levels above the fixtures directory and
    // placed in the program folder's report subfolder. The print looks for it there, under the
    // name logisticsprint::jointFormTemplate() returns, with ".qrep" added.
    const QString shipped = QStringLiteral(QUENLOR_FIXTURES "/../../report/");
    const QString folder = env.programFolder() + QStringLiteral("/report/");
    QDir().mkpath(folder);
    const QString file = logisticsprint::jointFormTemplate() + QStringLiteral(".qrep");
    // QFile::copy fails if the target already exists or the source is missing; either case fails
    // the current test here.
    if (!QFile::copy(shipped + file, folder + file))
        QTest::qFail("template not copied", __FILE__, __LINE__);
}

// Runs a query on dbhouse->bdado, where the print tables tb_khb and tb_mxb are read. Server rows
// are checked through lineField and serverCount instead.
QStringList localColumn(const QString &sql, const QString &field)
{
    Query q(&dbhouse->bdado, QStringLiteral("checkLocal"));
    q.setSql(sql);
    q.open();
    return fieldTexts(q, field);
}

} // namespace

// Most slots have a _data function that calls addEngineRows or forEachEngine, so each runs once
// per engine; slots without one fix their engine to SQLite inside the test.
class TestLogisticsList : public QObject
{
    Q_OBJECT
private slots:
    void stationBoxAndDefaults_data();
    void stationBoxAndDefaults();
    void filters_data();
    void filters();
    void footerSumsFollowTheQuery_data() { addEngineRows(); }
    void footerSumsFollowTheQuery();
    void shownLinesAreUnticked_data() { addEngineRows(); }
    void shownLinesAreUnticked();
    void clickShowsTheBillsLines_data() { addEngineRows(); }
    void clickShowsTheBillsLines();
    void printedMarkFilters_data() { addEngineRows(); }
    void printedMarkFilters();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteIsOneTransaction_data() { addEngineRows(); }
    void deleteIsOneTransaction();
    void emptyListCommandsEndSilently_data() { addEngineRows(); }
    void emptyListCommandsEndSilently();
    void changeRoundTripKeepsOrderAndMarks_data() { addEngineRows(); }
    void changeRoundTripKeepsOrderAndMarks();
    void editorReturnsToTheClickedBill_data() { addEngineRows(); }
    void editorReturnsToTheClickedBill();
    void newBillFromTheList_data() { addEngineRows(); }
    void newBillFromTheList();
    void exportsOfBothGrids();
    void datePickersAndBadDates();
    void connectionIsRebuiltFirst_data() { addEngineRows(); }
    void connectionIsRebuiltFirst();
    void returnClosesTheQueries();
    void jointFormsNumberFillAndMark_data();
    void jointFormsNumberFillAndMark();
    void jointFormsNeedATickOfTheCurrentBill_data() { addEngineRows(); }
    void jointFormsNeedATickOfTheCurrentBill();
    void jointFormsRefuseTotalsPastNineDigits_data() { addEngineRows(); }
    void jointFormsRefuseTotalsPastNineDigits();
};

void TestLogisticsList::stationBoxAndDefaults_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("station");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("bills");
    forEachEngine([](auto row) {
        // With "所有" the box is open and the default range (35 days ago to today, both ends
        // included) keeps B3 but drops B4.
        row("free") << "所有" << true << "所有" << QStringList{B1, B2, B3};
        // A locked station disables the box and limits the first query to that station's bills.
        row("locked") << "北京站" << false << "北京站" << QStringList{B1, B3};
        // A station that no longer exists: the box is empty and no bill matches it.
        row("gone") << "旧站" << false << "" << QStringList{};
    });
}

void TestLogisticsList::stationBoxAndDefaults()
{
    QFETCH(QString, station);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);
    QFETCH(QStringList, bills);
    // The station passed here is the one the screen is opened under, so it decides the box state
    // before any user action.
    ListFixture f(currentEngine(), station);
    ListScreen &s = f.open();

    QCOMPARE(s.windowTitle(), QStringLiteral("物流单管理"));
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->itemText(0), QStringLiteral("所有"));
    QStringList items;
    // Item 0 is checked on its own; the rest are sorted before comparing, so the test does not
    // depend on the order in which stations are listed.
    for (int i = 1; i < s.combo(QStringLiteral("ComboBox2"))->count(); ++i)
        items << s.combo(QStringLiteral("ComboBox2"))->itemText(i);
    items.sort();
    // The shipped row "所有" is listed again among the stations.
    QCOMPARE(items, QStringList({"上海站", "北京站", "所有"}));
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->isEnabled(), enabled);
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->currentText(), shown);
    // The defaults are checked as text in the same format dateToText produces, which is also the
    // format query() writes.
    QCOMPARE(s.edit(QStringLiteral("Edit2"))->text(), dateToText(daysAgo(35)));
    QCOMPARE(s.edit(QStringLiteral("Edit3"))->text(), dateToText(daysAgo(0)));
    QCOMPARE(f.bills(), bills);
    // The detail shows the first listed bill's lines as soon as the screen opens, with no click
    // needed.
    if (!bills.isEmpty())
        QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈"}));
    else
        QVERIFY(f.screen->detail()->isEmpty());
    // Opening the screen, even under a station that matches nothing, must raise no message box.
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsList::filters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("driver");
    // A negative value means the box is left empty, which removes that bound entirely.
    QTest::addColumn<int>("from"); // days ago; -1 empty
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("bills");
    forEachEngine([](auto row) {
        // Unlike the opened screen's default range, empty date boxes bring back B4 as well.
        row("every box empty") << "" << -1 << -1 << ""
                               << ""
                               << "所有" << QStringList{B1, B2, B3, B4};
        row("driver") << "赵" << -1 << -1 << ""
                      << ""
                      << "所有" << QStringList{B1, B4};
        // The driver box also matches plates, without regard to case: "a123" finds 京A12345 on B1
        // and B4.
        row("plate ignoring case") << "a123" << -1 << -1 << ""
                                   << ""
                                   << "所有" << QStringList{B1, B4};
        // from = 35 keeps B3, dated exactly 35 days ago, so the lower bound is inclusive.
        row("from, inclusive") << "" << 35 << -1 << ""
                               << ""
                               << "所有" << QStringList{B1, B2, B3};
        // to = 35 likewise keeps B3, and B4 at 40 days is older still.
        row("to, inclusive") << "" << -1 << 35 << ""
                             << ""
                             << "所有" << QStringList{B3, B4};
        row("range") << "" << 35 << 10 << ""
                     << ""
                     << "所有" << QStringList{B1, B3};
        // The remark matches as part of the text: "整车" finds both 整车 and 加急整车, but not 零担 or the
        // empty remark.
        row("remark") << "" << -1 << -1 << "整车"
                      << ""
                      << "所有" << QStringList{B1, B3};
        // Lower-case "h-00" matches H-001, H-002 and H-004 but not X-003, so the hand number
        // matches as a part, regardless of case.
        row("hand number") << "" << -1 << -1 << ""
                           << "h-00"
                           << "所有" << QStringList{B1, B2, B4};
        row("station") << "" << -1 << -1 << ""
                       << ""
                       << "上海站" << QStringList{B2};
        // All the boxes apply together: of the 北京站 bills, only B1 and B4 have 赵 as driver and an H
        // in the hand number.
        row("together") << "赵" << -1 << -1 << ""
                        << "H"
                        << "北京站" << QStringList{B1, B4};
    });
}

void TestLogisticsList::filters()
{
    QFETCH(QString, driver);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, remark);
    QFETCH(QString, hand);
    QFETCH(QString, station);
    QFETCH(QStringList, bills);
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // The station is chosen by its text in the box before the query, since query() does not touch
    // the combo box.
    s.combo(QStringLiteral("ComboBox2"))
        ->setCurrentIndex(s.combo(QStringLiteral("ComboBox2"))->findText(station));
    f.query(driver,
            from < 0 ? QString() : dateToText(daysAgo(from)),
            to < 0 ? QString() : dateToText(daysAgo(to)),
            remark,
            hand);
    // A filter that matches nothing is still not an error; on failure the last message text is
    // printed.
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(f.bills(), bills);
    // The view's row count must match the query, so the grid shows exactly the bills the query
    // returned.
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->view()->model()->rowCount(), bills.size());
}

void TestLogisticsList::footerSumsFollowTheQuery()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // Worked for B1, B2 and B3: sl is 6+4+1 = 11, yfje is 35+40+7 = 82, dsje is 100+50+0 = 150.
    // The label sits in the sgdh column, and khbh has no sum.
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("sgdh"), QStringLiteral("合计："));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("sl"), QStringLiteral("11"));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("yfje"), QStringLiteral("82"));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("dsje"), QStringLiteral("150"));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("khbh"), QString());

    // Requerying for 北京站 with empty dates brings in B4. The sums then become sl 6+1+9 = 16, yfje
    // 35+7+9 = 51 and dsje 100+0+0 = 100.
    s.combo(QStringLiteral("ComboBox2"))
        ->setCurrentIndex(s.combo(QStringLiteral("ComboBox2"))->findText("北京站"));
    f.query(QString(), QString(), QString());
    QCOMPARE(f.bills(), QStringList({B1, B3, B4}));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("sl"), QStringLiteral("16"));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("yfje"), QStringLiteral("51"));
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->footerText("dsje"), QStringLiteral("100"));
    QVERIFY(s.grid(QStringLiteral("dbgrid3"))->footerSumsEnabled());
}

void TestLogisticsList::shownLinesAreUnticked()
{
    ListFixture f(currentEngine());
    // Every line is ticked before the screen opens, so the unticking seen afterwards comes from
    // opening the screen.
    f.env.exec("update dd_ckmxb set sfxz = true");
    ListScreen &s = f.open();
    // Only the lines of the bill whose lines are shown lose their ticks.
    QCOMPARE(ticks(B1), QStringList({"False", "False", "False"}));
    // B2's line keeps its tick because only the shown bill, B1, was unticked.
    QCOMPARE(ticks(B2), QStringList{"True"});
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈"}));

    // No bill found: no line is shown and none is unticked.
    f.query(QStringLiteral("无此司机"));
    // The detail stays open but empty, and no bill is current, so the current number reads as
    // empty text.
    QVERIFY(f.bills().isEmpty());
    QVERIFY(f.screen->detail()->isActive());
    QVERIFY(f.screen->detail()->isEmpty());
    QCOMPARE(ticks(B2), QStringList{"True"});
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), QString());
}

void TestLogisticsList::clickShowsTheBillsLines()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // Here the ticks are set after the screen has opened, so B1's lines remain ticked when another
    // bill is clicked.
    f.env.exec("update dd_ckmxb set sfxz = true");
    f.clickBill(1);
    QCOMPARE(s.clickedNumber(), B2);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B2);
    QCOMPARE(f.shownLines(), QStringList{"电缆"});
    // Clicking B2 shows its lines and unticks them, and it leaves B1's ticks alone.
    QCOMPARE(ticks(B2), QStringList{"False"});
    QCOMPARE(ticks(B1), QStringList({"True", "True", "True"}));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsList::printedMarkFilters()
{
    ListFixture f(currentEngine());
    // Same number as B1, so storeLines adds a fourth line to B1 rather than making a new bill.
    StoredBill extra{B1, daysAgo(10), "北京站", "赵师傅", "京A12345", "H-001", "整车", {}};
    extra.lines = {line("纸箱", 1, 0, 0, 0, QString())}; // a mark neither "是" nor "否"
    storeLines(extra);
    ListScreen &s = f.open();
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈", "纸箱"}));

    // Ticks go straight to the stored lines.
    QVERIFY(s.grid(QStringLiteral("DBGrid2"))->setChecked(0, true));
    QVERIFY(s.grid(QStringLiteral("DBGrid2"))->setChecked(1, true));
    QCOMPARE(ticks(B1), QStringList({"True", "True", "False", "False"}));

    // N2 shows only lines marked "否" and clears every tick of the bill, including the hidden lines
    // and the line with an empty mark.
    s.menuItem(QStringLiteral("N2"))->trigger();
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "垫圈"}));
    QCOMPARE(ticks(B1), QStringList({"False", "False", "False", "False"}));
    // Row 1 of the filtered view is 垫圈; N4 then shows only "是" lines and again clears all ticks of
    // the bill.
    s.grid(QStringLiteral("DBGrid2"))->setChecked(1, true);
    s.menuItem(QStringLiteral("N4"))->trigger();
    QCOMPARE(f.shownLines(), QStringList{"轴承"});
    QCOMPARE(ticks(B1), QStringList({"False", "False", "False", "False"}));
    // N6 shows every line. The line with an empty mark appears only under N6, never under N2 or
    // N4.
    s.menuItem(QStringLiteral("N6"))->trigger();
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈", "纸箱"}));
    QCOMPARE(s.menu(QStringLiteral("popdy"))->actions().first()->text(),
             QStringLiteral("打印物流货运联单(钩选好的记录打印 发货人和收货人和到站名称相同钩选)"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsList::deleteAsksFirst_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("yes");
    forEachEngine([](auto row) {
        row("yes") << true;
        row("no") << false;
    });
}

void TestLogisticsList::deleteAsksFirst()
{
    QFETCH(bool, yes);
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    f.clickBill(1);
    // The fake answers the box with yes or no; B2 is the clicked bill, so it is the one deleted.
    f.fake.answer(yes ? ui::mrYes : ui::mrNo);
    s.button(QStringLiteral("spSkinButton1"))->click();

    QCOMPARE(f.fake.boxes.size(), 1);
    QCOMPARE(f.fake.boxes[0].text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
    QCOMPARE(f.fake.boxes[0].caption, QStringLiteral("询问"));
    QCOMPARE(f.fake.boxes[0].buttons, ui::Buttons::YesNo);
    // The box's default button is No, so a bare Enter keeps the bill.
    QCOMPARE(f.fake.defaultAnswer(0), int(ui::mrNo));
    // A yes removes both the header and the lines of B2, and B1's lines are left untouched.
    QCOMPARE(serverCount("dd_ckhzb", B2), yes ? 0 : 1);
    QCOMPARE(serverCount("dd_ckmxb", B2), yes ? 0 : 1);
    QCOMPARE(serverCount("dd_ckmxb", B1), 3);
    QCOMPARE(f.bills(), yes ? QStringList({B1, B3}) : QStringList({B1, B2, B3}));
    // After a delete the list is queried again and lands on its first bill; after a no it stays on
    // B2.
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), yes ? B1 : B2);
}

void TestLogisticsList::deleteIsOneTransaction()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // The header cannot go: the lines deleted before it must come back.
    if (currentEngine() == Engine::SQLite) {
        f.env.exec("create trigger keep_headers before delete on dd_ckhzb "
                   "begin select raise(abort, 'header kept'); end");
    } else {
        f.env.exec("create function keep_headers() returns trigger as $$ begin "
                   "raise exception 'header kept'; end $$ language plpgsql");
        f.env.exec("create trigger keep_headers before delete on dd_ckhzb "
                   "for each row execute function keep_headers()");
    }
    // No bill is clicked, so the delete applies to B1, the current bill on opening.
    f.fake.answer(ui::mrYes);
    s.button(QStringLiteral("spSkinButton1"))->click();
    // Box 0 is the confirmation and box 1 is the database error, which carries the trigger's
    // message and a critical icon.
    QCOMPARE(f.fake.boxes.size(), 2);
    QVERIFY2(f.fake.boxes[1].text.contains(QStringLiteral("header kept")),
             qPrintable(f.fake.boxes[1].text));
    QCOMPARE(f.fake.boxes[1].icon, ui::Icon::Critical);
    QCOMPARE(serverCount("dd_ckhzb", B1), 1);
    QCOMPARE(serverCount("dd_ckmxb", B1), 3);
}

void TestLogisticsList::emptyListCommandsEndSilently()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // A query that matches no driver leaves the list empty before every command is tried.
    f.query(QStringLiteral("无此司机"));
    // These are change, delete, export bills and export lines, as the other tests use them; each
    // must return without a box, dialog or file request.
    for (QPushButton *button : {s.button(QStringLiteral("spSkinButton6")),
                                s.button(QStringLiteral("spSkinButton1")),
                                s.button(QStringLiteral("spSkinButton3")),
                                s.button(QStringLiteral("spSkinButton7"))})
        button->click();
    // A cell click at row 0 of an empty grid and the joint-form print are tried as well.
    emit s.grid(QStringLiteral("dbgrid3"))->cellClicked(0);
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(f.fake.fileRequests.isEmpty());
    QCOMPARE(serverCount("dd_ckhzb", B1), 1);
}

void TestLogisticsList::changeRoundTripKeepsOrderAndMarks()
{
    ListFixture f(currentEngine(), QStringLiteral("北京站"));
    ListScreen &s = f.open();
    f.clickBill(0);
    QCOMPARE(s.clickedNumber(), B1);
    // What the editor held when it opened, checked once it has closed.
    QStringList header, spmc, marks, numbers, panels;
    // The callback runs while the editor is modal, so the editor's state at opening is copied into
    // locals and compared after it closes. Other dialogs are cancelled.
    f.fake.onDialog([&](QDialog *d) {
        auto *editor = qobject_cast<TFormxzrk *>(d);
        if (!editor)
            return int(ui::mrCancel);
        // These boxes hold number, hand number, date, driver, plate and remark, in that order, as
        // the expected header list shows.
        for (QLineEdit *box : {editor->Edit2,
                               editor->esgdh,
                               editor->Edit1,
                               editor->Edit21,
                               editor->Edit3,
                               editor->Edit20})
            header << box->text();
        header << (editor->holdsStoredBill() ? "stored" : "new");
        auto lines = scratchRows();
        spmc = column(*lines, "spmc");
        marks = column(*lines, "sfdyld");
        numbers = column(*lines, "ddbh");
        // Panels 1, 3 and 5 hold B1's totals: quantity 2+3+1 = 6, amounts 30+5+0 = 35, and 100.
        for (int panel : {1, 3, 5})
            panels << editor->panelText(panel);
        // Only the remark is changed before BitBtn6 saves; everything else must come back as it
        // was stored.
        editor->Edit20->setText(QStringLiteral("整车，已改"));
        editor->BitBtn6->click();
        return int(ui::mrCancel);
    });
    s.button(QStringLiteral("spSkinButton6"))->click();
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(header,
             QStringList(
                 {B1, "H-001", dateToText(daysAgo(10)), "赵师傅", "京A12345", "整车", "stored"}));
    QCOMPARE(spmc, QStringList({"螺丝", "轴承", "垫圈"}));
    QCOMPARE(marks, QStringList({"否", "是", "否"}));
    QCOMPARE(numbers, QStringList({B1, B1, B1}));
    // The editor's totals equal B1's list sums, so it loaded all three lines.
    QCOMPARE(panels, QStringList({"6", "35", "100"}));

    // The save leaves a single header, and the lines keep their order, marks and quantities.
    QCOMPARE(serverCount("dd_ckhzb", B1), 1);
    QCOMPARE(lineField(B1, "spmc"), QStringList({"螺丝", "轴承", "垫圈"}));
    QCOMPARE(lineField(B1, "sfdyld"), QStringList({"否", "是", "否"}));
    QCOMPARE(lineField(B1, "sl"), QStringList({"2", "3", "1"}));
    QCOMPARE(fieldTexts(*rows("select * from dd_ckhzb where ddbh = :ddbh", B1), "bzsm"),
             QStringList{"整车，已改"});
    // The list was queried again and stands on the bill last clicked.
    QCOMPARE(f.bills(), QStringList({B1, B3}));
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B1);
}

void TestLogisticsList::editorReturnsToTheClickedBill()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    QString opened;
    // Records which bill the editor opened on and cancels it, so only the list's return position
    // is tested.
    auto look = [&opened](QDialog *d) {
        if (auto *editor = qobject_cast<TFormxzrk *>(d))
            opened = editor->Edit2->text();
        return int(ui::mrCancel);
    };

    // No bill clicked yet: every number begins with the empty text, so the first bill stays.
    QTableView *view = s.grid(QStringLiteral("dbgrid3"))->view();
    view->setFocus();
    // A keyboard move makes B2 current without setting the clicked number.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B2);
    f.fake.onDialog(look);
    s.button(QStringLiteral("spSkinButton6"))->click();
    QCOMPARE(opened, B2);
    // After the editor closes, the list is located again by the clicked number. With none clicked,
    // that search lands on the first bill, B1.
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B1);

    // Clicked B1, then moved to B3 with the keyboard: the editor opens B3, the list returns to B1.
    f.clickBill(0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B3);
    // Keyboard moves do not reload the detail, which still shows B1's lines while B3 is current.
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈"}));
    f.fake.onDialog(look);
    s.button(QStringLiteral("spSkinButton6"))->click();
    QCOMPARE(opened, B3);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B1);
    // currentQueryRow 0 shows that the query's own row followed the return to B1, not just the
    // displayed selection.
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->currentQueryRow(), 0);

    // Clicked B2: the list comes back to B2, while the lines shown are the first bill's.
    f.clickBill(1);
    f.fake.onDialog(look);
    s.button(QStringLiteral("spSkinButton6"))->click();
    QCOMPARE(opened, B2);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B2);
    QCOMPARE(s.grid(QStringLiteral("dbgrid3"))->currentQueryRow(), 1);
    // The list returns to the clicked B2, but its lines are not reloaded, so the detail still
    // shows the first bill's lines.
    QCOMPARE(f.shownLines(), QStringList({"螺丝", "轴承", "垫圈"}));
    QVERIFY(f.fake.boxes.isEmpty());

    // A second list of the same bills remembers its own click, and leaves the first list's alone.
    ListScreen second(logisticsBillList());
    showActive(&second);
    QCOMPARE(second.clickedNumber(), QString());
    emit second.grid(QStringLiteral("dbgrid3"))->cellClicked(0);
    QCOMPARE(second.clickedNumber(), B1);
    QCOMPARE(s.clickedNumber(), B2);
}

void TestLogisticsList::newBillFromTheList()
{
    ListFixture f(currentEngine(), QStringLiteral("北京站"));
    ListScreen &s = f.open();
    QString number;
    // Starts at -1 so the check fails if the editor never opens.
    int scratchLines = -1;
    f.fake.onDialog([&](QDialog *d) {
        auto *editor = qobject_cast<TFormxzrk *>(d);
        if (!editor)
            return int(ui::mrCancel);
        number = editor->Edit2->text();
        scratchLines = scratchRows()->recordCount();
        // Plate, Edit6 and Edit7 are filled before BitBtn1 and BitBtn6 are pressed.
        editor->Edit3->setText(QStringLiteral("京C24680"));
        editor->Edit6->setText(QStringLiteral("M6"));
        editor->Edit7->setText(QStringLiteral("螺丝"));
        editor->BitBtn1->click();
        editor->BitBtn6->click();
        return int(ui::mrCancel);
    });
    s.button(QStringLiteral("spSkinButton2"))->click();
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    // A new bill gets billNumber(1) and starts with no scratch lines.
    QCOMPARE(number, billNumber(1));
    QCOMPARE(scratchLines, 0);
    QVERIFY(f.bills().contains(billNumber(1)));
    // Under 北京站 the list holds B1, B3 and the saved bill, and it stands on its first row after the
    // requery.
    QCOMPARE(f.bills().size(), 3);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), f.bills().first());
}

void TestLogisticsList::exportsOfBothGrids()
{
    ListFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    QTemporaryDir dir;
    // The fake file dialog returns a name without extension and filter index 2; the export adds
    // ".csv" itself.
    f.fake.onFile(dir.filePath("bills"), 2);
    s.button(QStringLiteral("spSkinButton3"))->click();
    QFile bills(dir.filePath("bills.csv"));
    QVERIFY(bills.open(QIODevice::ReadOnly));
    // The file is GB18030 text with CRLF line ends: a header row, three bills and the footer row,
    // five lines in all.
    const QStringList lines = decodeGb18030(bills.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(QStringLiteral("物流单号,司机姓名,车牌号,电话,件数,运费")));
    QVERIFY(lines[1].startsWith(QStringLiteral("H-001,赵师傅,京A12345,")));
    // The footer row repeats the grid's sums, 11, 82 and 150, under the 合计： label.
    QVERIFY(lines[4].startsWith(QStringLiteral("合计：,,,,11,82,150,")));

    // Filter index 0 with an .xls name writes the line grid, and two messages follow it.
    f.fake.onFile(dir.filePath("lines.xls"), 0);
    s.button(QStringLiteral("spSkinButton7"))->click();
    QVERIFY(QFile::exists(dir.filePath("lines.xls")));
    QCOMPARE(f.fake.texts(), QStringList({"导出成功  ", "数据导出完毕！"}));
}

void TestLogisticsList::datePickersAndBadDates()
{
    ListFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    // The picker dialog is answered with a fixed day. Picking for Edit2 moves focus on to Edit3.
    f.fake.onDialog(pickDay(QDate(2025, 3, 4)));
    s.edit(QStringLiteral("Edit2"))->setFocus();
    s.picker(QStringLiteral("BitBtn2"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit2"))->text(), QStringLiteral("2025-03-04"));
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit3")));
    f.fake.onDialog(pickDay(QDate(2025, 3, 9)));
    s.picker(QStringLiteral("BitBtn3"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit3"))->text(), QStringLiteral("2025-03-09"));

    // A date that is not one stops the query with the conversion message; the grid stays closed.
    s.edit(QStringLiteral("Edit2"))->setText(QStringLiteral("2025-02-30"));
    s.button(QStringLiteral("spSkinButton5"))->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    QVERIFY2(f.fake.boxes[0].text.contains(QStringLiteral("2025-02-30")),
             qPrintable(f.fake.boxes[0].text));
    QVERIFY(!f.screen->list()->isActive());
}

void TestLogisticsList::connectionIsRebuiltFirst()
{
    ListFixture f(currentEngine());
    ListScreen &s = f.open();
    // The connection is closed before each action; both the query and the N4 filter reopen it
    // without showing a box.
    dbhouse->adoacccon.close();
    f.query();
    // query() with no arguments clears the dates, so all four bills come back.
    QCOMPARE(f.bills().size(), 4);
    dbhouse->adoacccon.close();
    s.menuItem(QStringLiteral("N4"))->trigger();
    QCOMPARE(f.shownLines(), QStringList{"轴承"});
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
}

void TestLogisticsList::returnClosesTheQueries()
{
    ListFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    // The return button hides the screen and closes both queries.
    s.button(QStringLiteral("spSkinButton4"))->click();
    QVERIFY(!s.isVisible());
    QVERIFY(!f.screen->list()->isActive());
    QVERIFY(!f.screen->detail()->isActive());
}

void TestLogisticsList::jointFormsNumberFillAndMark_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("confirmed"); // the print dialog's answer
    forEachEngine([](auto row) {
        row("printed") << true;
        row("print dialog cancelled") << false;
    });
}

void TestLogisticsList::jointFormsNumberFillAndMark()
{
    QFETCH(bool, confirmed);
    ListFixture f(currentEngine());
    storePrintedBill();
    copyTemplates(f.env);
    // Another bill ticked on another workstation: neither printed nor marked here.
    f.env.exec("update dd_ckmxb set sfxz = true where ddbh = 'TY250101070002'");
    ListScreen &s = f.open();
    f.clickBill(0);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B0);
    for (int row : {0, 1, 2, 4, 5, 6, 7})
        QVERIFY(s.grid(QStringLiteral("DBGrid2"))->setChecked(row, true));
    const QStringList iids = lineField(B0, "iid");

    QTemporaryDir dir;
    PdfPrintDialog dialog(dir.filePath(QStringLiteral("联单.pdf")));
    // Queuing false makes the print dialog cancel; with nothing queued the PDF is written to
    // dialog.pdf.
    if (!confirmed)
        dialog.answers.enqueue(false);
    SeenPreview seen;
    scriptPreview(f.fake, seen, 1, [&] {
        // Ticked while the preview is open: not part of this print.
        f.env.exec(QStringLiteral("update dd_ckmxb set sfxz = true where iid = %1").arg(iids[3]));
    });
    // Set to 0 so the check below shows the print leaves the mode at 2.
    PrintMarkMode = 0;
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();

    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(seen.shown, 1);
    QVERIFY(seen.pages >= 1); // how many forms share a page is the template's
    QCOMPARE(PrintMarkMode, 2);
    // Keys three to a form in line order; the unticked line has none.
    const QString k1 = B0 + "_1", k2 = B0 + "_2", k3 = B0 + "_3";
    QCOMPARE(lineField(B0, "zdjh"), QStringList({k1, k1, k1, "", k2, k2, k2, k3}));
    QCOMPARE(localColumn("select * from tb_khb order by zdjh", "zdjh"), QStringList({k1, k2, k3}));
    // Every form carries the totals of all seven lines: pieces, pay on pickup, collection.
    QCOMPARE(localColumn("select * from tb_khb", "ddsl"), QStringList({"32", "32", "32"}));
    QCOMPARE(localColumn("select * from tb_khb", "yfje"), QStringList({"70", "70", "70"}));
    QCOMPARE(localColumn("select * from tb_khb", "dsje"), QStringList({"38.5", "38.5", "38.5"}));
    QCOMPARE(localColumn("select * from tb_khb", "hjje"), QStringList({"108.5", "108.5", "108.5"}));
    QCOMPARE(localColumn("select * from tb_khb", "bzsm"), QStringList({"加急", "加急", "加急"}));
    // Each form takes its receiver from the first printed line, and its remark from the bill.
    QCOMPARE(localColumn("select * from tb_khb", "shr"),
             QStringList({"收货人1", "收货人1", "收货人1"}));
    QCOMPARE(localColumn("select * from tb_mxb order by ixh", "spmc"),
             QStringList({"货1", "货2", "货3", "货5", "货6", "货7", "货8"}));

    // Exactly the printed lines are marked, on the server, and the grid shows it at once.
    const QString y = "是", n = "否";
    const QStringList marks
        = confirmed ? QStringList({y, y, y, n, y, y, y, y}) : QStringList({n, n, n, n, n, n, n, n});
    QCOMPARE(lineField(B0, "sfdyld"), marks);
    // The detail grid must show the new marks without a requery.
    QCOMPARE(fieldTexts(*f.screen->detail(), "sfdyld"), marks);
    QCOMPARE(lineField(QStringLiteral("TY250101070002"), "sfdyld"), QStringList{n});
    QCOMPARE(QFile::exists(dialog.pdf), confirmed);

    // The N2 filter then shows only the unprinted line when confirmed, or all eight lines when
    // cancelled.
    s.menuItem(QStringLiteral("N2"))->trigger();
    QCOMPARE(f.shownLines(),
             confirmed ? QStringList{"货4"}
                       : QStringList({"货1", "货2", "货3", "货4", "货5", "货6", "货7", "货8"}));
}

// Each stored line and the bill's totals fit, but what the forms collect does not: the print is
// refused before it numbers a line or writes a print table.
void TestLogisticsList::jointFormsRefuseTotalsPastNineDigits()
{
    ListFixture f(currentEngine());
    StoredBill bill{B0, daysAgo(1), "北京站", "李师傅", "京D11111", "P-000", "", {}};
    // Each amount has nine integer digits and fits, but their sum, 1,200,000,000, has ten. The
    // print refuses it with one message and shows no dialog.
    bill.lines = {line("货1", 1, 0, 600000000, 0), line("货2", 1, 0, 0, 600000000)};
    store(bill);
    copyTemplates(f.env);
    ListScreen &s = f.open();
    f.clickBill(0);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B0);
    for (int row = 0; row < 2; ++row)
        QVERIFY(s.grid(QStringLiteral("DBGrid2"))->setChecked(row, true));
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();
    QCOMPARE(f.fake.texts(), QStringList{"应收合计 的数值太大：金额的整数部分最多 9 位！"});
    QVERIFY(f.fake.dialogsShown.isEmpty());
    // The refusal comes before numbering, so both lines keep empty keys and tb_khb stays empty.
    QCOMPARE(lineField(B0, "zdjh"), QStringList(2, QString()));
    QVERIFY(localColumn("select * from tb_khb", "zdjh").isEmpty());
}

void TestLogisticsList::jointFormsNeedATickOfTheCurrentBill()
{
    ListFixture f(currentEngine());
    storePrintedBill();
    copyTemplates(f.env);
    ListScreen &s = f.open();
    QTableView *view = s.grid(QStringLiteral("dbgrid3"))->view();

    // Lines of B0 ticked, then the bill grid moved to B1 with the keyboard: B1 has no tick.
    f.clickBill(0);
    // Three of B0's lines are ticked before the keyboard moves the current bill to B1.
    for (int row = 0; row < 3; ++row)
        QVERIFY(s.grid(QStringLiteral("DBGrid2"))->setChecked(row, true));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B1);
    PrintMarkMode = 0;
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();
    // Only ticks on the current bill count. The message uses the application title, and even this
    // refusal sets PrintMarkMode to 2.
    QCOMPARE(f.fake.texts(), QStringList{"至少钩选一行记录！"});
    QCOMPARE(f.fake.boxes[0].caption, ui::applicationTitle());
    QCOMPARE(PrintMarkMode, 2);
    QVERIFY(f.fake.dialogsShown.isEmpty());
    // Nothing is numbered and no print row is written when the print is refused.
    QCOMPARE(lineField(B0, "zdjh"), QStringList(8, QString()));
    QVERIFY(localColumn("select * from tb_khb", "zdjh").isEmpty());

    // Ticks left on another bill do not make the clicked bill printable either.
    f.fake.clear();
    // Clicking B1 unticks only B1's lines, so B0 keeps its three ticks.
    f.clickBill(1);
    QCOMPARE(s.currentText(QStringLiteral("ddbh")), B1);
    QCOMPARE(ticks(B0).count("True"), 3);
    // The print tests the connection and rebuilds it before its count.
    dbhouse->adoacccon.close();
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();
    QCOMPARE(f.fake.texts(), QStringList{"至少钩选一行记录！"});

    // No line shown: nothing at all, the mode as it was.
    f.fake.clear();
    // An empty list: neither the print nor btnfh2 shows anything, and PrintMarkMode stays at 0.
    f.query(QStringLiteral("无此司机"));
    PrintMarkMode = 0;
    s.menuItem(QStringLiteral("MenuItem33"))->trigger();
    s.button(QStringLiteral("btnfh2"))->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QCOMPARE(PrintMarkMode, 0);
}

// QTEST_MAIN provides main for the test class; the .moc include is needed because the class with
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestLogisticsList)
#include "tst_logistics_list.moc"
