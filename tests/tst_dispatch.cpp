/*
 * Tests the dispatch-note editor TFormxzfhd, its waybill picker, the note and waybill lists, and
 * the lower-level dispatch functions against a test database, with most tests repeated per
 * database engine. Most tests build an EditorFixture that opens the editor on a new note, pick
 * waybills into scratch rows, then save, close, print or delete. They then check the server tables
 * x_fhhzb, x_fhmxb and x_tyb together with each waybill's status and note number. A fake prompter
 * records message boxes and answers dialogs, so outcomes are read from its texts, icons and
 * unexpected list. init and cleanup bracket every test to catch errors that reached the
 * application.
 */
#include "app/screens.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/fieldlengths.h"
#include "freight/dispatchediting.h"
#include "freight/formtydgl.h"
#include "support/printing.h"
#include "tst_dispatch_fixture.h"

using namespace dispatchtest;

// Qt Test object: each private slot runs as one test, and a slot named X_data supplies the rows X
// runs over. The data slots that call addEngineRows feed the engine column each such test fetches,
// so those tests repeat once per engine.
class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    // init runs before each test row and cleanup after it, so the escaped-error check brackets
    // every row separately.
    void init();
    void cleanup();

    void resetShowsANewNote();
    void costTotal_data();
    void costTotal();
    void pickerOffersOnlyInStockWaybills_data() { addEngineRows(); }
    void pickerOffersOnlyInStockWaybills();
    void pickSetsDispatchedAndDeleteReturnsToStock_data() { addEngineRows(); }
    void pickSetsDispatchedAndDeleteReturnsToStock();
    void pickRefusals();
    void cellEditorsTakeTheirColumnsLength_data();
    void cellEditorsTakeTheirColumnsLength();
    void pickOfAWaybillTakenMeanwhile_data() { addEngineRows(); }
    void pickOfAWaybillTakenMeanwhile();
    void resetReturnsUnstoredPicks();
    void vehicleLookup();
    void saveNewNote_data() { addEngineRows(); }
    void saveNewNote();
    void saveAnnouncesNoteToListener();
    void saveRefusals();
    void saveKeepsAStoredNoteWithoutRows();
    void saveRollsBackAsAWhole_data() { addEngineRows(); }
    void saveRollsBackAsAWhole();
    void newNumberTakenMeanwhile_data();
    void newNumberTakenMeanwhile();
    void closeTimeSave_data() { addEngineRows(); }
    void closeTimeSave();
    void closeWithABadDateStaysOpen();
    void amountPastNineDigitsIsRefused_data();
    void amountPastNineDigitsIsRefused();
    void printFillsPageGroups_data();
    void printFillsPageGroups();
    void previewAddsBlankRows();
    void saveWithPrintTicked();
    void listFilters_data() { addEngineRows(); }
    void listFilters();
    void listChangesAStoredNote_data() { addEngineRows(); }
    void listChangesAStoredNote();
    void listDeleteReturnsWaybills_data() { addEngineRows(); }
    void listDeleteReturnsWaybills();
    void listExportOfAnEmptyListDoesNothing();
    void statusStaysTrueOverAnEditorsWork_data() { addEngineRows(); }
    void statusStaysTrueOverAnEditorsWork();
    void receiptFlagSurvivesOnEveryRow_data() { addEngineRows(); }
    void receiptFlagSurvivesOnEveryRow();
    void storedNoteHeldTwiceTakesNoForeignWaybill_data() { addEngineRows(); }
    void storedNoteHeldTwiceTakesNoForeignWaybill();
    void storedRowOfALongGoneWaybillStays_data() { addEngineRows(); }
    void storedRowOfALongGoneWaybillStays();
    void waybillOnANoteIsNotDeleted_data() { addEngineRows(); }
    void waybillOnANoteIsNotDeleted();
    void stepsRunOnTheConnectionsAndInputsGiven_data() { addEngineRows(); }
    void stepsRunOnTheConnectionsAndInputsGiven();
    void screenIsRegistered();

private:
    // Escaped-error count of the application when the current row started; cleanup compares
    // against it to see whether this row added any.
    int m_escapedBefore = 0;
};

void TestDispatch::init()
{
    // The count is remembered rather than reset, so errors left over from earlier rows cannot fail
    // this one.
    m_escapedBefore = QuenlorApplication::escapedErrors();
}

void TestDispatch::cleanup()
{
    // Fails the row if any error reached the application's escaped count while it ran, even when
    // every check in the test body passed.
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
}

void TestDispatch::resetShowsANewNote()
{
    // The fixture opens the editor on a new note. The checks pin what the reset leaves: today's
    // date, a read-only number starting FH, 30 scratch rows whose waybill column holds the note
    // number (checked on row 0), costs of 0 and an empty total.
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    QCOMPARE(e.windowTitle(), QStringLiteral("编辑装车发货"));
    QCOMPARE(e.Edit1->text(), dateToText(QDate::currentDate()));
    QVERIFY(e.Edit2->text().startsWith(QStringLiteral("FH")));
    QVERIFY(e.Edit2->isReadOnly());
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 30);
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), e.Edit2->text());
    for (QLineEdit *cost : {e.Edit5, e.Edit6, e.Edit7, e.Edit8})
        QCOMPARE(cost->text(), QStringLiteral("0"));
    QCOMPARE(e.Edit9->text(), QString());
    // ComboBox4 starts with two entries after the reset.
    QCOMPARE(e.ComboBox4->count(), 2);
    QCOMPARE(e.rowModel->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("重量(吨)"));
    // Down on the last row appends a blank row of this note.
    e.show();
    // The window is shown and the grid focused so the key click reaches the view's key handling;
    // row 29 is the last of the 30 rows.
    e.DBGrid2->setFocus();
    e.DBGrid2->setCurrentIndex(f.cell(29, 1));
    QTest::keyClick(e.DBGrid2, Qt::Key_Down);
    // 30 + 1 = 31 rows, and the cursor moves onto the appended row 30, which carries the same note
    // number.
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 31);
    QCOMPARE(e.DBGrid2->currentIndex().row(), 30);
    QCOMPARE(f.scratchValue(30, QStringLiteral("tydjh")), e.Edit2->text());
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestDispatch::costTotal_data()
{
    // Each row gives the texts for Edit5..Edit8 in that order and the text Edit9 must then show.
    // Sum: 100 + 20.5 + 0 + 3 = 123.5.
    QTest::addColumn<QStringList>("costs");
    QTest::addColumn<QString>("total");
    QTest::newRow("sum") << QStringList{"100", "20.5", "0", "3"} << "123.5";
    // 0.1 + 0.2 in doubles is 0.30000000000000004, yet the total must read 0.3.
    QTest::newRow("general form") << QStringList{"0.1", "0.2", "0", "0"} << "0.3";
    // An emptied box counts as 0: 100 + 0 + 5 + 0 = 105. The loop in costTotal also expects the
    // box refilled with 0.
    QTest::newRow("cleared box counts 0") << QStringList{"100", "", "5", "0"} << "105";
    // While a box holds a non-number, the total stays at its last good value, 100, even after 5 is
    // typed into the third box.
    QTest::newRow("not a number keeps total") << QStringList{"100", "abc", "5", "0"} << "100";
}

void TestDispatch::costTotal()
{
    QFETCH(QStringList, costs);
    QFETCH(QString, total);
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    QLineEdit *boxes[] = {e.Edit5, e.Edit6, e.Edit7, e.Edit8};
    // The boxes are filled one after another, so the total is recomputed as each one changes; only
    // the final text is checked.
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(costs.at(i));
    QCOMPARE(e.Edit9->text(), total);
    // Every box keeps what was typed, except an emptied one, which reads 0 again.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(boxes[i]->text(), costs.at(i).isEmpty() ? QStringLiteral("0") : costs.at(i));
}

