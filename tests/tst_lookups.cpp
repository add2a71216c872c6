/*
 * Exercises the lookup dialogs for vehicles, units and goods, and the date picker, against a
 * seeded test database. Each test builds a TestEnvironment and seeds it. openLookup then prepares
 * one of the shared dbhouse queries the way a calling form does, and only after that constructs
 * the dialog over it. Modal runs go through FakePrompter: the callback given to onDialog receives
 * the shown dialog, drives it with QTest key and mouse events, and returns the result code that
 * the modal call then reports. Assertions inside those callbacks sit in immediately invoked void
 * lambdas, because QVERIFY and QCOMPARE return without a value, which the callback's return type
 * would not accept.
 */
#include "common/datepicker.h"
#include "data/dbhouse.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/testenv.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Test data carries a kind as an int; each test casts it back with Kind(kind).
enum Kind { Vehicles, Consignors, Consignees, Goods };

// Seeds three vehicles, two units for each of the two bz values, and three goods. The row orders
// and search hits the tests expect depend on exactly these values.
void seed(TestEnvironment &env)
{
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('京A12345', '张三', '13800000001')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('沪B67890', '李四', '13800000002')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('京C24680', '王五', '13800000003')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('发货单位', '华东机械厂', "
             "'021-1', '上海')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('发货单位', '华北电器', '010-2', "
             "'北京')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('收货单位', '华南商行', '020-3', "
             "'广州')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('收货单位', '东华五金', '0551-4', "
             "'合肥')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('螺丝', 'M6', 'LS')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('轴承', '6204', 'ZC')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('螺母', 'M8', 'LM')");
}

// What a caller does: fill the shared query with everything, then create the dialog over it.
std::unique_ptr<LookupDialog> openLookup(Kind kind)
{
    // Each case fills and opens the query before the dialog is created, so the dialog starts over
    // rows that are already there. The trailing return of the empty pointer is reached only for a
    // value outside the four kinds.
    std::unique_ptr<LookupDialog> dialog;
    Query *query = nullptr;
    switch (kind) {
    case Vehicles:
        query = dbhouse->qdcty;
        query->setSql("select * from w_clxxb where cphm like :cphm order by cphm ");
        // A like pattern of "%%" matches every value, so the whole table is listed.
        query->setText("cphm", "%%");
        query->open();
        return std::make_unique<TFormdcld>();
    case Consignors:
    case Consignees:
        query = dbhouse->qwty;
        query->setSql("select * from x_dwmcb where dwmc like :dwmc and bz= :bz order by dwmc");
        query->setText("dwmc", "%%");
        // Consignors and consignees share one table and differ only in bz, so this value alone
        // keeps the other kind's two rows out of the list.
        query->setText("bz", kind == Consignees ? "收货单位" : "发货单位");
        query->open();
        return std::make_unique<TFormdcdwxx>(kind == Consignees ? UnitKind::Consignee
                                                                : UnitKind::Consignor);
    case Goods:
        query = dbhouse->qdchw;
        query->setSql("select * from x_hwmcb order by hwmc ");
        query->open();
        return std::make_unique<TFormdchwxx>();
    }
    return dialog;
}

// Lists the grid's visible columns in order as "field=title", the same form in which
// formsAsSpecified_data writes its expectations.
QStringList titles(const LookupDialog &dialog)
{
    QStringList result;
    for (const auto &column : dialog.DBGrid1->visibleColumns())
        result << column.field + "=" + column.title;
    return result;
}

void activate(QWidget *window)
{
    // Focus checks and key clicks need the window to be active, hence the wait. A QVERIFY failure
    // here returns from this helper only, and the caller carries on.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void wheel(QWidget *target, int delta)
{
    // The event is aimed at the centre of the target. The fourth argument is the angle delta, so
    // -120 is one notch towards the user and 120 one notch away. sendEvent delivers the event
    // synchronously, so the row has already moved when this returns.
    const QPoint at(target->width() / 2, target->height() / 2);
    QWheelEvent event(at,
                      target->mapToGlobal(at),
                      QPoint(),
                      QPoint(0, delta),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(target, &event);
}

QModelIndex dayCell(QCalendarWidget *calendar, int day)
{
    // Finds the day's cell by its text in the calendar's internal table view. It scans row by row,
    // column by column, and returns the first match, or an invalid index if the day is not shown.
    auto *view = calendar->findChild<QTableView *>();
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toString() == QString::number(day))
                return index;
        }
    }
    return {};
}

} // namespace

