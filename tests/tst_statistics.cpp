/*
 * Exercises six statistics list screens against seeded vehicle-transport data: what each shows on
 * opening, how its criteria boxes filter rows and totals, how bad criteria are refused, and how
 * lookups, date pickers, export, reconnection and closing behave. seed fills trips, pay, return
 * trips with their goods, repairs, parts and lookup tables, with dates counted back from today so
 * the default 90-day window and current-year boxes pick the same rows on any run day. Each test
 * builds a Fixture, which resets the screen registry and seeds a fresh environment, then opens a
 * screen by command, sets boxes and presses a page's query button through query(). The fixture's
 * FakePrompter records message boxes, dialogs and file requests, and answers dialogs with handlers
 * the tests set before running a picker or export.
 */
#include "accounts/formdcpjgys.h"
#include "accounts/formdcwxc.h"
#include "app/screens.h"
#include "common/datepicker.h"
#include "common/listscreen.h"
#include "data/dbhouse.h"
#include "frame/commandregistry.h"
#include "masterdata/lookups.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"
#include "support/listlookups.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The name of the page's button that does what `role` says.
QString buttonName(const ListScreen &screen, int page, ListScreen::Button::Role role)
{
    // Takes the first button of that page with the role; the screen's description, not its
    // widgets, decides which named button a page uses.
    for (const ListScreen::Button &button : screen.description().pages[page].buttons)
        if (button.role == role)
            return button.name;
    // A page without a button of that role gives an empty name.
    return QString();
}

// Computed once at start-up; the seeded nf values and the expected year boxes both read it, so
// they agree.
const int thisYear = QDate::currentDate().year();