void TestDispatch::pickerOffersOnlyInStockWaybills()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    QStringList offered, searched, byConsignee;
    QString firstDate;
    f.editor->DBGrid2->setCurrentIndex(f.cell(0));
    // Runs while the picker is open. It reads qwty's waybill numbers as first offered, then after
    // a search with BitBtn3, then after another search with 029 in Edit1. It leaves through
    // BitBtn2 without choosing.
    f.fake.onDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TFormdctyd *>(dialog);
        Query *q = dbhouse->qwty;
        offered += columnTexts(*q, QStringLiteral("djh"));
        // The dates count from the next search on: the last 180 days.
        firstDate = picker->Edit2->text();
        picker->BitBtn3->click();
        searched += columnTexts(*q, QStringLiteral("djh"));
        picker->Edit1->setText(QStringLiteral("029"));
        picker->BitBtn3->click();
        byConsignee += columnTexts(*q, QStringLiteral("djh"));
        picker->BitBtn2->click();
        return picker->result();
    });
    QVERIFY(ui::guarded([&] { f.editor->DBGrid2EditButtonClick(); }));
    // The first offer lists W1, W3 and W4. Once the 180-day range applies, W4 drops out, and the
    // filter on Edit1 leaves only W3. W2, which is dispatched, is never offered.
    QCOMPARE(firstDate, dateToText(daysAgo(180)));
    QCOMPARE(offered, (QStringList{W1, W3, W4}));
    QCOMPARE(searched, (QStringList{W1, W3}));
    QCOMPARE(byConsignee, QStringList{W3});
    // "返回" leaves the row as it was.
    QCOMPARE(f.scratchValue(0, QStringLiteral("hwmc")), QString());
    QCOMPARE(statusOf(W1), inStock);
    // The picker's query must be closed once the dialog is gone, even when it ended without a
    // choice.
    QVERIFY(!dbhouse->qwty->isActive());
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::pickSetsDispatchedAndDeleteReturnsToStock()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    const QString note = f.editor->Edit2->text();
    // f.pick fills row 0 through the picker with the waybill found by the name prefix. The row
    // takes the waybill's goods name, number and freight 80, the waybill becomes dispatched under
    // this note, and the cursor moves on to row 1.
    f.pick(0, W1, QStringLiteral("螺"));
    QCOMPARE(f.scratchValue(0, QStringLiteral("hwmc")), QStringLiteral("螺丝"));
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), W1);
    QCOMPARE(f.scratchValue(0, QStringLiteral("yfje")).toDouble(), 80.0);
    QCOMPARE(statusOf(W1), dispatched);
    QCOMPARE(noteOf(W1), note);
    QCOMPARE(dbhouse->qfhmxbd->currentRow(), 1);

    // A second pick into the row gives the first waybill back.
    f.pick(0, W3, QStringLiteral("钢"));
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), W3);
    QCOMPARE(statusOf(W3), dispatched);
    QCOMPARE(statusOf(W1), inStock);

    // BitBtn8 deletes the current row; row 0 is made current because the pick moved the cursor to
    // row 1.
    dbhouse->qfhmxbd->setCurrentRow(0);
    QVERIFY(ui::guarded([&] { f.editor->BitBtn8Click(); }));
    QCOMPARE(f.fake.lastText(), QStringLiteral("删除成功！"));
    QCOMPARE(statusOf(W3), inStock);
    QCOMPARE(noteOf(W3), note); // the row deletion leaves fhdh
    // 30 − 1 = 29 rows remain.
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 29);

    // A blank row goes without touching any waybill.
    f.fake.clear();
    // The cursor now sits on a blank row. Its delete must still report success as the only message
    // and must leave W2, which stays dispatched, untouched.
    QVERIFY(ui::guarded([&] { f.editor->BitBtn8Click(); }));
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("删除成功！")});
    QCOMPARE(statusOf(W2), dispatched);
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::pickRefusals()
{
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    e.DBGrid2->setCurrentIndex(f.cell(0, 1));
    QVERIFY(ui::guarded([&] { e.DBGrid2EditButtonClick(); })); // not the first column
    QVERIFY(f.fake.boxes.isEmpty());

    e.DBGrid2->setCurrentIndex(f.cell(0));
    e.Edit3->clear();
    // Each refused pick returns false from ui::guarded and raises one message. The texts are
    // compared below in the order raised: empty Edit3, empty ComboBox4 text, a goods name with no
    // waybill, then a name whose only waybill is dispatched.
    QVERIFY(!ui::guarded([&] { e.DBGrid2EditButtonClick(); }));
    e.Edit3->setText(QStringLiteral("京A12345"));
    e.ComboBox4->setEditText(QString());
    QVERIFY(!ui::guarded([&] { e.DBGrid2EditButtonClick(); }));
    e.ComboBox4->setEditText(QStringLiteral("广州"));
    e.rowModel->setData(f.cell(0), QStringLiteral("没有这种货"));
    QVERIFY(!ui::guarded([&] { e.DBGrid2EditButtonClick(); }));
    // A dispatched waybill is never found.
    e.rowModel->setData(f.cell(0), QStringLiteral("轴承"));
    QVERIFY(!ui::guarded([&] { e.DBGrid2EditButtonClick(); }));
    QCOMPARE(f.fake.texts(),
             (QStringList{QStringLiteral("车牌号不能为空！"),
                          QStringLiteral("到达站不能为空！"),
                          QStringLiteral("没有查询到您需要的数据！"),
                          QStringLiteral("没有查询到您需要的数据！")}));
    // A refused search must still close the picker query.
    QVERIFY(!dbhouse->qwty->isActive());

    // A number cell takes numbers only; the row keeps its value.
    e.rowModel->setData(f.cell(1, 2), QStringLiteral("3"));
    // setData itself returns false for a non-number in a number cell and raises a critical box.
    // The earlier 3 stays in the scratch row.
    QVERIFY(!e.rowModel->setData(f.cell(1, 2), QStringLiteral("三")));
    QCOMPARE(f.scratchValue(1, QStringLiteral("js")), QStringLiteral("3"));
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
}

void TestDispatch::cellEditorsTakeTheirColumnsLength_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Twenty copies of one CJK character, longer than the goods-name column. keep cuts a text to
    // the length fieldlengths gives for that field of x_fhmxbls, so the expected values follow the
    // table's definition rather than fixed numbers.
    const QString name(20, QChar(0x6C49));
    const auto keep = [](const char *field, const QString &text) {
        return text.left(
            fieldlengths::limit(QStringLiteral("x_fhmxbls"), QLatin1String(field)).length);
    };
    // Column 0 has an edit button beside its text, so the test looks for the QLineEdit inside the
    // cell editor.
    QTest::newRow("goods number, beside its button")
        << 0 << QString(30, QLatin1Char('A')) << keep("hwbh", QString(30, QLatin1Char('A')));
    QTest::newRow("goods name") << 1 << name << keep("hwmc", name);
    // Numeric cells cut both parts: typed key by key, 12345678.555 ends as 123456.55, that is six
    // integer digits and two decimals. The weight cell keeps seven integer digits, so
    // 123456789.555 ends as 1234567.55.
    QTest::newRow("pieces") << 2 << "12345678.555"
                            << "123456.55";
    QTest::newRow("weight") << 3 << "123456789.555"
                            << "1234567.55";
    QTest::newRow("remark") << 6 << QString(70, QChar(0x6C49))
                            << keep("bzsm", QString(70, QChar(0x6C49)));
    // Column 7 is a pick list, yet typed text is still cut to the sfxhd field length.
    QTest::newRow("receipt wanted, a pick list")
        << 7 << QString(12, QChar(0x662F)) << keep("sfxhd", QString(12, QChar(0x662F)));
}

// What the operator types into a cell stops at its column's length and is stored so.
void TestDispatch::cellEditorsTakeTheirColumnsLength()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    e.show();
    e.DBGrid2->setCurrentIndex(f.cell(0, column));
    // The grid is shown and put into edit state so the delegate creates the editor named
    // cellEditor. That editor is either the line edit itself or a widget holding one.
    e.DBGrid2->edit(f.cell(0, column));
    auto *editor = e.DBGrid2->findChild<QWidget *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->clear();
    // ASCII text is typed key by key so per-key input limits act. Other text is inserted in one
    // go, as a paste would be.
    if (typed.at(0).unicode() < 0x80)
        QTest::keyClicks(edit, typed);
    else
        edit->insert(typed); // pasted
    // commitPendingEdit writes the open editor's text into the model before the scratch row is
    // read.
    e.commitPendingEdit();
    // The field name comes from the model's column list, so the check follows whatever field sits
    // at that column.
    const QString field = e.rowModel->columns().at(column).field;
    QCOMPARE(f.scratchValue(0, field), stored);
}