class TestLookups : public QObject
{
    Q_OBJECT
private slots:
    void formsAsSpecified_data();
    void formsAsSpecified();
    void acceptLeavesChosenRow_data();
    void acceptLeavesChosenRow();
    void cancelReturns7_data();
    void cancelReturns7();
    void emptyListRefusesAccept_data();
    void emptyListRefusesAccept();
    void searchRerunsOnCallersQuery_data();
    void searchRerunsOnCallersQuery();
    void wheelMovesRowOfFocusedGrid();
    void datePickerWritesDay();
    void datePickerCancelLeavesBox_data();
    void datePickerCancelLeavesBox();
    void datePickerDoubleClickAndEnter();
    void datePickerButton();
};

void TestLookups::formsAsSpecified_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("vehicles") << int(Vehicles) << "Formdcld"
                              << "车辆查询"
                              << "请输入车牌号"
                              << QStringList{"cphm=车牌号", "czxm=驾驶员姓名", "lxdh=联系电话"};
    QTest::newRow("units") << int(Consignors) << "Formdcdwxx"
                           << "单位信息查询"
                           << "输入单位名称"
                           << QStringList{
                                  "bz=单位类别", "dwmc=单位名称", "lxdh=联系电话", "addr=地址"};
    QTest::newRow("goods") << int(Goods) << "Formdchwxx"
                           << "货物名称查询"
                           << "请输入货物名称" << QStringList{"hwmc=货物名称", "xhgg=编号"};
}

// Checks the names, captions and column titles from formsAsSpecified_data, plus the texts every
// lookup shares. It then shows the dialog once to see that the grid holds the focus. The callback
// answers mrNo, so choose() yields no row.
void TestLookups::formsAsSpecified()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(QStringList, columns);
    TestEnvironment env;
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Kind(kind));
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->Label1->text(), prompt);
    QCOMPARE(dialog->GroupBox1->title(), QStringLiteral("查询条件"));
    QCOMPARE(dialog->acceptButton->text(), QStringLiteral("确定"));
    QCOMPARE(dialog->cancelButton->text(), QStringLiteral("取消"));
    QCOMPARE(dialog->searchButton->text(), QStringLiteral("查询"));
    // The search button and the grid keep the object names BitBtn3 and DBGrid1 in every kind, not
    // only their captions.
    QCOMPARE(dialog->searchButton->objectName(), QStringLiteral("BitBtn3"));
    QCOMPARE(dialog->DBGrid1->objectName(), QStringLiteral("DBGrid1"));
    QCOMPARE(dialog->DBGrid1->mode(), DataGrid::Mode::Plain);
    QCOMPARE(titles(*dialog), columns);
    QVERIFY(!dialog->acceptButton->autoDefault());
    // On showing, the grid has the focus.
    fake.onDialog([&](QDialog *shown) {
        activate(shown);
        [&] { QVERIFY(dialog->DBGrid1->view()->hasFocus()); }();
        return ui::mrNo;
    });
    QVERIFY(!dialog->choose());
}

void TestLookups::acceptLeavesChosenRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // Every kind is run with each of the three ways to accept. The expected value belongs to the
    // second row in the query's order: 京C24680 for vehicles, 华南商行 (after 东华五金) for consignees, and
    // 螺母 for goods.
    for (const char *how : {"enter", "double click", "button"}) {
        QTest::newRow(qPrintable(QStringLiteral("vehicles, ") + how))
            << int(Vehicles) << how << "czxm"
            << "王五"; // rows by plate: 京A, 京C, 沪B
        QTest::newRow(qPrintable(QStringLiteral("consignees, ") + how))
            << int(Consignees) << how << "addr"
            << "广州";
        QTest::newRow(qPrintable(QStringLiteral("goods, ") + how)) << int(Goods) << how << "xhgg"
                                                                   << "M8"; // 螺丝, 螺母, 轴承
    }
}