// Date-time text as the database keeps it, `days` back from today at the given hour.
QString at(int days, int hour = 10, int minute = 0)
{
    // Seconds are always zero; at(10) is ten days ago at 10:00:00.
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString day(int days)
{
    // Uses the application's own date text, the form the date boxes show, so day() values can be
    // typed into those boxes or compared with them.
    return dateToText(QDate::currentDate().addDays(-days));
}

void trip(TestEnvironment &env,
          const QString &djh,
          const QString &cphm,
          const QString &djrq,
          int nf,
          int yf,
          double zl,
          double yfje,
          double zsrje,
          double zzcje,
          double btllje,
          double gzje)
{
    // The first arg fills %1 to %3 at once, with djrq used for both djrq and drqc; each later
    // single-value arg fills the lowest marker left, so nf lands in %4 and gzje in %11. Numbers go
    // in unquoted as the text arg makes of them.
    env.exec(QStringLiteral("insert into w_ysmxb (djh, cphm, djrq, drqc, nf, yf, zl, yfje, zsrje, "
                            "zzcje, btllje, gzje, hwmc) values ('%1', '%2', '%3', '%3', %4, %5, "
                            "%6, %7, %8, %9, %10, %11, '钢材')")
                 .arg(djh, cphm, djrq)
                 .arg(nf)
                 .arg(yf)
                 .arg(zl)
                 .arg(yfje)
                 .arg(zsrje)
                 .arg(zzcje)
                 .arg(btllje)
                 .arg(gzje));
}

void seed(TestEnvironment &env)
{
    // Three plates with their drivers; the trip, pay, repair and return-trip rows below refer to
    // these plates, and the vehicle lookups offer them back.
    for (const char *vehicle :
         {"('京A12345', '赵师傅')", "('沪B67890', '钱师傅')", "('京C24680', '孙师傅')"})
        env.exec(QStringLiteral("insert into w_clxxb (cphm, czxm) values %1")
                     .arg(QString::fromUtf8(vehicle)));

    // T001 is registered today in the afternoon; T002 has two rows of one trip; T004 lies
    // outside the default 90 days and in last year.
    trip(env, "T001", "京A12345", at(0, 14, 30), thisYear, 3, 10, 1000, 950, 600, 350, 200);
    // T002 has two rows under one number: the trips list shows both, while profit per trip sums
    // them into one row (zl 5 + 2.5, btllje 200 + 200 = 400).
    trip(env, "T002", "京A12345", at(10), thisYear, 3, 5, 500, 500, 300, 200, 100);
    trip(env, "T002", "京A12345", at(10), thisYear, 3, 2.5, 300, 300, 100, 200, 50);
    // Exactly 90 days back, the edge of the default window; it is still listed at opening, so the
    // lower date bound is inclusive.
    trip(env, "T003", "沪B67890", at(90), thisYear, 5, 8, 800, 800, 500, 300, 150);
    // One day past the window and in last year's December; it appears only once the date or year
    // box is cleared.
    trip(env, "T004", "京C24680", at(91), thisYear - 1, 12, 20, 2000, 2000, 1500, 500, 400);

    // With the current year and all months the opening pay list holds P0, P1, P3 and P2, totalling
    // 80 + 200 + 120 + 150 = 550; P4 is last year's.
    const QString pay = QStringLiteral("insert into w_yshzb (djh, nf, yf, cphm, gzje, zhdd) values "
                                       "('%1', %2, %3, '%4', %5, '天津')");
    env.exec(pay.arg("P1").arg(thisYear).arg(3).arg("京A12345").arg(200));
    env.exec(pay.arg("P2").arg(thisYear).arg(3).arg("沪B67890").arg(150));
    env.exec(pay.arg("P3").arg(thisYear).arg(4).arg("京A12345").arg(120));
    env.exec(pay.arg("P4").arg(thisYear - 1).arg(12).arg("京A12345").arg(999));
    // P0 is inserted last but sorts first among 京A12345's rows, which shows the pay list orders by
    // number, not by insertion.
    env.exec(pay.arg("P0").arg(thisYear).arg(4).arg("京A12345").arg(80));

    // The first arg call fills %1 to %6; %10 is filled by the fifth call, after %7 to %9.
    const QString returnTrip = QStringLiteral(
        "insert into w_hchzb (zdtddjh, drq, pcdjh, cphm, khmc, tddjh, sjsl, jsje, wdje, pclb) "
        "values ('%1', '%2', '%3', '%4', '%5', '%6', %7, %8, %9, '%10')");
    // R1 and R2 are outsourced ('外调') and recent, so they make the default list: wdje 2800 + 1400
    // = 4200 and sjsl 30 + 20 = 50.
    env.exec(returnTrip.arg("R1", at(5), "PC-01", "京A12345", "华东钢铁", "TD-01")
                 .arg(30)
                 .arg(3000)
                 .arg(2800)
                 .arg("外调"));
    env.exec(returnTrip.arg("R2", at(1), "PC-02", "沪B67890", "华南物流", "TD-02")
                 .arg(20)
                 .arg(1500)
                 .arg(1400)
                 .arg("外调"));
    // R3 is the fleet's own trip ('自有'); its large amounts would show in any total that let it
    // through.
    env.exec(returnTrip.arg("R3", at(3), "PC-03", "京A12345", "华东钢铁", "TD-03")
                 .arg(50)
                 .arg(9999)
                 .arg(9999)
                 .arg("自有"));
    // R4 is outsourced but 100 days back, so only open dates reach it.
    env.exec(returnTrip.arg("R4", at(100), "PC-04", "京C24680", "华东钢铁", "TD-04")
                 .arg(10)
                 .arg(700)
                 .arg(600)
                 .arg("外调"));
    const QString goods
        = QStringLiteral("insert into w_hcmxb (zdtddjh, wzmc, sjsl) values ('%1', '%2', 1)");
    // R1 has two goods lines and is the first trip of the default list, so these two are what the
    // goods grid shows after opening.
    const QVector<QPair<QString, QString>> lines{
        {"R1", "卷板A"}, {"R1", "卷板B"}, {"R2", "线材"}, {"R3", "盘条"}, {"R4", "型钢"}};
    for (const auto &[returnTripKey, name] : lines)
        env.exec(goods.arg(returnTripKey, name));

    // W1 and W2 fall in the default 90 days (500 + 300 = 800); W3 is 120 days back and from the
    // same shop as W1.
    const QString repair = QStringLiteral(
        "insert into w_wxhzb (djh, drq, cphm, wxcmc, hjje) values ('%1', '%2', '%3', '%4', %5)");
    env.exec(repair.arg("W1", at(2), "京A12345", "东风修理厂").arg(500));
    env.exec(repair.arg("W2", at(20), "沪B67890", "城南汽修").arg(300));
    env.exec(repair.arg("W3", at(120), "京A12345", "东风修理厂").arg(1000));
    // Shops carry pinyin initials, which the shop lookup searches besides the name.
    env.exec("insert into w_wxcmcb (wxcmc, pyzjh) values ('东风修理厂', 'DFXLC')");
    env.exec("insert into w_wxcmcb (wxcmc, pyzjh) values ('城南汽修', 'CNQX')");

    const QString part = QStringLiteral(
        "insert into w_wxmxb (djh, drq, cphm, pjmc, je, gysmc) values ('%1', '%2', '%3', '%4', "
        "%5, '%6')");
    env.exec(part.arg("M1", at(2), "京A12345", "刹车片").arg(240).arg("红星配件"));
    env.exec(part.arg("M2", at(3), "沪B67890", "机油").arg(90).arg("蓝天汽配"));
    // M3 has an empty supplier, yet it must still appear while the supplier box is empty, giving
    // 240 + 90 + 30 = 360.
    env.exec(part.arg("M3", at(4), "京A12345", "滤芯").arg(30).arg(""));
    // 红旗轮胎 supplies no part; it lets a lookup on '红' offer two suppliers.
    for (const char *supplier : {"红星配件", "蓝天汽配", "红旗轮胎"})
        env.exec(QStringLiteral("insert into w_gysmcb (gysmc) values ('%1')")
                     .arg(QString::fromUtf8(supplier)));
}

// One seeded environment and at most one open screen per test; members are built in declaration
// order and destroyed in reverse.
struct Fixture
{
    // env is built in the initializer before the body runs, so seeding finds its database;
    // clearing the registry first gives every fixture the same command table whatever earlier
    // tests registered.
    explicit Fixture(Engine engine)
        : env(engine)
    {
        frame::clearScreenRegistry();
        registerScreens();
        seed(env);
    }

    // Replacing the unique_ptr destroys any screen opened before, so a reference from an earlier
    // open must not be used afterwards. A command whose screen is not a ListScreen casts to null
    // and fails.
    ListScreen &open(const QString &command)
    {
        screen.reset(qobject_cast<ListScreen *>(frame::createScreen(command)));
        if (!screen)
            QTest::qFail("screen not registered", __FILE__, __LINE__);
        // Shown as the active window so focus moves and visibility checks act as they do for a
        // user.
        showActive(screen.get());
        return *screen;
    }

    // Sets the boxes ("Edit1=京A", "cbyf=3") of a page and presses its "查询".
    void query(int page, const QStringList &settings)
    {
        // Each setting is 'name=value'; section(…, 1) runs to the end of the text, so a value may
        // itself contain '=', and an empty value clears the box.
        for (const QString &setting : settings) {
            const QString name = setting.section(QLatin1Char('='), 0, 0);
            const QString value = setting.section(QLatin1Char('='), 1);
            // A combo box of that name takes the text as typed rather than as a chosen item, which
            // is how 'cbyf=12' and the refused '三' reach the screen; any other name must be a line
            // edit.
            if (auto *months = screen->findChild<QComboBox *>(name))
                months->setEditText(value);
            else
                screen->edit(name)->setText(value);
        }
        // Presses the query button of the page passed in, not of the current tab, so page must
        // match the tab the settings belong to.
        screen->button(buttonName(*screen, page, ListScreen::Button::Query))->click();
    }

    Query *list(int page) const { return screen->list(page); }

    // Declared first, so it is built before and destroyed after the prompter and the screen.
    TestEnvironment env;
    FakePrompter fake;
    // Owns the open screen; reset by open and destroyed first.
    std::unique_ptr<ListScreen> screen;
};

// What a page shows as its totals: "footer field" of its grid or "panel n" of its status bar.
QString totalText(ListScreen &screen, int page, const QString &where)
{
    const ListScreen::Page &p = screen.description().pages[page];
    // where is 'footer zl' or 'panel 1': the first word picks the kind, the rest names the footer
    // field or the panel index.
    const QString kind = where.section(QLatin1Char(' '), 0, 0);
    const QString which = where.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String("footer"))
        return screen.grid(p.list.name)->footerText(which);
    // Anything other than 'footer' is read as a status panel; an index that is not a number
    // becomes 0 through toInt.
    return screen.statusPanels(p.statusName)->panelText(which.toInt());
}

// Chooses a row in a lookup dialog; reports the rows it offered and the dialog's class.
FakePrompter::DialogHandler
chooseRow(int row, const QString &field, QStringList *offered, QString *dialogClass = nullptr)
{
    // Captures row, field and both pointers by value; the strings they point to must outlive the
    // dialog run, which the tests' locals do.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<LookupDialog *>(d);
        // A dialog of another type is cancelled without touching offered or dialogClass.
        if (!dialog)
            return int(ui::mrCancel);
        if (dialogClass)
            *dialogClass = QString::fromLatin1(d->metaObject()->className());
        *offered = fieldTexts(*dialog->query(), field);
        dialog->query()->setCurrentRow(row);
        // Selects the row and answers mrYes so the screen copies that row's value into its box.
        return int(ui::mrYes);
    };
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data builds the rows its namesake
// then runs once per row.
class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void screensOpenOnTheirDefaults_data();
    void screensOpenOnTheirDefaults();
    void filtersAndTotals_data();
    void filtersAndTotals();
    void badCriteriaStopTheQuery_data();
    void badCriteriaStopTheQuery();
    void goodsOfTheFirstTripOncePerQuery_data() { addEngineRows(); }
    void goodsOfTheFirstTripOncePerQuery();
    void vehicleLookup_data();
    void vehicleLookup();
    void vehicleLookupFindsNothing();
    void repairShopLookup_data() { addEngineRows(); }
    void repairShopLookup();
    void supplierLookup_data() { addEngineRows(); }
    void supplierLookup();
    void lookupDialogsOwnSearch();
    void repairLookupsOfferWhatTheirDialogsFind_data();
    void repairLookupsOfferWhatTheirDialogsFind();
    void datePickers_data();
    void datePickers();
    void supplierScreenQueriesWhenComingBack();
    void exportWritesTheShownRows_data();
    void exportWritesTheShownRows();
    void exportEndsSilentlyWithoutRows_data();
    void exportEndsSilentlyWithoutRows();
    void lostConnection_data();
    void lostConnection();
    void closingClosesTheQueries_data();
    void closingClosesTheQueries();
};

