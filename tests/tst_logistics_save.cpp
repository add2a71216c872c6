#include "common/documentversion.h"
#include "logistics/formrkxg.h"
#include "logistics/logisticsbill.h"
#include "logistics/printbuffers.h"
#include "logisticsfixture.h"
#include "platform/grid/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTableView>
#include <optional>

using namespace logisticstest;

namespace {

// Three lines with distinct goods, pieces 1..3 and freight 10..30.
void threeLines(EditorFixture &f)
{
    for (int i = 1; i <= 3; ++i) {
        Line line;
        line.spbh = QStringLiteral("G%1").arg(i);
        line.sl = QString::number(i);
        line.xfje = QString::number(i * 10);
        line.dsje = QString::number(i * 100);
        f.addLine(line);
    }
}

// Stores a bill of three lines; its number.
QString storeThreeLines(EditorFixture &f)
{
    f.fillHeader();
    threeLines(f);
    f.editor->BitBtn6Click();
    return billNumber(1);
}

// Stores a bill of three lines and opens it again in the editor, as the list does.
void storeAndLoad(EditorFixture &f)
{
    QVERIFY_SQL(storeThreeLines(f));
    QVERIFY_SQL(f.editor->loadStoredBill(billNumber(1)));
}

std::unique_ptr<Query> rowsOfBill(const QString &sql, const QString &ddbh)
{
    auto q = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("stored"));
    q->setSql(sql);
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->open();
    return q;
}

std::unique_ptr<Query> storedLines(const QString &ddbh)
{
    return rowsOfBill(QStringLiteral("select * from dd_ckmxb where ddbh = :ddbh order by iid"),
                      ddbh);
}

std::unique_ptr<Query> storedHeader(const QString &ddbh)
{
    return rowsOfBill(QStringLiteral("select * from dd_ckhzb where ddbh = :ddbh"), ddbh);
}

// What a workstation holds of its bill: the boxes and the scratch lines.
struct EditorState
{
    QStringList boxes;
    QStringList lines;
    bool operator==(const EditorState &other) const
    {
        return boxes == other.boxes && lines == other.lines;
    }
};

EditorState stateOf(const TFormxzrk &e)
{
    EditorState state;
    for (const QLineEdit *box : {e.Edit1, e.Edit2, e.esgdh, e.Edit21, e.Edit3, e.Edit16, e.Edit20})
        state.boxes << box->text();
    auto rows = scratchRows();
    for (rows->first(); !rows->eof(); rows->next()) {
        QStringList values;
        for (const char *field : {"spbh", "sl", "xfje", "yfje", "hjje", "sfdyld", "fhr", "bzsm"})
            values << rows->text(field);
        state.lines << values.join('|');
    }
    return state;
}

// A trigger that refuses the rows of `event` on `table` for which `condition` holds (empty:
// every row), per engine.
void refuseRows(TestEnvironment &env,
                const QString &name,
                const QString &event,
                const QString &table,
                const QString &condition = QString())
{
    if (env.engine() == Engine::SQLite) {
        env.exec("create trigger " + name + " before " + event + " on " + table
                 + (condition.isEmpty() ? QString() : " when " + condition)
                 + " begin select raise(abort, 'row refused'); end");
        return;
    }
    env.exec("create or replace function refuse_row() returns trigger language plpgsql as "
             "$$ begin raise exception 'row refused'; end $$");
    env.exec("create trigger " + name + " before " + event + " on " + table + " for each row"
             + (condition.isEmpty() ? QString() : " when (" + condition + ")")
             + " execute function refuse_row()");
}

// Refused: the header's insert and its update after the version step (the replace of a stored
// bill), or lines of goods "BAD".
void installFailure(TestEnvironment &env, bool onHeader)
{
    if (!onHeader) {
        refuseRows(env, "refuse_row", "insert", "dd_ckmxb", "new.spbh = 'BAD'");
        return;
    }
    refuseRows(env, "refuse_row", "insert", "dd_ckhzb");
    refuseRows(env, "refuse_update", "update", "dd_ckhzb", "new.row_version = old.row_version");
}

void removeFailure(TestEnvironment &env, bool onHeader)
{
    const QString on = env.engine() == Engine::SQLite
                           ? QString()
                           : QStringLiteral(" on ") + (onHeader ? "dd_ckhzb" : "dd_ckmxb");
    env.exec("drop trigger refuse_row" + on);
    if (onHeader)
        env.exec("drop trigger refuse_update" + on);
}

// Another workstation stores a bill of one line under the number.
void storeElsewhere(Connection &other, const QString &ddbh)
{
    Transaction transaction(other);
    Query q(&other, QStringLiteral("elsewhere"));
    q.setSql("insert into dd_ckmxb (ddbh, sgdh, spbh, sl) values (:ddbh, :sgdh, 'OTHER', 9)");
    q.setText("ddbh", ddbh);
    q.setText("sgdh", ddbh);
    q.execute();
    q.setSql("insert into dd_ckhzb (ddbh, sgdh, khmc, sl) values (:ddbh, :sgdh, '沪B67890', 9)");
    q.setText("ddbh", ddbh);
    q.setText("sgdh", ddbh);
    q.execute();
    transaction.commit();
}

