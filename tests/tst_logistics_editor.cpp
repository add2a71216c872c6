/*
 * Qt Test suite that drives the freight-bill editor form TFormxzrk through an EditorFixture. Each
 * test fills boxes, clicks buttons, presses Enter or emits grid signals, then checks the scratch
 * line rows, the grid model, the status-bar panels, focus, and the message boxes and dialogs that
 * the fixture's fake prompter records. A dialog is answered by a handler passed to onDialog, so
 * the handler has to be registered before the click that opens the dialog. File-scope helpers
 * build a four-line bill and handlers for lookup dialogs that several tests share.
 */
#include "common/datepicker.h"
#include "logistics/formrkxg.h"
#include "logisticsfixture.h"
#include "masterdata/editdialogs.h"
#include "masterdata/lookups.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/pickerbutton.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableView>

using namespace logisticstest;

// A slot whose _data partner calls addEngineRows runs once for each engine row and takes its
// engine from currentEngine. Every other slot builds its fixture on Engine::SQLite itself,
// including those with their own data tables.
class TestLogisticsEditor : public QObject
{
    Q_OBJECT
private slots:
    void newBillIsPrepared_data() { addEngineRows(); }
    void newBillIsPrepared();
    void addLineRefusals_data();
    void addLineRefusals();
    void amountsPastNineDigitsAreRefused_data();
    void amountsPastNineDigitsAreRefused();
    void lineTotalsPastNineDigitsAreRefused_data();
    void lineTotalsPastNineDigitsAreRefused();
    void addLineDefaultsAndAmounts_data() { addEngineRows(); }
    void addLineDefaultsAndAmounts();
    void addLineConversionErrorInsertsNothing_data();
    void addLineConversionErrorInsertsNothing();
    void viewsClearTicksAndTickAllFollowsTheView_data() { addEngineRows(); }
    void viewsClearTicksAndTickAllFollowsTheView();
    void deleteLineAsksFirst_data() { addEngineRows(); }
    void deleteLineAsksFirst();
    void changeLineRecomputesFreight_data() { addEngineRows(); }
    void changeLineRecomputesFreight();
    void changeLineRefusesEmptyBox_data() { addEngineRows(); }
    void changeLineRefusesEmptyBox();
    void emptyGridCommandsDoNothing_data() { addEngineRows(); }
    void emptyGridCommandsDoNothing();
    void enterWalksTheBoxes_data() { addEngineRows(); }
    void enterWalksTheBoxes();
    void numericBoxesFilterKeys_data() { addEngineRows(); }
    void numericBoxesFilterKeys();
    void vehicleLookupFillsTheHeader_data() { addEngineRows(); }
    void vehicleLookupFillsTheHeader();
    void goodsAndUnitLookupsFillTheLine_data() { addEngineRows(); }
    void goodsAndUnitLookupsFillTheLine();
    void lookupsThatFindNothing_data() { addEngineRows(); }
    void lookupsThatFindNothing();
    void datePickerAndAddDialogs_data() { addEngineRows(); }
    void datePickerAndAddDialogs();
    void lostConnectionIsRebuilt_data() { addEngineRows(); }
    void lostConnectionIsRebuilt();
    void escapeKeepsTheEditorOpen();
    void layoutReadsInTheOrderOfFilling();
};

// Clicking ini must prepare a new bill: today's date as yyyy-MM-dd, bill number 1 in both number
// boxes with Edit2 read-only, empty header boxes, default combo texts and list sizes, no scratch
// lines, no grid rows, zeroed panels and no message box.
void TestLogisticsEditor::newBillIsPrepared()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Lines of an earlier bill are gone when a new bill starts.
    f.fillHeader();
    f.addLine();
    QCOMPARE(scratchRows()->recordCount(), 1);
    e.Edit20->setText("old remark");
    e.Edit5->setText("old address");
    // The line and the two remarks set above give the reset something to clear, so the emptiness
    // checks below prove that it cleared them.
    e.ini->click();

    QCOMPARE(e.Edit1->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(e.Edit2->text(), billNumber(1));
    QCOMPARE(e.esgdh->text(), billNumber(1));
    QVERIFY(e.Edit2->isReadOnly());
    QVERIFY(!e.holdsStoredBill());
    for (QLineEdit *box : {e.Edit3, e.Edit21, e.Edit16, e.Edit20, e.Edit5, e.Edit6, e.Edit7})
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    QCOMPARE(e.ComboBox1->currentText(), QStringLiteral("总仓库"));
    QCOMPARE(e.ComboBox5->currentText(), QStringLiteral("现金"));
    QCOMPARE(e.ComboBox3->count(), 8);
    QCOMPARE(e.cbdzmc->count(), 2);
    QCOMPARE(e.cbdzmc->itemText(0), QStringLiteral("广州"));
    QCOMPARE(e.cbdzmc->currentText(), QString());
    QCOMPARE(e.cbzzzmc->count(), 1);
    QCOMPARE(scratchRows()->recordCount(), 0);
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 0);
    QCOMPARE(e.panelText(0), QStringLiteral("总件数"));
    QCOMPARE(e.panelText(1), QStringLiteral("0"));
    QCOMPARE(e.panelText(3), QStringLiteral("0"));
    QCOMPARE(e.panelText(5), QStringLiteral("0"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::addLineRefusals_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // empty: the focus stays where it was
    // The date and plate rows leave focus on Edit15, where the test put it. The goods rows expect
    // focus to move onto the emptied box.
    QTest::newRow("date") << "Edit1"
                          << "日期不能为空！"
                          << "";
    QTest::newRow("plate") << "Edit3"
                           << "车牌号不能为空！"
                           << "";
    QTest::newRow("goods number") << "Edit6"
                                  << "货物编号不能为空！"
                                  << "Edit6";
    QTest::newRow("goods name") << "Edit7"
                                << "货物名称不能为空！"
                                << "Edit7";
}

// Fills a valid header and goods line, empties the box named by the row and clicks BitBtn1.
// Exactly one message must show, with the row's text and the form's caption, and no scratch line
// may be written.
void TestLogisticsEditor::addLineRefusals()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    e.Edit6->setText("M6");
    e.Edit7->setText("螺丝");
    // findChild looks the box up by object name, so each name in the data table must match a
    // widget's objectName or the lookup returns null.
    e.findChild<QLineEdit *>(emptied)->clear();
    // Focus goes to Edit15 first so the last check can tell whether the refusal moved it.
    e.Edit15->setFocus();
    e.BitBtn1->click();
    QCOMPARE(f.fake.texts(), QStringList{message});
    // The caption is compared exactly, including its trailing space.
    QCOMPARE(f.fake.boxes[0].caption, QStringLiteral("Quenlor "));
    QCOMPARE(scratchRows()->recordCount(), 0);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus.isEmpty() ? "Edit15" : focus);
    // Nothing was filled in either: the refusals come before the defaults.
    QVERIFY(e.Edit12->text().isEmpty());
}