void TestDispatch::pickOfAWaybillTakenMeanwhile()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    f.editor->DBGrid2->setCurrentIndex(f.cell(0));
    // The goods name is set directly in the model so the picker searches for it.
    f.editor->rowModel->setData(f.cell(0), QStringLiteral("螺丝"));
    f.fake.onDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TFormdctyd *>(dialog);
        // Another workstation loads the waybill while the picker is open.
        f.env.exec("update x_tyb set hwzt='已发货', fhdh='FH-OTHER' where djh='TY250101070001'");
        picker->BitBtn1->click();
        return picker->result();
    });
    // The choice fails because the waybill changed status between the offer and the choice. The
    // other note's number stays on W1, and row 0 keeps the note number as its waybill, as a blank
    // row does.
    QVERIFY(!ui::guarded([&] { f.editor->DBGrid2EditButtonClick(); }));
    QCOMPARE(f.fake.lastText(), QStringLiteral("该托运单已经装车发货，请重新选择！"));
    QCOMPARE(noteOf(W1), QStringLiteral("FH-OTHER"));
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), f.editor->Edit2->text());
}

void TestDispatch::resetReturnsUnstoredPicks()
{
    EditorFixture f(Engine::SQLite);
    // The pick through the cell's own ellipsis button, with the text typed into the cell.
    TFormxzfhd &e = *f.editor;
    e.show();
    e.DBGrid2->setCurrentIndex(f.cell(0));
    e.DBGrid2->edit(f.cell(0));
    // cellEdit and editButton are the in-cell editor and its button. Clicking the button starts
    // the pick with the text typed so far.
    auto *cellEdit = e.DBGrid2->findChild<QLineEdit *>(QStringLiteral("cellEdit"));
    QVERIFY(cellEdit);
    cellEdit->setText(QStringLiteral("螺丝"));
    f.fake.onDialog([](QDialog *dialog) {
        auto *picker = qobject_cast<TFormdctyd *>(dialog);
        picker->BitBtn1->click();
        return picker->result();
    });
    e.DBGrid2->findChild<QToolButton *>(QStringLiteral("editButton"))->click();
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), W1);
    QCOMPARE(statusOf(W1), dispatched);
    // BitBtn1 resets the editor. A waybill picked but never stored goes back in stock with its
    // note number cleared, and the rows return to 30.
    QVERIFY(ui::guarded([&] { f.editor->BitBtn1->click(); }));
    QCOMPARE(statusOf(W1), inStock);
    QCOMPARE(noteOf(W1), QString());
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 30);
}

void TestDispatch::vehicleLookup()
{
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    // BitBtn7 looks up a vehicle by the text in Edit3; no match gives one message.
    e.Edit3->setText(QStringLiteral("粤"));
    e.BitBtn7->click();
    QCOMPARE(f.fake.lastText(), QStringLiteral("没有查询到您需要的记录！"));
    e.Edit3->setText(QStringLiteral("A123"));
    e.Edit10->clear();
    e.Edit4->clear();
    // Answering mrYes accepts the match, which fills the full plate, Edit10 and Edit4 from the
    // stored vehicle even though the last two were cleared.
    f.fake.onDialog([](QDialog *) { return int(ui::mrYes); });
    e.BitBtn7->click();
    QCOMPARE(e.Edit3->text(), QStringLiteral("京A12345"));
    QCOMPARE(e.Edit10->text(), QStringLiteral("赵师傅"));
    QCOMPARE(e.Edit4->text(), QStringLiteral("13800000001"));
    // The vehicle query must be closed after the lookup.
    QVERIFY(!dbhouse->qdcty->isActive());
}

void TestDispatch::saveNewNote()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    TFormxzfhd &e = *f.editor;
    const QString note = e.Edit2->text();
    // Two picks and the hand-typed row give three stored rows, in iid order.
    f.pick(0, W1, QStringLiteral("螺丝"));
    f.pick(1, W3, QStringLiteral("钢管"));
    // A row typed by hand keeps the note number as its waybill.
    e.rowModel->setData(f.cell(2, 1), QStringLiteral("散件"));
    e.rowModel->setData(f.cell(2, 5), QStringLiteral("12.5"));
    e.Edit5->setText(QStringLiteral("100"));
    // With Edit6 cleared, thje is stored as 0. Edit9 is overwritten after the costs, and the
    // stored kzhjje is the 999 typed, not the sum.
    e.Edit6->clear();
    e.Edit9->setText(QStringLiteral("999"));
    e.Memo1->setPlainText(QStringLiteral("夜间发车"));
    e.Edit4->setText(QStringLiteral("13900000009"));
    // W1 gets a receipt row before the save, so the yfkje checks below show the save itself does
    // not read receipts.
    f.env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW1', 'TY250101070001', 30)");

    // BitBtn2 saves; success must raise exactly one message.
    e.BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("新增成功！")});
    QCOMPARE(serverCount("x_fhhzb"), 1);
    QCOMPARE(serverValue("select kzhjje from x_fhhzb where djh= :p", "kzhjje", note).toDouble(),
             999.0);
    QCOMPARE(serverValue("select thje from x_fhhzb where djh= :p", "thje", note).toDouble(), 0.0);
    QCOMPARE(serverValue("select bzsm from x_fhhzb where djh= :p", "bzsm", note).toString(),
             QStringLiteral("夜间发车"));
    QCOMPARE(serverColumn("select tydjh from x_fhmxb where djh= :p order by iid", "tydjh", note),
             (QStringList{W1, W3, note}));
    // The consignee comes from each picked waybill; the hand-typed row has none.
    QCOMPARE(serverColumn("select shdw from x_fhmxb where djh= :p order by iid", "shdw", note),
             (QStringList{"华南商行", "西北建材", ""}));
    // The save stores no receipts; the waybills stay as the pick left them.
    QCOMPARE(serverColumn("select yfkje from x_fhmxb where djh= :p order by iid", "yfkje", note),
             (QStringList{"0", "0", "0"}));
    QCOMPARE(statusOf(W1), dispatched);
    QCOMPARE(noteOf(W3), note);
    // The vehicle list keeps one row per plate with the note's owner and telephone; the
    // plate's remark and kind stay as they were stored.
    QCOMPARE(serverColumn("select lxdh from w_clxxb where cphm='京A12345'", "lxdh"),
             QStringList{"13900000009"});
    QCOMPARE(serverColumn("select bzsm from w_clxxb where cphm='京A12345'", "bzsm"),
             QStringList{"老车"});
    QCOMPARE(serverColumn("select cllx from w_clxxb where cphm='京A12345'", "cllx"),
             QStringList{"厢式"});

    // The editor is ready for the next note; closing it now stores nothing more.
    QVERIFY(e.Edit2->text() != note);
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 30);
    QVERIFY(f.closeEditor());
    QCOMPARE(serverCount("x_fhhzb"), 1);
    QCOMPARE(serverCount("x_fhmxb"), 3);
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::saveRefusals()
{
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    // Each click stops at the first empty input in the order checked: Edit1, then ComboBox4, then
    // Edit3, then all-blank rows. The fields are refilled one by one so each click reaches the
    // next check.
    e.Edit1->clear();
    e.BitBtn2->click();
    e.Edit1->setText(dateToText(QDate::currentDate()));
    e.ComboBox4->setEditText(QString());
    e.BitBtn2->click();
    e.ComboBox4->setEditText(QStringLiteral("广州"));
    e.Edit3->clear();
    e.BitBtn2->click();
    e.Edit3->setText(QStringLiteral("京A12345"));
    e.BitBtn2->click();
    QCOMPARE(f.fake.texts(),
             (QStringList{
                 "日期不能为空！", "到达站不能为空！", "车牌号不能为空！", "至少输入一行记录！"}));
    // None of the four refused saves reaches the server.
    QCOMPARE(serverCount("x_fhhzb"), 0);
}

void TestDispatch::saveKeepsAStoredNoteWithoutRows()
{
    EditorFixture f(Engine::SQLite);
    // storeNote writes the note with zxje 5 and one row for W1; openStoredNote loads it into the
    // editor.
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote();
    TFormxzfhd &e = *f.editor;
    e.Edit9->setText(QStringLiteral("abc"));
    // A total that is no number stops the save before anything is deleted.
    e.BitBtn2->click();
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    // The refused save leaves the single stored row in place.
    QCOMPARE(serverCount("x_fhmxb"), 1);
    e.Edit9->setText(QStringLiteral("5"));
    // All rows deleted: the save refuses and the stored note stays until the editor closes.
    dbhouse->qfhmxbd->setCurrentRow(0);
    e.BitBtn8->click();
    e.BitBtn2->click();
    QCOMPARE(f.fake.lastText(), QStringLiteral("至少输入一行记录！"));
    QCOMPARE(serverCount("x_fhhzb"), 1);
    // Closing the editor with no rows deletes the stored note and its rows, and W1 goes back in
    // stock.
    QVERIFY(f.closeEditor());
    QCOMPARE(serverCount("x_fhhzb"), 0);
    QCOMPARE(serverCount("x_fhmxb"), 0);
    QCOMPARE(statusOf(W1), inStock);
}