// What this bill's save is told when another workstation saved it after it was opened: who
// saved it and when, as the stored header says.
QString changedElsewhereText(const QString &ddbh)
{
    auto header = storedHeader(ddbh);
    return documentChangedText(QStringLiteral("物流单"),
                               ddbh,
                               header->text("saved_by"),
                               header->toDateTime("saved_at"),
                               false,
                               reopenFromListAdvice());
}

QString deletedElsewhereText(const QString &ddbh)
{
    return documentChangedText(
        QStringLiteral("物流单"), ddbh, QString(), QDateTime(), true, reopenFromListAdvice());
}

// The header of the bill the fixture stores, as another workstation's editor holds it.
LogisticsBillHeader billHeader(const QString &ddbh)
{
    LogisticsBillHeader header;
    header.ddbh = header.sgdh = ddbh;
    header.khmc = QStringLiteral("京A12345");
    header.khbh = QStringLiteral("赵师傅");
    header.bzsm = QStringLiteral("整车");
    header.drq = QDate::currentDate();
    header.zdmc = QStringLiteral("上海站");
    return header;
}

int linesWithoutHeader()
{
    Query q(&dbhouse->adoacccon, QStringLiteral("orphans"));
    q.setSql("select count(*) as n from dd_ckmxb where ddbh not in (select ddbh from dd_ckhzb)");
    q.open();
    return int(q.toInt("n"));
}

void checkOtherBillKept(const QString &ddbh)
{
    auto header = storedHeader(ddbh);
    QCOMPARE(header->recordCount(), 1);
    QCOMPARE(header->text("khmc"), QStringLiteral("沪B67890"));
    auto lines = storedLines(ddbh);
    QCOMPARE(column(*lines, "spbh"), QStringList{"OTHER"});
}

} // namespace

class TestLogisticsSave : public QObject
{
    Q_OBJECT
private slots:
    void newBillIsStored_data() { addEngineRows(); }
    void newBillIsStored();
    void headerTotalsAreTheSumsOfTheLines_data() { addEngineRows(); }
    void headerTotalsAreTheSumsOfTheLines();
    void storedBillIsReplaced_data() { addEngineRows(); }
    void storedBillIsReplaced();
    void emptyViewStillSavesEveryLine_data() { addEngineRows(); }
    void emptyViewStillSavesEveryLine();
    void refusals_data();
    void refusals();
    void badInputLeavesStoredBillIntact_data();
    void badInputLeavesStoredBillIntact();
    void failingInsertRollsBack_data();
    void failingInsertRollsBack();
    void numberStoredMeanwhileKeepsBothBills_data();
    void numberStoredMeanwhileKeepsBothBills();
    void concurrentSaveOfTheSameNumberKeepsBothBills_data() { addEngineRows(); }
    void concurrentSaveOfTheSameNumberKeepsBothBills();
    void listDeleteAndResaveTakeTurns_data();
    void listDeleteAndResaveTakeTurns();
    void resetOfLoadedBillLeavesItStored_data() { addEngineRows(); }
    void resetOfLoadedBillLeavesItStored();
    void editorLeavesTheSharedQueriesAlone_data() { addEngineRows(); }
    void editorLeavesTheSharedQueriesAlone();
    void billDeletedElsewhereIsRefused_data();
    void billDeletedElsewhereIsRefused();
    void staleSaveIsRefused_data();
    void staleSaveIsRefused();
    void printedElsewhereAfterOpening_data();
    void printedElsewhereAfterOpening();
};