void TestLogisticsEditor::amountsPastNineDigitsAreRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("amount");
    // Each row sets one amount past nine integer digits: exponent form, ten digits, a negative ten
    // digits, and a value with nine integer digits as typed that is still expected to be refused.
    QTest::newRow("paid now") << "Edit14"
                              << "现付金额"
                              << "1e20";
    QTest::newRow("paid on pickup") << "etfje"
                                    << "提付金额"
                                    << "1000000000";
    QTest::newRow("paid on return") << "ehfje"
                                    << "回付金额"
                                    << "-1000000000";
    QTest::newRow("collection") << "Edit17"
                                << "代收"
                                << "999999999.996";
}

// A line with 999999999.99 paid now must be accepted first. A plain second line follows, then a
// third line with only the row's box past the limit.
void TestLogisticsEditor::amountsPastNineDigitsAreRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, amount);
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    Line line;
    line.xfje = QStringLiteral("999999999.99");
    f.addLine(line);
    // On failure QVERIFY2 prints the text of the last message, which shows why the boundary line
    // was refused.
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
    QCOMPARE(scratchRows()->toFloat("xfje"), 999999999.99);

    Line tooLarge;
    // The first add of tooLarge uses the default Line and becomes the second stored line. The
    // pointer to member below then picks the field for the row's amount; any box other than
    // Edit14, etfje or ehfje falls through to dsje.
    f.addLine(tooLarge); // a second line, then one box past nine digits
    (tooLarge
     .*(box == "Edit14"  ? &Line::xfje
        : box == "etfje" ? &Line::tfje
        : box == "ehfje" ? &Line::hfje
                         : &Line::dsje))
        = amount;
    // After the refusal the two earlier lines are still the only rows, focus sits on the offending
    // box and the typed text stays in it.
    f.addLine(tooLarge);
    QCOMPARE(f.fake.texts(), QStringList{caption + " 的数值太大：金额的整数部分最多 9 位！"});
    QCOMPARE(scratchRows()->recordCount(), 2);
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
    // The typed text stays for the operator to correct.
    QCOMPARE(e.findChild<QLineEdit *>(box)->text(), amount);
}

void TestLogisticsEditor::lineTotalsPastNineDigitsAreRefused_data()
{
    QTest::addColumn<bool>("change");         // false: typed as a new line
    QTest::addColumn<QStringList>("amounts"); // paid now, on pickup, on return, collection
    QTest::addColumn<QString>("refused");     // empty: the line is stored
    // Freight is paid now + on pickup + on return, and the total adds collection. 600000000 +
    // 400000000 = 1000000000 gives freight ten digits. 999999999 + 1 gives only the total ten
    // digits. 999999998.99 + 1 = 999999999.99 stays at nine.
    QTest::newRow("add: freight") << false << QStringList{"600000000", "400000000", "0", "0"}
                                  << "本行运费";
    QTest::newRow("add: total of ten digits")
        << false << QStringList{"999999999", "0", "0", "1"} << "本行合计";
    QTest::newRow("add: nine digits") << false << QStringList{"999999998.99", "0", "0", "1"} << "";
    // For the change rows, 999999999.99 + 0.01 takes freight to ten digits through paid on return.
    // 500000000 + 500000000 only makes the total ten digits. 500000000 + 499999999.99 stays at
    // 999999999.99.
    QTest::newRow("change: freight")
        << true << QStringList{"0", "999999999.99", "0.01", "0"} << "本行运费";
    QTest::newRow("change: total")
        << true << QStringList{"500000000", "0", "0", "500000000"} << "本行合计";
    QTest::newRow("change: nine digits")
        << true << QStringList{"500000000", "0", "0", "499999999.99"} << "";
}

