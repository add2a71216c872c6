/*
 * QtTest suite for the receivables screen and its receipt, summary and customer dialogs, run once
 * per database engine that the data functions list. Most tests build a ReceivablesFixture, which
 * logs in and opens the list screen. Modal dialogs and message boxes are answered by FakePrompter
 * handlers, which must be registered before the click that opens them; what they showed is read
 * back from the fake afterwards. Money is checked through totals(), direct SQL and
 * checkMoneyHolds. Other workstations are staged with OverlappingTransaction, TwoWorkstations or
 * plain SQL run between steps.
 */
#include "accounts/accountslists.h"
#include "accounts/formdckh.h"
#include "accounts/formdczyxx.h"
#include "accounts/formxzysk.h"
#include "accounts/receipts.h"
#include "accountsfixture.h"
#include "common/saveinputs.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/pickerbutton.h"
#include "support/listlookups.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace accountstest;

namespace {

// The number the screen proposes for the day's serial-th receipt: "CW", today as yyMMdd, "07",
// then the serial padded to five digits. Serial 1 gives CW + date + 0700001. The tests compare
// against it on the day they run.
QString receiptNumber(int serial)
{
    return QStringLiteral("CW") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
           + QStringLiteral("07") + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

// Maps the query row to the row the grid displays, then clicks the centre of its column-1 cell
// with the mouse. receiptsFollowTheClickedWaybill relies on a real click because keyboard moves do
// not reload the receipts.
void clickRow(DataGrid *grid, int queryRow)
{
    QTableView *view = grid->view();
    const QModelIndex index = view->model()->index(grid->displayRow(queryRow), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// A summary lookup shown on the texts that begin with "预", ordered: 预付运费, 预收款.
std::unique_ptr<TFormdczyxx> shownSummaries()
{
    // The caller owns the shown lookup and keeps it alive while the other workstation acts.
    auto lookup = std::make_unique<TFormdczyxx>();
    lookup->show();
    lookup->Edit1->setText(QStringLiteral("预"));
    lookup->searchButton->click();
    return lookup;
}

// Corrects the first summary in the lookup's grid, as typing into the cell does.
bool correctFirstSummary(TFormdczyxx &lookup, const QString &text)
{
    // Goes through the model's setData with EditRole, so the lookup's own save path runs; false
    // means the correction was refused.
    QAbstractItemModel *model = lookup.summaryGrid->model();
    return model->setData(model->index(0, 0), text, Qt::EditRole);
}

// After a refused correction the cell's editor opens again on what the clerk typed.
void expectEditorHolding(TFormdczyxx &lookup, const QString &text)
{
    // QTRY_VERIFY retries until a line edit appears in the grid's viewport or its timeout passes.
    // The assignment inside keeps the editor it found for the text check.
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = lookup.summaryGrid->viewport()->findChild<QLineEdit *>()));
    QCOMPARE(editor->text(), text);
}

// The receipt dialog as the operator fills it: amount, summary, then "保存".
FakePrompter::DialogHandler fillReceipt(const QString &amount,
                                        const QString &summary = QString(),
                                        std::function<void(TFormxzysk *)> before = {})
{
    // Any other dialog type is left untouched and answered with mrCancel. The before hook runs
    // after the amount and summary are typed but before 保存, so a test can inspect the dialog or
    // change the database at that moment. The result is mrOk only when the save closed the dialog;
    // a refused save leaves it visible and yields mrCancel.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<TFormxzysk *>(d);
        if (!dialog)
            return int(ui::mrCancel);
        dialog->Edit9->setText(amount);
        dialog->Edit8->setText(summary);
        if (before)
            before(dialog);
        dialog->spSkinButton1->click();
        return dialog->isVisible() ? int(ui::mrCancel) : int(ui::mrOk);
    };
}

// Members are built in declaration order, env first, and destroyed in reverse, so the screen goes
// before the prompter and the environment.
struct ReceivablesFixture
{
    // Logs in once the environment exists, so each test that uses the fixture starts with that
    // session.
    explicit ReceivablesFixture(Engine engine)
        : env(engine)
    {
        logIn();
    }

    // Assigning a new screen destroys any earlier one; the returned reference holds until the next
    // open() or the fixture's end.
    ListScreen &open()
    {
        screen = openScreen<ListScreen>(accounts::receivables());
        return *screen;
    }

    // Both read the screen, so open() must come first: listed gives the djh values in the list and
    // receipts the zddh values in the detail.
    QStringList listed() const { return fieldTexts(*screen->list(), QStringLiteral("djh")); }
    QStringList receipts() const { return fieldTexts(*screen->detail(), QStringLiteral("zddh")); }

    // Adds a receipt through the list for the waybill in the given row.
    void addReceipt(int row, const QString &amount, const QString &summary = QString())
    {
        // The handler is registered before the click because the dialog opens modally inside it.
        screen->list()->setCurrentRow(row);
        fake.onDialog(fillReceipt(amount, summary));
        screen->button("spSkinButton9")->click();
    }

    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<ListScreen> screen;
};

// The waybill's figures hold together to the cent: received is the sum of its receipts, and
// received plus owed is its freight.
void checkMoneyHolds(const QString &djh)
{
    // Compares whole cents through qRound64(x * 100), so sums that differ only in binary fraction
    // still match: 0.1 + 0.2 gives 30.000000000000004 cents, which rounds to 30.
    const auto [received, owed] = totals(djh);
    const double freight
        = number(QStringLiteral("select yfje from x_tyb where djh= :d"), {{"d", djh}});
    const double receipts
        = number(QStringLiteral("select sum(hkje) from dd_hkb where qkdh= :d"), {{"d", djh}});
    QCOMPARE(qRound64(received * 100), qRound64(receipts * 100));
    QCOMPARE(qRound64((received + owed) * 100), qRound64(freight * 100));
    // Stored to the cent: no trace of binary fraction on either figure.
    QCOMPARE(received, double(qRound64(received * 100)) / 100);
    QCOMPARE(owed, double(qRound64(owed * 100)) / 100);
}

} // namespace

