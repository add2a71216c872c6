/*
 * A Qt Test suite for DataGrid covering number formatting, typed and multi-key sorting, sorting by
 * title clicks, plain mode, footer sums and placement, a write-through check column, the visible
 * column list, searching, Enter navigation, and column widths with tooltips. Most cases build a
 * BillGrid. It seeds five rows into dd_ckhzb, opens the shared named dataset "qrkhzcx" ordered by
 * ddbh, and then gives the grid its columns before the query. Tests later reopen or close that
 * same dataset through openBills or the query, and then check that the grid, the footer and the
 * current row follow.
 */
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/grid/cellwidths.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/displayformat.h"
#include "platform/grid/gridfooterbar.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QtTest>

namespace {

// One seeded row. Each field is bound by name to the dd_ckhzb column of the same name in
// seedBills.
struct Bill
{
    const char *ddbh;
    const char *khmc;
    double sl;
    double yfje;
    QDate drq;
    bool sfxz;
};

// Query order is by ddbh; every sort below gives another order.
const Bill bills[] = {
    {"TY001", "上海", 10, 100.5, {2026, 1, 5}, false},
    {"TY002", "北京", 2, 20.25, {2025, 12, 31}, true},
    {"TY003", "安庆", 9, 0.125, {2026, 1, 10}, false},
    {"TY004", "天津", 100, 1000, {2025, 6, 1}, false},
    {"TY005", "北京", 9, 0, {2025, 7, 1}, false},
};

// Inserts every entry of bills through one Query on dbhouse->adoacccon. On each pass the SQL is
// set again, then each parameter is bound from that entry before executing.
void seedBills()
{
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    for (const Bill &bill : bills) {
        q->setSql("insert into dd_ckhzb (ddbh, khmc, sl, yfje, drq, sfxz) "
                  "values (:ddbh, :khmc, :sl, :yfje, :drq, :sfxz)");
        q->setText("ddbh", QString::fromUtf8(bill.ddbh));
        q->setText("khmc", QString::fromUtf8(bill.khmc));
        q->setFloat("sl", bill.sl);
        q->setFloat("yfje", bill.yfje);
        q->setDate("drq", bill.drq);
        q->setBool("sfxz", bill.sfxz);
        q->execute();
    }
}

// Closes and reopens the shared dataset, so a grid already attached to it sees the new rows. The
// condition is spliced in before the ordering, so it must be empty or a full clause. For example,
// "where sl < 10" yields "select * from dd_ckhzb where sl < 10 order by ddbh".
void openBills(const QString &condition = QString())
{
    Query *q = testDataset(QStringLiteral("qrkhzcx"));
    q->close();
    q->setSql("select * from dd_ckhzb " + condition + " order by ddbh ");
    q->open();
}

// Six columns given as field, title, width, footer and cell format. Tests rely on these positions:
// khmc is column 1 (hidden in some cases), sl is column 2 (its header is read at index 2), and
// sfxz is last at 5. ddbh gets a fixed footer label, sl a plain sum, and yfje a grouped sum plus a
// two-place cell format.
QVector<GridColumn> billColumns()
{
    return {
        {"ddbh", "物流单号", 90, GridFooter::label("合计：")},
        {"khmc", "车牌号", 80},
        {"sl", "件数", 60, GridFooter::sum()},
        {"yfje", "运费", 80, GridFooter::sum("#,##0.00"), "0.00"},
        {"drq", "日期", 90},
        {"sfxz", "选择", 40},
    };
}

// Reads ddbh row by row through the proxy, so the list is in display order after any sort, not
// query order.
QStringList shownNumbers(const DataGrid &grid)
{
    QStringList numbers;
    for (int row = 0; row < grid.proxy()->rowCount(); ++row)
        numbers << grid.cellText(row, "ddbh");
    return numbers;
}

// Clicks the middle of the field's header section. sectionViewportPosition accounts for horizontal
// scrolling, but the grid must be shown and sized so that the section is on screen.
void clickTitle(DataGrid &grid, const QString &field, Qt::KeyboardModifiers modifiers = {})
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const int column = grid.columnIndex(field);
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

// A grid over the seeded bills, set up as a list screen sets up its grid.
struct BillGrid
{
    // Members are built in declaration order, so env exists before grid is constructed and
    // outlives it. The body then seeds, opens and attaches in that order.
    explicit BillGrid(Engine engine = Engine::SQLite,
                      DataGrid::Mode mode = DataGrid::Mode::List,
                      const QVector<GridColumn> &columns = billColumns())
        : env(engine)
        , grid(nullptr, mode)
    {
        seedBills();
        openBills();
        grid.setColumns(columns);
        grid.setQuery(testDataset(QStringLiteral("qrkhzcx")));
    }
    TestEnvironment env;
    DataGrid grid;
};

} // namespace