void TestLogisticsSave::newBillIsStored()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    f.fillHeader(QStringLiteral("京A12345"), QString()); // an empty driver is stored as ''
    e.esgdh->setText("手写-001");
    threeLines(f);
    QVERIFY_SQL(e.BitBtn6Click());
    QVERIFY(f.fake.boxes.isEmpty());

    const QString number = billNumber(1);
    auto header = storedHeader(number);
    QCOMPARE(header->recordCount(), 1);
    QCOMPARE(header->text("sgdh"), QStringLiteral("手写-001"));
    QCOMPARE(header->text("khbh"), QString());
    QCOMPARE(header->value("khbh").isNull(), false);
    QCOMPARE(header->text("khmc"), QStringLiteral("京A12345"));
    QCOMPARE(header->text("pyzjh"), QStringLiteral("JA12345"));
    QCOMPARE(header->text("lxdh"), QStringLiteral("13800000001"));
    QCOMPARE(header->text("bzsm"), QStringLiteral("整车"));
    QCOMPARE(header->text("khdz"), QString());
    QCOMPARE(header->toFloat("sl"), 6.0);
    QCOMPARE(header->toFloat("yfje"), 60.0);
    QCOMPARE(header->toFloat("dsje"), 600.0);
    QCOMPARE(header->toFloat("zl"), 0.0);
    QVERIFY(header->value("hjje").isNull());
    QCOMPARE(header->toDate("drq"), QDate::currentDate());
    QCOMPARE(header->text("czy"), QStringLiteral("张三"));
    QCOMPARE(header->text("zdmc"), QStringLiteral("北京站"));
    QCOMPARE(header->toBool("sfxz"), false);
    // A new bill starts at the first version, saved by the operator now.
    QCOMPARE(header->toInt("row_version"), 1);
    QCOMPARE(header->text("saved_by"), QStringLiteral("张三"));
    QVERIFY(qAbs(header->toDateTime("saved_at").secsTo(QDateTime::currentDateTime())) < 60);

    auto lines = storedLines(number);
    QCOMPARE(column(*lines, "spbh"), (QStringList{"G1", "G2", "G3"}));
    lines->first();
    for (const auto &[field, expected] :
         std::initializer_list<std::pair<const char *, QString>>{{"sgdh", "手写-001"},
                                                                 {"khbh", ""},
                                                                 {"khmc", "京A12345"},
                                                                 {"khpyzjh", "JA12345"},
                                                                 {"lxdh", "13800000001"},
                                                                 {"czy", "张三"},
                                                                 {"zdmc", "北京站"},
                                                                 {"sfdyld", "否"},
                                                                 {"lxr", ""},
                                                                 {"dw", ""},
                                                                 {"fhr", "华东机械厂"},
                                                                 {"dzmc", "广州"}})
        QCOMPARE(lines->text(field), expected);
    QCOMPARE(lines->toDate("drq"), QDate::currentDate());
    QCOMPARE(lines->toFloat("yfje"), 10.0);
    QCOMPARE(lines->toFloat("hjje"), 110.0);
    QCOMPARE(lines->toBool("sfxz"), false);
    QCOMPARE(lines->text("zdjh"), QString());

    // The editor holds a new, empty bill under the next number.
    QCOMPARE(e.Edit2->text(), billNumber(2));
    QCOMPARE(e.esgdh->text(), billNumber(2));
    QCOMPARE(e.Edit1->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    QVERIFY(e.Edit3->text().isEmpty());
    QVERIFY(!e.holdsStoredBill());
    QCOMPARE(scratchRows()->recordCount(), 0);
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 0);
    QCOMPARE(e.panelText(1), QStringLiteral("0"));
    QCOMPARE(e.panelText(3), QStringLiteral("0"));
    QCOMPARE(e.panelText(5), QStringLiteral("0"));
}

void TestLogisticsSave::headerTotalsAreTheSumsOfTheLines()
{
    EditorFixture f(currentEngine());
    f.fillHeader();
    // Sums whose 15-digit text would round: the header must carry the exact sums.
    for (const char *amount : {"0.1", "0.2", "1234567.89"}) {
        Line line;
        line.sl = "0.1";
        line.xfje = amount;
        line.dsje = amount;
        f.addLine(line);
    }
    QVERIFY_SQL(f.editor->BitBtn6Click());
    double sl = 0, yfje = 0, dsje = 0;
    auto lines = storedLines(billNumber(1));
    for (lines->first(); !lines->eof(); lines->next()) {
        sl += lines->toFloat("sl");
        yfje += lines->toFloat("yfje");
        dsje += lines->toFloat("dsje");
    }
    auto header = storedHeader(billNumber(1));
    QCOMPARE(header->toFloat("sl"), sl);
    QCOMPARE(header->toFloat("yfje"), yfje);
    QCOMPARE(header->toFloat("dsje"), dsje);
    QVERIFY(header->toFloat("yfje") == 0.1 + 0.2 + 1234567.89);
}

void TestLogisticsSave::storedBillIsReplaced()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    QString number;
    QVERIFY_SQL(number = storeThreeLines(f));
    // A stored line changed in place (its row moves on PostgreSQL): lines still load in iid order.
    f.env.exec("update dd_ckmxb set bzsm = '已改' where spbh = 'G1'");

    QVERIFY_SQL(e.loadStoredBill(number));
    QVERIFY(e.holdsStoredBill());
    QCOMPARE(e.Edit2->text(), number);
    QCOMPARE(e.Edit3->text(), QStringLiteral("京A12345"));
    QCOMPARE(e.Edit21->text(), QStringLiteral("赵师傅"));
    QCOMPARE(e.Edit20->text(), QStringLiteral("整车"));
    QCOMPARE(e.ComboBox1->currentText(), QString());
    QCOMPARE(e.panelText(1), QStringLiteral("6"));
    auto scratch = scratchRows();
    QCOMPARE(column(*scratch, "spbh"), (QStringList{"G1", "G2", "G3"}));
    QCOMPARE(column(*scratch, "bzsm"), (QStringList{"已改", "", ""}));
    QCOMPARE(scratch->text("ddbh"), number);
    QCOMPARE(scratch->text("khpyzjh"), QString());

    // Delete the second line, mark the third printed, change the header and save again.
    dbhouse->qrkbd->setCurrentRow(1);
    f.fake.answer(ui::mrYes);
    e.BitBtn13->click();
    dbhouse->bdado.executeRaw("update dd_rkmxbls set sfdyld = '是' where spbh = 'G3'");
    e.Edit20->setText("改过的单");
    CurrentOperatorName = QStringLiteral("李四");
    CurrentOperatorStation = QStringLiteral("上海站");
    QVERIFY_SQL(e.BitBtn6Click());

    QCOMPARE(serverCount("dd_ckhzb", number), 1);
    auto header = storedHeader(number);
    QCOMPARE(header->text("bzsm"), QStringLiteral("改过的单"));
    QCOMPARE(header->toFloat("sl"), 4.0);
    QCOMPARE(header->toFloat("yfje"), 40.0);
    QCOMPARE(header->text("czy"), QStringLiteral("李四"));
    QCOMPARE(header->text("zdmc"), QStringLiteral("上海站"));
    QCOMPARE(header->toInt("row_version"), 2);
    QCOMPARE(header->text("saved_by"), QStringLiteral("李四"));
    auto lines = storedLines(number);
    QCOMPARE(column(*lines, "spbh"), (QStringList{"G1", "G3"}));
    QCOMPARE(column(*lines, "sfdyld"), (QStringList{"否", "是"}));
    QCOMPARE(column(*lines, "czy"), (QStringList{"李四", "李四"}));
    QCOMPARE(column(*lines, "zdmc"), (QStringList{"上海站", "上海站"}));
    // No second bill was made, and the editor moved on to a new one.
    QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), 1);
    QCOMPARE(e.Edit2->text(), billNumber(2));
    QVERIFY(!e.holdsStoredBill());
    QCOMPARE(f.fake.boxes.size(), 1); // the delete question
}