// Data functions that call addEngineRows run their test once per engine; the others add their own
// columns, most of them after an engine column filled through forEachEngine. Tests without a data
// function run on SQLite only.
class TestAccounts : public QObject
{
    Q_OBJECT
private slots:
    void receiptMovesMoneyExactly_data();
    void receiptMovesMoneyExactly();
    void deletingMovesTheSameAmountBack_data() { addEngineRows(); }
    void deletingMovesTheSameAmountBack();
    void receiptsAreRelativeToStoredFigures_data() { addEngineRows(); }
    void receiptsAreRelativeToStoredFigures();
    void failedSaveStoresNothing_data() { addEngineRows(); }
    void failedSaveStoresNothing();
    void takenNumberIsRedrawn_data() { addEngineRows(); }
    void takenNumberIsRedrawn();
    void saveAnnouncesReceiptToListener();
    void moneyStaysExactToTheCent_data();
    void moneyStaysExactToTheCent();
    void staleDeleteMovesNothing_data() { addEngineRows(); }
    void staleDeleteMovesNothing();
    void concurrentDeletesMoveTheMoneyOnce_data() { addEngineRows(); }
    void concurrentDeletesMoveTheMoneyOnce();
    void concurrentSavesOfOneNumberKeepBoth_data() { addEngineRows(); }
    void concurrentSavesOfOneNumberKeepBoth();
    void saveChecks_data();
    void saveChecks();
    void payInFullAndPaymentMethods();
    void summariesAreLearntAndPicked_data() { addEngineRows(); }
    void summariesAreLearntAndPicked();
    void summaryLookupEditsAndDeletes_data() { addEngineRows(); }
    void summaryLookupEditsAndDeletes();
    void summaryCorrectionOfTwoWorkstations_data();
    void summaryCorrectionOfTwoWorkstations();
    void summaryCorrectionWaitsForAnOverlappingDelete_data() { addEngineRows(); }
    void summaryCorrectionWaitsForAnOverlappingDelete();
    void customerLookup_data() { addEngineRows(); }
    void customerLookup();
    void customerLookupOffersWhatItsDialogFinds_data();
    void customerLookupOffersWhatItsDialogFinds();
    void receivablesFilters_data();
    void receivablesFilters();
    void receiptsFollowTheClickedWaybill();
    void emptyListsDoNothing();
};

// Each row gives received and owed before, the amounts typed one receipt each, and the figures
// expected after. "halves stay halves" goes to 11 + 2.5 = 13.5 received and 20 − 2.5 = 17.5 owed.
// "more than owed" takes 150 off 100 and leaves −50: the overpayment is stored, not refused.
void TestAccounts::receiptMovesMoneyExactly_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("owed");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<double>("receivedAfter");
    QTest::addColumn<double>("owedAfter");
    forEachEngine([](auto row) {
        row("one receipt") << 0.0 << 100.5 << QStringList{"50"} << 50.0 << 50.5;
        row("halves stay halves") << 11.0 << 20.0 << QStringList{"2.5"} << 13.5 << 17.5;
        row("two receipts") << 0.0 << 100.0 << QStringList{"2.5", "3.5"} << 6.0 << 94.0;
        row("more than owed") << 0.0 << 100.0 << QStringList{"150"} << 150.0 << -50.0;
    });
}

void TestAccounts::receiptMovesMoneyExactly()
{
    QFETCH(QStringList, amounts);
    QFETCH(double, received);
    QFETCH(double, owed);
    QFETCH(double, receivedAfter);
    QFETCH(double, owedAfter);
    ReceivablesFixture f(currentEngine());
    Waybill w{QStringLiteral("TY001")};
    w.yfkje = received;
    w.wfkje = owed;
    store(w);
    // TY002 keeps the default figures of 0 received and 100 owed, as the check below expects; row
    // 0 of the list is TY001.
    store(Waybill{QStringLiteral("TY002")});
    f.open();

    for (const QString &amount : amounts)
        f.addReceipt(0, amount);

    // One success box per receipt; a receipt refused or saved twice changes the count.
    QCOMPARE(f.fake.texts().count(QStringLiteral("数据保存成功！")), amounts.size());
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(receivedAfter, owedAfter));
    // The other waybill is untouched; the amounts are stored as typed.
    QCOMPARE(totals(QStringLiteral("TY002")), qMakePair(0.0, 100.0));
    QStringList stored
        = column(QStringLiteral("select hkje from dd_hkb where qkdh= :q order by iid"),
                 "hkje",
                 {{"q", "TY001"}});
    QCOMPARE(stored, amounts);
    // The first receipt takes serial 1 of today's numbering. The next lines check czy, skfs, yfcdf
    // and bz, which the test never typed.
    QCOMPARE(column(QStringLiteral("select zddh from dd_hkb order by iid"), "zddh").first(),
             receiptNumber(1));
    QCOMPARE(column(QStringLiteral("select czy from dd_hkb"), "czy").first(),
             QStringLiteral("张三"));
    QCOMPARE(column(QStringLiteral("select skfs from dd_hkb"), "skfs").first(),
             QStringLiteral("现金"));
    QCOMPARE(column(QStringLiteral("select yfcdf from dd_hkb"), "yfcdf").first(),
             QStringLiteral("发货方"));
    QCOMPARE(column(QStringLiteral("select bz from dd_hkb"), "bz").first(),
             QStringLiteral("应收款"));
    // The receipts grid shows them with their total.
    QCOMPARE(f.receipts().size(), amounts.size());
    // The footer is compared with the typed amounts summed as doubles; 2.5 + 3.5 is exactly 6.
    double sum = 0;
    for (const QString &amount : amounts)
        sum += amount.toDouble();
    QCOMPARE(f.screen->grid("dbgrid2")->footerText(QStringLiteral("hkje")).toDouble(), sum);
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestAccounts::deletingMovesTheSameAmountBack()
{
    ReceivablesFixture f(currentEngine());
    Waybill w{QStringLiteral("TY001")};
    w.yfkje = 11;
    w.wfkje = 20;
    store(w);
    f.open();
    f.addReceipt(0, QStringLiteral("2.5"));
    f.addReceipt(0, QStringLiteral("100"));
    // 11 + 2.5 + 100 = 113.5 received and 20 − 102.5 = −82.5 owed.
    QCOMPARE(totals(w.djh), qMakePair(113.5, -82.5));
    QCOMPARE(f.receipts(), (QStringList{receiptNumber(1), receiptNumber(2)}));

    // No keeps everything.
    f.screen->detail()->setCurrentRow(0);
    // mrNo is queued as the answer before the click. The checks that follow read the question's
    // caption, its text and its default button.
    f.fake.answer(ui::mrNo);
    f.screen->button("spSkinButton10")->click();
    QCOMPARE(f.fake.boxes.last().caption, QStringLiteral("询问"));
    QCOMPARE(f.fake.lastText(),
             QStringLiteral("您确定要删除自动单号为：%1收款记录吗？").arg(receiptNumber(1)));
    QCOMPARE(f.fake.defaultAnswer(f.fake.boxes.size() - 1), int(ui::mrNo));
    QCOMPARE(totals(w.djh), qMakePair(113.5, -82.5));

    // Deleting the 2.5 receipt moves exactly that amount back: 113.5 − 2.5 = 111 and −82.5 + 2.5 =
    // −80.
    f.fake.answer(ui::mrYes);
    f.screen->button("spSkinButton10")->click();
    QCOMPARE(totals(w.djh), qMakePair(111.0, -80.0));
    QCOMPARE(f.receipts(), QStringList{receiptNumber(2)});

    // A receipt another workstation deleted meanwhile moves nothing a second time.
    run(QStringLiteral("delete from dd_hkb where zddh= :z"), {{"z", receiptNumber(2)}});
    // The detail still lists serial 2, which the SQL above deleted without moving any money;
    // answering Yes must leave 111 and −80.
    f.fake.answer(ui::mrYes);
    f.screen->button("spSkinButton10")->click();
    QCOMPARE(totals(w.djh), qMakePair(111.0, -80.0));

    // Adding and deleting leaves the original figures exactly.
    f.addReceipt(0, QStringLiteral("0.35"));
    // 0.35 added and taken back must leave 111 and −80 exactly, with no binary residue.
    f.fake.answer(ui::mrYes);
    f.screen->button("spSkinButton10")->click();
    QCOMPARE(totals(w.djh), qMakePair(111.0, -80.0));
    QVERIFY(f.receipts().isEmpty());
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestAccounts::receiptsAreRelativeToStoredFigures()
{
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    f.open();
    f.screen->list()->setCurrentRow(0);
    // Another workstation stores a receipt of 30 while this dialog is open.
    f.fake.onDialog(fillReceipt(QStringLiteral("50"), QString(), [](TFormxzysk *dialog) {
        // The dialog shows the 100 owed when it opened; the update then adds 30 received to every
        // waybill behind its back.
        QCOMPARE(dialog->Edit4->text(), QStringLiteral("100"));
        run(QStringLiteral("update x_tyb set yfkje=yfkje+30,wfkje=wfkje-30"));
    }));
    f.screen->button("spSkinButton9")->click();
    // The 50 is applied to the stored figures: 0 + 30 + 50 = 80 received and 100 − 30 − 50 = 20
    // owed. Writing the dialog's own figures would give 50 and 50.
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(80.0, 20.0));
}