void TestLookups::acceptLeavesChosenRow()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    TestEnvironment env;
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Kind(kind));
    Query *query = dialog->query();
    fake.onDialog([&](QDialog *shown) {
        activate(shown);
        QTableView *view = dialog->DBGrid1->view();
        // One Down from the first row makes the second row current; this is the row index 1
        // checked below.
        QTest::keyClick(view, Qt::Key_Down); // the second row
        const QModelIndex cell = view->currentIndex();
        if (how == "enter") {
            QTest::keyClick(view, Qt::Key_Return);
        } else if (how == "double click") {
            const QPoint at = view->visualRect(cell).center();
            // A single click first makes the cell current, then the double click follows, as a
            // real mouse sequence would.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        } else {
            dialog->acceptButton->click();
        }
        // Whatever code the dialog was closed with becomes the result of the modal call.
        return shown->result();
    });
    // choose() returns a row only when the dialog was accepted.
    const std::optional<LookupRow> chosen = dialog->choose();
    QVERIFY(chosen);
    QCOMPARE(chosen->text(field), expected);
    QCOMPARE(dialog->result(), int(ui::mrYes));
    // The shared query is left on the chosen row, index 1, and holds the same field value as the
    // returned row.
    QCOMPARE(query->currentRow(), 1);
    QCOMPARE(query->text(field), expected);
    QVERIFY(query->isActive()); // the caller closes it
    // The chosen row is the caller's copy: it outlives the query's next statement.
    query->close();
    QCOMPARE(chosen->text(field), expected);
    // Asking the copy for a field it does not have throws DatabaseError rather than giving an
    // empty text.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, chosen->text("no_such_field"));
}

void TestLookups::cancelReturns7_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape") << true;
}

// Both the cancel button and Escape on the grid close the dialog with mrNo; choose() then yields
// no row.
void TestLookups::cancelReturns7()
{
    QFETCH(bool, escape);
    TestEnvironment env;
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Vehicles);
    fake.onDialog([&](QDialog *shown) {
        activate(shown);
        if (escape)
            QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_Escape);
        else
            dialog->cancelButton->click();
        return shown->result();
    });
    QVERIFY(!dialog->choose());
    QCOMPARE(dialog->result(), int(ui::mrNo));
}

void TestLookups::emptyListRefusesAccept_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("vehicles") << int(Vehicles);
    QTest::newRow("units") << int(Consignors);
    QTest::newRow("goods") << int(Goods);
}

// After a search that matches nothing, Enter in the grid, a double click on its viewport and the
// accept button must each leave the dialog open with result 0. Only the cancel button then closes
// it, and no message box is shown.
void TestLookups::emptyListRefusesAccept()
{
    QFETCH(int, kind);
    TestEnvironment env;
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Kind(kind));
    fake.onDialog([&](QDialog *shown) {
        activate(shown);
        // No seeded row contains this search text, so the query ends with zero records.
        dialog->Edit1->setText("没有这个");
        dialog->searchButton->click();
        [&] { QCOMPARE(dialog->query()->recordCount(), 0); }();
        QTableView *view = dialog->DBGrid1->view();
        // Focus goes to the grid first so that the Enter key is delivered to it.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        // The point (20, 10) lies near the top left of the empty viewport.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        dialog->acceptButton->click();
        [&] { QVERIFY(shown->isVisible()); }();
        [&] { QCOMPARE(shown->result(), 0); }();
        dialog->cancelButton->click();
        return shown->result();
    });
    QVERIFY(!dialog->choose());
    QCOMPARE(dialog->result(), int(ui::mrNo));
    QVERIFY(fake.boxes.isEmpty()); // refused silently
}

void TestLookups::searchRerunsOnCallersQuery_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    // Every search runs once for each engine that testEngines() yields, with the engine name
    // prefixed to the row name. The expectations show that the match ignores case ("b67" finds
    // 沪B67890) and that goods are found by hwmc, by pyzjh ("zc") and by xhgg ("m8").
    for (Engine engine : testEngines()) {
        // row() starts a data row with the engine column and returns a pointer to it, so each call
        // below streams its remaining columns onto that same row.
        auto row = [&](const char *what) {
            const QString name = engineName(engine) + ": " + what;
            return &(QTest::newRow(qPrintable(name)) << int(engine));
        };
        *row("plate contains") << int(Vehicles) << "京"
                               << "cphm" << QStringList{"京A12345", "京C24680"};
        *row("plate, any case") << int(Vehicles) << "b67"
                                << "cphm" << QStringList{"沪B67890"};
        *row("consignors only") << int(Consignors) << "华"
                                << "dwmc" << QStringList{"华北电器", "华东机械厂"};
        *row("consignees only") << int(Consignees) << "华"
                                << "dwmc" << QStringList{"东华五金", "华南商行"};
        *row("goods by name") << int(Goods) << "螺"
                              << "hwmc" << QStringList{"螺母", "螺丝"};
        *row("goods by initials") << int(Goods) << "zc"
                                  << "hwmc" << QStringList{"轴承"};
        *row("goods by number") << int(Goods) << "m8"
                                << "hwmc" << QStringList{"螺母"};
    }
}