void TestLogisticsSave::emptyViewStillSavesEveryLine()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    threeLines(f);
    e.Excel1->trigger(); // printed lines only: none
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 0);
    QCOMPARE(e.panelText(1), QStringLiteral("0"));
    QVERIFY_SQL(e.BitBtn6Click());
    QCOMPARE(serverCount("dd_ckmxb", billNumber(1)), 3);
    QCOMPARE(storedHeader(billNumber(1))->toFloat("sl"), 6.0);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsSave::refusals_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("emptied"); // a box emptied before the save
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("message"); // empty: silent
    QTest::addColumn<QString>("focus");
    QTest::newRow("no lines") << "北京站"
                              << "" << false << ""
                              << "";
    QTest::newRow("date") << "北京站"
                          << "Edit1" << true << "日期不能为空！"
                          << "";
    QTest::newRow("plate") << "北京站"
                           << "Edit3" << true << "车牌号不能为空！"
                           << "Edit3";
    QTest::newRow("all stations")
        << "所有"
        << "" << true
        << "保存物流单时，所在发货站点名称，不能为 所有 ，请换个操作员登录软件，然后重新开单"
        << "";
}

void TestLogisticsSave::refusals()
{
    QFETCH(QString, station);
    QFETCH(QString, emptied);
    QFETCH(bool, withLines);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    EditorFixture f(Engine::SQLite, station);
    TFormxzrk &e = *f.editor;
    f.fillHeader();
    if (withLines)
        threeLines(f);
    if (!emptied.isEmpty())
        e.findChild<QLineEdit *>(emptied)->clear();
    e.Edit16->setFocus();
    const EditorState before = stateOf(e);
    e.BitBtn6->click();
    QCOMPARE(f.fake.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), 0);
    QCOMPARE(serverRows("select * from dd_ckmxb")->recordCount(), 0);
    QVERIFY(stateOf(e) == before);
    QCOMPARE(scratchRows("where khmc <> ''")->recordCount(), 0); // not stamped either
    QCOMPARE(QApplication::focusWidget()->objectName(), focus.isEmpty() ? "Edit16" : focus);
}

void TestLogisticsSave::badInputLeavesStoredBillIntact_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("inScratch"); // the bad value sits in a scratch line, not a box
    QTest::addColumn<QString>("message");
    for (Engine engine : testEngines()) {
        const QByteArray name = engineName(engine).toLatin1();
        QTest::newRow(name + " date") << int(engine) << false << "'2024-02-30' 不是有效的日期";
        QTest::newRow(name + " scratch number") << int(engine) << true << "'abc' 不是有效的数值";
    }
}

void TestLogisticsSave::badInputLeavesStoredBillIntact()
{
    QFETCH(bool, inScratch);
    QFETCH(QString, message);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    storeAndLoad(f);
    if (inScratch)
        dbhouse->bdado.executeRaw("update dd_rkmxbls set dsje = 'abc' where spbh = 'G3'");
    else
        e.Edit1->setText("2024-02-30");
    const EditorState before = stateOf(e);
    e.BitBtn6->click();
    QCOMPARE(f.fake.texts(), QStringList{message});
    const QString number = billNumber(1);
    QCOMPARE(serverCount("dd_ckhzb", number), 1);
    QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3"}));
    QVERIFY(stateOf(e) == before);
    QVERIFY(e.holdsStoredBill());
}

void TestLogisticsSave::failingInsertRollsBack_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("storedBill");
    QTest::addColumn<bool>("onHeader");
    for (Engine engine : testEngines()) {
        const QByteArray name = engineName(engine).toLatin1();
        QTest::newRow(name + " stored bill, header") << int(engine) << true << true;
        QTest::newRow(name + " stored bill, line") << int(engine) << true << false;
        QTest::newRow(name + " new bill, header") << int(engine) << false << true;
    }
}