void TestAccounts::failedSaveStoresNothing()
{
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    f.open();
    f.screen->list()->setCurrentRow(0);
    bool stayedOpen = false;
    // The handler returns mrOk either way; the test records whether the first save kept the dialog
    // open.
    f.fake.onDialog([&](QDialog *d) {
        auto *dialog = qobject_cast<TFormxzysk *>(d);
        dialog->Edit9->setText(QStringLiteral("40"));
        // The waybill is deleted from another workstation before the save.
        run(QStringLiteral("delete from x_tyb"));
        // The first save finds no waybill: a critical box names TY001 and the dialog stays up.
        dialog->spSkinButton1->click();
        stayedOpen = dialog->isVisible();
        // Once it is back, saving again stores exactly one receipt.
        store(Waybill{QStringLiteral("TY001")});
        dialog->spSkinButton1->click();
        return int(ui::mrOk);
    });
    f.screen->button("spSkinButton9")->click();
    QVERIFY(stayedOpen);
    QCOMPARE(f.fake.boxes.at(0).icon, ui::Icon::Critical);
    QVERIFY(f.fake.boxes.at(0).text.contains(QStringLiteral("TY001")));
    // Only serial 1 exists: the refused save stored no row and did not use up a number.
    QCOMPARE(column(QStringLiteral("select zddh from dd_hkb"), "zddh"),
             QStringList{receiptNumber(1)});
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(40.0, 60.0));
}

void TestAccounts::takenNumberIsRedrawn()
{
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    store(Waybill{QStringLiteral("TY002")});
    f.open();
    f.screen->list()->setCurrentRow(0);
    QString shown;
    f.fake.onDialog(fillReceipt(QStringLiteral("10"), QString(), [&](TFormxzysk *dialog) {
        // The dialog proposes serial 1; the hook then takes that number for TY002 before the save.
        QCOMPARE(dialog->Edit6->text(), receiptNumber(1));
        storeReceiptRow(receiptNumber(1), QStringLiteral("TY002"), 5);
        // Qt calls slots in connection order, so this one runs after any the dialog connected
        // earlier and records what Edit6 holds after the save.
        connect(dialog->spSkinButton1, &QPushButton::clicked, dialog, [&shown, dialog] {
            shown = dialog->Edit6->text();
        });
    }));
    f.screen->button("spSkinButton9")->click();
    // The save drew serial 2, named it in the success text and booked the 10 to TY001, leaving 10
    // received and 90 owed.
    QCOMPARE(shown, receiptNumber(2));
    QCOMPARE(f.fake.lastText(),
             QStringLiteral("数据保存成功！\n单号已被其他收款占用，本笔收款已存为 ")
                 + receiptNumber(2));
    QCOMPARE(column(QStringLiteral("select qkdh from dd_hkb where zddh= :z"),
                    "qkdh",
                    {{"z", receiptNumber(2)}}),
             QStringList{"TY001"});
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(10.0, 90.0));
}

void TestAccounts::saveAnnouncesReceiptToListener()
{
    ReceivablesFixture f(Engine::SQLite);
    store(Waybill{QStringLiteral("TY001")});
    f.open();
    f.screen->list()->setCurrentRow(0);
    QStringList announced;
    // Stays −1 if the signal never fires.
    int receiptsShownAtAnnouncement = -1;
    f.fake.onDialog(fillReceipt(QStringLiteral("10"), QString(), [&](TFormxzysk *dialog) {
        // The count read inside this slot must already be 1, so the list has reloaded by the time
        // the signal reaches it.
        connect(dialog, &TFormxzysk::receiptStored, dialog, [&](const QString &number) {
            announced << number;
            receiptsShownAtAnnouncement = f.screen->detail()->recordCount();
        });
    }));
    f.screen->button("spSkinButton9")->click();
    QCOMPARE(announced, QStringList{receiptNumber(1)});
    // The list listens and shows the new receipt as soon as it is announced.
    QCOMPARE(receiptsShownAtAnnouncement, 1);
    QCOMPARE(f.receipts(), QStringList{receiptNumber(1)});
}

// Worked cases. "typed past the cent is rounded": 1.006 becomes 1.01 and 0.125 becomes 0.13, half
// up, so 1.14 received and 5 − 1.14 = 3.86 owed. "fractions added and one deleted": the second
// receipt, 0.2, is deleted, leaving 0.1 + 0.3 = 0.4 received and 9.6 owed.
void TestAccounts::moneyStaysExactToTheCent_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("freight");
    // Steps: an amount adds a receipt, "结清" pays what is owed, "-N" deletes the N-th receipt.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("receivedAfter");
    QTest::addColumn<double>("owedAfter");
    forEachEngine([](auto row) {
        // 结清 pays what remains owed, so the second receipt is 100.7 − 0.1 = 100.6.
        row("a tenth, then pay in full") << 100.7 << QStringList{"0.1", "结清"} << 100.7 << 0.0;
        row("0.2 off 1.1, then pay in full") << 1.1 << QStringList{"0.2", "结清"} << 1.1 << 0.0;
        row("fractions added and one deleted")
            << 10.0 << QStringList{"0.1", "0.2", "0.3", "-2"} << 0.4 << 9.6;
        // 结清 pays 0.2, -2 deletes that receipt, and a second 结清 pays the 0.2 again.
        row("pay in full, delete, pay again")
            << 0.3 << QStringList{"0.1", "结清", "-2", "结清"} << 0.3 << 0.0;
        // A half goes up, as the screens show it.
        row("typed past the cent is rounded")
            << 5.0 << QStringList{"1.006", "0.125"} << 1.14 << 3.86;
        // Nine integer digits is the most saveChecks accepts; 999999999.98 followed by 0.01 must
        // land on 999999999.99 exactly.
        row("nine integer digits")
            << 999999999.99 << QStringList{"999999999.98", "结清"} << 999999999.99 << 0.0;
    });
}