// Each private slot is one test case. A slot named with _data supplies the rows that QFETCH reads
// in the slot of the same base name.
class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void formatNumber_data();
    void formatNumber();
    void sortsByType_data();
    void sortsByType();
    void titleClicksNumberAndKeepCurrentRow();
    void plainGridNeitherNumbersNorSorts();
    void footerSumsAndTexts();
    void footerFollowsColumns();
    // The rows come from addEngineRows; the test body picks its engine with currentEngine().
    void checkColumnWritesThrough_data() { addEngineRows(); }
    void checkColumnWritesThrough();
    void visibleColumnsForExports();
    void findNext();
    void findDialog();
    void enterMovesLikeTab();
    void columnsShowWhatTheyHoldUpToTheWidest();
};

// The rows pin rounding half away from zero. 2.675, stored just below in binary, still gives
// "2.68". 999.995 carries into "1000.00". -1234.5 with no places gives "-1,235". -0.001 gives
// "0.00" without a minus sign. "0.##" drops trailing zeros, and an empty format gives general
// output.
void TestGrid::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("general") << 12.5 << ""
                             << "12.5";
    QTest::newRow("two places") << 1120.875 << "0.00"
                                << "1120.88";
    QTest::newRow("half up from binary below") << 2.675 << "0.00"
                                               << "2.68";
    QTest::newRow("carry into integer") << 999.995 << "0.00"
                                        << "1000.00";
    QTest::newRow("padding") << 3.0 << "0.00"
                             << "3.00";
    QTest::newRow("zero") << 0.0 << "0.00"
                          << "0.00";
    QTest::newRow("grouping") << 1234567.5 << "#,##0.00"
                              << "1,234,567.50";
    QTest::newRow("negative grouping") << -1234.5 << "#,##0"
                                       << "-1,235";
    QTest::newRow("small grouping") << 12.0 << "#,##0.00"
                                    << "12.00";
    QTest::newRow("negative to zero") << -0.001 << "0.00"
                                      << "0.00";
    QTest::newRow("integer half away") << 0.5 << "0"
                                       << "1";
    QTest::newRow("optional places") << 3.1 << "0.##"
                                     << "3.1";
    QTest::newRow("optional places none") << 3.0 << "0.##"
                                          << "3";
    QTest::newRow("large") << 123456789012.0 << "#,##0"
                           << "123,456,789,012";
    QTest::newRow("tiny") << 1e-20 << "0.00"
                          << "0.00";
}

void TestGrid::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The leading :: calls the free formatNumber rather than this slot of the same name.
    QCOMPARE(::formatNumber(value, format), expected);
}