void TestLogisticsSave::failingInsertRollsBack()
{
    QFETCH(bool, storedBill);
    QFETCH(bool, onHeader);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    const QString number = billNumber(1);
    if (storedBill) {
        storeAndLoad(f);
        e.Edit20->setText("第二次保存");
    } else {
        f.fillHeader();
        threeLines(f);
    }
    Line bad;
    bad.spbh = "BAD";
    f.addLine(bad);
    installFailure(f.env, onHeader);

    QSignalSpy stored(&e, &TFormxzrk::billStored);
    const EditorState before = stateOf(e);
    e.BitBtn6->click();
    // The list hears of a bill only once it is stored.
    QCOMPARE(stored.count(), 0);
    QCOMPARE(f.fake.boxes.size(), 1);
    QCOMPARE(f.fake.boxes[0].icon, ui::Icon::Critical);
    QVERIFY2(f.fake.boxes[0].text.contains("row refused"), qPrintable(f.fake.boxes[0].text));
    // Nothing of the save stayed: the stored bill is as it was, the editor too.
    if (storedBill) {
        QCOMPARE(serverCount("dd_ckhzb", number), 1);
        QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("整车"));
        QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3"}));
    } else {
        QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), 0);
        QCOMPARE(serverRows("select * from dd_ckmxb")->recordCount(), 0);
    }
    QVERIFY(stateOf(e) == before);
    QCOMPARE(e.holdsStoredBill(), storedBill);
    // The header stamp ran before the server was asked and may simply run again.
    QCOMPARE(scratchRows("where khmc = '京A12345'")->recordCount(), 4);

    // Saving again stores exactly one copy.
    removeFailure(f.env, onHeader);
    f.fake.clear();
    e.BitBtn6->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.at(0).at(0).toString(), number);
    QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), 1);
    QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3", "BAD"}));
    QCOMPARE(storedHeader(number)->text("bzsm"),
             storedBill ? QStringLiteral("第二次保存") : QStringLiteral("整车"));
    // The failed save's version step went back with it: only the second save moved it.
    QCOMPARE(storedHeader(number)->toInt("row_version"), storedBill ? 2 : 1);
}

void TestLogisticsSave::numberStoredMeanwhileKeepsBothBills_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("handNumber"); // empty: the proposed number stays in esgdh
    for (Engine engine : testEngines()) {
        const QByteArray name = engineName(engine).toLatin1();
        QTest::newRow(name + " proposed hand number") << int(engine) << QString();
        QTest::newRow(name + " typed hand number") << int(engine) << QStringLiteral("手写-9");
    }
}

void TestLogisticsSave::numberStoredMeanwhileKeepsBothBills()
{
    QFETCH(QString, handNumber);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    const QString drawn = e.Edit2->text();
    QCOMPARE(drawn, billNumber(1));
    if (!handNumber.isEmpty())
        e.esgdh->setText(handNumber);
    f.fillHeader();
    threeLines(f);

    // Another workstation of the same operator id stores its bill under the same number.
    auto other = f.env.secondServerConnection();
    QVERIFY_SQL(storeElsewhere(*other, drawn));

    QSignalSpy stored(&e, &TFormxzrk::billStored);
    const EditorState before = stateOf(e);
    QVERIFY_SQL(e.SaveBill());
    const QString fresh = billNumber(2);
    // The list is told the number the bill was stored under, not the one drawn.
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.at(0).at(0).toString(), fresh);
    // Forms printed before the save carry the drawn number: the operator is told the new one.
    QCOMPARE(
        f.fake.texts(),
        QStringList{QStringLiteral("保存成功！\n单号已被其他物流单占用，本单已存为 ") + fresh});
    f.fake.clear();
    QCOMPARE(e.Edit2->text(), fresh);
    QCOMPARE(e.esgdh->text(), handNumber.isEmpty() ? fresh : handNumber);
    QCOMPARE(stateOf(e).lines, before.lines);

    checkOtherBillKept(drawn);
    auto header = storedHeader(fresh);
    QCOMPARE(header->recordCount(), 1);
    QCOMPARE(header->text("sgdh"), handNumber.isEmpty() ? fresh : handNumber);
    auto lines = storedLines(fresh);
    QCOMPARE(column(*lines, "spbh"), (QStringList{"G1", "G2", "G3"}));
    QCOMPARE(column(*lines, "sgdh").first(), handNumber.isEmpty() ? fresh : handNumber);

    // Saved once, the bill is this editor's own: saving again replaces it, under its number.
    QVERIFY(e.holdsStoredBill());
    QVERIFY_SQL(e.SaveBill());
    QCOMPARE(stored.count(), 2);
    QCOMPARE(stored.at(1).at(0).toString(), fresh);
    QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), 2);
    QCOMPARE(serverCount("dd_ckmxb", fresh), 3);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsSave::concurrentSaveOfTheSameNumberKeepsBothBills()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    const QString drawn = e.Edit2->text();
    f.fillHeader();
    threeLines(f);

    // The other workstation is in the middle of storing the same number when this one saves:
    // this save waits for it, then finds the number taken.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [&](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql("insert into dd_ckhzb (ddbh, sgdh, khmc) values (:ddbh, :sgdh, '沪B67890')");
        q.setText("ddbh", drawn);
        q.setText("sgdh", drawn);
        q.execute();
        q.setSql("insert into dd_ckmxb (ddbh, sgdh, spbh, sl) values (:ddbh, :sgdh, 'OTHER', 9)");
        q.setText("ddbh", drawn);
        q.setText("sgdh", drawn);
        q.execute();
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    e.BitBtn6->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const QString fresh = billNumber(2);
    QCOMPARE(
        f.fake.texts(),
        QStringList{QStringLiteral("保存成功！\n单号已被其他物流单占用，本单已存为 ") + fresh});

    checkOtherBillKept(drawn);
    QCOMPARE(column(*storedLines(fresh), "spbh"), (QStringList{"G1", "G2", "G3"}));
    QCOMPARE(storedHeader(fresh)->text("sgdh"), fresh);
    QCOMPARE(e.Edit2->text(), billNumber(3));
}