void TestAccounts::moneyStaysExactToTheCent()
{
    QFETCH(double, freight);
    QFETCH(QStringList, steps);
    QFETCH(double, receivedAfter);
    QFETCH(double, owedAfter);
    ReceivablesFixture f(currentEngine());
    Waybill w{QStringLiteral("TY001")};
    // Freight and owed start equal; received keeps the Waybill default of 0.
    w.yfje = freight;
    w.wfkje = freight;
    store(w);
    f.open();
    for (const QString &step : steps) {
        // "-N" selects the N-th receipt in the detail, counting from 1, and confirms the delete.
        if (step.startsWith(QLatin1Char('-'))) {
            f.screen->detail()->setCurrentRow(step.mid(1).toInt() - 1);
            f.fake.answer(ui::mrYes);
            f.screen->button("spSkinButton10")->click();
        } else if (step == QStringLiteral("结清")) {
            f.screen->list()->setCurrentRow(0);
            // BitBtn2 fills the owed amount into the dialog before it saves.
            f.fake.onDialog([](QDialog *d) {
                auto *dialog = qobject_cast<TFormxzysk *>(d);
                dialog->BitBtn2->click();
                dialog->spSkinButton1->click();
                return int(ui::mrOk);
            });
            f.screen->button("spSkinButton9")->click();
        } else {
            f.addReceipt(0, step);
        }
        // Every step must leave the figures consistent, not only the last one.
        checkMoneyHolds(w.djh);
    }
    QCOMPARE(totals(w.djh), qMakePair(receivedAfter, owedAfter));
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));

    // Paid in full is owed 0 exactly: listed under "已收清", not under "未收清".
    f.screen->findChild<QRadioButton *>("rbb2")->setChecked(true);
    // Filtering under rbb2 and then under rbb3 shows the waybill in exactly one of the two,
    // decided by whether owedAfter is exactly 0.
    f.screen->button("BitBtn1")->click();
    QCOMPARE(f.listed().contains(w.djh), owedAfter == 0);
    f.screen->findChild<QRadioButton *>("rbb3")->setChecked(true);
    f.screen->button("BitBtn1")->click();
    QCOMPARE(f.listed().contains(w.djh), owedAfter != 0);
}

void TestAccounts::staleDeleteMovesNothing()
{
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    store(Waybill{QStringLiteral("TY002")});
    f.open();
    // The screen keeps listing this receipt after the SQL below removes it.
    f.addReceipt(0, QStringLiteral("30"));
    QCOMPARE(f.receipts(), QStringList{receiptNumber(1)});

    // Meanwhile another workstation deletes that receipt and records one for TY002 under the
    // number that became free again.
    run(QStringLiteral("delete from dd_hkb"));
    run(QStringLiteral("update x_tyb set yfkje=0,wfkje=100 where djh='TY001'"));
    // The freed serial 1 is reused for TY002's 40, so the number the list shows now names another
    // waybill's receipt.
    storeReceiptRow(receiptNumber(1), QStringLiteral("TY002"), 40);
    run(QStringLiteral("update x_tyb set yfkje=40,wfkje=60 where djh='TY002'"));

    // The list still shows the old receipt: deleting it touches no one else's money.
    f.fake.clear();
    f.fake.answer(ui::mrYes);
    f.screen->button("spSkinButton10")->click();
    QCOMPARE(f.fake.lastText(),
             QStringLiteral("自动单号为：%1的收款记录已不存在（可能已被其他工作站删除），"
                            "款项没有变动。")
                 .arg(receiptNumber(1)));
    // Neither waybill moves, and TY002's receipt survives even though it carries the number the
    // list shows.
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(0.0, 100.0));
    QCOMPARE(totals(QStringLiteral("TY002")), qMakePair(40.0, 60.0));
    QCOMPARE(column(QStringLiteral("select qkdh from dd_hkb"), "qkdh"), QStringList{"TY002"});
}

void TestAccounts::concurrentDeletesMoveTheMoneyOnce()
{
    TestEnvironment env(currentEngine());
    logIn();
    store(Waybill{QStringLiteral("TY001")});
    ReceiptEntry entry;
    entry.number = receiptNumber(1);
    entry.waybill = QStringLiteral("TY001");
    // 2000 cents is 20.00, so TY001 stands at 20 received and 80 owed before the rounds.
    entry.amount = Money::fromCents(2000);
    entry.date = QDate::currentDate();
    QVERIFY_SQL(storeReceipt(sessionInputs(), entry));
    const qint64 iid = qint64(number(QStringLiteral("select iid from dd_hkb")));

    // In round 0 the other transaction deletes the row and moves the 20 back. In rounds 1 and 2
    // the row is already gone, so its delete hits no row and neither side moves money.
    for (int round = 0; round < 3; ++round) {
        // Another workstation is in the middle of deleting the same receipt and moving its money
        // back when this one deletes it.
        OverlappingTransaction other(dbhouse->adoacccon.params(), [iid](Connection &connection) {
            Query q(&connection, QStringLiteral("other"));
            q.setSql("delete from dd_hkb where iid= :iid");
            q.setInt("iid", iid);
            // Money moves back only when this transaction's delete removed exactly one row.
            if (q.execute() == 1) {
                q.setSql("update x_tyb set yfkje=yfkje-20,wfkje=wfkje+20 where djh='TY001'");
                q.execute();
            }
        });
        // Starts true so that the !deleted check passes only if deleteReceipt really returned
        // false.
        bool deleted = true;
        QVERIFY_SQL(deleted = deleteReceipt(dbhouse->adoacccon, iid));
        // finish() must succeed after this side's delete has returned, and the other side must
        // report no error text.
        QVERIFY(other.finish());
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        QVERIFY(!deleted);
        // 0 and 100 after every round: the 20 went back exactly once.
        QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(0.0, 100.0));
        checkMoneyHolds(QStringLiteral("TY001"));
    }
}