// The row lambda returns the address of the new row after the engine is added, so each line can
// dereference it and stream the rest. Worked example for sl ascending: values 10, 2, 9, 100, 9
// give TY002, TY003, TY005, TY001, TY004, with the two 9s staying in query order. For khmc then sl
// descending, the 北京 tie puts TY005 (9) before TY002 (2).
void TestGrid::sortsByType_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("thenField");
    QTest::addColumn<QStringList>("expected");
    for (Engine engine : testEngines()) {
        const QString name = engineName(engine);
        auto row = [&](const char *what) {
            return &(QTest::newRow(qPrintable(name + ": " + what)) << int(engine));
        };
        *row("numbers ascending") << "sl" << int(Qt::AscendingOrder) << QString()
                                  << QStringList{"TY002", "TY003", "TY005", "TY001", "TY004"};
        *row("numbers descending") << "yfje" << int(Qt::DescendingOrder) << QString()
                                   << QStringList{"TY004", "TY001", "TY002", "TY003", "TY005"};
        *row("dates") << "drq" << int(Qt::AscendingOrder) << QString()
                      << QStringList{"TY004", "TY005", "TY002", "TY001", "TY003"};
        // Pinyin order: an, bei, shang, tian; ties keep the query's order.
        *row("chinese text") << "khmc" << int(Qt::AscendingOrder) << QString()
                             << QStringList{"TY003", "TY002", "TY005", "TY001", "TY004"};
        *row("text then number") << "khmc" << int(Qt::AscendingOrder) << "sl"
                                 << QStringList{"TY003", "TY005", "TY002", "TY001", "TY004"};
        *row("ticks") << "sfxz" << int(Qt::DescendingOrder) << QString()
                      << QStringList{"TY002", "TY001", "TY003", "TY004", "TY005"};
    }
}

void TestGrid::sortsByType()
{
    QFETCH(int, engine);
    QFETCH(QString, field);
    QFETCH(int, order);
    QFETCH(QString, thenField);
    QFETCH(QStringList, expected);
    // The engine travels through the data table as an int and is cast back here.
    BillGrid fixture{Engine(engine)};
    DataGrid &grid = fixture.grid;
    // The true argument adds thenField as a further key behind the first sort instead of replacing
    // it.
    grid.sortBy(field, Qt::SortOrder(order));
    if (!thenField.isEmpty())
        grid.sortBy(thenField, Qt::DescendingOrder, true);
    QCOMPARE(shownNumbers(grid), expected);
    // Row numbers follow the display order.
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(grid.rowNumberText(row), QString::number(row + 1));
}

// Query row 2 is TY003. After the ascending sl click it shows at display row 1, and after the
// descending click at row 2. Setting display row 0 (TY004) moves the query to row 3. q->first()
// (TY001, query row 0) lands on display row 1 of the descending order. With khmc then Ctrl+sl, the
// header marks sl as the second key with "▲2".
void TestGrid::titleClicksNumberAndKeepCurrentRow()
{
    BillGrid fixture;
    DataGrid &grid = fixture.grid;
    Query *q = grid.query();
    grid.resize(700, 300);
    grid.show();

    q->setCurrentRow(2); // TY003
    clickTitle(grid, "sl");
    QCOMPARE(shownNumbers(grid), QStringList({"TY002", "TY003", "TY005", "TY001", "TY004"}));
    // Header section 2 is the sl column from billColumns; its title gains the sort arrow.
    QVERIFY(grid.proxy()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString().endsWith("▲"));
    // Sorting keeps the same record current, in the grid and in the query.
    QCOMPARE(q->currentRow(), 2);
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    QCOMPARE(grid.rowNumberText(1), QStringLiteral("2"));

    clickTitle(grid, "sl"); // again: descending
    QCOMPARE(shownNumbers(grid), QStringList({"TY004", "TY001", "TY003", "TY005", "TY002"}));
    QVERIFY(grid.proxy()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString().endsWith("▼"));
    QCOMPARE(grid.view()->currentIndex().row(), 2);

    // The grid's row moves the query's row ...
    grid.view()->setCurrentIndex(grid.proxy()->index(0, 1));
    QCOMPARE(q->currentRow(), 3);
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY004"));
    // ... and the query's row moves the grid's.
    q->first();
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    QCOMPARE(grid.currentQueryRow(), 0);

    // Ctrl+click adds a second sort column.
    clickTitle(grid, "khmc");
    clickTitle(grid, "sl", Qt::ControlModifier);
    QCOMPARE(shownNumbers(grid), QStringList({"TY003", "TY002", "TY005", "TY001", "TY004"}));
    QVERIFY(grid.proxy()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString().endsWith("▲2"));

    // Reopening the query shows its own order again, first row current.
    QVERIFY_SQL(q->open());
    QCOMPARE(shownNumbers(grid), QStringList({"TY001", "TY002", "TY003", "TY004", "TY005"}));
    QCOMPARE(grid.proxy()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("件数"));
    QCOMPARE(grid.view()->currentIndex().row(), 0);
    QCOMPARE(grid.rowNumberText(4), QStringLiteral("5"));
}