// The search must rerun on the query the caller set up, not on a new one. The hits are read back
// from that query, and their count must also match the rows the grid's proxy shows.
void TestLookups::searchRerunsOnCallersQuery()
{
    QFETCH(int, engine);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    TestEnvironment env{Engine(engine)};
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Kind(kind));
    Query *callers = dialog->query();
    // Edit1 and the search button are used without showing the dialog; the click alone reruns the
    // query.
    dialog->Edit1->setText(text);
    dialog->searchButton->click();
    QCOMPARE(dialog->query(), callers);
    QStringList found = columnTexts(*callers, field);
    // Collation of the engines differs for Chinese; the set is what counts.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(dialog->DBGrid1->proxy()->rowCount(), expected.size());
    QVERIFY(fake.boxes.isEmpty());
}

// Moves through rows with the mouse wheel while the grid has the focus. Three vehicles give rows 0
// to 2, so the third downward notch stays on row 2.
void TestLookups::wheelMovesRowOfFocusedGrid()
{
    TestEnvironment env;
    FakePrompter fake;
    seed(env);
    auto dialog = openLookup(Vehicles);
    Query *query = dialog->query();
    // The dialog is shown with show() rather than choose(), so no modal loop runs and the test
    // drives it directly.
    dialog->show();
    activate(dialog.get());
    QTableView *view = dialog->DBGrid1->view();
    QVERIFY(view->hasFocus());
    QWidget *viewport = view->viewport();
    wheel(viewport, -120); // towards the user: down one row
    QCOMPARE(query->currentRow(), 1);
    wheel(viewport, -120);
    wheel(viewport, -120); // stops at the last row
    QCOMPARE(query->currentRow(), 2);
    wheel(viewport, 120); // away from the user: up one row
    QCOMPARE(query->currentRow(), 1);
    // A wheel while another control has the focus is left alone.
    dialog->Edit1->setFocus();
    wheel(viewport, 120);
    QCOMPARE(query->currentRow(), 1);
}

// Checks the picker's fixed texts and its month and year buttons, then accepts. Trace: 2024-02-29
// plus one year gives 2025-02-28, since 2025 has no 29 February. Two months back gives 2024-12-28,
// one month forward gives 2025-01-28, and one year back gives 2024-01-28.
void TestLookups::datePickerWritesDay()
{
    FakePrompter fake;
    QWidget form;
    // The box's earlier text does not set the picker; it opens on today regardless.
    auto *box = new QLineEdit("2020-01-01", &form);
    auto *next = new QLineEdit(&form);
    form.show();
    activate(&form);
    fake.onDialog([&](QDialog *shown) {
        auto *picker = qobject_cast<TBrDateForm *>(shown);
        [&] {
            QVERIFY(picker);
            QCOMPARE(picker->objectName(), QStringLiteral("BrDateForm"));
            QCOMPARE(picker->windowTitle(), QStringLiteral("选择日期"));
            QCOMPARE(picker->cancelBtn->text(), QStringLiteral("关闭&C "));
            QVERIFY(!(picker->windowFlags() & Qt::WindowCloseButtonHint));
            // It opens on today, at midnight.
            QCOMPARE(picker->SelectedDate(), QDate::currentDate().startOfDay());
            QCOMPARE(picker->Calendar->firstDayOfWeek(), Qt::Sunday);
            picker->Calendar->setSelectedDate(QDate(2024, 2, 29));
            picker->nextyear->click();
            QCOMPARE(picker->SelectedDate().date(), QDate(2025, 2, 28));
            picker->PrevMonthBtn->click();
            picker->PrevMonthBtn->click();
            QCOMPARE(picker->SelectedDate().date(), QDate(2024, 12, 28));
            picker->NextMonthBtn->click();
            picker->prioryear->click();
            QCOMPARE(picker->SelectedDate().date(), QDate(2024, 1, 28));
            // nf, yf and rq show the year, month and day of the selection without leading zeros,
            // e.g. "1" for January.
            QCOMPARE(picker->nf->text(), QStringLiteral("2024"));
            QCOMPARE(picker->yf->text(), QStringLiteral("1"));
            QCOMPARE(picker->rq->text(), QStringLiteral("28"));
        }();
        picker->OKBtn->click();
        return shown->result();
    });
    // On acceptance, pickDate writes the day as yyyy-MM-dd into the box and hands the focus to the
    // second widget given.
    QVERIFY(pickDate(box, next));
    QCOMPARE(box->text(), QStringLiteral("2024-01-28"));
    activate(&form);
    QVERIFY(next->hasFocus());
}