void TestDispatch::saveRollsBackAsAWhole()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    // The stored row is marked with shf and sfxz. SQLite takes 1 for the boolean, the other engine
    // takes true.
    f.env.exec("update x_fhmxb set shf='是', sfxz="
               + QString(engine == int(Engine::SQLite) ? "1" : "true"));
    f.openStoredNote();
    TFormxzfhd &e = *f.editor;
    // One stored row plus 15 blank rows gives 16. BitBtn1, the reset, is hidden for a stored note.
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 16);
    QVERIFY(e.BitBtn1->isHidden());
    f.pick(1, W3, QStringLiteral("钢管"));
    e.Edit5->setText(QStringLiteral("50"));

    // The last statement of the save fails: nothing of it stays.
    f.env.exec("alter table w_clxxb rename to w_clxxb_away");
    // With w_clxxb renamed, the vehicle-list write fails and the whole save rolls back: zxje stays
    // 5 and only W1's row is stored.
    e.BitBtn2->click();
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QCOMPARE(serverValue("select zxje from x_fhhzb", "zxje").toDouble(), 5.0);
    QCOMPARE(serverColumn("select tydjh from x_fhmxb order by iid", "tydjh"), QStringList{W1});

    f.env.exec("alter table w_clxxb_away rename to w_clxxb");
    f.fake.clear();
    // The editor is shown so the successful save of a stored note can be seen to hide it.
    e.show();
    e.BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QVERIFY(!e.isVisible());
    QCOMPARE(serverCount("x_fhhzb"), 1);
    // 50 from Edit5 replaces the stored 5, and W3's row joins W1's.
    QCOMPARE(serverValue("select zxje from x_fhhzb", "zxje").toDouble(), 50.0);
    QCOMPARE(serverColumn("select tydjh from x_fhmxb order by iid", "tydjh"),
             (QStringList{W1, W3}));
    // The receipt-return flag of the stored row survives the save.
    QCOMPARE(serverColumn("select shf from x_fhmxb order by iid", "shf"), (QStringList{"是", ""}));
}

void TestDispatch::newNumberTakenMeanwhile_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("byClose");
    // One pair of rows per engine: byClose false stores through BitBtn2, true stores through
    // closing the editor.
    forEachEngine([](auto row) {
        row("saved") << false;
        row("closed") << true;
    });
}

void TestDispatch::newNumberTakenMeanwhile()
{
    QFETCH(int, engine);
    QFETCH(bool, byClose);
    EditorFixture f{Engine(engine)};
    TFormxzfhd &e = *f.editor;
    const QString drawn = e.Edit2->text();
    f.pick(0, W1, QStringLiteral("螺丝"));
    // Another workstation stores its note under the same number first.
    storeNote(drawn, daysAgo(0), "沪B67890", "钱师傅", "139", 7, {W4});
    if (byClose)
        QVERIFY(f.closeEditor());
    else
        e.BitBtn2->click();
    // Both notes exist: the other workstation's under the drawn number with its own plate, and
    // this one under a fresh number, found through W1's row.
    QCOMPARE(serverCount("x_fhhzb"), 2);
    QCOMPARE(serverValue("select cphm from x_fhhzb where djh= :p", "cphm", drawn).toString(),
             QStringLiteral("沪B67890"));
    const QString fresh
        = serverValue("select djh from x_fhmxb where tydjh= :p", "djh", W1).toString();
    QVERIFY(fresh != drawn);
    // The operator learns the number the note was stored under, also from the silent close.
    QCOMPARE(f.fake.texts(),
             QStringList{QString(byClose ? "" : "新增成功！\n")
                         + QStringLiteral("单号已被其他装车发货单占用，本单已存为 ") + fresh});
    QVERIFY(fresh.startsWith(QStringLiteral("FH")));
    QCOMPARE(noteOf(W1), fresh);
    QCOMPARE(noteOf(W4), drawn);
}

void TestDispatch::saveAnnouncesNoteToListener()
{
    EditorFixture f{Engine::SQLite};
    TFormxzfhd &e = *f.editor;
    // The note list's grid query as the list shows it before the save.
    Query *list = testDataset(QStringLiteral("qfhhz"));
    // The list query is opened before the save, so a row count of 0 afterwards shows the editor
    // did not requery it.
    list->setSql(QStringLiteral("select * from x_fhhzb order by djh "));
    list->open();
    QStringList announced;
    // noteStored carries the note number and whether an existing note was replaced; each emission
    // is recorded as the number plus new or replaced.
    connect(&e, &TFormxzfhd::noteStored, &e, [&](const QString &djh, bool replaced) {
        announced << djh + (replaced ? " replaced" : " new");
    });
    const QString first = e.Edit2->text();
    f.pick(0, W1, QStringLiteral("螺丝"));
    e.BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("新增成功！")});
    QCOMPARE(announced, QStringList{first + " new"});
    // A listening caller refreshes its own list: the editor leaves the list's query alone.
    QCOMPARE(list->recordCount(), 0);

    // The close-time save announces the note it stores too.
    const QString second = e.Edit2->text();
    // Plate and destination are set before the second pick, which refuses without them, as
    // pickRefusals shows.
    e.Edit3->setText(QStringLiteral("京A12345"));
    e.ComboBox4->setEditText(QStringLiteral("广州"));
    f.pick(0, W3, QStringLiteral("钢管"));
    QVERIFY(f.closeEditor());
    // The close-time save of the second note emits too, marked new.
    QCOMPARE(announced, (QStringList{first + " new", second + " new"}));
    QCOMPARE(serverCount("x_fhhzb"), 2);
}

void TestDispatch::closeTimeSave()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    TFormxzfhd &e = *f.editor;
    const QString note = e.Edit2->text();
    f.pick(0, W1, QStringLiteral("螺丝"));
    // W1's freight is 80 and its receipts are 30 and 20. After the close, yfkje is 30 + 20 = 50
    // and wfkje is 80 − 50 = 30.
    f.env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW1', 'TY250101070001', 30)");
    f.env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW2', 'TY250101070001', 20)");
    e.Edit3->clear(); // the close stores without checks
    // Edit7 cleared stores glje as 0.
    e.Edit7->clear();
    QVERIFY(f.closeEditor());
    QVERIFY(f.fake.boxes.isEmpty());
    QCOMPARE(serverValue("select cphm from x_fhhzb where djh= :p", "cphm", note).toString(),
             QString());
    QCOMPARE(serverValue("select glje from x_fhhzb where djh= :p", "glje", note).toDouble(), 0.0);
    QCOMPARE(serverValue("select yfkje from x_fhmxb where djh= :p", "yfkje", note).toDouble(),
             50.0);
    QCOMPARE(serverValue("select wfkje from x_fhmxb where djh= :p", "wfkje", note).toDouble(),
             30.0);
    QCOMPARE(serverCount("w_clxxb"), 1);

    // A new editor closed untouched stores nothing.
    TFormxzfhd second;
    QVERIFY_SQL(second.BitBtn1Click());
    second.show();
    second.BitBtn3->click();
    QVERIFY(!second.isVisible());
    QCOMPARE(serverCount("x_fhhzb"), 1);
    QCOMPARE(serverCount("x_fhmxb"), 1);
}

void TestDispatch::closeWithABadDateStaysOpen()
{
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    f.pick(0, W1, QStringLiteral("螺丝"));
    // An impossible date makes the close-time save refuse with a critical box. closeEditor returns
    // false and the editor keeps its pick. Nothing is stored until the date is corrected, after
    // which the close stores the note.
    e.Edit1->setText(QStringLiteral("2025-13-45"));
    QVERIFY(!f.closeEditor());
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QCOMPARE(serverCount("x_fhhzb"), 0);
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), W1);
    e.Edit1->setText(dateToText(QDate::currentDate()));
    QVERIFY(f.closeEditor());
    QCOMPARE(serverCount("x_fhhzb"), 1);
}

void TestDispatch::amountPastNineDigitsIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("costs");
    QTest::addColumn<QString>("named");
    // Four boxes of 999999999 sum to 3999999996, which has ten integer digits; the amount named is
    // the total.
    const QStringList nines(4, QStringLiteral("999999999"));
    QTest::newRow("total on preview") << "preview" << nines << "开支合计";
    QTest::newRow("total on save") << "save" << nines << "开支合计";
    QTest::newRow("total on close") << "close" << nines << "开支合计";
    // A single cost of 1000000000 already has ten digits; the amount named is that cost box.
    QTest::newRow("cost on save") << "save" << QStringList{"0", "1000000000", "0", "0"} << "提货费";
}

