/*
 * GUI tests of the receipt-returns list screen and of the goods-status list, each run against a
 * freshly set up database. ReturnsFixture logs in, stores a dispatched waybill and four dispatch
 * rows, and open() shows the screen. setFlag answers the flag dialog through the FakePrompter and
 * presses the button that opens it. storedRows reads x_fhmxb back as "note/goods/returned/ticked",
 * so each test can compare the effect of ticks and of the flag in the table itself, alongside what
 * the grid lists.
 */
#include "accountsfixture.h"
#include "freight/formhdgl.h"
#include "freight/formhwztcx.h"
#include "freight/formtydgl.h"
#include "platform/grid/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace accountstest;

namespace {

// Default values for a dispatch row, so each call to store names only the fields that matter to a
// test.
struct DispatchRow
{
    QString djh;
    QDate drq = QDate::currentDate();
    QString hwmc = QStringLiteral("螺丝");
    QString shdw = QStringLiteral("华南商行");
    QString tydjh;
    bool sfxz = false;
    // A null QVariant is stored as NULL, and storedRows shows it as an empty returned field.
    QVariant shf; // null: never set
};

void store(const DispatchRow &r)
{
    run(QStringLiteral("insert into x_fhmxb(djh,drq,hwmc,shdw,tydjh,sfxz,shf) "
                       "values(:djh,:drq,:hwmc,:shdw,:tydjh,:sfxz,:shf)"),
        {{"djh", r.djh},
         {"drq", r.drq},
         {"hwmc", r.hwmc},
         {"shdw", r.shdw},
         {"tydjh", r.tydjh},
         {"sfxz", r.sfxz},
         {"shf", r.shf}});
}

// Each row as "note/goods/returned/ticked".
QStringList storedRows()
{
    Query q(&dbhouse->adoacccon, QStringLiteral("rows"));
    q.setSql(QStringLiteral("select djh,hwmc,shf,sfxz from x_fhmxb order by iid"));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(q.text(QStringLiteral("djh")),
                         q.text(QStringLiteral("hwmc")),
                         q.text(QStringLiteral("shf")),
                         q.toBool(QStringLiteral("sfxz")) ? QStringLiteral("x") : QString());
    return rows;
}

// The screen shown and active, as the operator opens it.
std::unique_ptr<ListScreen> openList(ListScreen::Description description)
{
    auto screen = std::make_unique<ListScreen>(std::move(description));
    // The screen is shown and made active before a test uses it, as it would be when opened from a
    // menu.
    showActive(screen.get());
    return screen;
}

QStringList listedGoods(const ListScreen &screen)
{
    return fieldTexts(*screen.list(), QStringLiteral("hwmc"));
}

// FH002 holds two rows and FH001 one, stored in that order; FH000 lies outside the 180 days.
struct ReturnsFixture
{
    explicit ReturnsFixture(Engine engine)
        : env(engine)
    {
        // The stored waybill is TY001 with status 已发货; the first FH002 row links to it, which is
        // how that status reaches the list's hwzt column.
        logIn();
        Waybill dispatched{QStringLiteral("TY001")};
        dispatched.hwzt = QStringLiteral("已发货");
        accountstest::store(dispatched);
        store(DispatchRow{QStringLiteral("FH002"),
                          daysAgo(5),
                          QStringLiteral("钉子"),
                          QStringLiteral("华南商行"),
                          QStringLiteral("TY001"),
                          true,
                          QStringLiteral("否")});
        store(DispatchRow{QStringLiteral("FH002"),
                          daysAgo(5),
                          QStringLiteral("轴承"),
                          QStringLiteral("西北商贸"),
                          QString(),
                          false,
                          QStringLiteral("是")});
        store(DispatchRow{QStringLiteral("FH001"),
                          daysAgo(0),
                          QStringLiteral("螺丝"),
                          QStringLiteral("华南商行"),
                          QString(),
                          false,
                          QVariant()});
        // Dated 200 days back, FH000 lies outside the default 180-day range, so it is never listed
        // and its tick is never cleared.
        store(DispatchRow{QStringLiteral("FH000"),
                          daysAgo(200),
                          QStringLiteral("电缆"),
                          QStringLiteral("华南商行"),
                          QString(),
                          true,
                          QStringLiteral("否")});
    }