void TestLogisticsSave::listDeleteAndResaveTakeTurns_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("deleteHere"); // true: this workstation deletes while the other saves
    for (Engine engine : testEngines()) {
        const QByteArray name = engineName(engine).toLatin1();
        QTest::newRow(name + " list delete during a re-save") << int(engine) << true;
        QTest::newRow(name + " re-save during a list delete") << int(engine) << false;
    }
}

void TestLogisticsSave::listDeleteAndResaveTakeTurns()
{
    QFETCH(bool, deleteHere);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    storeAndLoad(f);
    const QString ddbh = billNumber(1);
    // The other workstation's statements, run on its own connection.
    const auto statements = [ddbh](QStringList sqls) {
        return [ddbh, sqls](Connection &connection) {
            Query q(&connection, QStringLiteral("other"));
            for (const QString &sql : sqls) {
                q.setSql(sql);
                if (sql.contains(QLatin1String(":ddbh")))
                    q.setText("ddbh", ddbh);
                q.execute();
            }
        };
    };
    const QString removeLines = QStringLiteral("delete from dd_ckmxb where ddbh = :ddbh");
    const QString removeHeader = QStringLiteral("delete from dd_ckhzb where ddbh = :ddbh");

    std::optional<OverlappingTransaction> other;
    if (deleteHere) {
        // The other workstation re-saves the bill with two lines: old lines gone, new ones next.
        other.emplace(dbhouse->adoacccon.params(),
                      statements({removeLines}),
                      500,
                      statements({removeHeader,
                                  "insert into dd_ckmxb (ddbh, spbh, sl) values (:ddbh, 'R1', 1)",
                                  "insert into dd_ckmxb (ddbh, spbh, sl) values (:ddbh, 'R2', 1)",
                                  "insert into dd_ckhzb (ddbh, khmc, sl) "
                                  "values (:ddbh, '沪B67890', 2)"}));
        QVERIFY_SQL(removeLogisticsBill(dbhouse->adoacccon, ddbh));
    } else {
        // The other workstation deletes the bill from its list while this editor saves it.
        other.emplace(dbhouse->adoacccon.params(),
                      statements({removeLines}),
                      500,
                      statements({removeHeader}));
        e.BitBtn6->click();
    }
    QVERIFY(other->finish());
    QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));

    // Whoever came second saw the first one's work whole: no line outlives its header, and the
    // save after the delete found the bill gone and wrote nothing.
    QCOMPARE(linesWithoutHeader(), 0);
    QCOMPARE(serverCount("dd_ckhzb", ddbh), 0);
    QCOMPARE(serverCount("dd_ckmxb", ddbh), 0);
    QCOMPARE(f.fake.texts(), deleteHere ? QStringList() : QStringList{deletedElsewhereText(ddbh)});
}

void TestLogisticsSave::resetOfLoadedBillLeavesItStored()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    storeAndLoad(f);
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 3);
    e.BitBtn4->click();
    QCOMPARE(e.Edit2->text(), billNumber(2));
    QVERIFY(!e.holdsStoredBill());
    QCOMPARE(e.DBGrid1->view()->model()->rowCount(), 0);
    QCOMPARE(serverCount("dd_ckmxb", billNumber(1)), 3);
    QCOMPARE(serverCount("dd_ckhzb", billNumber(1)), 1);
    QVERIFY(f.fake.boxes.isEmpty());
}

// Other screens keep rows open on the data module's named datasets: a bill's lines, changes, views,
// save and reload must run on queries of their own and leave those rows where they were.
void TestLogisticsSave::editorLeavesTheSharedQueriesAlone()
{
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    // Every named dataset but the editor's own lines.
    const QList<Query *> shared = {dbhouse->funk,
                                   dbhouse->yhgrant,
                                   dbhouse->qty,
                                   dbhouse->qdcty,
                                   dbhouse->qwty,
                                   dbhouse->qdchw,
                                   dbhouse->qdckh,
                                   dbhouse->qzy,
                                   dbhouse->qfhmxbd};
    for (Query *q : shared) {
        q->setSql(QStringLiteral("select 'kept' as marker"));
        QVERIFY_SQL(q->open());
    }

    f.fillHeader();
    threeLines(f);
    f.fake.onDialog([](QDialog *d) {
        auto *dialog = static_cast<TFormrkxg *>(d);
        dialog->etfje->setText("5");
        dialog->BitBtn1->click();
        return dialog->result();
    });
    e.BitBtn3->click();
    e.cbxz1->click();
    e.N1->trigger();
    e.N4->trigger();
    dbhouse->qrkbd->setCurrentRow(2);
    f.fake.answer(ui::mrYes);
    e.BitBtn13->click();
    QVERIFY_SQL(e.SaveBill());
    QVERIFY_SQL(e.loadStoredBill(billNumber(1)));
    QVERIFY_SQL(e.SaveBill());
    QVERIFY(f.fake.boxes.size() == 1 && f.fake.boxes[0].icon == ui::Icon::Question);
    QCOMPARE(column(*storedLines(billNumber(1)), "spbh"), (QStringList{"G1", "G2"}));
    QCOMPARE(storedLines(billNumber(1))->toFloat("tfje"), 5.0);

    for (const Query *q : shared) {
        QVERIFY2(q->isActive() && q->recordCount() == 1, qPrintable(q->objectName()));
        QCOMPARE(q->text(QStringLiteral("marker")), QStringLiteral("kept"));
    }
}