void TestDispatch::amountPastNineDigitsIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QStringList, costs);
    QFETCH(QString, named);
    EditorFixture f(Engine::SQLite);
    copyTemplate(f.env);
    TFormxzfhd &e = *f.editor;
    f.pick(0, W1, QStringLiteral("螺丝"));
    QLineEdit *boxes[] = {e.Edit5, e.Edit6, e.Edit7, e.Edit8};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(costs.at(i));
    e.show();
    if (command == QLatin1String("preview"))
        e.BitBtn6->click();
    else if (command == QLatin1String("save"))
        e.BitBtn2->click();
    else
        QVERIFY(!f.closeEditor());
    // Refused before anything is printed or stored, naming the amount.
    QCOMPARE(f.fake.lastText(), named + QStringLiteral(" 的数值太大：金额的整数部分最多 9 位！"));
    // After the refusal the local print table x_fhhzbdy is still empty, nothing reached the
    // server, and the editor stays open with its pick.
    QCOMPARE(f.fake.dialogsShown.size(), 1); // the picker only
    QCOMPARE(localColumn("select count(*) as n from x_fhhzbdy", "n"), QStringList{"0"});
    QCOMPARE(serverCount("x_fhhzb"), 0);
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), W1);
    QVERIFY(e.isVisible());
}

void TestDispatch::printFillsPageGroups_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("6 rows") << 6 << QStringList{"_1"};
    QTest::newRow("7 rows") << 7 << QStringList{"_1", "_2"};
    QTest::newRow("13 rows") << 13 << QStringList{"_1", "_2", "_3"};
}

void TestDispatch::printFillsPageGroups()
{
    QFETCH(int, rows);
    QFETCH(QStringList, groups);
    EditorFixture f(Engine::SQLite);
    TFormxzfhd &e = *f.editor;
    const QString note = e.Edit2->text();
    // s_gsmc is set so the header print rows can be checked to carry it.
    GlobalSettings->s_gsmc = QStringLiteral("顺达物流");
    f.pick(0, W1, QStringLiteral("螺丝"));
    for (int row = 1; row < rows; ++row)
        e.rowModel->setData(f.cell(row, 1), QStringLiteral("散件%1").arg(row));
    e.Edit5->setText(QStringLiteral("10"));
    // Blank rows are removed from the scratch table first, so only filled rows reach the print
    // tables.
    QVERIFY_SQL(dispatchscratch::removeBlankRows(dbhouse->bdado, e.holder()));
    // A header built by hand: fillPrintTables takes number, date, plate and zxje from it, here
    // 1000 cents.
    DispatchNoteHeader header;
    header.djh = note;
    header.drq = QDate::currentDate();
    header.cphm = e.Edit3->text();
    header.zxje = Money::fromCents(1000);
    QVERIFY_SQL(dispatchprint::fillPrintTables(dbhouse->adoacccon, *dbhouse->qfhmxbd, header));

    // Page groups hold six rows each: 6 rows give _1, 7 give _1 and _2, and 13 give _1 to _3. Each
    // header key is the note number plus its group suffix.
    QStringList expectedKeys;
    for (const QString &group : groups)
        expectedKeys.append(note + group);
    QCOMPARE(localColumn("select zdjh from x_fhhzbdy order by iid", "zdjh"), expectedKeys);
    QCOMPARE(localColumn("select gsmc from x_fhhzbdy", "gsmc").value(0),
             QStringLiteral("顺达物流"));
    const QStringList keys = localColumn("select zdjh from x_fhmxbdy order by iid", "zdjh");
    // Every printed row is keyed by its group: the first row falls in _1 and the last in the final
    // group.
    QCOMPARE(keys.size(), rows);
    QCOMPARE(keys.first(), note + "_1");
    QCOMPARE(keys.last(), note + groups.last());
    const QStringList consignees = localColumn("select shdw from x_fhmxbdy order by iid", "shdw");
    QCOMPARE(consignees.first(), QStringLiteral("华南商行"));
    QCOMPARE(consignees.last(), QString()); // a hand-typed row has no waybill
}

void TestDispatch::previewAddsBlankRows()
{
    EditorFixture f(Engine::SQLite);
    copyTemplate(f.env);
    TFormxzfhd &e = *f.editor;
    f.pick(0, W1, QStringLiteral("螺丝"));
    e.rowModel->setData(f.cell(1, 1), QStringLiteral("散件"));
    int pages = 0;
    QStringList texts;
    f.fake.onDialog([&](QDialog *dialog) {
        // Records the preview's page count and report texts; every dialog is answered mrOk.
        auto *preview = qobject_cast<report::ReportPreview *>(dialog);
        if (preview) {
            pages = preview->pageCount();
            texts.append(reportTexts(preview->report()));
        }
        return int(ui::mrOk);
    });
    e.BitBtn6->click();
    QCOMPARE(pages, 1);
    QVERIFY(texts.contains(QStringLiteral("螺丝")));
    // Two filled rows plus 15 blank rows give 17 after the preview; only the two filled rows are
    // printed.
    QCOMPARE(dbhouse->qfhmxbd->recordCount(), 2 + 15);
    QCOMPARE(localColumn("select count(*) as n from x_fhmxbdy", "n"), QStringList{"2"});
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::saveWithPrintTicked()
{
    EditorFixture f(Engine::SQLite);
    copyTemplate(f.env);
    TFormxzfhd &e = *f.editor;
    e.show();
    // cb1 starts unticked, and ticking it writes the value shown into GlobalSettings at once.
    QVERIFY(!e.cb1->isChecked());
    e.cb1->click();
    QCOMPARE(GlobalSettings->ss_qydy, QStringLiteral("是"));
    f.pick(0, W1, QStringLiteral("螺丝"));
    QString printDialog;
    // With printing ticked, the save opens a QPrintDialog. Cancelling it still leaves one header
    // print row, and the save reports success.
    f.fake.onDialog([&](QDialog *dialog) {
        printDialog = QString::fromLatin1(dialog->metaObject()->className());
        return int(ui::mrCancel);
    });
    e.BitBtn2->click();
    QCOMPARE(printDialog, QStringLiteral("QPrintDialog"));
    QCOMPARE(localColumn("select count(*) as n from x_fhhzbdy", "n"), QStringList{"1"});
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("新增成功！")});
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::listFilters()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    FakePrompter fake;
    // Three notes, one and two days old with zxje 5 and 7, and one 200 days old.
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138001", 5, {W1});
    storeNote("FH250101070002", daysAgo(2), "沪B67890", "钱师傅", "139002", 7, {W3});
    storeNote("FH250101070003", daysAgo(200), "京C24680", "孙师傅", "137003", 9, {W4});
    ListScreen list(dispatchList());
    list.show();
    QCOMPARE(list.windowTitle(), QStringLiteral("装车发货管理"));
    auto numbers = [&list] { return fieldTexts(*list.list(), "djh"); };
    // The list opens on the two recent notes only. The zxje footer sums 5 + 7 = 12, and the detail
    // grid shows the first note's W1.
    QCOMPARE(numbers(), (QStringList{"FH250101070001", "FH250101070002"}));
    QCOMPARE(list.grid(QStringLiteral("dbgrid1"))->footerText("zxje"), QStringLiteral("12"));
    QCOMPARE(list.detail()->text("tydjh"), W1);

    // Edit1 matches text given to storeNote: the driver text finds the second note, and the phone
    // prefix 137 finds the third once Edit2 is cleared.
    list.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("钱"));
    list.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(numbers(), QStringList{"FH250101070002"});
    list.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("137"));
    list.edit(QStringLiteral("Edit2"))->clear();
    list.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(numbers(), QStringList{"FH250101070003"});
    list.edit(QStringLiteral("Edit1"))->clear();
    // The note number in Edit4 matches regardless of case, but a prefix of it matches nothing and
    // empties the detail grid.
    list.edit(QStringLiteral("Edit4"))->setText(QStringLiteral("fh250101070002"));
    list.button(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(numbers(), QStringList{"FH250101070002"});
    list.edit(QStringLiteral("Edit4"))->setText(QStringLiteral("FH2501010700"));
    list.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY(numbers().isEmpty());
    QVERIFY(list.detail()->isEmpty());

    // A click shows the clicked note's rows.
    list.edit(QStringLiteral("Edit4"))->clear();
    list.button(QStringLiteral("BitBtn1"))->click();
    list.list()->setCurrentRow(1);
    // The click is emitted on the grid after the row is made current; clickedNumber then holds
    // that row's number and the detail shows W3.
    emit list.grid(QStringLiteral("dbgrid1"))->cellClicked(1);
    QCOMPARE(list.clickedNumber(), QStringLiteral("FH250101070002"));
    // Each list remembers its own.
    QCOMPARE(ListScreen(dispatchList()).clickedNumber(), QString());
    QCOMPARE(list.detail()->text("tydjh"), W3);

    // Text in Edit2 that is no date refuses the query with a critical box.
    list.edit(QStringLiteral("Edit2"))->setText(QStringLiteral("昨天"));
    list.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY(fake.boxes.last().icon == ui::Icon::Critical);
    list.close();
    // Closing the list closes its query.
    QVERIFY(!list.list()->isActive());
}

