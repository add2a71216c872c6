/*
 * Drives the logistics line query screen through QueryFixture, which opens it on a chosen database
 * engine over four stored bills, two extra unit rows and a FakePrompter that records message boxes
 * and answers dialogs and file requests. Each test opens the screen with f.open(), types into the
 * named edits and combo, clicks the named buttons or runs the pickers, then reads the grid back
 * through shown() and the footer. The checks cover the default filter, footer totals, every filter
 * field, the unit and date lookups, a bad date, export to a GB18030 text file, closing the screen,
 * and a closed connection being reopened before the query.
 */
#include "common/datepicker.h"
#include "listfixture.h"
#include "logistics/formtydcx.h"
#include "logisticsfixture.h"
#include "masterdata/lookups.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/text/gbk.h"
#include "platform/ui/pickerbutton.h"

#include <QCalendarWidget>
#include <QFile>
#include <QTemporaryDir>

using namespace logisticstest;
using namespace listtest;

namespace {

// Bill numbers sort L0 < L1 < L2 < L3; the screen lists bills in this order, not in the order they
// were stored.
const QString L0 = QStringLiteral("TY250101070000");
const QString L1 = QStringLiteral("TY250101070001");
const QString L2 = QStringLiteral("TY250101070002");
const QString L3 = QStringLiteral("TY250101070003");

// Builds one stored line. The three trailing amounts default to zero, so a five-argument call sets
// only sl and xfje; line(x, y, z, 2, 10, 20, 3, 100) also sets tfje 20, hfje 3 and dsje 100.
StoredLine line(const QString &spmc,
                const QString &shr,
                const QString &fhr,
                double sl,
                double xfje,
                double tfje = 0,
                double hfje = 0,
                double dsje = 0)
{
    StoredLine l;
    l.spmc = spmc;
    l.shr = shr;
    l.fhr = fhr;
    l.sl = sl;
    l.xfje = xfje;
    l.tfje = tfje;
    l.hfje = hfje;
    l.dsje = dsje;
    return l;
}

// L1 is stored before L0, so the lines of L0 have the higher iids but the lower bill number.
// L2 lies exactly 90 days back, L3 one day before that; one line of L1 has no consignee at all.
void storeBills()
{
    StoredBill l1{L1, daysAgo(5), "北京站", "赵师傅", "京A12345", "H-001", "", {}};
    StoredLine none = line("纸箱", QString(), "华东机械厂", 5, 5);
    // Marked as having no consignee at all, not just an empty one; the query leaves this line out,
    // so L1 shows only two lines.
    none.noConsignee = true;
    l1.lines = {line("螺丝", "华南商行", "华东机械厂", 2, 10, 20, 3, 100),
                line("轴承", "西北商贸", "华东机械厂", 3, 5),
                none};
    StoredBill l0{L0, daysAgo(1), "北京站", "赵师傅", "京A12345", "H-000", "", {}};
    l0.lines = {line("钉子", "西北商贸", "华东机械厂", 1, 1)};
    // Ninety days back is the default start date, so L2 is the oldest bill the freshly opened
    // screen shows; L3, at 91 days, appears only once the start date is emptied or moved further
    // back.
    StoredBill l2{L2, daysAgo(90), "上海站", "钱师傅", "沪B67890", "H-002", "", {}};
    l2.lines = {line("电缆", "华南商行", "江南电器", 4, 0, 40, 0, 50)};
    StoredBill l3{L3, daysAgo(91), "北京站", "孙师傅", "京C24680", "H-003", "", {}};
    l3.lines = {line("钢管", "华南商行", "华东机械厂", 1, 7)};
    // Storing L1 before L0 gives L0's line the higher iid, and the grid order must not follow the
    // iid.
    for (const StoredBill &bill : {l1, l0, l2, l3})
        store(bill);
}

struct QueryFixture : ScreenFixture
{
    // The station defaults to the all-stations entry; a named station is preselected in the screen
    // and locks ComboBox2, as defaultsAndTotals checks.
    explicit QueryFixture(Engine engine, const QString &station = QStringLiteral("所有"))
        : ScreenFixture(engine, station, &logisticsLineQuery)
    {
        // One extra unit of each kind in x_dwmcb, so the lookups offer names that appear in no
        // bill as well as names taken from the bills.
        env.exec("insert into x_dwmcb (bz, dwmc) values ('收货单位', '华东物流中心')");
        env.exec("insert into x_dwmcb (bz, dwmc) values ('发货单位', '华南五金厂')");
        storeBills();
    }