void TestLogisticsSave::billDeletedElsewhereIsRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("redrawn"); // another bill was stored under the number after the delete
    forEachEngine([](auto row) {
        row("number free") << false;
        row("number redrawn") << true;
    });
}

// The bill this editor opened was deleted on another workstation: the clerk is told and nothing
// is stored, neither the deleted bill again nor over another bill of its number.
void TestLogisticsSave::billDeletedElsewhereIsRefused()
{
    QFETCH(bool, redrawn);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    storeAndLoad(f);
    const QString number = billNumber(1);
    e.Edit20->setText("改过的单");

    // Another workstation deletes the bill from its list and perhaps stores a new one under its
    // number, not yet committed when this editor saves: the save waits its turn.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [&](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        for (const char *sql : {"delete from dd_ckmxb where ddbh = :ddbh",
                                "delete from dd_ckhzb where ddbh = :ddbh"}) {
            q.setSql(QString::fromLatin1(sql));
            q.setText("ddbh", number);
            q.execute();
        }
        // Inside the open transaction its own is a savepoint: nothing commits before this one.
        if (redrawn)
            storeElsewhere(connection, number);
    });
    QSignalSpy stored(&e, &TFormxzrk::billStored);
    const EditorState before = stateOf(e);
    const OpenedVersion opened = e.openedBill();
    e.BitBtn6->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    QCOMPARE(f.fake.texts(), QStringList{deletedElsewhereText(number)});
    QCOMPARE(stored.count(), 0);
    QCOMPARE(serverRows("select * from dd_ckhzb")->recordCount(), redrawn ? 1 : 0);
    QCOMPARE(serverRows("select * from dd_ckmxb")->recordCount(), redrawn ? 1 : 0);
    if (redrawn)
        checkOtherBillKept(number);
    // The clerk's bill is still in the editor as typed, for the clerk to decide.
    QVERIFY(stateOf(e) == before);
    QCOMPARE(e.openedBill().iid, opened.iid);
    QCOMPARE(e.openedBill().version, opened.version);
}

void TestLogisticsSave::staleSaveIsRefused_data()
{
    addWorkstationOrderRows();
}

// Two workstations open the same stored bill; whichever saves second was opened before the
// first save and is refused with nothing written: the first one's change stays.
void TestLogisticsSave::staleSaveIsRefused()
{
    QFETCH(bool, editorFirst);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    storeAndLoad(f);
    const QString number = billNumber(1);
    // The other workstation opened the bill too; its clerk adds a line.
    const OpenedVersion otherOpened
        = openedVersion(dbhouse->adoacccon, "dd_ckhzb", e.openedBill().iid);
    QCOMPARE(otherOpened.version, e.openedBill().version);
    const auto otherSave = [&](Connection &connection) {
        QVector<LogisticsBillLine> lines;
        for (const char *spbh : {"G1", "G2", "G3", "G4"}) {
            LogisticsBillLine line;
            line.spbh = QLatin1String(spbh);
            line.sl = 1;
            line.sfdyld = QStringLiteral("否");
            lines.append(line);
        }
        storeLogisticsBill(otherClerk(connection), billHeader(number), lines, otherOpened);
    };
    // This clerk changes the remark.
    e.Edit20->setText("本站改的备注");
    QSignalSpy stored(&e, &TFormxzrk::billStored);

    if (editorFirst) {
        QVERIFY_SQL(e.SaveBill());
        // Holding the version it stored, the editor saves again; the other clerk is refused.
        QVERIFY_SQL(e.SaveBill());
        QCOMPARE(e.openedBill().version, 3);
        const QString refusal = refusalOfSaveElsewhere(f.env, otherSave);
        QCOMPARE(refusal, changedElsewhereText(number));
        QVERIFY(refusal.contains(QStringLiteral("操作员：张三")));
        QCOMPARE(stored.count(), 2);
        QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3"}));
        QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("本站改的备注"));
        QCOMPARE(storedHeader(number)->toInt("row_version"), 3);
        QVERIFY(f.fake.boxes.isEmpty());
        return;
    }

    // The other save is still open in its transaction when this editor saves: the editor waits
    // its turn and then finds the version moved on.
    OverlappingTransaction other(dbhouse->adoacccon.params(), otherSave);
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const EditorState before = stateOf(e);
    e.BitBtn6->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    QCOMPARE(f.fake.texts(), QStringList{changedElsewhereText(number)});
    QVERIFY(f.fake.lastText().contains(QStringLiteral("操作员：李四")));
    QCOMPARE(stored.count(), 0);
    // The other clerk's line is stored, this clerk's remark is not, and the editor still holds
    // what its clerk typed, at the version it opened.
    QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3", "G4"}));
    QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("整车"));
    QCOMPARE(storedHeader(number)->text("czy"), QStringLiteral("李四"));
    QVERIFY(stateOf(e) == before);
    QCOMPARE(e.openedBill().version, otherOpened.version);
    QCOMPARE(e.Edit2->text(), number);

    // Closed and opened again, the editor shows the other clerk's bill and saves over it.
    QVERIFY_SQL(e.loadStoredBill(number));
    QCOMPARE(column(*scratchRows(), "spbh"), (QStringList{"G1", "G2", "G3", "G4"}));
    e.Edit20->setText("本站改的备注");
    f.fake.clear();
    QVERIFY_SQL(e.SaveBill());
    QVERIFY(f.fake.boxes.isEmpty());
    QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("本站改的备注"));
    QCOMPARE(column(*storedLines(number), "spbh"), (QStringList{"G1", "G2", "G3", "G4"}));
}