void TestStatistics::screensOpenOnTheirDefaults_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("defaults"); // name=value after opening
    // from and to are the default 90-day window the date boxes show; year is what the year boxes
    // default to.
    const QString from = day(90), to = day(0), year = QString::number(thisYear);
    // Screens without tabs expect an empty tabs list, which the test turns into a check that the
    // screen has no page control.
    QTest::newRow("trips") << "TFormclyscx"
                           << "Formclyscx"
                           << "车辆运输查询" << QStringList()
                           << QStringList{"Edit1=", "Edit2=" + from, "Edit3=" + to, "Edit6="};
    QTest::newRow("profit")
        << "TFormclllcx"
        << "Formclllcx"
        << "利润查询统计" << QStringList{"车辆运输利润明细", "利润汇总"}
        << QStringList{
               "Edit1=", "Edit2=" + year, "cbyf=所有", "Edit4=", "Edit5=" + year, "cbyf2=所有"};
    QTest::newRow("pay")
        << "TFormsjgzcx"
        << "Formsjgzcx"
        << "按车牌号查询工资" << QStringList{"工资明细", "工资汇总"}
        << QStringList{
               "Edit1=", "Edit2=" + year, "cbyf=所有", "Edit4=", "Edit5=" + year, "cbyf2=所有"};
    QTest::newRow("return trips")
        << "TFormwdhcmx"
        << "Formwdhcmx"
        << "外调回车明细查询" << QStringList()
        << QStringList{"Edit1=", "Edit2=" + from, "Edit3=" + to, "Edit4=", "Edit5=", "Edit6="};
    QTest::newRow("repairs by shop")
        << "TFormclwxcx"
        << "Formclwxcx"
        << "车辆维修查询统计(按车牌号和维修厂)" << QStringList()
        << QStringList{"Edit1=", "Edit2=" + from, "Edit3=" + to, "Edit4="};
    QTest::newRow("repairs by supplier")
        << "TFormclwxcxgys"
        << "Formclwxcxgys"
        << "车辆维修查询(按供应商查询)" << QStringList()
        << QStringList{"Edit1=", "Edit2=" + from, "Edit3=" + to, "Edit4="};
}

void TestStatistics::screensOpenOnTheirDefaults()
{
    QFETCH(QString, command);
    QFETCH(QString, formName);
    QFETCH(QString, caption);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, defaults);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    QCOMPARE(s.objectName(), formName);
    QCOMPARE(s.windowTitle(), caption);
    // A bit test, as the window state may carry other flags besides maximised.
    QVERIFY(s.windowState() & Qt::WindowMaximized);
    for (const QString &setting : defaults) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        // Names starting with cbyf are combo boxes read through their current text; all others are
        // line edits.
        const QString shown = name.startsWith(QLatin1String("cbyf")) ? s.combo(name)->currentText()
                                                                     : s.edit(name)->text();
        // The message names the box and what it showed, so a wrong default is identified at once.
        QVERIFY2(shown == value, qPrintable(name + ": " + shown));
    }
    if (tabs.isEmpty()) {
        QVERIFY(!s.pages());
    } else {
        // Tabbed screens start on their first tab, and only that tab's list is queried on opening.
        QCOMPARE(s.pages()->objectName(), QStringLiteral("pg1"));
        QCOMPARE(s.pages()->currentIndex(), 0);
        for (int tab = 0; tab < tabs.size(); ++tab)
            QCOMPARE(s.pages()->tabText(tab), tabs[tab]);
        // The second tab waits for its own "查询".
        QVERIFY(!f.list(1)->isActive());
        QCOMPARE(s.combo("cbyf")->count(), 13);
        QCOMPARE(s.combo("cbyf")->itemText(12), QStringLiteral("12"));
    }
    // Opening already ran the first page's query with the default boxes.
    QVERIFY(f.list(0)->isActive());
    for (const char *name : {"BitBtn1", "BitBtn5", "BitBtn6"})
        QVERIFY(s.button(QLatin1String(name)));
    QCOMPARE(s.button("BitBtn5")->text(), QStringLiteral("导出Excel"));
    QCOMPARE(s.group("GroupBox1")->title(), QStringLiteral("查询条件"));
    // No message may appear on opening; its text is printed if one did.
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
}