    ListScreen &open()
    {
        // The screen is kept in the fixture, so setFlag can press its button and the screen lives
        // as long as the test.
        screen = openList(receiptReturns());
        return *screen;
    }

    // Sets the flag through the dialog with the given answer.
    void setFlag(const QString &text, int result = ui::mrYes)
    {
        // The handler runs later, when the dialog opens, so text and result are captured by value;
        // any other dialog gets Cancel.
        fake.onDialog([=](QDialog *d) {
            auto *dialog = qobject_cast<TFormshsz *>(d);
            if (!dialog)
                return int(ui::mrCancel);
            // The choice is typed into the dialog's combo before the handler returns its answer,
            // so an empty text or a No answer can be tried as well.
            dialog->ComboBox1->setEditText(text);
            return result;
        });
        screen->button(QStringLiteral("BitBtn7"))->click();
    }

    // Members are destroyed in reverse order, so the screen goes first and the environment last.
    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<ListScreen> screen;
};

} // namespace

class TestReceiptReturns : public QObject
{
    Q_OBJECT
private slots:
    void openingListsRecentRowsUnticked_data() { addEngineRows(); }
    void openingListsRecentRowsUnticked();
    void filters_data();
    void filters();
    void tickAllAndSetReturned_data() { addEngineRows(); }
    void tickAllAndSetReturned();
    void untickedRowsAreNotSet();
    void singleRowTick_data() { addEngineRows(); }
    void singleRowTick();
    void screensOpenTogetherKeepTheirRows_data() { addEngineRows(); }
    void screensOpenTogetherKeepTheirRows();
    void emptyChoiceAndCancelWriteNothing();
    void emptyListDoesNothing();
    void goodsStatus_data();
    void goodsStatus();
    void goodsStatusBadDate();
    void goodsStatusExportAndClose();
};

void TestReceiptReturns::openingListsRecentRowsUnticked()
{
    ReturnsFixture f(currentEngine());
    ListScreen &screen = f.open();
    QCOMPARE(screen.windowTitle(), QStringLiteral("回单管理"));
    QCOMPARE(screen.combo(QStringLiteral("cbsh"))->currentText(), QStringLiteral("所有"));
    // The from-date edit is hidden but holds the date 180 days back, which sets the range the list
    // shows.
    QVERIFY(screen.edit(QStringLiteral("Edit2"))->isHidden());
    QCOMPARE(screen.edit(QStringLiteral("Edit2"))->text(),
             daysAgo(180).toString(QStringLiteral("yyyy-MM-dd")));
    // FH001's row comes before FH002's two rows, and FH000 is not listed.
    QCOMPARE(listedGoods(screen), (QStringList{"螺丝", "钉子", "轴承"}));
    // The ticks of the range are cleared; a row outside it keeps its tick.
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//", "FH000/电缆/否/x"}));
    // The goods status shown is the waybill's.
    QCOMPARE(fieldTexts(*screen.list(), QStringLiteral("hwzt")), (QStringList{"", "已发货", ""}));
    // The js column of the first grid row shows its amount as 0.00.
    QCOMPARE(screen.grid(QStringLiteral("dbgrid1"))->cellText(0, QStringLiteral("js")),
             QStringLiteral("0.00"));
}

void TestReceiptReturns::filters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("consignee");
    QTest::addColumn<QStringList>("listed");
    forEachEngine([](auto row) {
        row("all") << "所有"
                   << ""
                   << "" << QStringList{"螺丝", "钉子", "轴承"};
        // The not-returned filter matches only 否, so FH001, whose flag is NULL, is left out.
        row("not returned; never set is left out") << "否"
                                                   << ""
                                                   << "" << QStringList{"钉子"};
        row("returned") << "是"
                        << ""
                        << "" << QStringList{"轴承"};
        // A value typed into the combo that is not one of its choices matches no row.
        row("typed value") << "未知"
                           << ""
                           << "" << QStringList{};
        row("goods name") << "所有"
                          << "钉"
                          << "" << QStringList{"钉子"};
        row("consignee") << "所有"
                         << ""
                         << "华南" << QStringList{"螺丝", "钉子"};
    });
}