void TestAccounts::concurrentSavesOfOneNumberKeepBoth()
{
    TestEnvironment env(currentEngine());
    logIn();
    store(Waybill{QStringLiteral("TY001")});
    store(Waybill{QStringLiteral("TY002")});
    const QString proposed = receiptNumber(1);

    // Another workstation is storing a receipt under the same proposed number.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [proposed](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql("insert into dd_hkb(zddh,qkdh,hkje,bz) values(:z,'TY002',5,'应收款')");
        q.setText("z", proposed);
        q.execute();
        q.setSql("update x_tyb set yfkje=yfkje+5,wfkje=wfkje-5 where djh='TY002'");
        q.execute();
    });
    ReceiptEntry entry;
    entry.number = proposed;
    entry.waybill = QStringLiteral("TY001");
    entry.amount = Money::fromCents(1000);
    entry.date = QDate::currentDate();
    QString stored;
    QVERIFY_SQL(stored = storeReceipt(sessionInputs(), entry));
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    // This side lost the number and drew serial 2. Both rows exist and each waybill moved by its
    // own amount: TY001 to 10 and 90, TY002 to 5 and 95.
    QCOMPARE(stored, receiptNumber(2));
    QCOMPARE(column(QStringLiteral("select zddh from dd_hkb order by zddh"), "zddh"),
             (QStringList{proposed, receiptNumber(2)}));
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(10.0, 90.0));
    QCOMPARE(totals(QStringLiteral("TY002")), qMakePair(5.0, 95.0));
}

void TestAccounts::saveChecks_data()
{
    QTest::addColumn<QString>("waybill");
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("date");
    // An empty message expects the critical conversion box instead; an empty focus skips the focus
    // check.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("no waybill") << ""
                                << "甲"
                                << "现金"
                                << "1" << today << "托运单号不能为空！"
                                << "";
    QTest::newRow("no payer") << "TY001"
                              << ""
                              << "现金"
                              << "1" << today << "客户名称不能为空！"
                              << "";
    QTest::newRow("no method") << "TY001"
                               << "甲"
                               << ""
                               << "1" << today << "结算方式不能为空！"
                               << "ComboBox5";
    QTest::newRow("no amount") << "TY001"
                               << "甲"
                               << "现金"
                               << "" << today << "本次收金额不能为空！"
                               << "Edit9";
    QTest::newRow("no date") << "TY001"
                             << "甲"
                             << "现金"
                             << "1"
                             << ""
                             << "登记日期不能为空！"
                             << "Edit10";
    // Ten integer digits are refused whichever way they are typed. 999999999.996 rounds at the
    // cent to 1000000000.00, which has ten.
    const QString tooLarge = QStringLiteral("本次收款金额 的数值太大：金额的整数部分最多 9 位！");
    for (const char *amount : {"1000000000", "1e20", "-1000000000", "999999999.996"})
        QTest::newRow(amount) << "TY001"
                              << "甲"
                              << "现金" << QString::fromLatin1(amount) << today << tooLarge
                              << "Edit9";
    // "1,5" uses a comma and 2025-02-30 is not a calendar date; both end in the conversion error.
    QTest::newRow("bad amount") << "TY001"
                                << "甲"
                                << "现金"
                                << "1,5" << today << ""
                                << "";
    QTest::newRow("bad date") << "TY001"
                              << "甲"
                              << "现金"
                              << "1"
                              << "2025-02-30"
                              << ""
                              << "";
}

void TestAccounts::saveChecks()
{
    QFETCH(QString, waybill);
    QFETCH(QString, payer);
    QFETCH(QString, method);
    QFETCH(QString, amount);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Default environment, since this test has no engine column.
    TestEnvironment env;
    FakePrompter fake;
    logIn();
    store(Waybill{QStringLiteral("TY001")});
    // The dialog is built directly, not from the list; the handler reaches it through the captured
    // reference and ignores the pointer it is given.
    TFormxzysk dialog;
    fake.onDialog([&](QDialog *) {
        dialog.Edit1->setText(waybill);
        dialog.Edit2->setText(payer);
        dialog.ComboBox5->setEditText(method);
        dialog.Edit9->setText(amount);
        dialog.Edit10->setText(date);
        dialog.spSkinButton1->click();
        return int(dialog.isVisible() ? ui::mrCancel : ui::mrOk);
    });
    // mrCancel means the dialog was still visible after 保存, so every row must be refused.
    QCOMPARE(ui::execModal(&dialog), int(ui::mrCancel));
    // One message per save attempt.
    QCOMPARE(fake.boxes.size(), 1);
    if (message.isEmpty()) {
        QCOMPARE(fake.boxes.first().icon, ui::Icon::Critical); // the conversion error
    } else {
        QCOMPARE(fake.lastText(), message);
        QCOMPARE(fake.boxes.first().icon, ui::Icon::None);
    }
    if (!focus.isEmpty())
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
    // Nothing is stored and TY001 keeps its default 0 and 100.
    QCOMPARE(number(QStringLiteral("select count(*) from dd_hkb")), 0.0);
    QCOMPARE(totals(QStringLiteral("TY001")), qMakePair(0.0, 100.0));
}

void TestAccounts::payInFullAndPaymentMethods()
{
    ReceivablesFixture f(Engine::SQLite);
    // Only the two inserted rows remain under 付款方式; the 计量单位 row belongs to another category and
    // must not be offered.
    run(QStringLiteral("delete from dd_fzb where bz='付款方式'"));
    run(QStringLiteral("insert into dd_fzb(bz,nr) values('付款方式','转账')"));
    run(QStringLiteral("insert into dd_fzb(bz,nr) values('付款方式','承兑')"));
    run(QStringLiteral("insert into dd_fzb(bz,nr) values('计量单位','件')"));
    Waybill w{QStringLiteral("TY001")};
    w.yfje = 130;
    w.yfkje = 30;
    w.wfkje = 100.5;
    store(w);
    f.open();
    f.screen->list()->setCurrentRow(0);
    QStringList offered;
    f.fake.onDialog([&](QDialog *d) {
        auto *dialog = qobject_cast<TFormxzysk *>(d);
        for (int i = 0; i < dialog->ComboBox5->count(); ++i)
            offered << dialog->ComboBox5->itemText(i);
        // currentText is appended after the items, so the fourth entry of the list below is the
        // default method.
        offered << dialog->ComboBox5->currentText();
        // The boxes show the waybill as it stands.
        offered << dialog->Edit1->text() << dialog->Edit2->text() << dialog->Edit12->text()
                << dialog->Edit4->text() << dialog->Edit5->text() << dialog->Edit10->text();
        // BitBtn2 copies the owed 100.5 into the amount, and Edit9 is read back after it.
        dialog->BitBtn2->click();
        offered << dialog->Edit9->text();
        dialog->spSkinButton1->click();
        return int(ui::mrOk);
    });
    f.screen->button("spSkinButton9")->click();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // 现金 is offered and current even though the table holds only 转账 and 承兑.
    QCOMPARE(
        offered,
        (QStringList{
            "承兑", "转账", "现金", "TY001", "华东机械厂", "130", "100.5", "30", today, "100.5"}));
    // 30 + 100.5 = 130.5 received against a freight of 130: the figures are stored separately, and
    // owed ends at 0.
    QCOMPARE(totals(w.djh), qMakePair(130.5, 0.0));
    QCOMPARE(column(QStringLiteral("select skfs from dd_hkb"), "skfs"), QStringList{"现金"});
}

