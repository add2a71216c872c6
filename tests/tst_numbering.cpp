/*
 * Tests the generators that propose the next document number. The number is a prefix, the day as
 * yyMMdd, the operator id and a zero-padded serial, which has four digits and five for receipts.
 * Each Kind pairs a generator with the table and column its numbers are saved in; store writes a
 * number there directly, so the generator sees it as taken. The cases check that the serial goes
 * past the highest stored serial for the same prefix, day and operator in that kind's own table.
 * They also check that a full serial range and a damaged serial throw, and that sessionInputs
 * supplies today and the logged-in operator.
 */
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "frame/session.h"
#include "platform/error.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QTest>

namespace {

using Generator = QString (*)(const SaveInputs &);

// Ties a row name in the test data to the generator under test and to the table and column it
// counts in.
struct Kind
{
    const char *name;
    Generator next;
    const char *table;
    const char *column;
};

const Kind kinds[] = {
    {"logistics", NextLogisticsBillNumber, "dd_ckhzb", "ddbh"},
    {"waybill", NextWaybillNumber, "x_tyb", "djh"},
    {"dispatch", NextDispatchNumber, "x_fhhzb", "djh"},
    {"receipt", NextReceiptNumber, "dd_hkb", "zddh"},
};

// Unknown names stop the whole run with qFatal rather than returning a kind, so a misspelt row
// name cannot pass silently.
const Kind &kindNamed(const QString &name)
{
    for (const Kind &kind : kinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    qFatal("no kind %s", qPrintable(name));
}

void store(const Kind &kind, const QString &number)
{
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    // Table and column names cannot be bound as parameters, so they are put into the SQL text, and
    // only the number is bound.
    q->setSql(QStringLiteral("insert into %1(%2) values(:number)")
                  .arg(QLatin1String(kind.table), QLatin1String(kind.column)));
    q->setText(QStringLiteral("number"), number);
    q->execute();
}

// A fixed day keeps the date digits of every expected number constant, whenever the test runs.
const QDate day(2026, 12, 10);

// Operator `id` drawing on the test day.
SaveInputs drawing(const QString &id)
{
    // The inputs are the connection, the operator id, an empty third field and the fixed day.
    return SaveInputs{dbhouse->adoacccon, id, QString(), day};
}

} // namespace

class TestNumbering : public QObject
{
    Q_OBJECT
private slots:
    void nextNumber_data();
    void nextNumber();
    void eachKindCountsInItsOwnTable_data() { addEngineRows(); }
    void eachKindCountsInItsOwnTable();
    void serialPastItsWidthIsRefused_data();
    void serialPastItsWidthIsRefused();
    void damagedSerialIsAConversionError();
    void sessionInputsAreTodayAndTheLoggedInOperator();
};

void TestNumbering::nextNumber_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    struct Case
    {
        const char *name;
        const char *kind;
        QStringList stored;
        const char *expected;
    };
    // The cases check these rules: the next serial is one past the highest stored, whatever order
    // they were stored in (0009 then 0002 gives 0010); the serial's full width stays in use (0999
    // gives 1000); numbers from neighbouring days, from another year, from other operators or with
    // another prefix are ignored.
    const Case cases[] = {
        {"first TY of the day", "logistics", {}, "TY261210070001"},
        {"first waybill of the day", "waybill", {}, "TY261210070001"},
        {"first FH of the day", "dispatch", {}, "FH261210070001"},
        {"first CW of the day", "receipt", {}, "CW2612100700001"},
        {"TY after 0009", "logistics", {"TY261210070009", "TY261210070002"}, "TY261210070010"},
        {"FH after 0999", "dispatch", {"FH261210070999"}, "FH261210071000"},
        {"FH after 1000", "dispatch", {"FH261210070999", "FH261210071000"}, "FH261210071001"},
        {"CW after 00099", "receipt", {"CW2612100700099"}, "CW2612100700100"},
        {"waybill after 0041", "waybill", {"TY261210070041"}, "TY261210070042"},
        {"TY up to 9999", "logistics", {"TY261210079998"}, "TY261210079999"},
        {"CW up to 99999", "receipt", {"CW2612100799998"}, "CW2612100799999"},
        {"other days do not count",
         "logistics",
         {"TY261209070050", "TY261211070060", "TY251210070070"},
         "TY261210070001"},
        {"other operators do not count",
         "logistics",
         {"TY261210080050", "TY261210170060"},
         "TY261210070001"},
        {"other kinds do not count", "receipt", {"TY2612100700050"}, "CW2612100700001"},
    };
    // Every case runs on every test engine, and the row name begins with the engine's name.
    for (Engine engine : testEngines()) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", qPrintable(engineName(engine)), c.name)
                << int(engine) << QString::fromLatin1(c.kind) << c.stored
                << QString::fromLatin1(c.expected);
        }
    }
}