void TestLookups::datePickerCancelLeavesBox_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("关闭") << false;
    QTest::newRow("Esc") << true;
}

// The year is moved first, then the picker is cancelled by button or by Escape on the calendar.
// The box's text must stay untouched and pickDate must report false.
void TestLookups::datePickerCancelLeavesBox()
{
    QFETCH(bool, escape);
    FakePrompter fake;
    QLineEdit box("2020-01-01");
    fake.onDialog([&](QDialog *shown) {
        auto *picker = static_cast<TBrDateForm *>(shown);
        picker->nextyear->click();
        if (escape)
            QTest::keyClick(picker->Calendar, Qt::Key_Escape);
        else
            picker->cancelBtn->click();
        return shown->result();
    });
    QVERIFY(!pickDate(&box));
    QCOMPARE(box.text(), QStringLiteral("2020-01-01"));
}

void TestLookups::datePickerDoubleClickAndEnter()
{
    FakePrompter fake;
    QLineEdit box;
    // A double click on a day closes with that day at once.
    fake.onDialog([&](QDialog *shown) {
        auto *picker = static_cast<TBrDateForm *>(shown);
        // Selecting a day in March 2026 first makes the calendar show that month, so dayCell finds
        // the 15th of March.
        picker->Calendar->setSelectedDate(QDate(2026, 3, 1));
        auto *view = picker->Calendar->findChild<QTableView *>();
        const QPoint at = view->visualRect(dayCell(picker->Calendar, 15)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        return shown->result();
    });
    QVERIFY(pickDate(&box));
    QCOMPARE(box.text(), QStringLiteral("2026-03-15"));

    // Enter on the calendar moves to "确定"; Enter there closes with the day.
    fake.onDialog([&](QDialog *shown) {
        auto *picker = static_cast<TBrDateForm *>(shown);
        activate(shown);
        picker->Calendar->setSelectedDate(QDate(2026, 4, 2));
        auto *view = picker->Calendar->findChild<QTableView *>();
        [&] { QVERIFY(view->hasFocus()); }();
        // Enter on the calendar's table only moves the focus to OKBtn. The result stays 0 until
        // Enter on OKBtn accepts.
        QTest::keyClick(view, Qt::Key_Return);
        [&] { QVERIFY(picker->OKBtn->hasFocus()); }();
        [&] { QCOMPARE(shown->result(), 0); }();
        QTest::keyClick(picker->OKBtn, Qt::Key_Return);
        return shown->result();
    });
    QVERIFY(pickDate(&box));
    QCOMPARE(box.text(), QStringLiteral("2026-04-02"));
}

// attachDatePicker gives the box a PickerButton that is visible while the box has the focus.
// Clicking it runs the picker, writes the date, and moves the focus to next, which hides the
// button again.
void TestLookups::datePickerButton()
{
    FakePrompter fake;
    QWidget form;
    auto *box = new QLineEdit(&form);
    auto *next = new QLineEdit(&form);
    PickerButton *button = attachDatePicker(box, "BitBtn2", next);
    QCOMPARE(button->objectName(), QStringLiteral("BitBtn2"));
    form.show();
    activate(&form);
    box->setFocus();
    QVERIFY(button->isVisible());
    // This callback answers mrOk without touching OKBtn, so the returned code alone decides that
    // the selected date is written.
    fake.onDialog([](QDialog *shown) {
        static_cast<TBrDateForm *>(shown)->Calendar->setSelectedDate(QDate(2025, 10, 1));
        return ui::mrOk;
    });
    button->click();
    QCOMPARE(box->text(), QStringLiteral("2025-10-01"));
    activate(&form);
    QVERIFY(next->hasFocus());
    QVERIFY(!button->isVisible());
}

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