void TestAccounts::summariesAreLearntAndPicked()
{
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    f.open();
    f.addReceipt(0, QStringLiteral("1"), QStringLiteral("预付运费"));
    f.addReceipt(0, QStringLiteral("1"), QStringLiteral("预付运费"));
    f.addReceipt(0, QStringLiteral("1"), QStringLiteral("预收款"));
    // The repeated summary is stored once.
    QCOMPARE(column(QStringLiteral("select zymc from x_zyb order by zymc"), "zymc"),
             (QStringList{"预付运费", "预收款"}));

    // A dialog built directly tests BitBtn4's search on the start of Edit8's text.
    TFormxzysk dialog;
    // Nothing begins with the text: nothing happens.
    dialog.Edit8->setText(QStringLiteral("运费"));
    dialog.BitBtn4->click();
    QCOMPARE(dialog.Edit8->text(), QStringLiteral("运费"));
    // One match is taken without the lookup.
    dialog.Edit8->setText(QStringLiteral("预收"));
    dialog.BitBtn4->click();
    QCOMPARE(dialog.Edit8->text(), QStringLiteral("预收款"));
    // Several open the lookup; the operator takes the second.
    QStringList offered;
    // Several matches open the lookup dialog; the handler picks row 1 and accepts it.
    f.fake.onDialog([&](QDialog *d) {
        auto *lookup = qobject_cast<TFormdczyxx *>(d);
        offered = fieldTexts(*lookup->query(), QStringLiteral("zymc"));
        lookup->summaryGrid->setCurrentIndex(lookup->summaryGrid->model()->index(1, 0));
        lookup->acceptChoice();
        return lookup->result();
    });
    dialog.Edit8->setText(QStringLiteral("预"));
    dialog.BitBtn4->click();
    QCOMPARE(offered, (QStringList{"预付运费", "预收款"}));
    QCOMPARE(dialog.Edit8->text(), QStringLiteral("预收款"));
    // The lookup's query is closed once the lookup returns.
    QVERIFY(!dbhouse->qzy->isActive());
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestAccounts::summaryLookupEditsAndDeletes()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    // Two summaries start with 预; none starts with 运费, though three contain it.
    for (const char *text : {"预付运费", "预收款", "尾款", "付清运费"})
        run(QStringLiteral("insert into x_zyb(zymc) values(:z)"), {{"z", QString::fromUtf8(text)}});
    TFormdczyxx lookup;
    QCOMPARE(lookup.windowTitle(), QStringLiteral("摘要信息查询"));
    QCOMPARE(lookup.acceptButton->text(), QStringLiteral("选择"));
    QCOMPARE(lookup.cancelButton->text(), QStringLiteral("返回"));
    QCOMPARE(lookup.findChild<QTableView *>(QStringLiteral("DBGrid1")), lookup.summaryGrid);

    // Runs inside execModal and returns mrNo only if the middle search found nothing and Enter
    // left the dialog open; otherwise −1 fails the compare below.
    fake.onDialog([&](QDialog *) {
        // The beginning of a text finds it; its middle does not.
        lookup.Edit1->setText(QStringLiteral("运费"));
        lookup.searchButton->click();
        const bool middleFindsNothing = dbhouse->qzy->isEmpty();
        // Enter on the empty list does not close the dialog.
        QTest::keyClick(lookup.summaryGrid, Qt::Key_Return);
        const bool stillOpen = lookup.isVisible();
        lookup.Edit1->setText(QStringLiteral("预"));
        lookup.searchButton->click();
        // A text is corrected in place.
        QAbstractItemModel *model = lookup.summaryGrid->model();
        // Row 0 of the 预 search is 预付运费; row 1, 预收款, is deleted next.
        model->setData(model->index(0, 0), QStringLiteral("预付运费款"), Qt::EditRole);
        // "删除" removes the highlighted summary at once.
        lookup.summaryGrid->setCurrentIndex(model->index(1, 0));
        lookup.BitBtn3->click();
        return (middleFindsNothing && stillOpen) ? int(ui::mrNo) : -1;
    });
    QCOMPARE(ui::execModal(&lookup), int(ui::mrNo));
    // The query still shows the 预 search and now holds only the corrected text; the table keeps
    // the other two in insert order.
    QCOMPARE(fieldTexts(*dbhouse->qzy, QStringLiteral("zymc")), QStringList{"预付运费款"});
    QCOMPARE(column(QStringLiteral("select zymc from x_zyb order by iid"), "zymc"),
             (QStringList{"预付运费款", "尾款", "付清运费"}));
    // No box at all: neither the edit nor the delete asked or warned.
    QVERIFY(fake.boxes.isEmpty());
}

void TestAccounts::summaryCorrectionOfTwoWorkstations_data()
{
    QTest::addColumn<int>("engine");
    // Chooses which workstation corrects first; workstation 0 opened its lookup first.
    QTest::addColumn<bool>("openerSavesFirst");
    forEachEngine([](auto row) {
        row("opener corrects first") << true;
        row("opener corrects last") << false;
    });
}

// Two workstations show the same summary; whichever corrects it second writes nothing.
void TestAccounts::summaryCorrectionOfTwoWorkstations()
{
    QFETCH(bool, openerSavesFirst);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    run(QStringLiteral("insert into x_zyb(zymc) values('预付运费'), ('预收款')"));
    // Built after env and before the lookups, so the lookups are destroyed first.
    TwoWorkstations workstations(env);
    std::unique_ptr<TFormdczyxx> lookups[2];
    // Each workstation opens its own lookup on the same two summaries before either one corrects.
    for (int w : {0, 1}) {
        workstations.use(w);
        lookups[w] = shownSummaries();
    }
    const int saver = openerSavesFirst ? 0 : 1;
    workstations.use(saver);
    QVERIFY(correctFirstSummary(*lookups[saver], QStringLiteral("预付运费款")));
    workstations.use(1 - saver);
    // Whichever side goes first, the second correction is refused, and only the first text, 预付运费款,
    // reaches the table.
    QVERIFY(!correctFirstSummary(*lookups[1 - saver], QStringLiteral("预付全款")));
    QCOMPARE(fake.texts(),
             QStringList{"摘要“预付运费”在本窗口打开后已被其他工作站修改并保存，本次保存没有写入，"
                         "以免覆盖对方的修改。请关闭后重新打开再修改。"});
    QCOMPARE(column(QStringLiteral("select zymc from x_zyb order by iid"), "zymc"),
             (QStringList{"预付运费款", "预收款"}));
    expectEditorHolding(*lookups[1 - saver], QStringLiteral("预付全款"));
    workstations.use(0);
}