// A line whose freight or total has ten integer digits never reaches the scratch lines, and what
// was typed stays in its boxes (the change dialog stays open on it).
void TestLogisticsEditor::lineTotalsPastNineDigitsAreRefused()
{
    QFETCH(bool, change);
    QFETCH(QStringList, amounts);
    QFETCH(QString, refused);
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    // left gathers what the four amount boxes still hold after the attempt, to prove the typed
    // text was kept.
    QStringList left;
    if (change) {
        Line stored;
        stored.xfje = QStringLiteral("10");
        f.addLine(stored);
        // The handler types the amounts, confirms, and reads the boxes only if the dialog is still
        // open. A dialog left open is answered mrNo, the same answer the cancel case of
        // changeLineRecomputesFreight gives.
        f.fake.onDialog([&](QDialog *d) {
            auto *dialog = static_cast<TFormrkxg *>(d);
            const QList<QLineEdit *> boxes{
                dialog->Edit14, dialog->etfje, dialog->ehfje, dialog->Edit17};
            for (int i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(amounts[i]);
            dialog->BitBtn1->click();
            if (dialog->isVisible())
                for (QLineEdit *box : boxes)
                    left << box->text();
            return dialog->isVisible() ? int(ui::mrNo) : dialog->result();
        });
        // BitBtn3 opens the change dialog on the current scratch line, here the single stored line
        // with freight 10.
        e.BitBtn3->click();
    } else {
        Line typed;
        typed.xfje = amounts[0];
        typed.tfje = amounts[1];
        typed.hfje = amounts[2];
        typed.dsje = amounts[3];
        f.addLine(typed);
        for (QLineEdit *box : {e.Edit14, e.etfje, e.ehfje, e.Edit17})
            left << box->text();
    }

    auto rows = scratchRows();
    // Both paths of an accepted row end with one line whose total is 999999999.99.
    if (refused.isEmpty()) {
        QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
        QCOMPARE(rows->recordCount(), 1);
        QCOMPARE(rows->toFloat("hjje"), 999999999.99);
        return;
    }
    QCOMPARE(f.fake.texts(), QStringList{refused + " 的数值太大：金额的整数部分最多 9 位！"});
    QCOMPARE(left, amounts);
    // A refused new line stores nothing. A refused change keeps the stored line and its old total
    // of 10.
    QCOMPARE(rows->recordCount(), change ? 1 : 0);
    if (change)
        QCOMPARE(rows->toFloat("hjje"), 10.0);
}

void TestLogisticsEditor::addLineDefaultsAndAmounts()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Only date, plate, goods number and name: the driver is not needed for a line.
    e.Edit3->setText("京A12345");
    Line bare;
    // Clearing consignor, consignee and arrival station leaves the first line with only the boxes
    // the add requires.
    bare.fhr = bare.shr = bare.dzmc = QString();
    f.addLine(bare);
    Line paid;
    paid.spbh = "6204";
    paid.spmc = "轴承";
    paid.sl = "3";
    paid.zl = "2.5";
    paid.xfje = "10.5";
    paid.tfje = "20";
    paid.hfje = "0";
    paid.dsje = "100";
    paid.bzsm = "易碎";
    f.addLine(paid);
    QVERIFY(f.fake.boxes.isEmpty());

    auto rows = scratchRows();
    QCOMPARE(rows->recordCount(), 2);
    // The first line takes the defaults: 1 piece and 0 for weight and every amount, including the
    // derived freight and total.
    QCOMPARE(rows->toFloat("sl"), 1.0);
    for (const char *field : {"zl", "xfje", "tfje", "hfje", "dsje", "yfje", "hjje"})
        QCOMPARE(rows->toFloat(field), 0.0);
    // New lines are stored unprinted and unticked, stamped with bill number 1 in both number
    // fields, the operator and today's date.
    QCOMPARE(rows->text("sfdyld"), QStringLiteral("否"));
    QCOMPARE(rows->toBool("sfxz"), false);
    QCOMPARE(rows->text("ddbh"), billNumber(1));
    QCOMPARE(rows->text("sgdh"), billNumber(1));
    QCOMPARE(rows->text("czy"), QStringLiteral("张三"));
    QCOMPARE(rows->toDate("drq"), QDate::currentDate());
    QCOMPARE(rows->text("sppyzjh"), QStringLiteral("M6"));
    QCOMPARE(rows->text("khbh"), QString()); // the header comes with the stamp, not here
    rows->next();
    // Second line: freight 10.5 + 20 + 0 = 30.5 and total 30.5 + 100 = 130.5.
    QCOMPARE(rows->toFloat("yfje"), 30.5);
    QCOMPARE(rows->toFloat("hjje"), 130.5);
    QCOMPARE(rows->toFloat("zl"), 2.5);
    QCOMPARE(rows->text("fhr"), QStringLiteral("华东机械厂"));
    QCOMPARE(rows->text("shr"), QStringLiteral("华南商行"));
    QCOMPARE(rows->text("dzmc"), QStringLiteral("广州"));
    QCOMPARE(rows->text("bzsm"), QStringLiteral("易碎"));

    // The line boxes are empty again and the status bar has the new totals.
    for (QLineEdit *box : {e.Edit6, e.Edit7, e.Edit12, e.Edit14, e.Edit17, e.Edit22, e.Edit15})
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    // The arrival station combo is cleared along with the line boxes, while the plate in Edit3
    // stays for the next line and focus returns to Edit6.
    QCOMPARE(e.cbdzmc->currentText(), QString());
    QCOMPARE(e.Edit3->text(), QStringLiteral("京A12345"));
    QCOMPARE(QApplication::focusWidget(), e.Edit6);
    // Panels sum both lines: pieces 1 + 3 = 4, freight 0 + 30.5 = 30.5 and collection 0 + 100 =
    // 100.
    QCOMPARE(e.panelText(1), QStringLiteral("4"));
    QCOMPARE(e.panelText(3), QStringLiteral("30.5"));
    QCOMPARE(e.panelText(5), QStringLiteral("100"));
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 2);
    QCOMPARE(e.DBGrid1->cellText(0, "sfdyld"), QStringLiteral("否"));
}

// Each row is text that cannot be converted: a malformed number, a lone decimal point, and a date
// that does not exist.
void TestLogisticsEditor::addLineConversionErrorInsertsNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("amount") << "Edit14"
                            << "1-2"
                            << "'1-2' 不是有效的数值";
    QTest::newRow("collection") << "Edit17"
                                << "."
                                << "'.' 不是有效的数值";
    QTest::newRow("date") << "Edit1"
                          << "2024-02-30"
                          << "'2024-02-30' 不是有效的日期";
}