void TestStatistics::filtersAndTotals_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("totals"); // "where=text"
    const QString y = QString::number(thisYear);
    // row supplies each row's name and the engine column, so every row runs on each engine; the
    // test reads its engine back with currentEngine(). Trips opening: T001 to T003, zl 10 + 5 +
    // 2.5 + 8 = 25.5, yfje 2600, gzje 500, btllje 350 + 400 + 300 = 1050, with no footer under
    // djh.
    forEachEngine([&](auto row) {
        // Trips: the last 90 days, today's afternoon included.
        row("trips: opening") << "TFormclyscx" << 0 << QStringList() << "djh"
                              << QStringList{"T001", "T002", "T002", "T003"}
                              << QStringList{"footer zl=25.5",
                                             "footer yfje=2600",
                                             "footer gzje=500",
                                             "footer btllje=1050",
                                             "footer djh="};
        // '京a' matches 京A12345 in part and regardless of case: T001 and both T002 rows, btllje 350
        // + 200 + 200 = 750.
        row("trips: plate ignoring case")
            << "TFormclyscx" << 0 << QStringList{"Edit1=京a"} << "djh"
            << QStringList{"T001", "T002", "T002"} << QStringList{"footer btllje=750"};
        row("trips: exact number") << "TFormclyscx" << 0 << QStringList{"Edit6=T003"} << "djh"
                                   << QStringList{"T003"} << QStringList{"footer zl=8"};
        // The trip number must match whole: 'T00' finds nothing, and no totals are checked.
        row("trips: part of a number") << "TFormclyscx" << 0 << QStringList{"Edit6=T00"} << "djh"
                                       << QStringList() << QStringList();
        // Both bounds on today still take T001 registered at 14:30, so the upper date covers all
        // of its day.
        row("trips: today only") << "TFormclyscx" << 0
                                 << QStringList{"Edit2=" + day(0), "Edit3=" + day(0)} << "djh"
                                 << QStringList{"T001"} << QStringList{"footer yfje=1000"};
        // An empty start means no lower bound: T003 at 90 days and T004 at 91, btllje 300 + 500 =
        // 800.
        row("trips: open start") << "TFormclyscx" << 0 << QStringList{"Edit2=", "Edit3=" + day(90)}
                                 << "djh" << QStringList{"T003", "T004"}
                                 << QStringList{"footer btllje=800"};

        // Profit per trip: rows of one trip are summed.
        row("profit: opening") << "TFormclllcx" << 0 << QStringList() << "djh"
                               << QStringList{"T001", "T002", "T003"}
                               << QStringList{"footer djh=合计：",
                                              "footer yfje=2600",
                                              "footer zzcje=1500",
                                              "footer btllje=1050",
                                              "footer nf="};
        // Profit opening keeps to this year, so T004 is out and T002's rows make one: zzcje 600 +
        // 400 + 500 = 1500, with the caption under djh and nf blank. Month 3 keeps T001 and T002:
        // 350 + 400 = 750.
        row("profit: month 3") << "TFormclllcx" << 0 << QStringList{"cbyf=3"} << "djh"
                               << QStringList{"T001", "T002"} << QStringList{"footer btllje=750"};
        // An empty year with all months brings in T004: 1050 + 500 = 1550.
        row("profit: all years") << "TFormclllcx" << 0 << QStringList{"Edit2=", "cbyf=所有"}
                                 << "djh" << QStringList{"T001", "T002", "T003", "T004"}
                                 << QStringList{"footer btllje=1550"};
        // 'C24' matches only 京C24680; last year's T004 has zsrje 2000.
        row("profit: last year, plate")
            << "TFormclllcx" << 0
            << QStringList{"Edit1=C24", "Edit2=" + QString::number(thisYear - 1)} << "djh"
            << QStringList{"T004"} << QStringList{"footer zsrje=2000"};
        // The second tab takes only its own boxes, whatever the first tab holds.
        row("profit per plate: own boxes")
            << "TFormclllcx" << 1 << QStringList{"Edit1=沪", "cbyf=5", "Edit4=京A", "Edit5=" + y}
            << "cphm" << QStringList{"京A12345"}
            << QStringList{"footer cphm=合计：", "footer expr1003=750", "footer expr1001="};
        // The row before sets tab one to '沪' and month 5, which alone would leave T003, yet it
        // gets 京A12345 with btllje 750, so the second tab reads only Edit4, Edit5 and cbyf2. With
        // its defaults expr1003 totals 750 + 300 = 1050.
        row("profit per plate: opening boxes")
            << "TFormclllcx" << 1 << QStringList() << "cphm" << QStringList{"京A12345", "沪B67890"}
            << QStringList{"footer expr1003=1050"};

        // Pay: details ordered by plate and number, totals in the status bars.
        row("pay: opening") << "TFormsjgzcx" << 0 << QStringList() << "djh"
                            << QStringList{"P0", "P1", "P3", "P2"}
                            << QStringList{"panel 0=合计工资金额", "panel 1=550"};
        // Pay opening puts the caption in panel 0 and the sum in panel 1. Month 4 keeps P0 80 + P3
        // 120 = 200.
        row("pay: month 4") << "TFormsjgzcx" << 0 << QStringList{"cbyf=4"} << "djh"
                            << QStringList{"P0", "P3"} << QStringList{"panel 1=200"};
        // The month is typed as text; with the year box empty, last year's December row P4 is the
        // only match.
        row("pay: typed month") << "TFormsjgzcx" << 0 << QStringList{"cbyf=12", "Edit2="} << "djh"
                                << QStringList{"P4"} << QStringList{"panel 1=999"};
        // No plate matches '粤': the list is empty and the sum shows 0, not blank.
        row("pay: nothing") << "TFormsjgzcx" << 0 << QStringList{"Edit1=粤"} << "djh"
                            << QStringList() << QStringList{"panel 1=0"};
        // The per-plate tab totals the same 550 as the details: 京A12345 400, 沪B67890 150.
        row("pay per plate: opening boxes")
            << "TFormsjgzcx" << 1 << QStringList() << "cphm" << QStringList{"京A12345", "沪B67890"}
            << QStringList{"panel 0=合计工资金额", "panel 1=550"};
        // expr1001 holds each plate's pay for month 3: 京A12345 200, 沪B67890 150.
        row("pay per plate: month 3") << "TFormsjgzcx" << 1 << QStringList{"cbyf2=3"} << "expr1001"
                                      << QStringList{"200", "150"} << QStringList{"panel 1=350"};

        // Return trips: only outsourced ones; the amount total sums wdje, not the jsje of the
        // "外调金额" column.
        row("return trips: opening")
            << "TFormwdhcmx" << 0 << QStringList() << "zdtddjh" << QStringList{"R1", "R2"}
            << QStringList{
                   "panel 0=合计外调金额", "panel 1=4200", "panel 2=合计实际吨数", "panel 3=50"};
        // Opening puts captions in panels 0 and 2 and the wdje and sjsl sums in 1 and 3. '华南'
        // matches the customer in part: R2 alone, 1400 and 20 tons.
        row("return trips: customer")
            << "TFormwdhcmx" << 0 << QStringList{"Edit4=华南"} << "zdtddjh" << QStringList{"R2"}
            << QStringList{"panel 1=1400", "panel 3=20"};
        // 'td-0' matches TD-01 and TD-02 regardless of case; R4's TD-04 matches too but lies
        // outside the dates.
        row("return trips: bill of lading")
            << "TFormwdhcmx" << 0 << QStringList{"Edit5=td-0"} << "zdtddjh"
            << QStringList{"R1", "R2"} << QStringList{"panel 1=4200"};
        // Empty dates lift both bounds: R4 joins, 2800 + 1400 + 600 = 4800, tons 30 + 20 + 10 =
        // 60.
        row("return trips: dispatch order, open dates")
            << "TFormwdhcmx" << 0 << QStringList{"Edit2=", "Edit3=", "Edit6=PC-0"} << "zdtddjh"
            << QStringList{"R1", "R2", "R4"} << QStringList{"panel 1=4800", "panel 3=60"};
        // PC-03 belongs only to R3, an own trip, which no criteria bring in.
        row("return trips: own trip never")
            << "TFormwdhcmx" << 0 << QStringList{"Edit6=PC-03"} << "zdtddjh" << QStringList()
            << QStringList{"panel 1=0", "panel 3=0"};

        // Repairs by shop.
        row("repairs: opening") << "TFormclwxcx" << 0 << QStringList() << "djh"
                                << QStringList{"W1", "W2"}
                                << QStringList{"panel 0=合计维修金额", "panel 1=800"};
        // Opening shows W1 500 + W2 300, W3 being 120 days back. '东风' matches the shop in part;
        // open dates add W3: 500 + 1000 = 1500.
        row("repairs: shop, open dates")
            << "TFormclwxcx" << 0 << QStringList{"Edit2=", "Edit3=", "Edit4=东风"} << "djh"
            << QStringList{"W1", "W3"} << QStringList{"panel 1=1500"};
        // From 10 to 5 days back holds no repair; W1 is 2 and W2 20 days back.
        row("repairs: none in range")
            << "TFormclwxcx" << 0 << QStringList{"Edit2=" + day(10), "Edit3=" + day(5)} << "djh"
            << QStringList() << QStringList{"panel 1=0"};

        // Repair parts by supplier; an empty supplier box keeps parts without a supplier.
        row("parts: opening") << "TFormclwxcxgys" << 0 << QStringList() << "djh"
                              << QStringList{"M1", "M2", "M3"} << QStringList{"panel 1=360"};
        // Opening lists M1 to M3, M3 without supplier included. Only M1 comes from 红星配件.
        row("parts: supplier") << "TFormclwxcxgys" << 0 << QStringList{"Edit4=红星"} << "djh"
                               << QStringList{"M1"} << QStringList{"panel 1=240"};
        // 京A12345's parts: M1 240 + M3 30 = 270.
        row("parts: plate") << "TFormclwxcxgys" << 0 << QStringList{"Edit1=京A"} << "djh"
                            << QStringList{"M1", "M3"} << QStringList{"panel 1=270"};
    });
}