void TestDispatch::listChangesAStoredNote()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    FakePrompter fake;
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138001", 5, {W1});
    storeNote("FH250101070002", daysAgo(2), "沪B67890", "钱师傅", "139002", 7, {W3});
    // A receipt of 15 on W3, which the close-time save writes onto its row.
    env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW1', 'TY250101070003', 15)");
    ListScreen list(dispatchList());
    list.show();
    list.list()->setCurrentRow(1);
    emit list.grid(QStringLiteral("dbgrid1"))->cellClicked(1);
    QStringList seen;
    // Runs inside the editor dialog: records number, plate, Edit5, Edit9, row count and whether
    // BitBtn1 is hidden, then sets Edit6 to 3 and saves.
    const auto changeAndSave = [&](QDialog *dialog) {
        auto *e = qobject_cast<TFormxzfhd *>(dialog);
        seen << e->Edit2->text() << e->Edit3->text() << e->Edit5->text() << e->Edit9->text()
             << QString::number(dbhouse->qfhmxbd->recordCount())
             << (e->BitBtn1->isHidden() ? "hidden" : "shown");
        e->Edit6->setText(QStringLiteral("3"));
        e->BitBtn2->click();
        return e->result();
    };
    fake.onDialog(changeAndSave);
    list.button(QStringLiteral("BitBtn3"))->click();
    // The note opens with zxje 7 in Edit5, a total of 7, and 16 rows (one stored plus 15 blank).
    // After Edit6 is set to 3, the stored total is 7 + 3 = 10.
    QCOMPARE(seen, (QStringList{"FH250101070002", "沪B67890", "7", "7", "16", "hidden"}));
    QCOMPARE(fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(
        serverValue("select kzhjje from x_fhhzb where djh='FH250101070002'", "kzhjje").toDouble(),
        10.0);
    // After the close-time save the row carries the waybill's receipts.
    QCOMPARE(
        serverValue("select yfkje from x_fhmxb where djh='FH250101070002'", "yfkje").toDouble(),
        15.0);
    // 25 outstanding beside the 15 received.
    QCOMPARE(
        serverValue("select wfkje from x_fhmxb where djh='FH250101070002'", "wfkje").toDouble(),
        25.0);
    QCOMPARE(list.list()->text("djh"), QStringLiteral("FH250101070002"));
    QCOMPARE(serverCount("x_fhhzb"), 2);

    // Another workstation saves the note after the list read it: the editor shows the note as
    // stored now, not as the list row has it, and saves it.
    env.exec("update x_fhhzb set cphm='沪C24680', zxje=6, row_version=row_version+1 "
             "where djh='FH250101070002'");
    seen.clear();
    fake.clear();
    fake.onDialog(changeAndSave);
    list.button(QStringLiteral("BitBtn3"))->click();
    // Edit5 shows the other workstation's 6, while Edit9 keeps the stored total 10.
    QCOMPARE(seen, (QStringList{"FH250101070002", "沪C24680", "6", "10", "16", "hidden"}));
    QCOMPARE(fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(list.list()->text("cphm"), QStringLiteral("沪C24680"));

    // Deleted after the list read it: refused, and the list no longer shows it.
    QVERIFY_SQL(dispatchnote::deleteNote(dbhouse->adoacccon, QStringLiteral("FH250101070002")));
    fake.clear();
    list.button(QStringLiteral("BitBtn3"))->click();
    QCOMPARE(fake.texts(),
             QStringList{QStringLiteral("该装车发货单已被其他工作站删除，请重新查询！")});
    // No editor dialog opens, the list shrinks to one note, and W3 is back in stock.
    QVERIFY(fake.dialogsShown.isEmpty());
    QCOMPARE(list.list()->recordCount(), 1);
    QCOMPARE(statusOf(W3), inStock);
    QVERIFY2(fake.unexpected.isEmpty(), qPrintable(fake.unexpected.join('\n')));
}

void TestDispatch::listDeleteReturnsWaybills()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    FakePrompter fake;
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138001", 5, {W1, W3});
    storeNote("FH250101070002", daysAgo(2), "沪B67890", "钱师傅", "139002", 7, {});
    ListScreen list(dispatchList());
    list.show();
    // The lower grid shows another note's rows; the delete still returns this note's waybills.
    list.list()->setCurrentRow(1);
    emit list.grid(QStringLiteral("dbgrid1"))->cellClicked(1);
    list.list()->setCurrentRow(0);

    // The first delete is answered mrNo and changes nothing. The second, answered mrYes, deletes
    // the current note with both its rows.
    fake.answer(ui::mrNo);
    list.button(QStringLiteral("BitBtn4"))->click();
    QCOMPARE(serverCount("x_fhhzb"), 2);
    fake.answer(ui::mrYes);
    list.button(QStringLiteral("BitBtn4"))->click();
    QCOMPARE(fake.boxes.last().text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
    QCOMPARE(fake.boxes.last().caption, QStringLiteral("询问"));
    // The confirmation box defaults to mrNo.
    QCOMPARE(fake.defaultAnswer(fake.boxes.size() - 1), int(ui::mrNo));
    QCOMPARE(serverColumn("select djh from x_fhhzb", "djh"), QStringList{"FH250101070002"});
    QCOMPARE(serverCount("x_fhmxb"), 0);
    for (const QString &waybill : {W1, W3}) {
        QCOMPARE(statusOf(waybill), inStock);
        QCOMPARE(noteOf(waybill), QString());
    }
    // W2 is on neither note and stays dispatched.
    QCOMPARE(statusOf(W2), dispatched);
    QCOMPARE(list.list()->recordCount(), 1);
    QVERIFY2(fake.unexpected.isEmpty(), qPrintable(fake.unexpected.join('\n')));
}

void TestDispatch::listExportOfAnEmptyListDoesNothing()
{
    TestEnvironment env;
    logIn();
    FakePrompter fake;
    ListScreen list(dispatchList());
    list.show();
    // Export, delete and change on an empty list must raise no box and ask for no file.
    list.button(QStringLiteral("BitBtn5"))->click();
    list.button(QStringLiteral("BitBtn4"))->click();
    list.button(QStringLiteral("BitBtn3"))->click();
    QVERIFY(fake.boxes.isEmpty());
    QVERIFY(fake.fileRequests.isEmpty());
    QVERIFY(fake.unexpected.isEmpty());
}

void TestDispatch::screenIsRegistered()
{
    // The registry is cleared before and after, so the check depends only on registerScreens and
    // leaves nothing for later tests.
    frame::clearScreenRegistry();
    registerScreens();
    QVERIFY(frame::isScreenRegistered(QStringLiteral("TFormfhdgl")));
    frame::clearScreenRegistry();
}

void TestDispatch::statusStaysTrueOverAnEditorsWork()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    copyTemplate(f.env);
    // W2 names a note that was never stored: in stock here, so every status tells the truth.
    f.env.exec("update x_tyb set hwzt='在库', fhdh='' where djh='TY250101070002'");
    const QString W5 = QStringLiteral("TY250101070005");
    const QString W6 = QStringLiteral("TY250101070006");
    // Two more in-stock waybills, used for re-picks.
    addWaybill({W5, "水泥", "华北商行", "010-5", inStock, daysAgo(1), 70});
    addWaybill({W6, "玻璃", "华北商行", "010-6", inStock, daysAgo(1), 90});
    // Maps W1, W3, W5 and W6 each to its note number when dispatched, else "-".
    auto statuses = [&] {
        QStringList values;
        for (const QString &w : {W1, W3, W5, W6})
            values.append(statusOf(w) == dispatched ? noteOf(w) : QStringLiteral("-"));
        return values;
    };
    auto storedRows = [](const QString &note) {
        return serverColumn("select tydjh from x_fhmxb where djh= :p order by iid", "tydjh", note);
    };
    TFormxzfhd *e = f.editor.get();
    const QString note = e->Edit2->text();

    // A new note: a re-pick gives the first waybill back at once.
    f.pick(0, W1, QStringLiteral("螺丝"));
    f.pick(1, W3, QStringLiteral("钢管"));
    // Re-picking row 1 with W5 returns W3 at once, so W1 and W5 carry the note while W3 and W6 do
    // not.
    f.pick(1, W5, QStringLiteral("水泥"));
    QCOMPARE(statuses(), (QStringList{note, "-", note, "-"}));
    // statusFaults must be empty after every step.
    QCOMPARE(statusFaults(), QStringList());

    // A picked row whose goods name was emptied is dropped by the preview: its waybill goes back.
    e->rowModel->setData(f.cell(0, 1), QString());
    f.fake.onDialog([](QDialog *) { return int(ui::mrOk); });
    e->BitBtn6->click();
    QCOMPARE(statuses(), (QStringList{"-", "-", note, "-"}));
    QCOMPARE(noteOf(W1), QString());
    QCOMPARE(statusFaults(), QStringList());

    // Saved with a typed row; the editor resets for the next note.
    f.pick(1, W1, QStringLiteral("螺丝"));
    // The preview dropped row 0, so W5's row is now row 0. W1 is picked into row 1, and typed row
    // 2 carries the note number as its waybill.
    e->rowModel->setData(f.cell(2, 1), QStringLiteral("散件"));
    e->BitBtn2->click();
    QCOMPARE(f.fake.lastText(), QStringLiteral("新增成功！"));
    QCOMPARE(storedRows(note), (QStringList{W5, W1, note}));
    QCOMPARE(statusFaults(), QStringList());

    // The stored note opened again: a waybill it carries stays dispatched until a save that no
    // longer carries it.
    f.editor = std::make_unique<TFormxzfhd>();
    e = f.editor.get();
    f.openStoredNote();
    f.pick(0, W3, QStringLiteral("钢管"));
    // W5, replaced by W3 in row 0, still shows the note because the stored note has not yet been
    // saved without it.
    QCOMPARE(statuses(), (QStringList{note, note, note, "-"}));
    e->rowModel->setData(f.cell(1, 1), QString()); // W1's row
    QCOMPARE(statusFaults(), QStringList());
    e->show();
    f.fake.clear();
    e->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QVERIFY(!e->isVisible());
    QCOMPARE(storedRows(note), (QStringList{W3, note}));
    // After the save only W3 carries the note; W1 and W5 went back in stock.
    QCOMPARE(statuses(), (QStringList{"-", note, "-", "-"}));
    QCOMPARE(statusFaults(), QStringList());

    // Every row cleared and the editor closed: the note goes and so does its waybill.
    f.editor = std::make_unique<TFormxzfhd>();
    e = f.editor.get();
    // The reset followed by loadStoredNote on a reopened qfhhz loads the stored note the way the
    // list hands it over.
    QVERIFY_SQL(e->BitBtn1Click());
    testDataset(QStringLiteral("qfhhz"))->close();
    testDataset(QStringLiteral("qfhhz"))->open();
    QVERIFY_SQL(e->loadStoredNote(*testDataset(QStringLiteral("qfhhz"))));
    e->rowModel->setData(f.cell(0, 1), QString());
    e->rowModel->setData(f.cell(1, 1), QString());
    // With both rows emptied, W3 stays dispatched until the close stores the note with no rows,
    // which deletes it.
    QCOMPARE(statuses(), (QStringList{"-", note, "-", "-"}));
    QVERIFY(f.closeEditor());
    QCOMPARE(serverCount("x_fhhzb"), 0);
    QCOMPARE(statuses(), (QStringList{"-", "-", "-", "-"}));

    // A new editor: a pick thrown away by "重填", another stored and deleted in the list.
    f.editor = std::make_unique<TFormxzfhd>();
    e = f.editor.get();
    QVERIFY_SQL(e->BitBtn1Click());
    e->Edit3->setText(QStringLiteral("京A12345"));
    e->ComboBox4->setEditText(QStringLiteral("广州"));
    f.pick(0, W6, QStringLiteral("玻璃"));
    // The second reset gives W6 back. The plate is set again before W6 is picked once more.
    QVERIFY_SQL(e->BitBtn1Click());
    QCOMPARE(statuses(), (QStringList{"-", "-", "-", "-"}));
    e->Edit3->setText(QStringLiteral("京A12345"));
    f.pick(0, W6, QStringLiteral("玻璃"));
    const QString second = e->Edit2->text();
    e->BitBtn2->click();
    // The save stores W6 under the second number. The list's delete of its current, and only, note
    // returns W6.
    QCOMPARE(statuses(), (QStringList{"-", "-", "-", second}));
    QVERIFY(f.closeEditor());
    ListScreen list(dispatchList());
    list.show();
    f.fake.answer(ui::mrYes);
    list.button(QStringLiteral("BitBtn4"))->click();
    QCOMPARE(statuses(), (QStringList{"-", "-", "-", "-"}));
    QCOMPARE(statusFaults(), QStringList());
    // The local dispatch_journal holds no rows at the end of the run.
    QCOMPARE(localColumn("select count(*) as n from dispatch_journal", "n"), QStringList{"0"});
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatch::receiptFlagSurvivesOnEveryRow()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    // W1's stored row gets shf 否 and a hand-typed row gets 是, so the two flags differ.
    f.env.exec("update x_fhmxb set shf='否'");
    // A row typed by hand carries the note number as its waybill.
    f.env.exec("insert into x_fhmxb (djh,hwmc,tydjh,shf) values ('FH250101070001','散件',"
               "'FH250101070001','是')");
    TFormxzfhd &e = *f.editor;
    f.openStoredNote();
    e.Edit6->setText(QStringLiteral("3"));
    e.show();
    e.BitBtn2->click(); // the save and then the close-time save
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(serverColumn("select tydjh from x_fhmxb order by iid", "tydjh"),
             (QStringList{W1, note}));
    // Both flags survive the save and the close-time save, in row order.
    QCOMPARE(serverColumn("select shf from x_fhmxb order by iid", "shf"),
             (QStringList{"否", "是"}));
}