// Another workstation deletes the summary while this one corrects it: the correction waits for
// it and then writes nothing.
void TestAccounts::summaryCorrectionWaitsForAnOverlappingDelete()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    run(QStringLiteral("insert into x_zyb(zymc) values('预付运费'), ('预收款')"));
    auto lookup = shownSummaries();
    // The other transaction deletes 预付运费; its start must report no error.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        connection.executeRaw(QStringLiteral("delete from x_zyb where zymc = '预付运费'"));
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // The correction is refused with the deleted-summary message, and finish() is called only
    // after it returns.
    QVERIFY(!correctFirstSummary(*lookup, QStringLiteral("预付运费款")));
    QVERIFY(other.finish());
    QCOMPARE(fake.texts(),
             QStringList{"摘要“预付运费”在本窗口打开后已被其他工作站删除，本次保存没有写入。"
                         "请关闭后重新打开查看，需要时再新增。"});
    QCOMPARE(column(QStringLiteral("select zymc from x_zyb order by iid"), "zymc"),
             QStringList{"预收款"});
    // The refused text is offered again in the editor.
    expectEditorHolding(*lookup, QStringLiteral("预付运费款"));
}

void TestAccounts::customerLookup()
{
    ReceivablesFixture f(currentEngine());
    run(QStringLiteral("insert into w_khmcb(khmc,pyzjh,lxdh) values('华南商行','HNSH','020-1')"));
    run(QStringLiteral("insert into w_khmcb(khmc,pyzjh,lxdh) values('西北商贸','XBSM','029-1')"));
    Waybill w{QStringLiteral("TY001")};
    w.shdw = QStringLiteral("西北商贸");
    store(w);
    store(Waybill{QStringLiteral("TY002")});
    f.open();

    // Nothing found: a message, no dialog.
    f.screen->edit("Edit6")->setText(QStringLiteral("东北"));
    // No match: the picker shows the message and opens no dialog.
    f.screen->picker("BitBtn4")->run();
    QCOMPARE(f.fake.lastText(), QStringLiteral("没有查询到您需要的记录！"));

    QStringList offered;
    bool focusInSearchBox = false;
    // 商 matches two customers, so the lookup opens with focus in its search box.
    f.fake.onDialog([&](QDialog *d) {
        auto *lookup = qobject_cast<TFormdckh *>(d);
        focusInSearchBox = lookup->focusWidget() == lookup->Edit1;
        offered = fieldTexts(*lookup->query(), QStringLiteral("khmc"));
        // The search finds by pinyin initials as well.
        lookup->Edit1->setText(QStringLiteral("xb"));
        lookup->searchButton->click();
        lookup->DBGrid1->view()->setFocus();
        QTest::keyClick(lookup->DBGrid1->view(), Qt::Key_Return);
        return lookup->result();
    });
    f.screen->edit("Edit6")->setText(QStringLiteral("商"));
    f.screen->picker("BitBtn4")->run();
    QVERIFY(focusInSearchBox);
    QCOMPARE(offered, (QStringList{"华南商行", "西北商贸"}));
    QCOMPARE(f.screen->edit("Edit6")->text(), QStringLiteral("西北商贸"));
    // The lookup's query is closed after the pick.
    QVERIFY(!dbhouse->qdckh->isActive());
    // Filtering by the picked consignee lists only TY001.
    f.screen->button("BitBtn1")->click();
    QCOMPARE(f.listed(), QStringList{"TY001"});

    // Enter on an empty customer list does not close the lookup.
    bool stillOpen = false;
    // A search with no match: Enter on the empty grid leaves the lookup open, and mrNo leaves
    // Edit6 unchanged.
    f.fake.onDialog([&](QDialog *d) {
        auto *lookup = qobject_cast<TFormdckh *>(d);
        lookup->Edit1->setText(QStringLiteral("无此客户"));
        lookup->searchButton->click();
        lookup->DBGrid1->view()->setFocus();
        QTest::keyClick(lookup->DBGrid1->view(), Qt::Key_Return);
        stillOpen = lookup->isVisible();
        return int(ui::mrNo);
    });
    f.screen->picker("BitBtn4")->run();
    QVERIFY(stillOpen);
    QCOMPARE(f.screen->edit("Edit6")->text(), QStringLiteral("西北商贸"));
}

void TestAccounts::customerLookupOffersWhatItsDialogFinds_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    forEachEngine([](auto row) {
        row("by name") << "商" << QStringList{"华南商行", "西北商贸"};
        row("by pinyin initials") << "xb" << QStringList{"西北商贸"};
        // A typed _ is matched as itself; as a LIKE wildcard it would match both names.
        row("a wildcard typed") << "_" << QStringList{};
        row("nothing") << "东北" << QStringList{};
    });
}

// The receivables list offers its consignees through the customer lookup's own search.
void TestAccounts::customerLookupOffersWhatItsDialogFinds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    ReceivablesFixture f(currentEngine());
    run(QStringLiteral("insert into w_khmcb(khmc,pyzjh,lxdh) values('华南商行','HNSH','020-1')"));
    run(QStringLiteral("insert into w_khmcb(khmc,pyzjh,lxdh) values('西北商贸','XBSM','029-1')"));
    f.open();
    TFormdckh dialog;
    // Runs the list's picker and the dialog's own search on the same text; the list must offer
    // exactly what the dialog finds.
    const LookupRows rows = offeredAndFound(*f.screen,
                                            f.fake,
                                            QStringLiteral("Edit6"),
                                            QStringLiteral("BitBtn4"),
                                            dialog,
                                            QStringLiteral("khmc"),
                                            text);
    QCOMPARE(rows.found, found);
    QCOMPARE(rows.offered, rows.found);
    // The not-found message appears only when nothing matches.
    QCOMPARE(f.fake.texts(),
             found.isEmpty() ? QStringList{"没有查询到您需要的记录！"} : QStringList());
    QVERIFY(!dbhouse->qdckh->isActive());
}