void TestStatistics::filtersAndTotals()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QStringList, settings);
    QFETCH(QString, key);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, totals);
    Fixture f(currentEngine());
    ListScreen &s = f.open(command);
    // The second tab is made current before querying, as a user would.
    if (page > 0)
        s.pages()->setCurrentIndex(page);
    f.query(page, settings);
    // No message box may appear; the last text is printed if one did.
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(fieldTexts(*f.list(page), key), rows);
    for (const QString &total : totals) {
        const QString where = total.section(QLatin1Char('='), 0, 0);
        // Comparing 'where=text' strings puts the failing total's name in the failure message.
        QCOMPARE(where + "=" + totalText(s, page, where), total);
    }
}

void TestStatistics::badCriteriaStopTheQuery_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each value fails conversion before any query runs, and the message quotes it as typed.
    QTest::newRow("month in Chinese") << "TFormclllcx" << 0 << "cbyf"
                                      << "三"
                                      << "'三' 不是有效的整数";
    QTest::newRow("year with a word") << "TFormsjgzcx" << 0 << "Edit2"
                                      << "2025年"
                                      << "'2025年' 不是有效的整数";
    QTest::newRow("trip date") << "TFormclyscx" << 0 << "Edit3"
                               << "2025-13-01"
                               << "'2025-13-01' 不是有效的日期";
    QTest::newRow("ticket date") << "TFormwdhcmx" << 0 << "Edit2"
                                 << "昨天"
                                 << "'昨天' 不是有效的日期";
    // A day February lacks, so dates are checked for real days, not only for their shape.
    QTest::newRow("repair date") << "TFormclwxcxgys" << 0 << "Edit2"
                                 << "2025-02-30"
                                 << "'2025-02-30' 不是有效的日期";
}

void TestStatistics::badCriteriaStopTheQuery()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    f.query(page, {box + "=" + value});
    // The refused value gives exactly one message and leaves the list closed, though opening had
    // run it.
    QCOMPARE(f.fake.texts(), QStringList{message});
    QVERIFY(!f.list(page)->isActive());
    // The totals of the opening query went with its rows.
    const ListScreen::Page &shown = s.description().pages[page];
    // Each panel listed among the page's totals is blank again.
    for (const auto &[panel, field] : shown.totals)
        QCOMPARE(s.statusPanels(shown.statusName)->panelText(panel), QString());
    // Nothing shown, nothing to export.
    s.button(buttonName(s, page, ListScreen::Button::Export))->click();
    // Export finds no open rows: it asks for no file and adds no second message.
    QVERIFY(f.fake.fileRequests.isEmpty());
    QCOMPARE(f.fake.boxes.size(), 1);
}

void TestStatistics::goodsOfTheFirstTripOncePerQuery()
{
    Fixture f(currentEngine());
    ListScreen &s = f.open("TFormwdhcmx");
    QCOMPARE(s.group("GroupBox2")->title(), QStringLiteral("出车物资明细查询"));
    QCOMPARE(s.grid("dbgrid2")->query(), s.detail());
    // The goods of the first trip, in line order.
    QCOMPARE(fieldTexts(*s.detail(), "wzmc"), QStringList({"卷板A", "卷板B"}));
    // The operator moves to the second trip: the goods stay those of the first.
    s.grid("dbgrid1")->view()->setCurrentIndex(s.grid("dbgrid1")->view()->model()->index(1, 0));
    // Moving dbgrid1's current index moves the list's current record to R2.
    QCOMPARE(s.list()->text("zdtddjh"), QStringLiteral("R2"));
    QCOMPARE(fieldTexts(*s.detail(), "wzmc"), QStringList({"卷板A", "卷板B"}));
    // The next query fills them again, for its own first trip.
    f.query(0, {"Edit4=华南"});
    // '华南' leaves R2 first, whose only line is 线材.
    QCOMPARE(fieldTexts(*s.detail(), "wzmc"), QStringList({"线材"}));
    // A query without trips leaves the goods grid empty.
    f.query(0, {"Edit4=", "Edit1=粤"});
    // 'Edit4=' clears the customer box before '粤' is set; no trip matches, yet the goods query is
    // open with no rows.
    QVERIFY(s.detail()->isActive());
    QVERIFY(s.detail()->isEmpty());
    f.query(0, {"Edit1="});
    // Back on the defaults, R1 is first again.
    QCOMPARE(fieldTexts(*s.detail(), "wzmc"), QStringList({"卷板A", "卷板B"}));
    // A refused query leaves no goods of an earlier one.
    f.query(0, {"Edit2=昨天"});
    // The bad date closes the goods query too; texts holds only this message, so no earlier query
    // showed one.
    QVERIFY(!s.detail()->isActive());
    QCOMPARE(f.fake.texts(), QStringList{"'昨天' 不是有效的日期"});
}

void TestStatistics::vehicleLookup_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("focusAfter"); // empty: stays in the box
    forEachEngine([](auto row) {
        row("trips") << "TFormclyscx" << 0 << "Edit1"
                     << "BitBtn9"
                     << "Edit2";
        row("profit per trip") << "TFormclllcx" << 0 << "Edit1"
                               << "BitBtn7"
                               << "Edit2";
        row("profit per plate") << "TFormclllcx" << 1 << "Edit4"
                                << "BitBtn8"
                                << "Edit5";
        row("pay per plate") << "TFormsjgzcx" << 1 << "Edit4"
                             << "BitBtn8"
                             << "Edit5";
        // Both repair screens keep focus in the plate box after a choice.
        row("repairs") << "TFormclwxcx" << 0 << "Edit1"
                       << "BitBtn4"
                       << "";
        row("parts") << "TFormclwxcxgys" << 0 << "Edit1"
                     << "BitBtn4"
                     << "";
    });
}