// In Plain mode a title click leaves query order, the number column shows only "▶" on the current
// row, and Return does not move the current cell.
void TestGrid::plainGridNeitherNumbersNorSorts()
{
    BillGrid fixture(Engine::SQLite, DataGrid::Mode::Plain);
    DataGrid &grid = fixture.grid;
    grid.resize(700, 300);
    grid.show();
    clickTitle(grid, "sl");
    QCOMPARE(shownNumbers(grid), QStringList({"TY001", "TY002", "TY003", "TY004", "TY005"}));
    // The indicator marks only the current row.
    grid.query()->setCurrentRow(3);
    QCOMPARE(grid.rowNumberText(3), QStringLiteral("▶"));
    QCOMPARE(grid.rowNumberText(0), QString());
    // Enter is left to the screen (a lookup accepts with it).
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(grid.view()->currentIndex().row(), 3);
}

// The sl sum is 10+2+9+100+9 = 130. The yfje sum is 100.5+20.25+0.125+1000+0 = 1120.875, which
// gives "1,120.88" under "#,##0.00". khmc has no footer, so its text is empty. Cells use the
// column's "0.00", so a zero amount shows as "0.00".
void TestGrid::footerSumsAndTexts()
{
    BillGrid fixture;
    DataGrid &grid = fixture.grid;
    Query *q = grid.query();
    QVERIFY(grid.hasFooter());
    QCOMPARE(grid.footerText("ddbh"), QStringLiteral("合计："));
    QCOMPARE(grid.footerText("sl"), QStringLiteral("130"));
    QCOMPARE(grid.footerText("yfje"), QStringLiteral("1,120.88"));
    QCOMPARE(grid.footerText("khmc"), QString());
    // Cells use the column's display format.
    QCOMPARE(grid.cellText(1, "yfje"), QStringLiteral("20.25"));
    QCOMPARE(grid.cellText(4, "yfje"), QStringLiteral("0.00"));

    // Sums off while the query is rebuilt, on again once it is open: computed for the new rows.
    grid.setFooterSumsEnabled(false);
    QCOMPARE(grid.footerText("sl"), QString());
    QCOMPARE(grid.footerText("ddbh"), QStringLiteral("合计："));
    // The condition keeps TY002, TY003 and TY005, so sl sums to 2+9+9 = 20 once sums are on again.
    QVERIFY_SQL(openBills("where sl < 10"));
    QCOMPARE(grid.footerText("sl"), QString());
    grid.setFooterSumsEnabled(true);
    QCOMPARE(grid.footerText("sl"), QStringLiteral("20"));
    QCOMPARE(grid.footerText("yfje"), QStringLiteral("20.38")); // 20.25 + 0.125 + 0

    // A row change and a reopen with sums on recalculate as well.
    q->setValueAt(0, q->fieldIndex("sl"), 12.5);
    QCOMPARE(grid.footerText("sl"), QStringLiteral("30.5"));
    // No row matches, so sums show a formatted zero rather than blank. After close, the sum cells
    // go blank but the label remains.
    QVERIFY_SQL(openBills("where sl > 1000"));
    QCOMPARE(grid.footerText("sl"), QStringLiteral("0"));
    QCOMPARE(grid.footerText("yfje"), QStringLiteral("0.00"));
    q->close();
    QCOMPARE(grid.footerText("sl"), QString());
    QCOMPARE(grid.footerText("ddbh"), QStringLiteral("合计："));
}