void TestReceiptReturns::filters()
{
    QFETCH(QString, returned);
    QFETCH(QString, goods);
    QFETCH(QString, consignee);
    QFETCH(QStringList, listed);
    ReturnsFixture f(currentEngine());
    ListScreen &screen = f.open();
    screen.combo(QStringLiteral("cbsh"))->setEditText(returned);
    screen.edit(QStringLiteral("Edit1"))->setText(goods);
    screen.edit(QStringLiteral("Edit6"))->setText(consignee);
    // Edit3 gets the same text in every row, so only the three fields varied by the table change
    // the result.
    screen.edit(QStringLiteral("Edit3"))->setText(QStringLiteral("不查车牌"));
    screen.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(listedGoods(screen), listed);
}

void TestReceiptReturns::tickAllAndSetReturned()
{
    ReturnsFixture f(currentEngine());
    ListScreen &screen = f.open();
    screen.edit(QStringLiteral("Edit6"))->setText(QStringLiteral("华南"));
    screen.button(QStringLiteral("BitBtn1"))->click();
    // The tick-all box ticks only the rows listed after the filter; the table shows the ticks at
    // once, before any flag is set.
    screen.checkBox(QStringLiteral("cbxz"))->click();
    QCOMPARE(fieldTexts(*screen.list(), QStringLiteral("sfxz")).size(), 2);
    QCOMPARE(
        storedRows(),
        (QStringList{"FH002/钉子/否/x", "FH002/轴承/是/", "FH001/螺丝//x", "FH000/电缆/否/x"}));
    // Setting the flag writes it to each ticked row and clears those ticks, and no message box
    // appears.
    f.setFlag(QStringLiteral("是"));
    // Every listed row is returned and unticked again; the others keep their flag.
    QCOMPARE(
        storedRows(),
        (QStringList{"FH002/钉子/是/", "FH002/轴承/是/", "FH001/螺丝/是/", "FH000/电缆/否/x"}));
    QCOMPARE(fieldTexts(*screen.list(), QStringLiteral("shf")), (QStringList{"是", "是"}));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestReceiptReturns::untickedRowsAreNotSet()
{
    ReturnsFixture f(Engine::SQLite);
    ListScreen &screen = f.open();
    // Clicking twice ticks and then unticks every row, so setting the flag afterwards finds
    // nothing to write.
    screen.checkBox(QStringLiteral("cbxz"))->click();
    screen.checkBox(QStringLiteral("cbxz"))->click();
    QVERIFY(!screen.checkBox(QStringLiteral("cbxz"))->isChecked());
    f.setFlag(QStringLiteral("是"));
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//", "FH000/电缆/否/x"}));
}

void TestReceiptReturns::singleRowTick()
{
    ReturnsFixture f(currentEngine());
    ListScreen &screen = f.open();
    // Row 0 of the grid is FH001's 螺丝, so only that row gets 否.
    QVERIFY(screen.grid(QStringLiteral("dbgrid1"))->setChecked(0, true));
    f.setFlag(QStringLiteral("否"));
    QCOMPARE(
        storedRows(),
        (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝/否/", "FH000/电缆/否/x"}));
}

// The waybill list and the receipt returns open side by side: a query in one moves nothing in
// the other, so the list's "删除" deletes the waybill its own current row shows (with its
// receipts), and a tick in the returns grid writes the dispatch row that grid shows.
void TestReceiptReturns::screensOpenTogetherKeepTheirRows()
{
    ReturnsFixture f(currentEngine());
    for (const char *djh : {"TY002", "TY003"})
        accountstest::store(Waybill{QLatin1String(djh)});
    storeReceiptRow(QStringLiteral("CW1"), QStringLiteral("TY002"), 10);
    storeReceiptRow(QStringLiteral("CW2"), QStringLiteral("TY003"), 20);
    auto waybills = openList(waybillList());
    QCOMPARE(fieldTexts(*waybills->list(), QStringLiteral("djh")),
             (QStringList{"TY001", "TY002", "TY003"}));
    // Row 1 of the waybill list is TY002.
    waybills->list()->setCurrentRow(1);

    ListScreen &returns = f.open();
    returns.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(listedGoods(returns), (QStringList{"螺丝", "钉子", "轴承"}));
    // Running the returns query must leave the waybill list's current row where it was.
    QCOMPARE(waybills->list()->text(QStringLiteral("djh")), QStringLiteral("TY002"));

    f.fake.answer(ui::mrYes);
    // With Yes prepared as the answer, the delete button removes TY002 and its receipt CW1,
    // leaving TY001, TY003 and CW2.
    waybills->button(QStringLiteral("BitBtn4"))->click();
    QCOMPARE(column(QStringLiteral("select djh from x_tyb order by djh"), QStringLiteral("djh")),
             (QStringList{"TY001", "TY003"}));
    QCOMPARE(
        column(QStringLiteral("select zddh from dd_hkb order by zddh"), QStringLiteral("zddh")),
        QStringList{"CW2"});
    QCOMPARE(fieldTexts(*waybills->list(), QStringLiteral("djh")), (QStringList{"TY001", "TY003"}));
    QCOMPARE(listedGoods(returns), (QStringList{"螺丝", "钉子", "轴承"}));

    // Ticking row 0 of the returns grid writes the tick to FH001, the row that grid shows, and to
    // no other row.
    QVERIFY(returns.grid(QStringLiteral("dbgrid1"))->setChecked(0, true));
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//x", "FH000/电缆/否/x"}));
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestReceiptReturns::emptyChoiceAndCancelWriteNothing()
{
    ReturnsFixture f(Engine::SQLite);
    ListScreen &screen = f.open();
    screen.checkBox(QStringLiteral("cbxz"))->click();
    // An empty choice is refused with a message, and the list is read again.
    f.setFlag(QString());
    QCOMPARE(f.fake.texts(), QStringList{"是否收回不能为空！"});
    // The list was read again, which cleared the ticks.
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//", "FH000/电缆/否/x"}));
    screen.checkBox(QStringLiteral("cbxz"))->click();
    // Answering No writes nothing, and shows no second message.
    f.setFlag(QStringLiteral("是"), ui::mrNo);
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//", "FH000/电缆/否/x"}));
    QCOMPARE(f.fake.boxes.size(), 1);
}

void TestReceiptReturns::emptyListDoesNothing()
{
    ReturnsFixture f(Engine::SQLite);
    ListScreen &screen = f.open();
    screen.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("无此货物"));
    screen.button(QStringLiteral("BitBtn1"))->click();
    // With nothing listed, ticking all, setting the flag and exporting do nothing: no message, no
    // dialog and no file request.
    screen.checkBox(QStringLiteral("cbxz"))->click();
    screen.button(QStringLiteral("BitBtn7"))->click();
    screen.button(QStringLiteral("BitBtn5"))->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(f.fake.fileRequests.isEmpty());
    QCOMPARE(storedRows(),
             (QStringList{"FH002/钉子/否/", "FH002/轴承/是/", "FH001/螺丝//", "FH000/电缆/否/x"}));
    // The return button closes the screen's query.
    screen.button(QStringLiteral("BitBtn6"))->click();
    QVERIFY(!screen.list()->isActive());
}

void TestReceiptReturns::goodsStatus_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("consignee");
    QTest::addColumn<QString>("consignor");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("listed");
    forEachEngine([](auto row) {
        row("opening") << "所有"
                       << ""
                       << ""
                       << "" << QStringList{"TY001", "TY002", "TY003"};
        row("in stock") << "在库"
                        << ""
                        << ""
                        << "" << QStringList{"TY001", "TY003"};
        row("dispatched") << "已发货"
                          << ""
                          << ""
                          << "" << QStringList{"TY002"};
        row("typed status") << "丢失"
                            << ""
                            << ""
                            << "" << QStringList{};
        row("consignee") << "所有"
                         << "西北"
                         << ""
                         << "" << QStringList{"TY003"};
        row("consignor") << "所有"
                         << ""
                         << "江南"
                         << "" << QStringList{"TY002"};
        // "-" in the from column means the date edit is cleared, which removes the lower bound so
        // TY000 appears too.
        row("no date from") << "所有"
                            << ""
                            << ""
                            << "-" << QStringList{"TY000", "TY001", "TY002", "TY003"};
    });
}

void TestReceiptReturns::goodsStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, consignee);
    QFETCH(QString, consignor);
    QFETCH(QString, from);
    QFETCH(QStringList, listed);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    Waybill old{QStringLiteral("TY000")};
    // TY000 lies 181 days back, just outside the default range, while TY003 at exactly 180 days is
    // still inside it.
    old.drq = daysAgo(181);
    Waybill dispatched{QStringLiteral("TY002")};
    dispatched.hwzt = QStringLiteral("已发货");
    dispatched.fhdw = QStringLiteral("江南电器");
    Waybill other{QStringLiteral("TY003")};
    other.shdw = QStringLiteral("西北商贸");
    other.drq = daysAgo(180);
    // The waybills are stored out of number order, so the expected lists show the screen's own
    // ordering; waybills with no status set are the ones the 在库 filter lists.
    for (const Waybill &w : {other, old, Waybill{QStringLiteral("TY001")}, dispatched})
        store(w);
    auto screen = openList(::goodsStatus());
    QCOMPARE(screen->combo(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("所有"));
    screen->combo(QStringLiteral("ComboBox1"))->setEditText(status);
    screen->edit(QStringLiteral("Edit1"))->setText(consignee);
    screen->edit(QStringLiteral("Edit4"))->setText(consignor);
    if (from == QLatin1String("-"))
        screen->edit(QStringLiteral("Edit2"))->clear();
    screen->button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(fieldTexts(*screen->list(), QStringLiteral("djh")), listed);
    QVERIFY(fake.boxes.isEmpty());
    // Closing the screen must also close its query.
    screen->close();
    QVERIFY(!screen->list()->isActive());
}

void TestReceiptReturns::goodsStatusBadDate()
{
    TestEnvironment env;
    FakePrompter fake;
    auto screen = openList(::goodsStatus());
    // Month 13 is not a valid date, so the query is refused with one critical message box and the
    // list stays closed.
    screen->edit(QStringLiteral("Edit3"))->setText(QStringLiteral("2025-13-01"));
    screen->button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes.first().icon, ui::Icon::Critical);
    QVERIFY(!screen->list()->isActive());
}