void TestStatistics::vehicleLookup()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, focusAfter);
    Fixture f(currentEngine());
    ListScreen &s = f.open(command);
    if (page > 0)
        s.pages()->setCurrentIndex(page);
    QLineEdit *plate = s.edit(box);
    // '京' matches two of the three plates; row 1 of the dialog is 京C24680.
    plate->setText(QStringLiteral("京"));
    plate->setFocus();
    QStringList offered;
    QString dialogClass;
    // chooseRow writes into offered and dialogClass when the dialog runs.
    f.fake.onDialog(chooseRow(1, "cphm", &offered, &dialogClass));
    s.picker(button)->run();
    QCOMPARE(offered, QStringList({"京A12345", "京C24680"}));
    QCOMPARE(dialogClass, QStringLiteral("TFormdcld"));
    QCOMPARE(plate->text(), QStringLiteral("京C24680"));
    // Focus moves to the box named by focusAfter, or stays in the plate box.
    QCOMPARE(QApplication::focusWidget(), focusAfter.isEmpty() ? plate : s.edit(focusAfter));
    // The vehicle query the dialog used is closed again after the lookup.
    QVERIFY(!dbhouse->qdcty->isActive());

    // A cancelled choice leaves the box as typed.
    plate->setText(QStringLiteral("沪"));
    // mrNo answers the dialog as cancelled, after the box was set to '沪'.
    f.fake.onDialog([](QDialog *) { return int(ui::mrNo); });
    s.picker(button)->run();
    QCOMPARE(plate->text(), QStringLiteral("沪"));
    QVERIFY(!dbhouse->qdcty->isActive());
    // Neither the choice nor the cancel shows a message.
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestStatistics::vehicleLookupFindsNothing()
{
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open("TFormclyscx");
    s.edit("Edit1")->setText(QStringLiteral("粤"));
    s.edit("Edit1")->setFocus();
    // No handler is set: nothing matches, so the picker shows one message under the application
    // title and opens no dialog.
    s.picker("BitBtn9")->run();
    QCOMPARE(f.fake.texts(), QStringList{"没有查询到您需要的记录！"});
    QCOMPARE(f.fake.boxes[0].caption, ui::applicationTitle());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(s.edit("Edit1")->text(), QStringLiteral("粤"));
    QVERIFY(!dbhouse->qdcty->isActive());
    // The return-trip screen has no lookup on its plate box.
    ListScreen &r = f.open("TFormwdhcmx");
    // open destroyed the trips screen, so s is not used from here on.
    QVERIFY(!r.findChild<PickerButton *>("BitBtn9"));
    // Only two pickers, none of them named BitBtn9.
    QCOMPARE(r.findChildren<PickerButton *>().size(), 2);
}

void TestStatistics::repairShopLookup()
{
    Fixture f(currentEngine());
    ListScreen &s = f.open("TFormclwxcx");
    QLineEdit *shop = s.edit("Edit4");
    // Found by pinyin initials, typed in lower case.
    shop->setText(QStringLiteral("cnq"));
    shop->setFocus();
    QStringList offered;
    QString dialogClass;
    // Row 0 of the one match.
    f.fake.onDialog(chooseRow(0, "wxcmc", &offered, &dialogClass));
    s.picker("BitBtn2")->run();
    QCOMPARE(offered, QStringList{"城南汽修"});
    QCOMPARE(dialogClass, QStringLiteral("TFormdcwxc"));
    QCOMPARE(shop->text(), QStringLiteral("城南汽修"));
    QVERIFY(!dbhouse->qty->isActive());
    // ... and by name.
    shop->setText(QStringLiteral("修"));
    // No dialogClass pointer this time; offered is overwritten.
    f.fake.onDialog(chooseRow(1, "wxcmc", &offered));
    // '修' matches both shop names; row 1 is 城南汽修, which the box already held.
    s.picker("BitBtn2")->run();
    QCOMPARE(offered, QStringList({"东风修理厂", "城南汽修"}));
    QCOMPARE(shop->text(), QStringLiteral("城南汽修"));
    // The chosen shop filters the list.
    f.query(0, {"Edit2=", "Edit4=" + shop->text()});
    // With the start date cleared and the chosen shop, only W2 matches.
    QCOMPARE(fieldTexts(*s.list(), "djh"), QStringList{"W2"});

    shop->setText(QStringLiteral("无此厂"));
    // The earlier handler is still set but no dialog opens: one message appears and the dialog
    // count stays at the two earlier runs.
    s.picker("BitBtn2")->run();
    QCOMPARE(f.fake.texts(), QStringList{"没有查询到您需要的记录！"});
    QCOMPARE(f.fake.dialogsShown.size(), 2);
    QCOMPARE(shop->text(), QStringLiteral("无此厂"));
    QVERIFY(!dbhouse->qty->isActive());
}

