/*
 * A Qt data-driven test checks that saving a waybill, receipt or logistics bill follows the
 * SaveInputs it is given, not the logged-in session. The _data slot adds, inside forEachEngine,
 * one row per document kind: its table, its number column, a number already taken and the number
 * the save must draw instead. The test seeds a row holding the taken number and closes the data
 * module's connection. It then saves through a second connection and checks the stored number and
 * each row's czy.
 */
#include "accounts/receipts.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "frame/session.h"
#include "freight/waybillsave.h"
#include "logistics/logisticsbill.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QTest>

// The saves take who stores, where and on which day from their caller, whoever is logged in.
class TestSaves : public QObject
{
    Q_OBJECT
private slots:
    void storeUnderTheCallersInputs_data();
    void storeUnderTheCallersInputs();
};

void TestSaves::storeUnderTheCallersInputs_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("numberColumn");
    // In each row the drawn number is one past the taken one, for example TY240305420003 taken and
    // TY240305420004 drawn.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("drawn");
    forEachEngine([](auto row) {
        row("waybill") << "waybill"
                       << "x_tyb"
                       << "djh"
                       << "TY240305420003"
                       << "TY240305420004";
        row("receipt") << "receipt"
                       << "dd_hkb"
                       << "zddh"
                       << "CW2403054200003"
                       << "CW2403054200004";
        row("logistics bill") << "logistics bill"
                              << "dd_ckhzb"
                              << "ddbh"
                              << "TY240305420003"
                              << "TY240305420004";
    });
}

// Each save finds its proposed number taken and draws a fresh one: for the caller's operator and
// day, not the session's, on the caller's connection alone, and stores the caller's operator.
void TestSaves::storeUnderTheCallersInputs()
{
    QFETCH(QString, document);
    QFETCH(QString, table);
    QFETCH(QString, numberColumn);
    QFETCH(QString, taken);
    QFETCH(QString, drawn);
    TestEnvironment env(currentEngine());
    // The session gets a different operator from the clerk's, so a save that read the session
    // would store 张三 and fail the comparisons below.
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    // The seeded row has only its number and no czy, so it is found to be taken and its czy must
    // stay empty afterwards.
    env.exec(QStringLiteral("insert into %1(%2) values('%3')").arg(table, numberColumn, taken));
    // The receipt row refers to this waybill TY1.
    env.exec(QStringLiteral("insert into x_tyb(djh,yfje,yfkje,wfkje) values('TY1',100,0,100)"));

    std::unique_ptr<Connection> workstation;
    QVERIFY_SQL(workstation = env.secondServerConnection());
    // Nothing may reach the data module's connection: it is closed and stays so.
    dbhouse->adoacccon.setReconnect([] {});
    dbhouse->adoacccon.close();
    const SaveInputs clerk{
        *workstation, QStringLiteral("42"), QStringLiteral("李四"), {2024, 3, 5}};

    QString stored;
    if (document == QLatin1String("waybill")) {
        Waybill w;
        // The proposed number and sgdjh both hold the taken number, forcing a collision.
        w.djh = w.sgdjh = taken;
        w.drq = clerk.day;
        w.hwmc = QStringLiteral("螺丝");
        w.yfje = Money::fromCents(1050);
        QVERIFY_SQL(stored = storeWaybill(clerk, w, {}).djh);
    } else if (document == QLatin1String("receipt")) {
        ReceiptEntry entry;
        entry.number = taken;
        entry.waybill = QStringLiteral("TY1");
        entry.amount = Money::fromCents(1050);
        entry.date = clerk.day;
        QVERIFY_SQL(stored = storeReceipt(clerk, entry));
    } else {
        LogisticsBillHeader header;
        header.ddbh = header.sgdh = taken;
        header.khmc = QStringLiteral("京A12345");
        header.drq = clerk.day;
        header.zdmc = QStringLiteral("北京站");
        LogisticsBillLine line;
        line.spbh = QStringLiteral("G1");
        line.sl = 1;
        line.xfje = line.yfje = line.hjje = Money::fromCents(1050);
        QVERIFY_SQL(stored = storeLogisticsBill(clerk, header, {line}, {}).ddbh);
    }
    QCOMPARE(stored, drawn);

    // The document that held the number stays; the new one is the caller's.
    const auto czyOf = [&](const QString &number) {
        // Reads through the workstation, because the data module's connection is closed.
        return columnTexts(
            *rowsOn(*workstation,
                    QStringLiteral("select czy from %1 where %2= :n").arg(table, numberColumn),
                    {{QStringLiteral("n"), number}}),
            QStringLiteral("czy"));
    };
    QStringList takenBy, storedBy;
    QVERIFY_SQL(takenBy = czyOf(taken));
    QVERIFY_SQL(storedBy = czyOf(drawn));
    // A list with one empty string means exactly one row, with czy still empty.
    QCOMPARE(takenBy, QStringList{QString()});
    QCOMPARE(storedBy, QStringList{QStringLiteral("李四")});
    QVERIFY(!dbhouse->adoacccon.isOpen());
}

QTEST_MAIN(TestSaves)
#include "tst_saves.moc"