void TestReceiptReturns::goodsStatusExportAndClose()
{
    TestEnvironment env;
    FakePrompter fake;
    store(Waybill{QStringLiteral("TY001")});
    auto screen = openList(::goodsStatus());
    const QString path = env.programFolder() + QStringLiteral("/status.csv");
    fake.onFile(path, 2); // .csv
    screen->button(QStringLiteral("BitBtn5"))->click();
    // The success message is compared exactly, including its two trailing spaces.
    QCOMPARE(fake.texts(), QStringList{"导出成功  "});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("TY001"));
    // Nothing listed: nothing to export, silently.
    fake.clear();
    // A consignee filter that matches nothing empties the list, so the export that follows asks
    // for no file and shows no message.
    screen->edit(QStringLiteral("Edit1"))->setText(QStringLiteral("无此单位"));
    screen->button(QStringLiteral("BitBtn1"))->click();
    screen->button(QStringLiteral("BitBtn5"))->click();
    QVERIFY(fake.fileRequests.isEmpty());
    QVERIFY(fake.boxes.isEmpty());
    // "返回" closes the screen and its query.
    screen->button(QStringLiteral("BitBtn6"))->click();
    QVERIFY(!screen->isVisible());
    QVERIFY(!screen->list()->isActive());
}

QTEST_MAIN(TestReceiptReturns)
#include "tst_receiptreturns.moc"