// Conversion fails after the defaults are filled, so pieces and weight already read 1 and 0 when
// the critical message shows. No line is stored and the faulty text is left for correction.
void TestLogisticsEditor::addLineConversionErrorInsertsNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    e.Edit6->setText("M6");
    e.Edit7->setText("螺丝");
    e.findChild<QLineEdit *>(box)->setText(text);
    e.BitBtn1->click();
    QCOMPARE(f.fake.texts(), QStringList{message});
    QCOMPARE(f.fake.boxes[0].icon, ui::Icon::Critical);
    QCOMPARE(scratchRows()->recordCount(), 0);
    // The defaults stay where they were filled in, and so does the faulty text.
    QCOMPARE(e.Edit12->text(), QStringLiteral("1"));
    QCOMPARE(e.Edit26->text(), QStringLiteral("0"));
    QCOMPARE(e.findChild<QLineEdit *>(box)->text(), text);
    QCOMPARE(e.Edit6->text(), QStringLiteral("M6"));
}

// Four lines, the last two printed; amounts 1..4 pieces and 10..40 freight.
static void fourLines(EditorFixture &f)
{
    f.fillHeader();
    for (int i = 1; i <= 4; ++i) {
        Line line;
        line.sl = QString::number(i);
        line.xfje = QString::number(i * 10);
        line.dsje = QString::number(i);
        f.addLine(line);
    }
    // Marks the two lines with the highest iid as printed directly in the scratch table.
    // lineRefresh is then called so the editor reloads what it shows.
    dbhouse->bdado.executeRaw(
        "update dd_rkmxbls set sfdyld = '是' where iid in (select iid from dd_rkmxbls "
        "order by iid desc limit 2)");
    f.editor->lineRefresh();
}

// Counts ticked scratch lines in the table itself, whatever the grid is showing.
static int tickedLines()
{
    return scratchRows("where sfxz = 1")->recordCount();
}