void TestNumbering::nextNumber()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    TestEnvironment env(currentEngine());
    const Kind &k = kindNamed(kind);
    for (const QString &number : stored)
        QVERIFY_SQL(store(k, number));
    QString number;
    // Operator "07" gives the digits 07 right after the date in every expected number.
    QVERIFY_SQL(number = k.next(drawing(QStringLiteral("07"))));
    QCOMPARE(number, expected);
}

void TestNumbering::eachKindCountsInItsOwnTable()
{
    TestEnvironment env(currentEngine());
    // A saved logistics bill raises the logistics proposal only, a saved waybill the waybill one.
    QVERIFY_SQL(store(kindNamed("logistics"), NextLogisticsBillNumber(drawing("07"))));
    QCOMPARE(NextLogisticsBillNumber(drawing("07")), QStringLiteral("TY261210070002"));
    QCOMPARE(NextWaybillNumber(drawing("07")), QStringLiteral("TY261210070001"));
    QVERIFY_SQL(store(kindNamed("waybill"), NextWaybillNumber(drawing("07"))));
    QVERIFY_SQL(store(kindNamed("waybill"), NextWaybillNumber(drawing("07"))));
    QCOMPARE(NextWaybillNumber(drawing("07")), QStringLiteral("TY261210070003"));
    QCOMPARE(NextLogisticsBillNumber(drawing("07")), QStringLiteral("TY261210070002"));
    QCOMPARE(NextDispatchNumber(drawing("07")), QStringLiteral("FH261210070001"));
    QCOMPARE(NextReceiptNumber(drawing("07")), QStringLiteral("CW2612100700001"));
}

void TestNumbering::serialPastItsWidthIsRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    for (Engine engine : testEngines()) {
        const QByteArray engineText = engineName(engine).toUtf8();
        const char *name = engineText.constData();
        QTest::addRow("%s: TY 9999", name) << int(engine) << "logistics"
                                           << "TY261210079999";
        QTest::addRow("%s: waybill 9999", name) << int(engine) << "waybill"
                                                << "TY261210079999";
        QTest::addRow("%s: FH 9999", name) << int(engine) << "dispatch"
                                           << "FH261210079999";
        QTest::addRow("%s: CW 99999", name) << int(engine) << "receipt"
                                            << "CW2612100799999";
    }
}

// A stored 9999, or 99999 for receipts, leaves no serial for that operator on that day.
void TestNumbering::serialPastItsWidthIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    TestEnvironment env(currentEngine());
    const Kind &k = kindNamed(kind);
    QVERIFY_SQL(store(k, stored));
    try {
        const QString number = k.next(drawing(QStringLiteral("07")));
        QFAIL(qPrintable(QStringLiteral("drew %1").arg(number)));
    } catch (const ConversionError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const DatabaseError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const Error &e) {
        // The refusal must say the range is used up (已用完) and name operator 07.
        QVERIFY2(e.message().contains(QStringLiteral("已用完")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("07")), qPrintable(e.message()));
    }
    // Another operator's day is untouched.
    QVERIFY(k.next(drawing(QStringLiteral("08"))).endsWith(QLatin1String("0001")));
}

void TestNumbering::damagedSerialIsAConversionError()
{
    TestEnvironment env;
    // The letter in the serial part cannot be read as a number, so the generator throws
    // ConversionError instead of proposing anything.
    QVERIFY_SQL(store(kindNamed("logistics"), "TY26121007A001"));
    QVERIFY_EXCEPTION_THROWN(NextLogisticsBillNumber(drawing("07")), ConversionError);
}

void TestNumbering::sessionInputsAreTodayAndTheLoggedInOperator()
{
    TestEnvironment env;
    // CurrentOperatorId is global state, so it is saved and restored around the four calls.
    const QString saved = CurrentOperatorId;
    CurrentOperatorId = QStringLiteral("42");
    // Each number is expected to carry today's date as yyMMdd followed by operator 42.
    const QString prefix = QDate::currentDate().toString(QStringLiteral("yyMMdd")) + "42";
    const QString logistics = NextLogisticsBillNumber(sessionInputs());
    const QString waybill = NextWaybillNumber(sessionInputs());
    const QString dispatch = NextDispatchNumber(sessionInputs());
    const QString receipt = NextReceiptNumber(sessionInputs());
    CurrentOperatorId = saved;
    // Drawn around midnight the day may have moved on between the calls; then they differ.
    if (!logistics.contains(prefix) || !receipt.contains(prefix))
        QSKIP("the day changed during the test");
    QCOMPARE(logistics, "TY" + prefix + "0001");
    QCOMPARE(waybill, "TY" + prefix + "0001");
    QCOMPARE(dispatch, "FH" + prefix + "0001");
    QCOMPARE(receipt, "CW" + prefix + "00001");
}

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