void TestStatistics::supplierLookup()
{
    Fixture f(currentEngine());
    ListScreen &s = f.open("TFormclwxcxgys");
    QLineEdit *supplier = s.edit("Edit4");
    supplier->setText(QStringLiteral("红"));
    supplier->setFocus();
    QStringList offered;
    QString dialogClass;
    // '红' matches 红旗轮胎 and 红星配件, offered in that order; row 1 is 红星配件.
    f.fake.onDialog(chooseRow(1, "gysmc", &offered, &dialogClass));
    s.picker("BitBtn2")->run();
    QCOMPARE(offered, QStringList({"红旗轮胎", "红星配件"}));
    QCOMPARE(dialogClass, QStringLiteral("TFormdcpjgys"));
    QCOMPARE(supplier->text(), QStringLiteral("红星配件"));
    QVERIFY(!dbhouse->qty->isActive());

    supplier->setText(QStringLiteral("汽配"));
    // Cancelled: the typed text stays and no message appears, though '汽配' would match.
    f.fake.onDialog([](QDialog *) { return int(ui::mrNo); });
    s.picker("BitBtn2")->run();
    QCOMPARE(supplier->text(), QStringLiteral("汽配"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestStatistics::lookupDialogsOwnSearch()
{
    // The fixture comes first, so the database exists for the dialogs and is destroyed after them.
    Fixture f(Engine::SQLite);
    struct Expected
    {
        const char *formName, *caption, *prompt, *field, *title, *search;
        QStringList found;
    };
    // 'dfx' finds 东风修理厂 by its initials DFXLC, typed in lower case.
    const Expected shops{
        "Formdcwxc", "维修厂查询", "请输入维修厂名", "wxcmc", "维修厂名称", "dfx", {"东风修理厂"}};
    const Expected suppliers{"Formdcpjgys",
                             "配件供应商查询",
                             "请输入供应商",
                             "gysmc",
                             "供应商名称",
                             "汽配",
                             {"蓝天汽配"}};
    TFormdcwxc shopDialog;
    TFormdcpjgys supplierDialog;
    // Both dialogs go through the same LookupDialog checks.
    const QVector<QPair<LookupDialog *, Expected>> dialogs{{&shopDialog, shops},
                                                           {&supplierDialog, suppliers}};
    for (const auto &[dialog, expected] : dialogs) {
        QCOMPARE(dialog->objectName(), QLatin1String(expected.formName));
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8(expected.caption));
        QCOMPARE(dialog->Label1->text(), QString::fromUtf8(expected.prompt));
        QCOMPARE(dialog->GroupBox1->title(), QStringLiteral("查询条件"));
        QCOMPARE(dialog->acceptButton->text(), QStringLiteral("选择"));
        QCOMPARE(dialog->cancelButton->text(), QStringLiteral("取消"));
        QCOMPARE(dialog->searchButton->objectName(), QStringLiteral("BitBtn1"));
        // Both dialogs search through the shared dbhouse->qty query.
        QCOMPARE(dialog->query(), dbhouse->qty);
        QCOMPARE(dialog->DBGrid1->columns().size(), 1);
        QCOMPARE(dialog->DBGrid1->columns()[0].field, QLatin1String(expected.field));
        QCOMPARE(dialog->DBGrid1->columns()[0].title, QString::fromUtf8(expected.title));

        dialog->Edit1->setText(QString::fromUtf8(expected.search));
        dialog->searchButton->click();
        QCOMPARE(fieldTexts(*dbhouse->qty, expected.field), expected.found);
        // An emptied list cannot be chosen from; cancel closes with 7.
        dialog->Edit1->setText(QStringLiteral("无此名称"));
        dialog->searchButton->click();
        QVERIFY(dbhouse->qty->isEmpty());
        // Choosing from an empty list does not close the dialog: its result stays 0.
        dialog->acceptButton->click();
        QCOMPARE(dialog->result(), 0);
        dialog->cancelButton->click();
        QCOMPARE(dialog->result(), int(ui::mrNo));
    }
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestStatistics::repairLookupsOfferWhatTheirDialogsFind_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // in any order
    forEachEngine([](auto row) {
        row("shop by pinyin initials") << "TFormclwxcx"
                                       << "dfx" << QStringList{"东风修理厂"};
        row("shop by name") << "TFormclwxcx"
                            << "修" << QStringList{"东风修理厂", "城南汽修"};
        // A typed '%' or '_' matches no name, so neither acts as a wildcard in either search.
        row("shop, a wildcard typed") << "TFormclwxcx"
                                      << "%" << QStringList{};
        // An empty text offers every supplier.
        row("every supplier") << "TFormclwxcxgys"
                              << "" << QStringList{"红旗轮胎", "红星配件", "蓝天汽配"};
        row("supplier by name") << "TFormclwxcxgys"
                                << "汽配" << QStringList{"蓝天汽配"};
        row("supplier, a wildcard typed") << "TFormclwxcxgys"
                                          << "_" << QStringList{};
    });
}

// Each repair screen offers its fourth box's values through its lookup's own search.
void TestStatistics::repairLookupsOfferWhatTheirDialogsFind()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    Fixture f(currentEngine());
    ListScreen &s = f.open(command);
    // Only the repair-shop command uses the shop dialog and field; the other command here is the
    // parts screen.
    const bool shops = command == QLatin1String("TFormclwxcx");
    std::unique_ptr<LookupDialog> dialog;
    if (shops)
        dialog = std::make_unique<TFormdcwxc>();
    else
        dialog = std::make_unique<TFormdcpjgys>();
    const QString field = shops ? QStringLiteral("wxcmc") : QStringLiteral("gysmc");
    const LookupRows rows = offeredAndFound(s, f.fake, "Edit4", "BitBtn2", *dialog, field, text);
    // The screen's picker must offer the same rows in the same order as the dialog's own search
    // for that text.
    QCOMPARE(rows.offered, rows.found);
    QStringList sorted = rows.found;
    sorted.sort();
    // Sorting both sides makes the expected list order-free.
    found.sort();
    QCOMPARE(sorted, found);
    // Only an empty result shows the not-found message.
    QCOMPARE(f.fake.texts(),
             found.isEmpty() ? QStringList{"没有查询到您需要的记录！"} : QStringList());
    QVERIFY(!dbhouse->qty->isActive());
}

void TestStatistics::datePickers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("focusAfter"); // empty: stays in the box
    QTest::newRow("trips from") << "TFormclyscx"
                                << "BitBtn7"
                                << "Edit2"
                                << "Edit3";
    QTest::newRow("trips to") << "TFormclyscx"
                              << "BitBtn8"
                              << "Edit3"
                              << "Edit6";
    QTest::newRow("return trips to") << "TFormwdhcmx"
                                     << "BitBtn8"
                                     << "Edit3"
                                     << "Edit4";
    QTest::newRow("repairs from") << "TFormclwxcx"
                                  << "BitBtn7"
                                  << "Edit2"
                                  << "Edit3";
    QTest::newRow("repairs to") << "TFormclwxcx"
                                << "BitBtn8"
                                << "Edit3"
                                << "";
}

void TestStatistics::datePickers()
{
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, focusAfter);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    s.edit(box)->setFocus();
    // The handler treats the dialog as a TBrDateForm, picks 4 March 2025 and answers OK.
    f.fake.onDialog([](QDialog *d) {
        static_cast<TBrDateForm *>(d)->Calendar->setSelectedDate(QDate(2025, 3, 4));
        return int(ui::mrOk);
    });
    s.picker(button)->run();
    // The box shows the picked date as yyyy-MM-dd.
    QCOMPARE(s.edit(box)->text(), QStringLiteral("2025-03-04"));
    QCOMPARE(QApplication::focusWidget(), s.edit(focusAfter.isEmpty() ? box : focusAfter));
    // Closed with "关闭": the box keeps its date.
    f.fake.onDialog([](QDialog *) { return int(ui::mrCancel); });
    s.picker(button)->run();
    QCOMPARE(s.edit(box)->text(), QStringLiteral("2025-03-04"));
}