    // Product names (spmc) of the grid's rows, in the order they are shown.
    QStringList shown() const { return fieldTexts(*screen->list(), QStringLiteral("spmc")); }
};

// Answers the next dialog. Any dialog other than the unit chooser is cancelled. The unit chooser
// has its kind and offered names recorded through the two pointers, which must outlive the
// handler, gets its current row set to the given index, and returns Yes, as if the operator had
// picked that row.
FakePrompter::DialogHandler chooseUnit(int row, QStringList *offered, bool *consignees)
{
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<TFormdcdwxx *>(d);
        if (!dialog)
            return int(ui::mrCancel);
        *consignees = dialog->kind() == UnitKind::Consignee;
        Query *q = dialog->query();
        *offered = fieldTexts(*q, QStringLiteral("dwmc"));
        q->setCurrentRow(row);
        return int(ui::mrYes);
    };
}

} // namespace

class TestLineQuery : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndTotals_data();
    void defaultsAndTotals();
    void filters_data();
    void filters();
    void unitLookupsOfferOneKind_data() { addEngineRows(); }
    void unitLookupsOfferOneKind();
    void lookupThatFindsNothing();
    void datePickers();
    void badDateLeavesTheGridClosed();
    void exportAndReturn();
    void connectionIsRebuiltFirst_data() { addEngineRows(); }
    void connectionIsRebuiltFirst();
};

void TestLineQuery::defaultsAndTotals_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("station");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("sums"); // sl, xfje, tfje, hfje, yfje, dsje
    forEachEngine([](auto row) {
        // Station row: sl 1+2+3 = 6, xfje 1+10+5 = 16, tfje 20, hfje 3, dsje 100, and yfje 39
        // matches xfje+tfje+hfje (16+20+3). All stations add L2's line: sl 10, tfje 60, yfje
        // 16+60+3 = 79, dsje 150. L3 lies outside the default dates in both rows.
        row("station") << "北京站" << false << QStringList{"钉子", "螺丝", "轴承"}
                       << QStringList{"6", "16", "20", "3", "39", "100"};
        row("all stations") << "所有" << true << QStringList{"钉子", "螺丝", "轴承", "电缆"}
                            << QStringList{"10", "16", "60", "3", "79", "150"};
    });
}

void TestLineQuery::defaultsAndTotals()
{
    QFETCH(QString, station);
    QFETCH(bool, enabled);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, sums);
    // A named station preselects and disables ComboBox2; the all-stations entry leaves it enabled
    // and sits at item 0.
    QueryFixture f(currentEngine(), station);
    ListScreen &s = f.open();

    QCOMPARE(s.windowTitle(), QStringLiteral("物流单明细"));
    QVERIFY(s.edit(QStringLiteral("Edit1"))->text().isEmpty());
    QVERIFY(s.edit(QStringLiteral("Edit4"))->text().isEmpty());
    // The default range runs from 90 days back to today, in the text form dateToText gives.
    QCOMPARE(s.edit(QStringLiteral("Edit2"))->text(), dateToText(daysAgo(90)));
    QCOMPARE(s.edit(QStringLiteral("Edit3"))->text(), dateToText(daysAgo(0)));
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->currentText(), station);
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->isEnabled(), enabled);
    QCOMPARE(s.combo(QStringLiteral("ComboBox2"))->itemText(0), QStringLiteral("所有"));
    // Bill number order, and line order within a bill; the line without a consignee is left out.
    QCOMPARE(f.shown(), lines);
    QStringList footer;
    // The footer is read field by field; sgdh carries the total label and zl stays blank.
    for (const char *field : {"sl", "xfje", "tfje", "hfje", "yfje", "dsje"})
        footer << s.grid(QStringLiteral("DBGrid2"))->footerText(QLatin1String(field));
    QCOMPARE(footer, sums);
    QCOMPARE(s.grid(QStringLiteral("DBGrid2"))->footerText("sgdh"), QStringLiteral("合计："));
    QCOMPARE(s.grid(QStringLiteral("DBGrid2"))->footerText("zl"), QString());
    // Opening the screen must not raise any message box.
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLineQuery::filters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("consignee");
    QTest::addColumn<int>("from"); // days ago; -1 empty
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("consignor");
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("lines");
    forEachEngine([](auto row) {
        // Emptying both dates removes the date filter, so L3 at 91 days appears; the order stays
        // by bill number.
        row("both dates emptied") << "" << -1 << -1 << ""
                                  << ""
                                  << "所有" << QStringList{"钉子", "螺丝", "轴承", "电缆", "钢管"};
        // Text filters match part of a field, so the consignee text matches lines of L1, L2 and
        // L3.
        row("consignee") << "华南" << -1 << -1 << ""
                         << ""
                         << "所有" << QStringList{"螺丝", "电缆", "钢管"};
        row("consignor") << "" << -1 << -1 << "江南"
                         << ""
                         << "所有" << QStringList{"电缆"};
        row("plate ignoring case") << "" << -1 << -1 << ""
                                   << "沪b"
                                   << "所有" << QStringList{"电缆"};
        // Edit5 also matches the driver field, so this row puts driver text into the vehicle
        // column.
        row("driver") << "" << -1 << -1 << ""
                      << "孙"
                      << "所有" << QStringList{"钢管"};
        row("station") << "" << -1 << -1 << ""
                       << ""
                       << "上海站" << QStringList{"电缆"};
        // The same day as both from and to still includes that day's bill.
        row("one day, inclusive") << "" << 90 << 90 << ""
                                  << ""
                                  << "所有" << QStringList{"电缆"};
        row("up to a day") << "" << -1 << 90 << ""
                           << ""
                           << "所有" << QStringList{"电缆", "钢管"};
        // All filters combine. From 100 days back admits L3, the station drops L2, and the
        // consignee, consignor and vehicle texts leave one line of L1 plus L3's line.
        row("together") << "华南" << 100 << -1 << "华东"
                        << "京"
                        << "北京站" << QStringList{"螺丝", "钢管"};
    });
}