void TestDispatch::storedRowOfALongGoneWaybillStays()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1, W3});
    // An earlier version deleted W1 behind the note's back: the note keeps the row it had.
    f.env.exec("delete from x_tyb where djh='TY250101070001'");
    f.openStoredNote();
    f.editor->show();
    // The save keeps the W1 row although x_tyb no longer holds W1.
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(serverColumn("select tydjh from x_fhmxb order by iid", "tydjh"),
             (QStringList{W1, W3}));
}

void TestDispatch::storedNoteHeldTwiceTakesNoForeignWaybill()
{
    QFETCH(int, engine);
    EditorFixture f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1, W3});
    TFormxzfhd &e = *f.editor;
    f.openStoredNote();
    // Meanwhile another workstation holding the same note took W1 off it and gave it back,
    // and a third loaded W3 onto a note of its own.
    f.givenBackElsewhere(W1);
    storeNote("FH250101070002", daysAgo(0), "沪B67890", "钱师傅", "139", 7, {W3});

    e.show();
    // The save is refused with a critical box naming W3 and the note now holding it. The server
    // keeps only W3's row under this note.
    e.BitBtn2->click();
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QVERIFY(f.fake.lastText().contains(W3));
    QVERIFY(f.fake.lastText().contains(QStringLiteral("FH250101070002")));
    QCOMPARE(serverColumn("select tydjh from x_fhmxb where djh= :p", "tydjh", note),
             QStringList{W3});

    // The operator takes W3's row off; the save takes W1 back onto the note.
    dbhouse->qfhmxbd->setCurrentRow(1);
    // Deleting W3's row leaves W3 on the other note.
    e.BitBtn8->click();
    QCOMPARE(noteOf(W3), QStringLiteral("FH250101070002"));
    f.fake.clear();
    e.BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(serverColumn("select tydjh from x_fhmxb where djh= :p", "tydjh", note),
             QStringList{W1});
    QCOMPARE(statusOf(W1), dispatched);
    QCOMPARE(noteOf(W1), note);
    // W2 refers to a note that was never stored, so it is returned to stock before statusFaults
    // checks.
    f.env.exec("update x_tyb set hwzt='在库', fhdh='' where djh='TY250101070002'");
    QCOMPARE(statusFaults(), QStringList());
}