void TestStatistics::supplierScreenQueriesWhenComingBack()
{
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open("TFormclwxcxgys");
    // The opening query lists M1, M2 and M3.
    QCOMPARE(s.list()->recordCount(), 3);
    s.edit("Edit1")->setFocus();
    // M4 is added straight to the table, one day back on 京A12345 for 10, so only a new query can
    // show it.
    f.env.exec(QStringLiteral("insert into w_wxmxb (djh, drq, cphm, je) values ('M4', '%1', "
                              "'京A12345', 10)")
                   .arg(at(1)));
    // Moving between the criteria boxes runs nothing.
    s.edit("Edit2")->setFocus();
    // Moving from Edit1 to Edit2 left the list as it was.
    QCOMPARE(s.list()->recordCount(), 3);
    // Into the grid and back into a criteria box: the list is queried again.
    s.grid("dbgrid1")->view()->setFocus();
    QCOMPARE(s.list()->recordCount(), 3);
    s.edit("Edit4")->setFocus();
    // Entering a criteria box from the grid reruns the query: M4 appears and the sum becomes 360 +
    // 10 = 370.
    QCOMPARE(s.list()->recordCount(), 4);
    QCOMPARE(s.statusPanels("sb1")->panelText(1), QStringLiteral("370"));

    // The repair-shop screen does not.
    ListScreen &shops = f.open("TFormclwxcx");
    f.env.exec(QStringLiteral("insert into w_wxhzb (djh, drq, cphm, hjje) values ('W4', '%1', "
                              "'京A12345', 10)")
                   .arg(at(1)));
    shops.grid("dbgrid1")->view()->setFocus();
    shops.edit("Edit1")->setFocus();
    // W4 lies in the window, yet the list still holds W1 and W2, so no query ran.
    QCOMPARE(shops.list()->recordCount(), 2);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestStatistics::exportWritesTheShownRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("file"); // as written (the second filter of the grid export is text)
    QTest::addColumn<QString>("message"); // after writing
    // The grid-file export ends with '导出成功' plus two spaces; the other screens use a different
    // text.
    QTest::newRow("trips to a grid file") << "TFormclyscx" << 0 << "out.txt"
                                          << "导出成功  ";
    QTest::newRow("profit per plate") << "TFormclllcx" << 1 << "out.txt"
                                      << "导出成功  ";
    QTest::newRow("pay per plate") << "TFormsjgzcx" << 1 << "out.xls"
                                   << "数据导出完毕！";
    QTest::newRow("return trips") << "TFormwdhcmx" << 0 << "out.xls"
                                  << "数据导出完毕！";
    QTest::newRow("repairs") << "TFormclwxcx" << 0 << "out.xls"
                             << "数据导出完毕！";
    QTest::newRow("parts") << "TFormclwxcxgys" << 0 << "out.xls"
                           << "数据导出完毕！";
}

void TestStatistics::exportWritesTheShownRows()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    // The second tab has no rows until its own query, so it is run with its defaults first.
    if (page > 0) {
        s.pages()->setCurrentIndex(page);
        f.query(page, {});
    }
    QTemporaryDir dir;
    // The file is chosen as 'out' in a temporary directory; the export adds the suffix the data
    // row expects.
    f.fake.onFile(dir.filePath("out"), 1);
    s.button(buttonName(s, page, ListScreen::Button::Export))->click();
    // A written, non-empty file shows rows were exported; the last message is printed otherwise.
    QVERIFY2(QFileInfo(dir.filePath(file)).size() > 0, qPrintable(f.fake.lastText()));
    QCOMPARE(f.fake.texts(), QStringList{message});
    // One path is recorded as opened after writing.
    QCOMPARE(f.fake.openedPaths.size(), 1);
}

void TestStatistics::exportEndsSilentlyWithoutRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::newRow("trips") << "TFormclyscx" << 0 << "Edit1";
    QTest::newRow("profit per trip") << "TFormclllcx" << 0 << "Edit1";
    QTest::newRow("profit per plate") << "TFormclllcx" << 1 << "Edit4";
    QTest::newRow("pay") << "TFormsjgzcx" << 0 << "Edit1";
    QTest::newRow("pay per plate") << "TFormsjgzcx" << 1 << "Edit4";
    QTest::newRow("return trips") << "TFormwdhcmx" << 0 << "Edit1";
    QTest::newRow("repairs") << "TFormclwxcx" << 0 << "Edit1";
    QTest::newRow("parts") << "TFormclwxcxgys" << 0 << "Edit1";
}

void TestStatistics::exportEndsSilentlyWithoutRows()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(QString, box);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    QPushButton *exportButton = s.button(buttonName(s, page, ListScreen::Button::Export));
    if (page > 0) {
        // Not queried yet: the tab's query is closed.
        exportButton->click();
        QVERIFY(f.fake.fileRequests.isEmpty());
    }
    // No plate matches '无此车', so the query runs and stays open but empty.
    f.query(page, {box + "=无此车"});
    QVERIFY(f.list(page)->isActive());
    exportButton->click();
    // Export of an open, empty list ends with no file request and no message.
    QVERIFY(f.fake.fileRequests.isEmpty());
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestStatistics::lostConnection_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    forEachEngine([](auto row) {
        row("trips") << "TFormclyscx" << 0;
        row("profit per plate") << "TFormclllcx" << 1;
        row("pay") << "TFormsjgzcx" << 0;
        row("return trips") << "TFormwdhcmx" << 0;
        row("repairs") << "TFormclwxcx" << 0;
        row("parts") << "TFormclwxcxgys" << 0;
    });
}

void TestStatistics::lostConnection()
{
    QFETCH(QString, command);
    QFETCH(int, page);
    Fixture f(currentEngine());
    f.open(command);
    // The shared connection is closed after the opening query and before the next.
    dbhouse->adoacccon.close();
    // Every screen's query rebuilds a closed connection through the data layer.
    f.query(page, {});
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    // The query shows rows, so it reached the database again.
    QVERIFY(!f.list(page)->isEmpty());
}

void TestStatistics::closingClosesTheQueries_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("closeButton");
    QTest::newRow("trips") << "TFormclyscx"
                           << "BitBtn6";
    QTest::newRow("profit, second tab") << "TFormclllcx"
                                        << "BitBtn4";
    QTest::newRow("pay") << "TFormsjgzcx"
                         << "BitBtn6";
    QTest::newRow("return trips") << "TFormwdhcmx"
                                  << "BitBtn6";
    QTest::newRow("repairs") << "TFormclwxcx"
                             << "BitBtn6";
}

void TestStatistics::closingClosesTheQueries()
{
    QFETCH(QString, command);
    QFETCH(QString, closeButton);
    Fixture f(Engine::SQLite);
    ListScreen &s = f.open(command);
    QVector<Query *> used;
    // Each page is queried, so a second tab's list is open too, and each page's detail query,
    // where there is one, is collected with it.
    for (int page = 0; page < s.description().pages.size(); ++page) {
        f.query(page, {});
        used << f.list(page);
        if (Query *lines = s.detail(page))
            used << lines;
    }
    for (Query *query : used)
        QVERIFY(query->isActive());
    // Closing hides the screen and must leave every collected query closed; a failure names the
    // query by its object name.
    s.button(closeButton)->click();
    QVERIFY(!s.isVisible());
    for (Query *query : used)
        QVERIFY2(!query->isActive(), qPrintable(query->objectName()));
    QVERIFY(f.fake.boxes.isEmpty());
}

// Creates the application object the widgets need and runs every test slot.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