// The columns total 440 pixels, more than the 300-wide grid, so the horizontal scroll bar appears.
// The checks hold the footer between the rows and that bar, and keep each footer cell's x and
// width equal to its header section after resizing, scrolling and hiding.
void TestGrid::footerFollowsColumns()
{
    BillGrid fixture;
    DataGrid &grid = fixture.grid;
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.view()->horizontalHeader();
    GridFooterBar *footer = grid.footerBar();
    QVERIFY(footer->isVisible());
    // The footer lies under the rows, above the grid's horizontal scroll bar.
    auto *bar = grid.findChild<QScrollBar *>("horizontalScrollBar");
    QVERIFY(bar && bar->isVisible());
    QVERIFY(footer->geometry().bottom() < bar->geometry().top());
    QVERIFY(grid.view()->geometry().bottom() < footer->geometry().top());

    // Both lambdas map into grid coordinates, so header and footer positions are compared on the
    // same axis.
    auto headerX = [&](int column) {
        return header->mapTo(&grid, QPoint(header->sectionViewportPosition(column), 0)).x();
    };
    auto footerX
        = [&](int column) { return footer->mapTo(&grid, footer->cellRect(column).topLeft()).x(); };
    const int sl = grid.columnIndex("sl");
    QCOMPARE(footerX(sl), headerX(sl));
    QCOMPARE(footer->cellRect(sl).width(), 60);

    header->resizeSection(grid.columnIndex("ddbh"), 150);
    header->resizeSection(sl, 75);
    QCOMPARE(footerX(sl), headerX(sl));
    QCOMPARE(footer->cellRect(sl).width(), 75);

    bar->setValue(40);
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), 40);
    QCOMPARE(footerX(sl), headerX(sl));

    grid.setColumnVisible("khmc", false);
    // A hidden column's footer cell has an empty rect, and the columns after it still line up.
    QVERIFY(footer->cellRect(grid.columnIndex("khmc")).isEmpty());
    QCOMPARE(footerX(sl), headerX(sl));
}