void TestLogisticsSave::printedElsewhereAfterOpening_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>(
        "markedBefore");                   // the printed lines were marked before the editor opened
    QTest::addColumn<bool>("overlapping"); // the marks are not yet committed when the editor saves
    forEachEngine([](auto row) {
        row("printed after the editor opened") << false << false;
        row("marks still in their transaction") << false << true;
        row("printed again, marked before the editor opened") << true << false;
    });
}

// Another workstation prints joint forms of the bill from its list while this editor holds the
// bill with its lines unprinted: the marks move the bill's version, so the editor's save, which
// would store its unprinted marks, is refused and the marks stay. Lines that were marked already
// when the editor opened change nothing, and the editor saves.
void TestLogisticsSave::printedElsewhereAfterOpening()
{
    QFETCH(bool, markedBefore);
    QFETCH(bool, overlapping);
    EditorFixture f(currentEngine());
    TFormxzrk &e = *f.editor;
    QString number;
    QVERIFY_SQL(number = storeThreeLines(f));
    const auto setLines
        = [&](Connection &connection, const QString &set, const QStringList &goods) {
              for (const QString &spbh : goods)
                  execOn(connection,
                         QStringLiteral("update dd_ckmxb set ") + set
                             + QStringLiteral(" where ddbh= :ddbh and spbh= :spbh"),
                         {{"ddbh", number}, {"spbh", spbh}});
          };
    if (markedBefore)
        setLines(dbhouse->adoacccon, QStringLiteral("sfdyld='是'"), {"G1", "G3"});
    QVERIFY_SQL(e.loadStoredBill(number));
    const QStringList opened = column(*storedLines(number), "sfdyld");

    // The other workstation ticks G1 and G3 in its list and prints their forms.
    const std::unique_ptr<Connection> other = f.env.secondServerConnection();
    setLines(*other, QStringLiteral("sfxz=true"), {"G1", "G3"});
    logisticsprint::PrintRun run;
    QVERIFY_SQL(run = logisticsprint::fillStoredJointForms(
                    otherClerk(*other), number, QStringLiteral("整车")));
    std::optional<OverlappingTransaction> printing;
    if (overlapping) {
        printing.emplace(dbhouse->adoacccon.params(), [run](Connection &connection) {
            logisticsprint::PrintRun printed = run;
            printed.business = &connection;
            logisticsprint::markPrinted(printed);
        });
    } else {
        QVERIFY_SQL(logisticsprint::markPrinted(run));
    }
    e.Edit20->setText("本站改的备注");
    const EditorState before = stateOf(e);
    e.BitBtn6->click();
    if (printing) {
        QVERIFY(printing->finish());
        QVERIFY2(printing->error().isEmpty(), qPrintable(printing->error()));
    }

    const QStringList printed{"是", "否", "是"};
    QCOMPARE(column(*storedLines(number), "sfdyld"), printed);
    if (markedBefore) {
        QCOMPARE(opened, printed);
        QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
        QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("本站改的备注"));
        QCOMPARE(storedHeader(number)->toInt("row_version"), 2);
        return;
    }
    QCOMPARE(f.fake.texts(), QStringList{changedElsewhereText(number)});
    QVERIFY(f.fake.lastText().contains(QStringLiteral("操作员：李四")));
    QCOMPARE(storedHeader(number)->text("bzsm"), QStringLiteral("整车"));
    QCOMPARE(storedHeader(number)->toInt("row_version"), 2);
    QVERIFY(stateOf(e) == before);

    // Opened again, the editor shows the marks and keeps them when it saves.
    QVERIFY_SQL(e.loadStoredBill(number));
    QCOMPARE(column(*scratchRows(), "sfdyld"), printed);
    f.fake.clear();
    QVERIFY_SQL(e.SaveBill());
    QVERIFY(f.fake.boxes.isEmpty());
    QCOMPARE(column(*storedLines(number), "sfdyld"), printed);
}

QTEST_MAIN(TestLogisticsSave)
#include "tst_logistics_save.moc"