void TestDispatch::waybillOnANoteIsNotDeleted()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    const QString W5 = QStringLiteral("TY250101070005");
    addWaybill({W5, "水泥", "华北商行", "010-5", inStock, daysAgo(1), 70});
    FakePrompter fake;
    storeNote("FH250101070001", daysAgo(1), "京A12345", "赵师傅", "138001", 5, {W1});
    env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW1', 'TY250101070001', 30)");
    ListScreen list(waybillList());
    list.show();
    auto deleteWaybill = [&](const QString &waybill) {
        // locate puts the list cursor on the waybill, and the delete is confirmed with mrYes.
        QVERIFY(list.list()->locate(QStringLiteral("djh"), waybill, false));
        fake.answer(ui::mrYes);
        list.button(QStringLiteral("BitBtn4"))->click();
    };
    // Loaded on a stored note: refused, naming the note; the receipts stay too.
    deleteWaybill(W1);
    QCOMPARE(fake.lastText(),
             QStringLiteral("该托运单已装在装车发货单FH250101070001上，不能删除！"
                            "请先从该发货单中删除这一行。"));
    // x_tyb keeps its five waybills and W1's receipt stays.
    QCOMPARE(serverCount("x_tyb"), 5);
    QCOMPARE(serverCount("dd_hkb"), 1);
    // Picked in an editor that has not stored its note yet: refused as well.
    env.exec("update x_tyb set hwzt='已发货', fhdh='FH250101070009' where djh='TY250101070003'");
    deleteWaybill(W3);
    QVERIFY(fake.lastText().contains(QStringLiteral("FH250101070009")));
    QCOMPARE(serverCount("x_tyb"), 5);
    // In stock: deleted.
    const qint64 shownIid
        = serverValue(QStringLiteral("select iid from x_tyb where djh= :p"), "iid", W5)
              .toLongLong();
    deleteWaybill(W5);
    QCOMPARE(serverCount("x_tyb"), 4);
    // Its number drawn again by a waybill that has a receipt: a delete of the gone one, as a list
    // still showing it sends, leaves the new waybill and its receipt alone.
    addWaybill({W5, "钢材", "华北商行", "010-6", inStock, daysAgo(0), 40});
    env.exec("insert into dd_hkb (zddh, qkdh, hkje) values ('CW2', 'TY250101070005', 15)");
    QString refusedFor;
    // A delete by the old iid and number returns an empty refusal and removes nothing, because
    // that iid is gone. The new W5 and both receipts stay.
    QVERIFY_SQL(refusedFor = dispatchnote::deleteWaybill(dbhouse->adoacccon, shownIid, W5));
    QVERIFY(refusedFor.isEmpty());
    QCOMPARE(serverCount("x_tyb"), 5);
    QCOMPARE(serverCount("dd_hkb"), 2);
    QVERIFY2(fake.unexpected.isEmpty(), qPrintable(fake.unexpected.join('\n')));
}

// The editor's steps, its saves, print and the lists' deletes run on the connections their
// caller gives, and a fresh number is drawn for the caller's operator and day: here another
// workstation's, while the data module's connections are closed and cannot come back.
void TestDispatch::stepsRunOnTheConnectionsAndInputsGiven()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    const std::unique_ptr<Connection> server = env.secondServerConnection();
    Connection local(QStringLiteral("ownLocal"));
    local.open(dbhouse->bdado.params());
    // Reconnecting the data module's connection throws, so any step that uses it instead of the
    // connections passed in fails the test.
    dbhouse->adoacccon.setReconnect(
        [] { throw DatabaseError(QStringLiteral("the data module's connection was used")); });
    dbhouse->adoacccon.close();
    dbhouse->bdado.close();
    // Returns the first column of the first row from the second server connection, or an empty
    // string when there is none.
    auto serverText = [&server](const QString &sql, const QString &waybill) {
        Query q(server.get(), QStringLiteral("check"));
        q.setSql(sql);
        q.setText(QStringLiteral("p"), waybill);
        q.open();
        return q.isEmpty() ? QString() : q.text(q.fieldName(0));
    };
    auto pickedRow = [&server](const QString &waybill) {
        Query q(server.get(), QStringLiteral("picker"));
        q.setSql(QStringLiteral("select * from x_tyb where djh= :djh "));
        q.setText(QStringLiteral("djh"), waybill);
        q.open();
        return dispatchediting::pickedRow(q);
    };
    // The number is FH, the day's two-digit year, month and day, operator 09, then sequence 0001:
    // FH310506090001.
    const SaveInputs inputs{*server, QStringLiteral("09"), QStringLiteral("李四"), {2031, 5, 6}};

    QString holder;
    // discardRows with an empty holder returns the holder that the picks, delete, save and close
    // below all pass on.
    QVERIFY_SQL(holder = dispatchediting::discardRows(*server, local, QString()));
    const QString shown = NextDispatchNumber(inputs);
    QCOMPARE(shown, QStringLiteral("FH310506090001"));
    // Three blank scratch rows keyed to the shown number, read back for their iids.
    QVERIFY_SQL(dispatchscratch::appendBlankRows(local, shown, 3));
    const QVector<DispatchRow> rows = dispatchscratch::readRows(local);
    auto pick = [&](const DispatchRow &row, const QString &waybill) {
        const dispatchediting::WaybillPick chosen{
            row.iid, row.tydjh, shown, pickedRow(waybill), QString()};
        return dispatchediting::pick(*server, local, chosen, holder);
    };
    bool picked = false;
    // Both picks must succeed. Deleting W3's row then returns W3 to stock through the server
    // connection.
    QVERIFY_SQL(picked = pick(rows[0], W1) && pick(rows[1], W3));
    QVERIFY(picked);
    QVERIFY_SQL(dispatchediting::deleteRow(*server, local, rows[1].iid, holder));
    QCOMPARE(serverText("select hwzt from x_tyb where djh= :p", W3), inStock);

    DispatchNoteHeader header;
    header.djh = shown;
    header.drq = inputs.day;
    header.cphm = QStringLiteral("京A12345");
    Query shownRows(&local, QStringLiteral("shownRows"));
    // shownRows on the local connection ends with the two rows left after the delete.
    QVERIFY_SQL(dispatchprint::fillPrintTables(*server, shownRows, header));
    QCOMPARE(shownRows.recordCount(), 2);

    // Another workstation stores a note under the number shown: this one goes to the next
    // number of the inputs' operator and day.
    Query other(server.get(), QStringLiteral("other"));
    other.setSql(QStringLiteral("insert into x_fhhzb(djh,cphm) values(:n,'沪B67890')"));
    other.setText(QStringLiteral("n"), shown);
    other.execute();
    std::optional<dispatchnote::StoreResult> stored;
    // The save finds the number taken, reports renumbered and moves to sequence 0002. W1's fhdh
    // and the scratch rows follow the new number.
    QVERIFY_SQL(stored = dispatchediting::save(inputs, local, header, {}, holder));
    QVERIFY(stored && stored->renumbered);
    QCOMPARE(stored->djh, QStringLiteral("FH310506090002"));
    QCOMPARE(serverText("select fhdh from x_tyb where djh= :p", W1), stored->djh);
    QCOMPARE(dispatchscratch::readRows(local).value(0).djh, stored->djh);
    header.djh = stored->djh;
    // The close, given what the save holds, stores again under the same number, so renumbered is
    // false.
    QVERIFY_SQL(stored = dispatchediting::close(
                    inputs, local, header.djh, stored->held(), holder, [&] { return header; }));
    QVERIFY(stored && !stored->renumbered);

    const qint64 w1 = serverText("select iid from x_tyb where djh= :p", W1).toLongLong();
    QString refusedFor;
    // Deleting W1 is refused with its note's number. Deleting the note then returns W1 to stock.
    QVERIFY_SQL(refusedFor = dispatchnote::deleteWaybill(*server, w1, W1));
    QCOMPARE(refusedFor, stored->djh);
    QVERIFY_SQL(dispatchnote::deleteNote(*server, stored->djh));
    QCOMPARE(serverText("select hwzt from x_tyb where djh= :p", W1), inStock);
}

int main(int argc, char *argv[])
{
    // The application object must exist before qExec runs the slots; init and cleanup read its
    // escaped-error count.
    QuenlorApplication application(argc, argv);
    TestDispatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch.moc"