// The callback gets a query row and the new state. It writes to the database by that row's iid,
// and throwing rejects the change. refuse is captured by reference, so setting it later makes
// every further write fail. stored reads sfxz straight from the database, bypassing the grid.
void TestGrid::checkColumnWritesThrough()
{
    // The fake records message boxes, so lastText and boxes can be checked below.
    FakePrompter fake;
    BillGrid fixture(currentEngine());
    DataGrid &grid = fixture.grid;
    Query *q = grid.query();
    bool refuse = false;
    grid.setCheckColumn("sfxz", [&](int row, bool checked) {
        if (refuse)
            throw DatabaseError("连接已断开");
        Query update(&dbhouse->adoacccon, QStringLiteral("update"));
        Query *up = &update;
        up->setSql("update dd_ckhzb set sfxz= :sfxz where iid= :iid ");
        up->setBool("sfxz", checked);
        up->setInt("iid", q->valueAt(row, q->fieldIndex("iid")).toLongLong());
        up->execute();
    });
    auto stored = [](const char *ddbh) {
        Query check(&dbhouse->adoacccon, "check");
        check.setSql("select sfxz from dd_ckhzb where ddbh= :ddbh ");
        check.setText("ddbh", ddbh);
        check.open();
        return check.toBool("sfxz");
    };
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Descending sl puts TY004 (100), which is query row 3, at display row 0.
    grid.sortBy("sl", Qt::DescendingOrder); // TY004 first

    // A click on the box ticks the row under it, through the database and into the query.
    QTableView *view = grid.view();
    const QModelIndex cell = grid.proxy()->index(0, grid.columnIndex("sfxz"));
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(cell);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The style's check-indicator rect for this cell gives the click point, so the click lands on
    // the box and not just anywhere in the cell.
    const QRect box
        = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(stored("TY004"));
    QCOMPARE(q->valueAt(3, q->fieldIndex("sfxz")).toBool(), true);
    QCOMPARE(shownNumbers(grid).first(), QStringLiteral("TY004")); // the row stays where it is

    // Unticking a row that came ticked from the database.
    QVERIFY(grid.setChecked(1, false));
    QVERIFY(!stored("TY002"));
    QCOMPARE(grid.proxy()
                 ->index(grid.displayRow(1), grid.columnIndex("sfxz"))
                 .data(Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Unchecked));

    // A failed write shows its error and changes nothing.
    refuse = true;
    QVERIFY(!grid.proxy()->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(fake.lastText(), QStringLiteral("连接已断开"));
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(stored("TY004"));
}

// visibleColumns lists fields in header display order and skips hidden ones. After khmc is shown
// and sfxz hidden, the visible order is ddbh, khmc, sl, yfje, drq. Moving visual section 0 to
// position 3 gives khmc, sl, yfje, ddbh, drq.
void TestGrid::visibleColumnsForExports()
{
    QVector<GridColumn> columns = billColumns();
    columns[1].visible = false;
    BillGrid fixture(Engine::SQLite, DataGrid::Mode::List, columns);
    DataGrid &grid = fixture.grid;
    auto fields = [&] {
        QStringList result;
        for (const auto &column : grid.visibleColumns())
            result << column.field + "=" + column.title;
        return result;
    };
    QCOMPARE(fields(),
             QStringList({"ddbh=物流单号", "sl=件数", "yfje=运费", "drq=日期", "sfxz=选择"}));
    grid.setColumnVisible("khmc", true);
    grid.setColumnVisible("sfxz", false);
    grid.view()->horizontalHeader()->moveSection(0, 3); // display order counts
    QCOMPARE(fields(),
             QStringList({"khmc=车牌号", "sl=件数", "yfje=运费", "ddbh=物流单号", "drq=日期"}));
    // Reopening keeps hidden columns hidden.
    QVERIFY_SQL(openBills());
    QCOMPARE(fields().size(), 5);
}

// The search starts from query row 0 (TY001). 北京 finds TY002, then TY005, then wraps back to
// TY002. "1000.00" matches the formatted amount of TY004, whose stored value is 1000. "2025-12"
// matches the shown date of TY002. "ty003" matches regardless of case.
void TestGrid::findNext()
{
    BillGrid fixture;
    DataGrid &grid = fixture.grid;
    Query *q = grid.query();
    // All columns, from the cell after the current one, wrapping round once.
    QVERIFY(grid.findNext("北京"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY002"));
    QVERIFY(grid.findNext("北京"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY005"));
    QVERIFY(grid.findNext("北京"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY002"));
    // Shown text counts (formatted amounts, dates), ignoring case.
    QVERIFY(grid.findNext("1000.00"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY004"));
    QVERIFY(grid.findNext("2025-12"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY002"));
    QVERIFY(grid.findNext("ty003", "ddbh"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY003"));
    // One column only.
    QVERIFY(!grid.findNext("北京", "ddbh"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY003"));
    // Display order after a sort.
    grid.sortBy("sl", Qt::AscendingOrder); // TY002 TY003 TY005 TY001 TY004
    q->setCurrentRow(1);                   // TY002, display row 0
    // From display row 0, the next sl cells holding "9" are TY003 and then TY005, at display rows
    // 1 and 2.
    QVERIFY(grid.findNext("9", "sl"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY003"));
    QVERIFY(grid.findNext("9", "sl"));
    QCOMPARE(q->text("ddbh"), QStringLiteral("TY005"));
}

// Ctrl+F opens the dialog. Its scope box lists all columns at index 0 and then each column, so
// index 2 is column 1 (khmc). A hit changes the record without any message box. A miss shows a 提示
// box naming the text and leaves the record where it was.
void TestGrid::findDialog()
{
    FakePrompter fake;
    BillGrid fixture;
    DataGrid &grid = fixture.grid;
    grid.show();
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *dialog = grid.findDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查找"));
    QCOMPARE(dialog->scopeBox()->itemText(0), QStringLiteral("所有列"));
    QCOMPARE(dialog->scopeBox()->itemText(2), QStringLiteral("车牌号"));
    dialog->textBox()->setText("天津");
    dialog->scopeBox()->setCurrentIndex(2);
    dialog->nextButton()->click();
    QCOMPARE(grid.query()->text("ddbh"), QStringLiteral("TY004"));
    QVERIFY(fake.boxes.isEmpty());
    dialog->textBox()->setText("广州");
    dialog->nextButton()->click();
    QCOMPARE(fake.lastText(), QStringLiteral("未找到“广州”"));
    QCOMPARE(fake.boxes.last().caption, QStringLiteral("提示"));
    QCOMPARE(grid.query()->text("ddbh"), QStringLiteral("TY004"));
}

// khmc is hidden, so Return from column 0 lands on column 2. Keypad Enter from the last column,
// sfxz at 5, wraps to column 0 of the next row, and the query follows to row 1.
void TestGrid::enterMovesLikeTab()
{
    QVector<GridColumn> columns = billColumns();
    columns[1].visible = false;
    BillGrid fixture(Engine::SQLite, DataGrid::Mode::List, columns);
    DataGrid &grid = fixture.grid;
    grid.show();
    QTableView *view = grid.view();
    view->setCurrentIndex(grid.proxy()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(view->currentIndex().column(), 2); // the hidden column is passed over
    view->setCurrentIndex(grid.proxy()->index(0, 5));
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(view->currentIndex().row(), 1); // the last column wraps to the next row
    QCOMPARE(view->currentIndex().column(), 0);
    QCOMPARE(grid.query()->currentRow(), 1);
}

// A column is as wide as what it holds, a document number whole, up to the widest column; past
// that a cell elides its text and shows it whole in its tooltip.
void TestGrid::columnsShowWhatTheyHoldUpToTheWidest()
{
    // Uses its own environment rather than BillGrid, so the dataset holds only these two rows.
    TestEnvironment env;
    // Sixty characters, the same count the remark column's content asks for.
    const QString remark(60, QChar(u'备'));
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into dd_ckhzb (ddbh, bzsm) values ('CW2612310700001', :long), "
                          "('CW2612310700002', '短')"),
           {{"long", remark}});
    openBills();
    DataGrid grid(nullptr, DataGrid::Mode::List);
    using Content = ui::BoxContent;
    // A document-number content keeps the whole number visible. A 60-character Chinese content
    // asks for more width than ui::widestColumn allows, so that column is capped there.
    GridColumn numberColumn{"ddbh", "物流单号"};
    numberColumn.content = Content::documentNumber();
    GridColumn remarkColumn{"bzsm", "备注"};
    remarkColumn.content = Content::chinese(60);
    grid.setColumns({numberColumn, remarkColumn});
    grid.setQuery(testDataset(QStringLiteral("qrkhzcx")));
    // The grid's tooltip is what a cell shows when its text is not cut short.
    grid.setToolTip(QStringLiteral("双击可以修改一条记录"));
    grid.resize(900, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = grid.view();
    const QHeaderView *header = view->horizontalHeader();
    const int number = grid.columnIndex("ddbh");
    const int remarks = grid.columnIndex("bzsm");
    const QFontMetrics font = view->fontMetrics();
    // The number column is at least as wide as the full number.
    QVERIFY(header->sectionSize(number)
            >= font.horizontalAdvance(QStringLiteral("CW2612310700001")));
    QCOMPARE(header->sectionSize(remarks), columnWidthFor(view, ui::widestColumn));
    // Capped below the remark's width, so row 0's remark is elided in its cell.
    QVERIFY(header->sectionSize(remarks) < font.horizontalAdvance(remark));

    // Hides any earlier tip first, so a stale tip cannot pass the check. It then sends a tooltip
    // help event to the viewport at the cell's centre and returns the shown text, or an empty
    // string if no tip appears.
    const auto tipAt = [&](int row, int column) {
        QToolTip::hideText();
        const QRect cell = view->visualRect(grid.proxy()->index(row, column));
        QHelpEvent help(
            QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The elided remark shows whole in its tooltip.
    QCOMPARE(tipAt(0, remarks), remark);
    // A cell that shows its text whole keeps the grid's own tooltip.
    QCOMPARE(tipAt(1, remarks), QStringLiteral("双击可以修改一条记录"));
    QCOMPARE(tipAt(0, number), QStringLiteral("双击可以修改一条记录"));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