// setChecked returns whether the tick took, and the ticks must already be in the table before any
// view change.
void TestLogisticsEditor::viewsClearTicksAndTickAllFollowsTheView()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    fourLines(f);
    DataGrid *grid = e.DBGrid1;

    // Ticks in the grid are written to the scratch lines at once.
    for (int row = 0; row < 3; ++row)
        QVERIFY(grid->setChecked(row, true));
    QCOMPARE(tickedLines(), 3);

    // Any change of view unticks every line, also those the view hides.
    e.Excel1->trigger();
    QCOMPARE(tickedLines(), 0);
    QCOMPARE(grid->view()->model()->rowCount(), 2);
    QCOMPARE(e.panelText(1), QStringLiteral("7"));
    QCOMPARE(e.panelText(3), QStringLiteral("70"));
    QCOMPARE(e.panelText(5), QStringLiteral("7"));

    // "全选" under the printed view ticks the printed lines only, then shows all lines while
    // the status bar keeps the printed lines' totals.
    e.cbxz1->click();
    QCOMPARE(scratchRows("where sfxz = 1 and sfdyld = '是'")->recordCount(), 2);
    QCOMPARE(tickedLines(), 2);
    QCOMPARE(grid->view()->model()->rowCount(), 4);
    QCOMPARE(e.panelText(1), QStringLiteral("7"));
    e.cbxz1->click(); // and untick
    QCOMPARE(tickedLines(), 0);

    // N1 shows the two unprinted lines, with totals 3 pieces and 30 freight.
    e.N1->trigger();
    QCOMPARE(grid->view()->model()->rowCount(), 2);
    QCOMPARE(grid->cellText(0, "sfdyld"), QStringLiteral("否"));
    QCOMPARE(e.panelText(1), QStringLiteral("3"));
    QCOMPARE(e.panelText(3), QStringLiteral("30"));

    // A tick is set so that N4, the all-lines view, has one to clear. Its totals cover all four
    // lines: 10, 100 and 10.
    QVERIFY(grid->setChecked(0, true));
    e.N4->trigger();
    QCOMPARE(tickedLines(), 0);
    QCOMPARE(grid->view()->model()->rowCount(), 4);
    QCOMPARE(e.panelText(1), QStringLiteral("10"));
    QCOMPARE(e.panelText(3), QStringLiteral("100"));
    QCOMPARE(e.panelText(5), QStringLiteral("10"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::deleteLineAsksFirst()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    fourLines(f);
    // Row 1 of the scratch query is the second line, the one with 2 pieces.
    dbhouse->qrkbd->setCurrentRow(1);

    // Answering No must leave all four lines. The question is asked once, with No as its default
    // button.
    f.fake.answer(ui::mrNo);
    e.BitBtn13->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    QCOMPARE(f.fake.boxes[0].caption, QStringLiteral("询问"));
    QCOMPARE(f.fake.boxes[0].icon, ui::Icon::Question);
    QCOMPARE(f.fake.boxes[0].text, QStringLiteral("您确定要删除你选择的这条记录吗"));
    QCOMPARE(f.fake.defaultAnswer(0), int(ui::mrNo));
    QCOMPARE(scratchRows()->recordCount(), 4);
    QCOMPARE(e.panelText(1), QStringLiteral("10"));

    // Yes deletes the current line. Pieces 1, 3 and 4 remain, giving totals 8 and 80.
    f.fake.answer(ui::mrYes);
    e.BitBtn13->click();
    auto rows = scratchRows();
    QCOMPARE(column(*rows, "sl"), (QStringList{"1", "3", "4"}));
    QCOMPARE(e.panelText(1), QStringLiteral("8"));
    QCOMPARE(e.panelText(3), QStringLiteral("80"));
}

void TestLogisticsEditor::changeLineRecomputesFreight()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // The first line has freight 10 + 20 = 30 and the other has 7. The raw update marks only the
    // first as printed and ticked.
    f.fillHeader();
    Line line;
    line.sl = "2";
    line.zl = "2.5";
    line.xfje = "10";
    line.tfje = "20";
    line.dsje = "100";
    f.addLine(line);
    Line other;
    other.xfje = "7";
    f.addLine(other);
    dbhouse->bdado.executeRaw("update dd_rkmxbls set sfdyld = '是', sfxz = 1 where spbh = 'M6' "
                              "and xfje = 10");
    e.Excel1->trigger(); // the printed view: only the first line
    QCOMPARE(e.panelText(3), QStringLiteral("30"));

    // Unchanged confirm writes the same values back.
    f.fake.onDialog([](QDialog *d) {
        auto *dialog = qobject_cast<TFormrkxg *>(d);
        if (!dialog)
            return int(ui::mrCancel);
        [&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("修改信息"));
            QCOMPARE(dialog->Edit26->text(), QStringLiteral("2.5"));
            QCOMPARE(dialog->Edit12->text(), QStringLiteral("2"));
            QCOMPARE(dialog->etfje->text(), QStringLiteral("20"));
            QCOMPARE(dialog->ehfje->text(), QStringLiteral("0"));
            QCOMPARE(dialog->Edit6->text(), QStringLiteral("M6"));
            QVERIFY(dialog->Edit6->isReadOnly());
            QCOMPARE(dialog->cbdzmc->currentText(), QStringLiteral("广州"));
            QCOMPARE(dialog->cbdzmc->count(), 2);
            QCOMPARE(dialog->cbzzzmc->count(), 1);
        }();
        // Confirming unchanged values must write the same weight and freight back.
        dialog->BitBtn1->click();
        return dialog->result();
    });
    e.BitBtn3->click();
    auto rows = scratchRows();
    QCOMPARE(rows->toFloat("zl"), 2.5);
    QCOMPARE(rows->toFloat("yfje"), 30.0);
    // After a confirm the grid shows all lines again and freight sums to 30 + 7 = 37.
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 2); // all lines again
    QCOMPARE(e.panelText(3), QStringLiteral("37"));

    // Paid on pickup 20 -> 25: freight 35, total 135, and the status bar follows. A double click
    // on the grid opens the same dialog.
    dbhouse->qrkbd->setCurrentRow(0);
    f.fake.onDialog([](QDialog *d) {
        auto *dialog = static_cast<TFormrkxg *>(d);
        dialog->etfje->setText("25");
        dialog->Edit24->setText("东华五金");
        dialog->cbzzzmc->setEditText("武汉");
        dialog->Edit3->setText("改过");
        dialog->BitBtn1->click();
        return dialog->result();
    });
    // The signal is emitted directly rather than through mouse events, and it must open the same
    // change dialog on row 0.
    emit e.DBGrid1->rowDoubleClicked(0);
    rows = scratchRows();
    // On pickup 25 gives freight 10 + 25 + 0 = 35, total 35 + 100 = 135, and panel 35 + 7 = 42.
    // Consignee, transfer station and remark take the typed values.
    QCOMPARE(rows->toFloat("tfje"), 25.0);
    QCOMPARE(rows->toFloat("yfje"), 35.0);
    QCOMPARE(rows->toFloat("hjje"), 135.0);
    QCOMPARE(rows->text("shr"), QStringLiteral("东华五金"));
    QCOMPARE(rows->text("zzmc"), QStringLiteral("武汉"));
    QCOMPARE(rows->text("bzsm"), QStringLiteral("改过"));
    // Not touched by a change: goods, marks, ticks.
    QCOMPARE(rows->text("spbh"), QStringLiteral("M6"));
    QCOMPARE(rows->text("sfdyld"), QStringLiteral("是"));
    QCOMPARE(rows->toBool("sfxz"), false); // the view change cleared it
    QCOMPARE(e.panelText(3), QStringLiteral("42"));

    // Cancel changes nothing and shows all lines.
    e.Excel1->trigger();
    f.fake.onDialog([](QDialog *d) {
        static_cast<TFormrkxg *>(d)->etfje->setText("99");
        return int(ui::mrNo);
    });
    // The handler typed 99 yet answered mrNo, so the stored 25 must stay and both lines must show.
    e.BitBtn3->click();
    QCOMPARE(scratchRows()->toFloat("tfje"), 25.0);
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 2);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::changeLineRefusesEmptyBox()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    fourLines(f);
    // Under the printed view, clearing pieces makes the confirm fail on converting empty text. The
    // message quotes the empty string, and no printed line takes the new 55.
    e.Excel1->trigger();
    dbhouse->qrkbd->setCurrentRow(0);
    f.fake.onDialog([](QDialog *d) {
        auto *dialog = static_cast<TFormrkxg *>(d);
        dialog->Edit12->clear();
        dialog->Edit14->setText("55");
        dialog->BitBtn1->click();
        return dialog->result();
    });
    e.BitBtn3->click();
    QCOMPARE(f.fake.texts(), QStringList{"'' 不是有效的数值"});
    auto rows = scratchRows("where sfdyld = '是'");
    QCOMPARE(rows->toFloat("sl"), 3.0);
    QCOMPARE(rows->toFloat("xfje"), 30.0);
    // The grid keeps its view and totals.
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 2);
    QCOMPARE(e.panelText(1), QStringLiteral("7"));
}

// With no lines, delete, change, double click and tick-all must each do nothing: no message box
// and no dialog.
void TestLogisticsEditor::emptyGridCommandsDoNothing()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    e.BitBtn13->click();
    e.BitBtn3->click();
    emit e.DBGrid1->rowDoubleClicked(0);
    e.cbxz1->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
}