void TestAccounts::receivablesFilters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("consignee");
    QTest::addColumn<QString>("consignor");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("sums"); // yfje, yfkje, wfkje
    // TY001, TY002 and TY003 each carry a freight of 100, with received and owed of 0/100, 100/0
    // and 50/−50, so "all" sums to 300.00, 150 and 50. The yfje footer shows two decimals; the
    // others show only the digits they need.
    forEachEngine([](auto row) {
        row("all") << "rbb1"
                   << ""
                   << ""
                   << "" << QStringList{"TY001", "TY002", "TY003"}
                   << QStringList{"300.00", "150", "50"};
        // TY003 owes −50 and is still listed under rbb2; rbb3 keeps only what is owed above 0.
        row("paid up, overpaid too")
            << "rbb2"
            << ""
            << ""
            << "" << QStringList{"TY002", "TY003"} << QStringList{"200.00", "150", "-50"};
        row("still owed") << "rbb3"
                          << ""
                          << ""
                          << "" << QStringList{"TY001"} << QStringList{"100.00", "0", "100"};
        row("goods name") << "rbb1"
                          << "轴"
                          << ""
                          << "" << QStringList{"TY002"} << QStringList{"100.00", "100", "0"};
        row("consignee") << "rbb1"
                         << ""
                         << "西北"
                         << "" << QStringList{"TY003"} << QStringList{"100.00", "50", "-50"};
        row("consignor") << "rbb1"
                         << ""
                         << ""
                         << "江南" << QStringList{"TY002"} << QStringList{"100.00", "100", "0"};
    });
}

void TestAccounts::receivablesFilters()
{
    QFETCH(QString, radio);
    QFETCH(QString, goods);
    QFETCH(QString, consignee);
    QFETCH(QString, consignor);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, sums);
    ReceivablesFixture f(currentEngine());
    store(Waybill{QStringLiteral("TY001")});
    Waybill paid{QStringLiteral("TY002")};
    paid.hwmc = QStringLiteral("轴承");
    paid.fhdw = QStringLiteral("江南电器");
    paid.yfkje = 100;
    paid.wfkje = 0;
    store(paid);
    Waybill overpaid{QStringLiteral("TY003")};
    overpaid.shdw = QStringLiteral("西北商贸");
    overpaid.yfkje = 50;
    overpaid.wfkje = -50;
    store(overpaid);
    // TY004 is dated 181 days ago, one day before the hidden Edit2 start of 180 days ago, so no
    // row lists it.
    Waybill old{QStringLiteral("TY004")};
    old.drq = daysAgo(181);
    store(old);
    // A waybill without goods name is never listed.
    store(Waybill{QStringLiteral("TY005")});
    run(QStringLiteral("update x_tyb set hwmc=null where djh='TY005'"));
    f.open();
    QCOMPARE(f.screen->edit("Edit2")->text(), daysAgo(180).toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(f.screen->edit("Edit2")->isHidden());

    // Edit1, Edit6 and Edit3 take goods, consignee and consignor; each row here matches on a
    // leading part, such as 轴 of 轴承.
    f.screen->findChild<QRadioButton *>(radio)->setChecked(true);
    f.screen->edit("Edit1")->setText(goods);
    f.screen->edit("Edit6")->setText(consignee);
    f.screen->edit("Edit3")->setText(consignor);
    f.screen->button("BitBtn1")->click();
    QCOMPARE(f.listed(), listed);
    QStringList footer;
    for (const char *field : {"yfje", "yfkje", "wfkje"})
        footer << f.screen->grid("dbgrid1")->footerText(QLatin1String(field));
    QCOMPARE(footer, sums);
}

void TestAccounts::receiptsFollowTheClickedWaybill()
{
    ReceivablesFixture f(Engine::SQLite);
    store(Waybill{QStringLiteral("TY001")});
    store(Waybill{QStringLiteral("TY002")});
    store(Waybill{QStringLiteral("TY003")});
    // CW1 belongs to TY001, CW2 and CW3 to TY002; TY003 has none.
    storeReceiptRow(QStringLiteral("CW1"), QStringLiteral("TY001"), 1);
    storeReceiptRow(QStringLiteral("CW2"), QStringLiteral("TY002"), 2);
    storeReceiptRow(QStringLiteral("CW3"), QStringLiteral("TY002"), 3);
    ListScreen &screen = f.open();
    // After the query: the first waybill's receipts, before any click.
    QCOMPARE(f.receipts(), QStringList{"CW1"});
    // The zddh footer holds the label, while hkje holds the sum.
    QCOMPARE(screen.grid("dbgrid2")->footerText(QStringLiteral("zddh")), QStringLiteral("合计:"));
    // The receipts sit on the one tab shown; the second stays hidden and empty.
    auto *tabs = screen.findChild<QTabWidget *>(QStringLiteral("pgg1"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("应收款记录"));
    QVERIFY(tabs->widget(0)->isAncestorOf(screen.grid("dbgrid2")));
    QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("TabSheet2"));
    QVERIFY(!tabs->isTabVisible(1));

    // A mouse click on row 1 loads TY002's receipts: 2 + 3 = 5 in the footer.
    clickRow(screen.grid("dbgrid1"), 1);
    QCOMPARE(screen.clickedNumber(), QStringLiteral("TY002"));
    QCOMPARE(f.receipts(), (QStringList{"CW2", "CW3"}));
    QCOMPARE(screen.grid("dbgrid2")->footerText(QStringLiteral("hkje")), QStringLiteral("5"));

    // The keyboard moves the cursor but does not reload the receipts.
    screen.grid("dbgrid1")->view()->setFocus();
    // Down moves the list to TY003 without a click, so the detail keeps TY002's receipts.
    QTest::keyClick(screen.grid("dbgrid1")->view(), Qt::Key_Down);
    QCOMPARE(f.screen->list()->text(QStringLiteral("djh")), QStringLiteral("TY003"));
    QCOMPARE(f.receipts(), (QStringList{"CW2", "CW3"}));

    // A receipt for the keyboard's waybill: the list returns to the one last clicked.
    f.fake.onDialog(fillReceipt(QStringLiteral("7")));
    // The receipt goes to the current row, TY003, not the clicked one; afterwards the list's
    // current row is TY002 again and its receipts are shown.
    screen.button("spSkinButton9")->click();
    QCOMPARE(totals(QStringLiteral("TY003")), qMakePair(7.0, 93.0));
    QCOMPARE(f.screen->list()->text(QStringLiteral("djh")), QStringLiteral("TY002"));
    QCOMPARE(f.receipts(), (QStringList{"CW2", "CW3"}));
}

void TestAccounts::emptyListsDoNothing()
{
    ReceivablesFixture f(Engine::SQLite);
    ListScreen &screen = f.open();
    QVERIFY(f.listed().isEmpty());
    QVERIFY(f.screen->detail()->isActive());
    // With no waybill, each of these buttons returns without a box, a dialog or a file request.
    for (QPushButton *button : {screen.button("spSkinButton9"),
                                screen.button("spSkinButton10"),
                                screen.button("spSkinButton11"),
                                screen.button("BitBtn5")})
        button->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(f.fake.fileRequests.isEmpty());
    // BitBtn6 closes both the list and the detail queries.
    screen.button("BitBtn6")->click();
    QVERIFY(!f.screen->list()->isActive());
    QVERIFY(!f.screen->detail()->isActive());
}

// Generates main(), which creates the application object the widget tests need and runs every
// private slot.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