void TestLineQuery::filters()
{
    QFETCH(QString, consignee);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, consignor);
    QFETCH(QString, vehicle);
    QFETCH(QString, station);
    QFETCH(QStringList, lines);
    QueryFixture f(currentEngine());
    ListScreen &s = f.open();
    s.edit(QStringLiteral("Edit1"))->setText(consignee);
    // A negative day count leaves the date box empty, which removes that bound.
    s.edit(QStringLiteral("Edit2"))->setText(from < 0 ? QString() : dateToText(daysAgo(from)));
    s.edit(QStringLiteral("Edit3"))->setText(to < 0 ? QString() : dateToText(daysAgo(to)));
    s.edit(QStringLiteral("Edit4"))->setText(consignor);
    s.edit(QStringLiteral("Edit5"))->setText(vehicle);
    s.combo(QStringLiteral("ComboBox2"))
        ->setCurrentIndex(s.combo(QStringLiteral("ComboBox2"))->findText(station));
    // BitBtn1 runs the query. Any message box means the filters were refused, and its text is
    // printed when the check does not hold.
    s.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(f.shown(), lines);
}

void TestLineQuery::unitLookupsOfferOneKind()
{
    QueryFixture f(currentEngine());
    ListScreen &s = f.open();
    QStringList offered;
    bool consignees = false;

    s.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("华"));
    // Picks row 1 of the chooser, which must be a consignee unit matching the typed text.
    f.fake.onDialog(chooseUnit(1, &offered, &consignees));
    s.edit(QStringLiteral("Edit1"))->setFocus();
    // run() starts the lookup for the box that has focus; the typed text narrows the units
    // offered.
    s.picker(QStringLiteral("BitBtn9"))->run();
    QVERIFY(consignees);
    // Sorted because only the set of offered consignees is checked; the consignor list below is
    // compared in the order it was offered.
    offered.sort();
    QCOMPARE(offered, QStringList({"华东物流中心", "华南商行"}));
    QCOMPARE(s.edit(QStringLiteral("Edit1"))->text(), QStringLiteral("华南商行"));
    // A chosen unit moves the focus to the from-date box.
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit2")));

    s.edit(QStringLiteral("Edit4"))->setText(QStringLiteral("华"));
    f.fake.onDialog(chooseUnit(0, &offered, &consignees));
    s.edit(QStringLiteral("Edit4"))->setFocus();
    s.picker(QStringLiteral("BitBtn10"))->run();
    QVERIFY(!consignees);
    QCOMPARE(offered, QStringList({"华东机械厂", "华南五金厂"}));
    QCOMPARE(s.edit(QStringLiteral("Edit4"))->text(), QStringLiteral("华东机械厂"));
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit2")));
    QVERIFY(f.fake.boxes.isEmpty());
    // The lookup query qwty is closed again after each lookup.
    QVERIFY(!dbhouse->qwty->isActive());

    // A cancelled choice leaves the box as typed.
    s.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("华"));
    // Refusing the chooser leaves the box with the text as typed.
    f.fake.onDialog([](QDialog *) { return int(ui::mrNo); });
    s.picker(QStringLiteral("BitBtn9"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit1"))->text(), QStringLiteral("华"));
}

void TestLineQuery::lookupThatFindsNothing()
{
    QueryFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    // "华南商行" is a consignee only: the consignor lookup finds nothing and moves on quietly.
    s.edit(QStringLiteral("Edit4"))->setText(QStringLiteral("华南商行"));
    s.edit(QStringLiteral("Edit4"))->setFocus();
    // When nothing matches, no dialog is shown: the box keeps its text and the focus still moves
    // on to Edit2, just as it does after a choice.
    s.picker(QStringLiteral("BitBtn10"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit4"))->text(), QStringLiteral("华南商行"));
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit2")));
    s.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("无此单位"));
    s.edit(QStringLiteral("Edit1"))->setFocus();
    s.picker(QStringLiteral("BitBtn9"))->run();
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit2")));
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLineQuery::datePickers()
{
    QueryFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    // pickDay answers the date dialog with the given day. The box is filled in dateToText form,
    // and the focus advances to the next box, Edit3 and then Edit4.
    f.fake.onDialog(pickDay(QDate(2025, 3, 4)));
    s.edit(QStringLiteral("Edit2"))->setFocus();
    s.picker(QStringLiteral("BitBtn7"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit2"))->text(), QStringLiteral("2025-03-04"));
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit3")));
    f.fake.onDialog(pickDay(QDate(2025, 3, 9)));
    s.picker(QStringLiteral("BitBtn8"))->run();
    QCOMPARE(s.edit(QStringLiteral("Edit3"))->text(), QStringLiteral("2025-03-09"));
    QCOMPARE(QApplication::focusWidget(), s.edit(QStringLiteral("Edit4")));
}

void TestLineQuery::badDateLeavesTheGridClosed()
{
    QueryFixture f(Engine::SQLite);
    ListScreen &s = f.open();
    // Month 13 makes the to-date unreadable. The query stops with one box that quotes the bad text
    // and leaves the list closed.
    s.edit(QStringLiteral("Edit3"))->setText(QStringLiteral("2025-13-01"));
    s.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    QVERIFY2(f.fake.boxes[0].text.contains(QStringLiteral("2025-13-01")),
             qPrintable(f.fake.boxes[0].text));
    QVERIFY(!f.screen->list()->isActive());
    // Nothing shown, nothing to export.
    s.button(QStringLiteral("BitBtn5"))->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    // With no list open, export neither asks for a file nor shows a box.
    QVERIFY(f.fake.fileRequests.isEmpty());
}

void TestLineQuery::exportAndReturn()
{
    QueryFixture f(Engine::SQLite, QStringLiteral("北京站"));
    ListScreen &s = f.open();
    QTemporaryDir dir;
    // The fake answers the file request with this path and choice 1; the export adds .txt to the
    // name.
    f.fake.onFile(dir.filePath("lines"), 1);
    s.button(QStringLiteral("BitBtn5"))->click();
    QFile file(dir.filePath("lines.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Rows are split on CRLF after GB18030 decoding: one header, the station's three lines and a
    // totals row.
    const QStringList rows = decodeGb18030(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows[0].startsWith(QStringLiteral("物流单号\t司机姓名\t车牌号\t随车电话\t发货人")));
    QVERIFY(rows[1].startsWith(QStringLiteral("H-000\t赵师傅\t京A12345\t")));
    QVERIFY(rows[4].startsWith(QStringLiteral("合计：\t")));
    // The totals row carries the same sums as the footer for this station (6, 16, 20, 3, 39 and
    // 100), with empty cells where a column has no total.
    QVERIFY(rows[4].contains(QStringLiteral("\t6\t\t16\t20\t3\t39\t\t100\t")));
    QCOMPARE(f.fake.texts(), QStringList{"导出成功  "});

    // Nothing shown: the export ends without a word.
    s.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("无此收货人"));
    s.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY(f.screen->list()->isEmpty());
    s.button(QStringLiteral("BitBtn5"))->click();
    // Still only the request from the first export; an empty list asks for no file.
    QCOMPARE(f.fake.fileRequests.size(), 1);

    // BitBtn6 hides the screen and closes its list.
    s.button(QStringLiteral("BitBtn6"))->click();
    QVERIFY(!s.isVisible());
    QVERIFY(!f.screen->list()->isActive());
}

void TestLineQuery::connectionIsRebuiltFirst()
{
    QueryFixture f(currentEngine());
    ListScreen &s = f.open();
    // With the shared connection closed first, the query must reopen it rather than show a box;
    // the all-stations default then shows four lines.
    dbhouse->adoacccon.close();
    s.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(f.shown().size(), 4);
}

QTEST_MAIN(TestLineQuery)
#include "tst_linequery.moc"