void TestLogisticsEditor::enterWalksTheBoxes()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Each pair is the box that gets Enter and the widget that must hold focus afterwards. The
    // last pair hands focus to the add button.
    const std::pair<QWidget *, QWidget *> moves[] = {{e.Edit3, e.Edit16},
                                                     {e.Edit16, e.Edit6},
                                                     {e.Edit7, e.Edit12},
                                                     {e.Edit12, e.Edit14},
                                                     {e.Edit14, e.Edit15},
                                                     {e.Edit15, e.BitBtn1}};
    for (const auto &[from, to] : moves) {
        from->setFocus();
        pressEnter(from);
        QCOMPARE(QApplication::focusWidget(), to);
    }
    // Enter in the other number boxes does nothing.
    e.Edit26->setFocus();
    pressEnter(e.Edit26);
    QCOMPARE(QApplication::focusWidget(), e.Edit26);

    // Remark, Enter, Enter: the second Enter adds the line.
    f.fillHeader();
    // A valid header and goods line are filled first, so the Enter on BitBtn1 has a complete line
    // to add.
    e.Edit6->setText("M6");
    commitText(e.Edit7, QStringLiteral("螺丝"));
    e.Edit15->setFocus();
    commitText(e.Edit15, QStringLiteral("轻放"));
    pressEnter(e.Edit15);
    QCOMPARE(QApplication::focusWidget(), e.BitBtn1);
    // Enter on the focused add button stores the line with the committed goods name and remark.
    pressEnter(e.BitBtn1);
    auto rows = scratchRows();
    QCOMPARE(rows->recordCount(), 1);
    QCOMPARE(rows->text("spmc"), QStringLiteral("螺丝"));
    QCOMPARE(rows->text("bzsm"), QStringLiteral("轻放"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::numericBoxesFilterKeys()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Each numeric box keeps only digits, minus sign and point, both from key clicks and from
    // committed input. "a-1.5x, " followed by 件2 leaves -1.52.
    for (QLineEdit *box : {e.Edit12, e.Edit26, e.Edit14, e.etfje, e.ehfje, e.Edit17}) {
        box->setFocus();
        QTest::keyClicks(box, "a-1.5x, ");
        commitText(box, QStringLiteral("件2"));
        QCOMPARE(box->text(), QStringLiteral("-1.52"));
    }
    // The Enter of pieces and paid-now moves on and leaves the text alone.
    e.Edit12->setFocus();
    pressEnter(e.Edit12);
    // Enter in Edit12 must not re-filter or reformat the text.
    QCOMPARE(e.Edit12->text(), QStringLiteral("-1.52"));
    // Other boxes take any text.
    e.Edit15->setFocus();
    QTest::keyClicks(e.Edit15, "ab, c");
    QCOMPARE(e.Edit15->text(), QStringLiteral("ab, c"));
    // The remark boxes report a length limit of 235 through ui::boxLimit.
    QCOMPARE(ui::boxLimit(e.Edit15).length, 235);
    QCOMPARE(ui::boxLimit(e.Edit20).length, 235);
}

// Picks the given row of the lookup dialog's query and accepts.
// The dialog's rows are listed in `shown` by the given field.
static FakePrompter::DialogHandler chooseRow(const QString &formName,
                                             int row,
                                             QStringList *shown = nullptr,
                                             const QString &field = QString())
{
    // Any other dialog, or a lookup with another object name, is cancelled. For the named lookup,
    // every row's field is appended to shown when asked for, then the current row is set to row,
    // because the editor reads the query's current row after mrYes.
    return [formName, row, shown, field](QDialog *d) {
        auto *dialog = qobject_cast<LookupDialog *>(d);
        if (!dialog || dialog->objectName() != formName)
            return int(ui::mrCancel);
        Query *q = dialog->query();
        if (shown) {
            for (int i = 0; i < q->recordCount(); ++i) {
                q->setCurrentRow(i);
                shown->append(q->text(field));
            }
        }
        q->setCurrentRow(row);
        return int(ui::mrYes);
    };
}

// Notes the kind of the unit lookup shown, then answers it with `then`.
static FakePrompter::DialogHandler noteUnitKind(UnitKind *kind, FakePrompter::DialogHandler then)
{
    // kind is written only when the dialog is a TFormdcdwxx. then always receives the dialog and
    // supplies the answer.
    return [kind, then](QDialog *d) {
        if (auto *dialog = qobject_cast<TFormdcdwxx *>(d))
            *kind = dialog->kind();
        return then(d);
    };
}

void TestLogisticsEditor::vehicleLookupFillsTheHeader()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Enter in the empty driver box lists every vehicle.
    QStringList shown;
    // An empty driver box lists all three vehicles. Row 1 fills plate, driver and telephone, moves
    // focus to Edit22 and hides the lookup button.
    f.fake.onDialog(chooseRow("Formdcld", 1, &shown, "cphm"));
    e.Edit21->setFocus();
    QVERIFY(e.BitBtn10->isVisible());
    pressEnter(e.Edit21);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(e.Edit3->text(), QStringLiteral("京C24680"));
    QCOMPARE(e.Edit21->text(), QStringLiteral("孙师傅"));
    QCOMPARE(e.Edit16->text(), QStringLiteral("13800000003"));
    QCOMPARE(QApplication::focusWidget(), e.Edit22);
    QVERIFY(!e.BitBtn10->isVisible());
    // The vehicle query must be closed once the lookup ends.
    QVERIFY(!dbhouse->qdcty->isActive());

    // The first characters of a plate typed in the driver box find only those plates.
    shown.clear();
    e.Edit21->clear();
    e.Edit21->setFocus();
    // A committed first character narrows the list to the single plate that starts with it.
    commitText(e.Edit21, QStringLiteral("沪"));
    f.fake.onDialog(chooseRow("Formdcld", 0, &shown, "cphm"));
    pressEnter(e.Edit21);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(e.Edit3->text(), QStringLiteral("沪B67890"));
    QCOMPARE(e.Edit21->text(), QStringLiteral("钱师傅"));

    // Cancelling changes no box.
    e.Edit21->setFocus();
    e.Edit21->clear();
    // Cancelling with an empty driver box leaves the plate and telephone from the previous pick.
    f.fake.onDialog([](QDialog *) { return int(ui::mrNo); });
    e.BitBtn10->click();
    QCOMPARE(e.Edit3->text(), QStringLiteral("沪B67890"));
    QCOMPARE(e.Edit16->text(), QStringLiteral("13800000002"));
    QVERIFY(!dbhouse->qdcty->isActive());
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::goodsAndUnitLookupsFillTheLine()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Goods by pinyin initials; its model or size (xhgg) becomes the goods number.
    e.Edit6->setFocus();
    // The text is matched against pinyin initials; picking row 0 sets the goods name and replaces
    // Edit6 with the goods' xhgg.
    e.Edit6->setText("zc");
    f.fake.onDialog(chooseRow("Formdchwxx", 0));
    pressEnter(e.Edit6);
    QCOMPARE(e.Edit7->text(), QStringLiteral("轴承"));
    QCOMPARE(e.Edit6->text(), QStringLiteral("6204"));
    QVERIFY(!dbhouse->qdchw->isActive());

    // Consignor: name and telephone, then on to the consignee.
    e.Edit22->setFocus();
    commitText(e.Edit22, QStringLiteral("华"));
    QStringList shown;
    // kind starts as Consignee, so reading Consignor afterwards proves BitBtn14 opened the unit
    // lookup in that mode.
    UnitKind kind = UnitKind::Consignee;
    f.fake.onDialog(noteUnitKind(&kind, chooseRow("Formdcdwxx", 0, &shown, "dwmc")));
    e.BitBtn14->click();
    QCOMPARE(shown, QStringList{"华东机械厂"});
    QCOMPARE(kind, UnitKind::Consignor);
    QCOMPARE(e.Edit22->text(), QStringLiteral("华东机械厂"));
    QCOMPARE(e.Edit23->text(), QStringLiteral("021-1"));
    QCOMPARE(QApplication::focusWidget(), e.Edit24);

    // Consignee: name, telephone and address, then on to the arrival station.
    commitText(e.Edit24, QStringLiteral("华"));
    shown.clear();
    f.fake.onDialog(noteUnitKind(&kind, chooseRow("Formdcdwxx", 0, &shown, "dwmc")));
    // The consignee pick also fills the address and moves focus to the arrival station combo.
    e.BitBtn20->click();
    QCOMPARE(shown, QStringList{"华南商行"});
    QCOMPARE(kind, UnitKind::Consignee);
    QCOMPARE(e.Edit24->text(), QStringLiteral("华南商行"));
    QCOMPARE(e.Edit25->text(), QStringLiteral("020-3"));
    QCOMPARE(e.eshaddr->text(), QStringLiteral("广州天河路1号"));
    QCOMPARE(QApplication::focusWidget(), e.cbdzmc);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::lookupsThatFindNothing()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // No vehicle and no goods match, so the same not-found message shows twice and neither lookup
    // query stays open.
    e.Edit21->setText("粤");
    e.BitBtn10->click();
    e.Edit6->setText("没有");
    e.BitBtn11->click();
    QCOMPARE(f.fake.texts(), (QStringList{"没有查询到您需要的记录！", "没有查询到您需要的记录！"}));
    QVERIFY(!dbhouse->qdcty->isActive());
    QVERIFY(!dbhouse->qdchw->isActive());

    // The unit searches only move on, keeping what was typed.
    e.Edit22->setFocus();
    e.Edit22->setText("新客户");
    // A unit search that finds nothing only moves focus on. Neither adds a message, so the count
    // stays at the two from the vehicle and goods searches, and no dialog opens.
    e.BitBtn14->click();
    QCOMPARE(QApplication::focusWidget(), e.Edit23);
    QCOMPARE(e.Edit22->text(), QStringLiteral("新客户"));
    e.Edit24->setText("新收货人");
    e.BitBtn20->click();
    QCOMPARE(QApplication::focusWidget(), e.Edit24);
    QCOMPARE(f.fake.boxes.size(), 2);
    QVERIFY(f.fake.dialogsShown.isEmpty());
}

void TestLogisticsEditor::datePickerAndAddDialogs()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // BitBtn12 reports that it is always shown, unlike BitBtn10, which hides when its box loses
    // focus.
    QVERIFY(e.BitBtn12->isAlwaysShown());
    f.fake.onDialog([](QDialog *d) {
        auto *picker = qobject_cast<TBrDateForm *>(d);
        if (!picker)
            return int(ui::mrCancel);
        // mrOk writes the picked date as yyyy-MM-dd and moves focus to Edit21.
        picker->Calendar->setSelectedDate(QDate(2025, 3, 4));
        return int(ui::mrOk);
    });
    e.BitBtn12->click();
    QCOMPARE(e.Edit1->text(), QStringLiteral("2025-03-04"));
    QCOMPARE(QApplication::focusWidget(), e.Edit21);
    f.fake.onDialog([](QDialog *d) {
        static_cast<TBrDateForm *>(d)->Calendar->setSelectedDate(QDate(2020, 1, 1));
        // A cancelled picker must leave the date chosen before.
        return int(ui::mrCancel);
    });
    e.BitBtn12->click();
    QCOMPARE(e.Edit1->text(), QStringLiteral("2025-03-04"));

    // The add dialogs open reset and modal; the editor reads nothing back.
    QStringList opened;
    // Each handler notes its add dialog only when the dialog opens empty. All are cancelled, and
    // the expected list order matches the click order.
    f.fake.onDialog([&](QDialog *d) {
        auto *vehicle = qobject_cast<TFormxzcl *>(d);
        if (vehicle && vehicle->Edit1->text().isEmpty())
            opened << "vehicle";
        return int(ui::mrCancel);
    });
    e.BitBtn7->click();
    f.fake.onDialog([&](QDialog *d) {
        auto *goods = qobject_cast<TFormxzhwmc *>(d);
        if (goods && goods->Edit1->text().isEmpty() && goods->Edit2->text().isEmpty())
            opened << "goods";
        return int(ui::mrCancel);
    });
    e.BitBtn15->click();
    f.fake.onDialog([&](QDialog *d) {
        auto *unit = qobject_cast<TFormxzwdcl *>(d);
        if (unit && unit->cbdwmc->currentIndex() < 0)
            opened << "unit";
        return int(ui::mrCancel);
    });
    e.BitBtn21->click();
    QCOMPARE(opened, (QStringList{"vehicle", "goods", "unit"}));
    QCOMPARE(e.BitBtn7->text(), QStringLiteral("先添加司机"));
    QCOMPARE(e.BitBtn15->text(), QStringLiteral("先添加货物"));
    QCOMPARE(e.BitBtn21->text(), QStringLiteral("先添收发货人"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsEditor::lostConnectionIsRebuilt()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Every operation that talks to the server finds a closed connection rebuilt under it.
    dbhouse->adoacccon.close();
    e.BitBtn4->click();
    QCOMPARE(e.Edit2->text(), billNumber(1));
    dbhouse->adoacccon.close();
    f.fillHeader();
    f.addLine();
    QCOMPARE(e.cbdzmc->count(), 2); // the reset after the line read the stations again
    dbhouse->adoacccon.close();
    e.Edit21->clear();
    f.fake.onDialog(chooseRow("Formdcld", 0));
    e.BitBtn10->click();
    QCOMPARE(e.Edit3->text(), QStringLiteral("京A12345"));
    dbhouse->adoacccon.close();
    e.BitBtn6->click();
    // After BitBtn6 the server's dd_ckhzb holds one row for bill number 1.
    QCOMPARE(serverCount("dd_ckhzb", billNumber(1)), 1);
    QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.texts().join('\n')));
}

void TestLogisticsEditor::escapeKeepsTheEditorOpen()
{
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    e.Edit20->setFocus();
    // Escape in a box must leave the form open. Only BitBtn9 closes it.
    QTest::keyClick(e.Edit20, Qt::Key_Escape);
    QVERIFY(e.isVisible());
    e.BitBtn9->click();
    QVERIFY(!e.isVisible());
}

// The line boxes stand left to right and row by row in the order a line is filled (the order
// Tab walks them), each add button in the row of its box right after it, and "全选" under the
// line buttons.
void TestLogisticsEditor::layoutReadsInTheOrderOfFilling()
{
    EditorFixture f(Engine::SQLite);
    TFormxzrk &e = *f.editor;
    // at maps a widget's rectangle into the editor's coordinates, so widgets inside different
    // containers can be compared.
    const auto at = [&](const QWidget *widget) {
        return QRect(widget->mapTo(&e, QPoint(0, 0)), widget->size());
    };
    // Same row: the middle of one at the height of the other.
    const auto sameRow = [&](const QWidget *a, const QWidget *b) {
        const int middle = at(b).center().y();
        return at(a).top() <= middle && middle <= at(a).bottom();
    };
    // The boxes are listed in the order a line is filled.
    const QList<QWidget *> filled{e.Edit22,
                                  e.Edit23,
                                  e.Edit24,
                                  e.Edit25,
                                  e.eshaddr,
                                  e.cbdzmc,
                                  e.Edit6,
                                  e.Edit7,
                                  e.Edit12,
                                  e.Edit26,
                                  e.Edit14,
                                  e.etfje,
                                  e.ehfje,
                                  e.cbzzzmc,
                                  e.Edit17,
                                  e.Edit15};
    // Each box must start right of its predecessor when both share a row, and lie wholly below it
    // otherwise.
    for (int i = 1; i < filled.size(); ++i) {
        const QWidget *before = filled.at(i - 1), *box = filled.at(i);
        const bool follows = sameRow(before, box) ? at(box).left() > at(before).right()
                                                  : at(box).top() > at(before).bottom();
        QVERIFY2(follows, qPrintable(box->objectName() + " after " + before->objectName()));
    }
    // Each add button sits in its box's row, to the right of the box.
    const QPair<QWidget *, QWidget *> beside[]{
        {e.Edit21, e.BitBtn7}, {e.Edit23, e.BitBtn21}, {e.Edit6, e.BitBtn15}};
    for (const auto &[box, button] : beside) {
        QVERIFY2(sameRow(box, button) && at(button).left() > at(box).right(),
                 qPrintable(button->objectName()));
    }
    // "全选" aligns left with BitBtn1 and sits between the line buttons and the grid.
    QCOMPARE(at(e.cbxz1).left(), at(e.BitBtn1).left());
    QVERIFY(at(e.cbxz1).top() > at(e.BitBtn1).bottom());
    QVERIFY(at(e.DBGrid1).top() > at(e.cbxz1).bottom());
}

// QTEST_MAIN creates the application object the widget tests need. The moc include supplies
// meta-object code for this Q_OBJECT class, which is defined in a .cpp file.
QTEST_MAIN(TestLogisticsEditor)
#include "tst_logistics_editor.moc"
