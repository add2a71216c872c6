/*
 * Qt Test suite that drives the SQL layer against SQLite and PostgreSQL. It covers named
 * parameters, typed reads from opened rows, navigation and locate, transactions and savepoints,
 * retrying write turns, table datasets, master–detail models, literal LIKE searches and the
 * handling of closed or lost connections. Each test first builds a TestEnvironment and then works
 * through the global dbhouse, mostly its business connection adoacccon and its local connection
 * bdado. The helpers in the anonymous namespace capture error messages, find and end server
 * sessions, and count rows. Cases needing a real PostgreSQL server skip themselves when it is
 * unavailable.
 */
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "masterdata/masterscreens.h"
#include "platform/error.h"
#include "platform/sql/likepattern.h"
#include "platform/sql/querymodel.h"
#include "platform/sql/tabledataset.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTest>
#include <optional>

// Each xxx_data slot supplies the rows for the test of the same name. Tests whose rows carry an
// "engine" column, as the explicit data functions show, pick their engine through currentEngine().
// Tests without a data slot construct their environment with a fixed or default engine.
class TestSql : public QObject
{
    Q_OBJECT
private slots:
    void everyTableExists_data() { addEngineRows(); }
    void everyTableExists();
    void parametersAndReads_data() { addEngineRows(); }
    void parametersAndReads();
    void snapshotReadsEveryKind_data() { addEngineRows(); }
    void snapshotReadsEveryKind();
    void navigationAndLocate_data() { addEngineRows(); }
    void navigationAndLocate();
    void transactionRollsBack_data() { addEngineRows(); }
    void transactionRollsBack();
    void nestedTransactionIsASavepoint_data();
    void nestedTransactionIsASavepoint();
    void writeTurnRetriesOnceThenRefuses_data();
    void writeTurnRetriesOnceThenRefuses();
    void writeTurnGetsPastARealDeadlock();
    void tableDataset_data() { addEngineRows(); }
    void tableDataset();
    void masterDetailAndModel();
    void caseInsensitiveText_data() { addEngineRows(); }
    void caseInsensitiveText();
    void connectionHelpers_data() { addEngineRows(); }
    void connectionHelpers();
    void localFileMustBeADatabase_data();
    void localFileMustBeADatabase();
    void databaseErrorKeepsDriverText();
    void literalSearch_data();
    void literalSearch();
    void closedConnectionSaysSo_data();
    void closedConnectionSaysSo();
    void lostConnectionIsRebuilt_data() { addEngineRows(); }
    void lostConnectionIsRebuilt();
    void lostInsideATransactionIsReported();
    void lostConnectionSaysSoInChinese_data();
    void lostConnectionSaysSoInChinese();
    void writeMeetingALostConnectionRunsOnce_data();
    void writeMeetingALostConnectionRunsOnce();
};

namespace {

// The message of the DatabaseError that `step` throws; empty when it throws none.
template<typename F>
QString errorOf(F step)
{
    // Only DatabaseError is caught; any other exception passes through to the caller. A
    // DatabaseError whose message is empty cannot be told apart from no error at all.
    try {
        step();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return QString();
}

qint64 backendPid(Connection &connection)
{
    // Asks the server for the process id of the session behind this connection; terminateBackend
    // needs it to aim at exactly that session.
    Query pid(&connection, QStringLiteral("pid"));
    pid.setSql(QStringLiteral("SELECT pg_backend_pid() AS pid"));
    pid.open();
    return pid.toInt(QStringLiteral("pid"));
}

// Ends a session on the server from another connection, as a server restart does, and waits
// until it has gone. Runs in any thread; false when the session did not end.
bool terminateBackend(Connection &other, qint64 pid)
{
    Query kill(&other, QStringLiteral("kill"));
    // With PostgreSQL's two-argument form, the call waits up to the timeout in milliseconds for
    // the session to exit and yields false if it has not. The pid is bound as a parameter, not
    // spliced into the text.
    kill.setSql(QStringLiteral("SELECT pg_terminate_backend(:pid, 10000) AS done"));
    kill.setInt(QStringLiteral("pid"), pid);
    kill.open();
    return kill.toBool(QStringLiteral("done"));
}

// Ends the session of the business connection on the server.
void killServerSession(TestEnvironment &env)
{
    // The kill must go through a separate session, because the business connection is the one
    // being ended. QVERIFY inside this void helper only returns from the helper, so a failed kill
    // is recorded but the calling test carries on.
    auto other = env.secondServerConnection();
    QVERIFY(terminateBackend(*other, backendPid(dbhouse->adoacccon)));
}

qint64 vehicleCount(Connection &connection)
{
    // Counts every row of w_clxxb. The lost-connection tests use it to see how many inserts
    // reached the server; run on adoacccon after a loss, it is also the next statement on that
    // connection.
    Query q(&connection, QStringLiteral("count"));
    q.setSql(QStringLiteral("SELECT count(*) AS n FROM w_clxxb"));
    q.open();
    return q.toInt(QStringLiteral("n"));
}

} // namespace

void TestSql::everyTableExists()
{
    TestEnvironment env(currentEngine());
    const QStringList business{
        "x_bzfsb", "w_jsaddrb", "w_clxxb", "x_dwmcb", "x_hwmcb", "x_jsfsb",  "x_jjfsb",  "x_cxmcb",
        "jf_ygb",  "userk",     "yhqxb",   "fcd",     "scd",     "dd_ckhzb", "dd_ckmxb", "x_tyb",
        "x_fhhzb", "x_fhmxb",   "dd_hkb",  "x_zyb",   "dd_fzb",  "w_khmcb",  "w_wxcmcb", "w_gysmcb",
        "w_ysmxb", "w_yshzb",   "w_hchzb", "w_hcmxb", "w_wxhzb", "w_wxmxb"};
    // WHERE 1 = 0 returns no rows but still yields the column list, so each open proves the table
    // exists and lets hasField check its columns without reading data. Every business table must
    // carry an iid column.
    for (const QString &table : business) {
        Query q(&dbhouse->adoacccon, "probe");
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        QVERIFY_SQL(q.open());
        QVERIFY2(q.hasField("iid"), qPrintable(table));
    }
    for (const char *table :
         {"dd_rkmxbls", "tb_khb", "tb_mxb", "x_tyddy", "x_fhmxbls", "x_fhhzbdy", "x_fhmxbdy"}) {
        // These tables are opened on the local connection bdado and are only required to open.
        Query q(&dbhouse->bdado, "probe");
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        QVERIFY_SQL(q.open());
    }
    // Seed rows.
    Query q(&dbhouse->adoacccon, "seed");
    q.setSql("SELECT count(*) AS expr1000 FROM dd_fzb WHERE bz = :bz");
    q.setText("bz", QStringLiteral("商品单位"));
    QVERIFY_SQL(q.open());
    QCOMPARE(q.toInt("expr1000"), 8);
    // Without ORDER BY, text reads the first row returned.
    q.setSql("SELECT bzfs FROM x_bzfsb");
    QVERIFY_SQL(q.open());
    QCOMPARE(q.text("bzfs"), QStringLiteral("所有"));
    // x_tyb carries every waybill column and its version.
    q.setSql("SELECT * FROM x_tyb WHERE 1 = 0");
    QVERIFY_SQL(q.open());
    // fieldCount is taken on an empty result, so it counts columns, not rows.
    QCOMPARE(q.fieldCount(), 52);
}

void TestSql::parametersAndReads()
{
    TestEnvironment env(currentEngine());
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    Query *q = &insert;
    // close and clearSql are called on a query that was never opened and must do no harm. addSql
    // then appends the INSERT in two pieces that form one statement.
    q->close();
    q->clearSql();
    q->addSql("INSERT INTO dd_ckhzb (ddbh, sgdh, drq, yfje, bzsm)");
    q->addSql("VALUES (:ddbh, :sgdh, :drq, :yfje, :bzsm)");
    q->setText("ddbh", "TY2601050010001");
    q->setText("sgdh", QString()); // empty box: stored as '', not NULL
    q->setDate("drq", QDate(2026, 1, 5));
    q->setFloat("yfje", 12.5);
    q->setNull("bzsm");
    QVERIFY_SQL(q->execute());

    Query read(&dbhouse->adoacccon, QStringLiteral("read"));
    Query *r = &read;
    // Matching sgdh = '' finds the row only because the empty QString was stored as an empty
    // string; a NULL would never compare equal.
    r->setSql(
        "SELECT ddbh, sgdh, drq, yfje, bzsm FROM dd_ckhzb WHERE sgdh = :empty AND drq >= :from");
    r->setText("empty", "");
    r->setDate("from", QDate(2026, 1, 5));
    QVERIFY_SQL(r->open());
    QCOMPARE(r->recordCount(), 1);
    QCOMPARE(r->text("ddbh"), QStringLiteral("TY2601050010001"));
    QCOMPARE(r->toDate("drq"), QDate(2026, 1, 5));
    // drq is a DateTime field, yet its text shows the date alone for a midnight time;
    // snapshotReadsEveryKind shows that a time part appears otherwise.
    QCOMPARE(r->text("drq"), QStringLiteral("2026-01-05"));
    QCOMPARE(r->fieldType("drq"), FieldType::DateTime);
    QCOMPARE(r->fieldType("yfje"), FieldType::Float);
    QCOMPARE(r->toFloat("yfje"), 12.5);
    QCOMPARE(r->text("yfje"), QStringLiteral("12.5"));
    // NULL reads as empty text or 0.
    QCOMPARE(r->text("bzsm"), QString());
    QCOMPARE(r->toFloat("bzsm"), 0.0);
    // An unknown field name raises an error instead of reading as an empty value.
    QVERIFY_EXCEPTION_THROWN(r->text("nosuchfield"), DatabaseError);

    // Sums come back under their alias on both engines.
    r->setSql("SELECT sum(yfje) AS expr1000, count(*) AS expr1001 FROM dd_ckhzb");
    QVERIFY_SQL(r->open());
    QCOMPARE(r->toFloat("expr1000"), 12.5);
    QCOMPARE(r->toInt("expr1001"), 1);
    // Reusing a query with another statement forgets the old parameters.
    r->setSql("SELECT count(*) AS expr1000 FROM dd_ckhzb WHERE drq < :to");
    r->setDate("to", QDate(2026, 1, 5));
    QVERIFY_SQL(r->open());
    // The only row is dated exactly 2026-01-05, so the strict < gives 0. The :empty and :from
    // bindings of the previous statement play no part.
    QCOMPARE(r->toInt("expr1000"), 0);
}

// The opened rows keep the driver's form; every reader still gets what the screens expect.
void TestSql::snapshotReadsEveryKind()
{
    TestEnvironment env(currentEngine());
    Connection &server = dbhouse->adoacccon;
    // postgres picks DDL and literals per engine. citext is PostgreSQL's case-insensitive text
    // type, and booleans are written true/false there but 1/0 on SQLite.
    const bool postgres = server.engine() == Engine::PostgreSQL;
    // Money columns on PostgreSQL are numeric; the driver hands them over as text.
    QVERIFY_SQL(server.executeRaw(
        postgres ? QStringLiteral("CREATE TEMP TABLE kinds (k integer, t citext, d double "
                                  "precision, m numeric(12,2), b boolean, dt timestamp)")
                 : QStringLiteral("CREATE TEMP TABLE kinds (k integer, t text, d double "
                                  "precision, m double precision, b boolean, dt timestamp)")));
    const QString on = postgres ? QStringLiteral("true") : QStringLiteral("1");
    const QString off = postgres ? QStringLiteral("false") : QStringLiteral("0");
    // Row 1 has a midnight timestamp, row 2 an empty string and a fractional second, and row 3
    // NULL in every column but k.
    QVERIFY_SQL(server.executeRaw(
        QStringLiteral("INSERT INTO kinds VALUES (1, '中文 Ab', 12.5, 1234567.89, %1, "
                       "'2026-01-05 00:00:00'), (2, '', 0, 0.1, %2, '2026-01-05 10:11:12.5'), "
                       "(3, NULL, NULL, NULL, NULL, NULL)")
            .arg(on, off)));

    Query q(&server, "kinds");
    q.setSql("SELECT * FROM kinds WHERE k >= :k ORDER BY k");
    // An empty result first, then the same statement with rows.
    q.setInt("k", 100);
    QVERIFY_SQL(q.open());
    QVERIFY(q.isActive());
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    q.setInt("k", 1);
    QVERIFY_SQL(q.open());
    QCOMPARE(q.recordCount(), 3);
    // m is reported as Float on both engines, even though PostgreSQL delivers numeric as text, and
    // its value comes back as a double.
    QCOMPARE(q.fieldType("m"), FieldType::Float);
    QCOMPARE(q.fieldType("b"), FieldType::Bool);

    QCOMPARE(q.toInt("k"), 1);
    QCOMPARE(q.text("t"), QStringLiteral("中文 Ab"));
    QCOMPARE(q.value("t").typeId(), int(QMetaType::QString));
    QCOMPARE(q.toFloat("d"), 12.5);
    QCOMPARE(q.value("m").typeId(), int(QMetaType::Double));
    QCOMPARE(q.toFloat("m"), 1234567.89);
    QCOMPARE(q.text("m"), QStringLiteral("1234567.89"));
    QCOMPARE(q.value("b"), QVariant(true));
    // Booleans display as the text True, not as true or 1.
    QCOMPARE(q.text("b"), QStringLiteral("True"));
    QCOMPARE(q.value("dt"), QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))));
    // A midnight timestamp displays as a date only. Row 2 below shows its time to whole seconds,
    // dropping the .5.
    QCOMPARE(q.text("dt"), QStringLiteral("2026-01-05"));

    q.next();
    QVERIFY(!q.value("t").toString().isNull()); // empty text is not NULL
    QCOMPARE(q.text("t"), QStringLiteral(""));
    QCOMPARE(q.text("d"), QStringLiteral("0"));
    QCOMPARE(q.text("m"), QStringLiteral("0.1"));
    QCOMPARE(q.toBool("b"), false);
    QCOMPARE(q.toDateTime("dt"), QDateTime(QDate(2026, 1, 5), QTime(10, 11, 12, 500)));
    QCOMPARE(q.text("dt"), QStringLiteral("2026-01-05 10:11:12"));

    // Row 3 is all NULL: every reader gives a null variant, empty text and 0. numberAt takes a row
    // index, here 2 for the third row, and a column index.
    q.next();
    for (const char *field : {"t", "d", "m", "b", "dt"}) {
        QVERIFY2(q.value(field).isNull(), field);
        QCOMPARE(q.text(field), QString());
        QCOMPARE(q.numberAt(2, q.fieldIndex(field)), 0.0);
    }
    // toDate on a NULL gives an invalid QDate, not some default date.
    QCOMPARE(q.toDate("dt"), QDate());

    // What the grid reads goes the same way; a value the program sets reads back as set.
    QueryModel model(&q);
    // Column indexes follow the SELECT * order k, t, d, m, b, dt: index(0, 5) is row 1's dt and
    // index(1, 3) is row 2's m.
    QCOMPARE(model.data(model.index(0, 5)).toString(), QStringLiteral("2026-01-05"));
    QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("0.1"));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(QStringLiteral("中文 Ab")));
    // Column 4 is b and row 2 held false; the model shows the set value with the same True text as
    // a value read from the database.
    q.setValueAt(1, 4, true);
    QCOMPARE(q.valueAt(1, 4), QVariant(true));
    QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("True"));
    // locate moves the current row. 中文 is the start of row 1's text, so the cursor lands on row 0.
    QVERIFY(q.locate("t", "中文"));
    QCOMPARE(q.currentRow(), 0);

    // Many rows, with the storage grown several times over.
    {
        // All 3000 inserts share one transaction that is committed once; the block's end destroys
        // the committed object.
        Transaction transaction(server);
        Query insert(&server, "insert");
        insert.setSql("INSERT INTO kinds (k, t, d) VALUES (:k, :t, :d)");
        for (int k = 10; k < 3010; ++k) {
            insert.setInt("k", k);
            insert.setText("t", QStringLiteral("行%1").arg(k));
            insert.setFloat("d", k / 4.0);
            QVERIFY_SQL(insert.execute());
        }
        transaction.commit();
    }
    // k >= 10 skips rows 1 to 3 and returns exactly the 3000 inserted rows, k = 10 to 3009.
    q.setInt("k", 10);
    QVERIFY_SQL(q.open());
    QCOMPARE(q.recordCount(), 3000);
    q.last();
    QCOMPARE(q.toInt("k"), 3009);
    QCOMPARE(q.text("t"), QStringLiteral("行3009"));
    // Row 1234 holds k = 10 + 1234 = 1244, whose d is 1244 / 4.0 = 311.0, shown without a
    // fraction.
    QCOMPARE(q.displayTextAt(1234, 2), QStringLiteral("311"));
}

void TestSql::navigationAndLocate()
{
    TestEnvironment env(currentEngine());
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    for (const char *name : {"北京", "Beijing West", "beihai", "上海"}) {
        // setSql is called on every pass; the loop relies on the same statement staying usable
        // with fresh bindings.
        insert.setSql("INSERT INTO w_jsaddrb (jsaddr, bz) VALUES (:n, :bz)");
        insert.setText("n", QString::fromUtf8(name));
        insert.setText("bz", QStringLiteral("到站"));
        QVERIFY_SQL(insert.execute());
    }
    Query rows(&dbhouse->adoacccon, QStringLiteral("rows"));
    Query *q = &rows;
    q->setSql("SELECT * FROM w_jsaddrb ORDER BY iid");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->recordCount(), 4);
    QStringList seen;
    // first, then next until eof, visits every row in iid order, which here is insertion order.
    for (q->first(); !q->eof(); q->next())
        seen << q->text("jsaddr");
    QCOMPARE(seen, QStringList({"北京", "Beijing West", "beihai", "上海"}));

    // BEIH matches beihai as a case-insensitive partial match, but not Beijing West, whose fourth
    // letter is j.
    QVERIFY(q->locate("jsaddr", "BEIH")); // partial, case-insensitive
    QCOMPARE(q->text("jsaddr"), QStringLiteral("beihai"));
    QVERIFY(q->locate("jsaddr", "上海", false));
    QCOMPARE(q->currentRow(), 3);
    QVERIFY(!q->locate("jsaddr", "广州"));
    QCOMPARE(q->currentRow(), 3); // a failed locate stays put

    // After close the query is inactive and reports eof, so a first/next loop over it runs zero
    // times.
    q->close();
    QVERIFY(!q->isActive());
    QVERIFY(q->eof());
}

void TestSql::transactionRollsBack()
{
    TestEnvironment env(currentEngine());
    // count opens its own query, so each check reads through the connection after the Transaction
    // object is gone.
    auto count = [] {
        Query c(&dbhouse->adoacccon, "count");
        c.setSql("SELECT count(*) AS n FROM x_hwmcb");
        c.open();
        return c.toInt("n");
    };
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    // The first insert succeeds inside the transaction; the second names a missing table and
    // throws, which skips commit. Leaving the try destroys the uncommitted Transaction, and that
    // must roll back the first insert for count() to be 0.
    try {
        Transaction transaction(dbhouse->adoacccon);
        insert.setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES (:a, :b)");
        insert.setText("a", "螺丝");
        insert.setText("b", "M6");
        insert.execute();
        insert.setSql("INSERT INTO no_such_table (a) VALUES (:a)");
        insert.setText("a", "x");
        insert.execute();
        transaction.commit();
        // Reached only if neither execute threw.
        QFAIL("the failing insert did not throw");
    } catch (const DatabaseError &) {
    }
    QCOMPARE(count(), 0);
    // After the rollback no transaction may stay open on the connection.
    QVERIFY(!dbhouse->adoacccon.inTransaction());

    {
        // The same kind of insert without parameters, this time committed, so the count rises to
        // exactly 1.
        Transaction transaction(dbhouse->adoacccon);
        insert.setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('a', 'b')");
        QVERIFY_SQL(insert.execute());
        transaction.commit();
    }
    QCOMPARE(count(), 1);
}

void TestSql::nestedTransactionIsASavepoint_data()
{
    // Each engine gets six rows pairing each way the inner transaction ends with whether the outer
    // one commits. stored lists the hwmc values expected afterwards, in iid order.
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("innerFails"); // a statement of the inner transaction is refused
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<QStringList>("stored");
    forEachEngine([](auto row) {
        row("both commit") << false << true << true << QStringList{"before", "inner", "after"};
        row("inner rolled back, outer commits")
            << false << false << true << QStringList{"before", "after"};
        row("inner statement fails, outer commits")
            << true << false << true << QStringList{"before", "after"};
        // When the outer transaction rolls back, nothing is stored, not even work the inner
        // transaction committed.
        row("inner committed, outer rolled back") << false << true << false << QStringList{};
        row("inner rolled back, outer rolled back") << false << false << false << QStringList{};
        row("inner statement fails, outer rolled back") << true << false << false << QStringList{};
    });
}

void TestSql::nestedTransactionIsASavepoint()
{
    QFETCH(bool, innerFails);
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(QStringList, stored);
    TestEnvironment env(currentEngine());
    Connection &connection = dbhouse->adoacccon;
    // The lambda builds a fresh query on each call; a failing statement throws DatabaseError out
    // of it.
    auto insert = [&](const QString &name) {
        Query q(&connection, "insert");
        q.setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES (:a, 'x')");
        q.setText("a", name);
        q.execute();
    };
    {
        Transaction outer(connection);
        insert("before");
        // inner lives only inside the try block. When innerFails, the raw insert into a missing
        // table throws, commit is skipped, and inner is destroyed during unwinding.
        try {
            Transaction inner(connection);
            insert("inner");
            // On PostgreSQL a failed statement aborts the whole transaction unless it is rolled
            // back to a savepoint. So the later insert of after only works if inner undoes just
            // its own part.
            if (innerFails)
                connection.executeRaw("INSERT INTO no_such_table (a) VALUES (1)");
            if (innerCommits)
                inner.commit();
        } catch (const DatabaseError &) {
            // Only the deliberate failure may throw here; any other DatabaseError fails the test.
            QVERIFY(innerFails);
        }
        // The outer transaction goes on, and what follows belongs to it.
        QVERIFY(connection.inTransaction());
        QVERIFY_SQL(insert("after"));
        // When outerCommits is false, the outer transaction is destroyed uncommitted at the
        // block's end and everything in it is rolled back.
        if (outerCommits)
            outer.commit();
    }
    QVERIFY(!connection.inTransaction());
    Query q(&connection, "stored");
    // xhgg = 'x' selects just the rows written by insert, in insertion order, for comparison with
    // stored.
    q.setSql("SELECT hwmc FROM x_hwmcb WHERE xhgg = 'x' ORDER BY iid");
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names.append(q.text("hwmc"));
    QCOMPARE(names, stored);
}

void TestSql::writeTurnRetriesOnceThenRefuses_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QStringList>("failures"); // the error codes of the attempts that fail
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("refusal"); // empty: the operation is stored
    QTest::addColumn<bool>("nested");     // the turn runs inside an open outer transaction
    forEachEngine([](auto row) {
        row("no conflict") << QStringList{} << 1 << QString() << false;
        // 40P01 and 40001 are PostgreSQL's deadlock and serialization-failure codes. After one of
        // them the turn runs its body a second time, and that try succeeds.
        row("deadlock once") << QStringList{"40P01"} << 2 << QString() << false;
        row("serialization failure once") << QStringList{"40001"} << 2 << QString() << false;
        // 5 is SQLite's busy code. Two in a row use up the single retry, and the turn gives up
        // with the refusal text.
        row("busy twice") << QStringList{"5", "5"} << 2 << QStringLiteral("其他工作站") << false;
        // 23505, a unique violation, is not retried: there is one attempt, and the message is the
        // driver's own text.
        row("another fault") << QStringList{"23505"} << 1 << QStringLiteral("refused row") << false;
        // Only the whole outer operation could be tried again: refused at once, and the outer
        // transaction is left open with its own work.
        row("nested, no conflict") << QStringList{} << 1 << QString() << true;
        row("nested, deadlock once")
            << QStringList{"40P01"} << 1 << QStringLiteral("其他工作站") << true;
    });
}

void TestSql::writeTurnRetriesOnceThenRefuses()
{
    QFETCH(QStringList, failures);
    QFETCH(int, attempts);
    QFETCH(QString, refusal);
    QFETCH(bool, nested);
    TestEnvironment env(currentEngine());
    // attempt counts runs of the body. The body throws for attempts 1 to failures.size(), using
    // the code at that position: for deadlock once it throws 40P01 on attempt 1 and succeeds on
    // attempt 2.
    int attempt = 0;
    QString refused;
    // The optional holds an outer transaction only for nested rows, so it can be committed and
    // destroyed at a chosen point below.
    std::optional<Transaction> outer;
    if (nested) {
        outer.emplace(dbhouse->adoacccon);
        dbhouse->adoacccon.executeRaw("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('outer', 'x')");
    }
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    try {
        // The body executes its insert before it throws, so a retried or refused attempt must have
        // its row rolled back; the final counts of 1 or 0 prove it.
        inWriteTurn(dbhouse->adoacccon, {QStringLiteral("x_hwmcb")}, [&] {
            ++attempt;
            insert.setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('螺丝', 'M6')");
            insert.execute();
            if (attempt <= failures.size())
                throw DatabaseError(QStringLiteral("refused row"), failures.at(attempt - 1));
        });
    } catch (const DatabaseError &error) {
        refused = error.message();
    }
    QCOMPARE(attempt, attempts);
    // The turn must leave the connection as it found it: its own transaction closed, and an outer
    // one still open.
    QCOMPARE(dbhouse->adoacccon.inTransaction(), nested);
    // Committing keeps the outer row so its count can be checked; reset then destroys the
    // Transaction object.
    if (outer)
        QVERIFY_SQL(outer->commit());
    outer.reset();
    QVERIFY(!dbhouse->adoacccon.inTransaction());
    if (refusal.isEmpty()) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    } else {
        // Chinese first; the driver's text only after it.
        QVERIFY2(refused.startsWith(refusal), qPrintable(refused));
        QVERIFY(refused.contains(QStringLiteral("refused row")));
    }
    Query c(&dbhouse->adoacccon, "count");
    c.setSql("SELECT count(*) AS n FROM x_hwmcb WHERE hwmc <> 'outer'");
    c.open();
    // Rows other than the outer one: exactly one from the successful attempt, or none when
    // refused.
    QCOMPARE(c.toInt("n"), refusal.isEmpty() ? 1 : 0);
    c.setSql("SELECT count(*) AS n FROM x_hwmcb WHERE hwmc = 'outer'");
    c.open();
    QCOMPARE(c.toInt("n"), nested ? 1 : 0);
}

void TestSql::writeTurnGetsPastARealDeadlock()
{
    // A real server is needed because the deadlock is detected and broken by PostgreSQL itself.
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    // Another workstation writes x_zyb, then x_hwmcb, without taking a turn; this turn locks
    // x_hwmcb first and waits for x_zyb: the server finds a deadlock and ends one of them.
    OverlappingTransaction other(
        dbhouse->adoacccon.params(),
        [](Connection &connection) {
            // The other side's first lock is on x_zyb. Its second statement, on x_hwmcb, closes
            // the cycle with this turn.
            connection.executeRaw("INSERT INTO x_zyb (zymc) VALUES ('other')");
        },
        500,
        [](Connection &connection) {
            connection.executeRaw("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('other', 'x')");
        });
    int attempts = 0;
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    QVERIFY_SQL(
        inWriteTurn(dbhouse->adoacccon, {QStringLiteral("x_zyb"), QStringLiteral("x_hwmcb")}, [&] {
            ++attempts;
            insert.setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('turn', 'x')");
            insert.execute();
        }));
    // Whichever side the server chose, the turn's work is stored once.
    QVERIFY(other.finish());
    Query c(&dbhouse->adoacccon, "count");
    // hwmc = 'turn' excludes the other side's row, which may or may not have been stored.
    c.setSql("SELECT count(*) AS n FROM x_hwmcb WHERE hwmc='turn'");
    c.open();
    QCOMPARE(c.toInt("n"), 1);
    QVERIFY(attempts == 1 || attempts == 2);
}

void TestSql::tableDataset()
{
    TestEnvironment env(currentEngine());
    env.exec("DELETE FROM userk"); // no seeded operators in the way
    // quserk is a dataset held by dbhouse, so each step below works on the state the previous one
    // left.
    TableDataset *t = dbhouse->quserk;
    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 0);
    t->append();
    QCOMPARE(t->state(), TableDataset::State::Insert);
    t->setField("dm", "u1");
    t->setField("loginuser", "张三");
    t->setField("userid", "02");
    // post writes the row and fills in iid with a positive server-assigned value.
    QVERIFY_SQL(t->post());
    QVERIFY(t->toInt("iid") > 0);

    t->append();
    t->setField("dm", "u2");
    // Cancelling an appended row discards it; the count stays at the one posted row.
    t->cancel();
    QCOMPARE(t->recordCount(), 1);

    t->edit();
    t->setField("loginuser", "李四");
    // cancel after edit restores the value read before the edit.
    t->cancel();
    QCOMPARE(t->text("loginuser"), QStringLiteral("张三"));
    // No edit call precedes this setField, yet the following post is expected to store the new
    // value.
    t->setField("loginuser", "王五");
    QVERIFY_SQL(t->post());

    // A duplicate code is refused by the unique index and the row stays pending.
    t->append();
    // U1 differs from the stored u1 only in case; the unique index on dm is expected to refuse it.
    t->setField("dm", "U1");
    QVERIFY_EXCEPTION_THROWN(t->post(), DatabaseError);
    // A failed post keeps the row in Insert state; cancel then drops it.
    QCOMPARE(t->state(), TableDataset::State::Insert);
    t->cancel();

    // Reopening re-reads the table, so the checks see what the database holds.
    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->text("loginuser"), QStringLiteral("王五"));
    QVERIFY_SQL(t->deleteRow());
    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 0);
}

void TestSql::masterDetailAndModel()
{
    // Runs once, on whichever engine the default TestEnvironment constructor chooses.
    TestEnvironment env;
    env.exec("DELETE FROM scd"); // without the seed catalogue
    env.exec("DELETE FROM fcd");
    env.exec("INSERT INTO fcd (ownerename, ownercname) VALUES ('N1', '系统管理')");
    env.exec("INSERT INTO fcd (ownerename, ownercname) VALUES ('N2', '基础资料')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N1', 'N5', '用户管理')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N2', 'N6', '车辆')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N2', 'N7', '货物')");

    Query *master = dbhouse->funk;
    Query *detail = dbhouse->yhgrant;
    // The detail's statement must contain :owner before linking. MasterDetail fills owner from the
    // master's ownerename.
    detail->setSql("SELECT * FROM scd WHERE ownerename = :owner ORDER BY iid");
    MasterDetail link(master, detail, "ownerename", "owner");
    master->setSql("SELECT * FROM fcd ORDER BY iid");
    QVERIFY_SQL(master->open());
    // Opening the master also opened the detail for the master's first row, N1, which has one scd
    // row.
    QCOMPARE(detail->recordCount(), 1);

    QueryModel model(master);
    QTableView view;
    view.setModel(&model);
    // syncCurrentRow ties the view's current index to the master's current row in both directions,
    // as the checks below show.
    syncCurrentRow(&view, &model);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("基础资料"));
    // Choosing row 1 (N2) moves the master, which refreshes the detail to N2's two rows.
    // master->first() then moves the view back, and the detail returns to one row.
    view.setCurrentIndex(model.index(1, 0));
    QCOMPARE(master->currentRow(), 1);
    QCOMPARE(detail->recordCount(), 2);
    master->first();
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(detail->recordCount(), 1);

    // setColumns narrows the model to ownercname with a caption, so column 0 now shows that field.
    model.setColumns({{"ownercname", "名称"}});
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("名称"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("基础资料"));
    // Closing the master empties the model and closes the linked detail.
    master->close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!detail->isActive());
}

void TestSql::caseInsensitiveText()
{
    TestEnvironment env(currentEngine());
    // cphm is stored in mixed case; = with ABC123 must still match it.
    env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('Abc123', 'x')");
    Query count(&dbhouse->adoacccon, QStringLiteral("count"));
    Query *q = &count;
    q->setSql("SELECT count(*) AS n FROM w_clxxb WHERE cphm = :a");
    q->setText("a", "ABC123");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->toInt("n"), 1);
    q->setSql("SELECT count(*) AS n FROM w_clxxb WHERE cphm LIKE :a");
    // %bc1% is a substring match on the stored Abc123.
    q->setText("a", "%bc1%");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->toInt("n"), 1);
}

void TestSql::connectionHelpers()
{
    TestEnvironment env(currentEngine());
    // ConnectionAlive is false after an explicit close and true again after Reconnect.
    QVERIFY(Tdbhouse::ConnectionAlive(dbhouse->adoacccon));
    dbhouse->adoacccon.close();
    QVERIFY(!Tdbhouse::ConnectionAlive(dbhouse->adoacccon));
    dbhouse->Reconnect();
    QVERIFY(Tdbhouse::ConnectionAlive(dbhouse->adoacccon));

    if (env.engine() == Engine::PostgreSQL) {
        // An unreachable server: Reconnect returns normally and leaves the connection closed.
        GlobalSettings->server_name = QStringLiteral("127.0.0.1");
        GlobalSettings->database.port = 1;
        dbhouse->Reconnect();
        QVERIFY(!dbhouse->adoacccon.isOpen());
        QVERIFY(!Tdbhouse::ConnectionAlive(dbhouse->adoacccon));
    } else {
        // A missing business file is an error, never a new empty database.
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/missing.db");
        dbhouse->Reconnect();
        QVERIFY(!dbhouse->adoacccon.isOpen());
        QVERIFY(!QFile::exists(env.programFolder() + "/dat/missing.db"));
    }
}

void TestSql::localFileMustBeADatabase_data()
{
    // content is what gets written to the file; create tells whether a file is written at all.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QByteArray() << false;
    // 4096 bytes of x: a file that exists but is not an SQLite database.
    QTest::newRow("not a database") << QByteArray(4096, 'x') << true;
}

void TestSql::localFileMustBeADatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    TestEnvironment env(Engine::SQLite, false);
    const QString path = env.programFolder() + "/dat/other.db";
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Both cases must throw and leave bdado closed. The existence check shows the call neither
    // creates a missing file nor removes a bad one.
    QVERIFY_EXCEPTION_THROWN(dbhouse->openLocalFile(path), DatabaseError);
    QVERIFY(!dbhouse->bdado.isOpen());
    QCOMPARE(QFile::exists(path), create);
}

void TestSql::databaseErrorKeepsDriverText()
{
    TestEnvironment env;
    Query q(&dbhouse->adoacccon, QStringLiteral("q"));
    // The driver's message names the missing table, and the DatabaseError must keep that text.
    q.setSql("SELECT * FROM no_such_table");
    try {
        q.open();
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("no_such_table"), qPrintable(e.message()));
    }
}

// QTEST_MAIN defines main, and the moc include supplies the slot metadata; the slot bodies that
// follow still belong to TestSql.
QTEST_MAIN(TestSql)
#include "tst_sql.moc"

void TestSql::literalSearch_data()
{
    // typed is what the operator enters; prefix chooses startsWith over contains; found lists the
    // expected plates in case-sensitive sort order.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QStringList>("found");
    forEachEngine([](auto row) {
        // 0% must find only 50%: the percent sign is literal, so 5000 is not found.
        row("percent is a percent sign") << "0%" << false << QStringList{"50%"};
        // a_b finds a_b and A_B, since case is ignored, but not axb, because the underscore is no
        // longer a one-character wildcard.
        row("underscore is an underscore") << "a_b" << false << QStringList{"A_B", "a_b"};
        row("backslash is a backslash") << "a\\b" << false << QStringList{"a\\b"};
        row("letter case is ignored") << "AB" << false << QStringList{"xaby"};
        row("prefix with an underscore") << "A_" << true << QStringList{"A_B", "a_b"};
        row("prefix with a backslash") << "a\\" << true << QStringList{"a\\b"};
        // 5% as a prefix finds nothing: 50% starts with 50, not 5%.
        row("prefix with a percent sign") << "5%" << true << QStringList{};
        // An empty text matches all seven plates. In case-sensitive order A_B comes before the
        // lower-case plates, and a\b before a_b, since a backslash sorts below an underscore.
        row("empty text finds every row")
            << "" << false << QStringList{"50%", "5000", "A_B", "a\\b", "a_b", "axb", "xaby"};
    });
}

void TestSql::literalSearch()
{
    QFETCH(QString, typed);
    QFETCH(bool, prefix);
    QFETCH(QStringList, found);
    TestEnvironment env(currentEngine());
    // FakePrompter records message boxes instead of showing them; the last check requires that
    // none appeared.
    FakePrompter fake;
    const QStringList plates{"50%", "5000", "a_b", "A_B", "axb", "a\\b", "xaby"};
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES (:cphm, '司机')"));
    for (const QString &plate : plates) {
        insert.setText(QStringLiteral("cphm"), plate);
        QVERIFY_SQL(insert.execute());
    }
    Query search(&dbhouse->adoacccon, QStringLiteral("search"));
    Query *q = &search;
    // '\\' in C++ is the one-character escape '\' in SQL. The test expects likepattern to put it
    // before %, _ and the backslash itself.
    q->setSql(QStringLiteral("SELECT cphm FROM w_clxxb WHERE cphm LIKE :cphm ESCAPE '\\'"));
    q->setText(QStringLiteral("cphm"),
               prefix ? likepattern::startsWith(typed) : likepattern::contains(typed));
    QVERIFY_SQL(q->open());
    QStringList got;
    for (q->first(); !q->eof(); q->next())
        got << q->text(QStringLiteral("cphm"));
    // Sorting removes any dependence on row order, which the statement leaves unspecified.
    got.sort(Qt::CaseSensitive);
    QCOMPARE(got, found);

    // The vehicle list finds the same rows through its own search.
    if (!prefix) {
        TFormclxxgl screen;
        screen.show();
        screen.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(typed);
        // Clicks each visible button captioned 查询 and skips hidden ones.
        for (auto *button : screen.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("查询") && !button->isHidden())
                button->click();
        }
        QStringList listed;
        Query *list = screen.query();
        // valueAt reads the screen's query by row and column index, without moving its current
        // row.
        for (int row = 0; row < list->recordCount(); ++row)
            listed << list->valueAt(row, list->fieldIndex(QStringLiteral("cphm"))).toString();
        listed.sort(Qt::CaseSensitive);
        QCOMPARE(listed, found);
    }
    QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.lastText()));
}

void TestSql::closedConnectionSaysSo_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("says");
    // Rows are built by hand, one pair per engine from testEngines(), because the expected text
    // for a failed rebuild differs between engines.
    for (Engine engine : testEngines()) {
        const QString name = engineName(engine);
        QTest::newRow(qPrintable(name + "/local database closed"))
            << int(engine) << true << QStringLiteral("与数据库的连接已经断开");
        QTest::newRow(qPrintable(name + "/business database gone and not back"))
            << int(engine) << false
            << (engine == Engine::SQLite ? QStringLiteral("重新打开没有成功")
                                         : QStringLiteral("重新连接没有成功"));
    }
}

void TestSql::closedConnectionSaysSo()
{
    QFETCH(bool, local);
    QFETCH(QString, says);
    TestEnvironment env(currentEngine());
    // An error without any text from the driver still says that something failed.
    QVERIFY(!databaseErrorText(QSqlError()).isEmpty());

    Query one(local ? &dbhouse->bdado : &dbhouse->adoacccon, QStringLiteral("one"));
    Query *q = &one;
    q->setSql(QStringLiteral("SELECT 1 AS one"));
    QVERIFY_SQL(q->open());
    // The local case only closes bdado. The business case breaks both the server port and the
    // SQLite file name, so the rebuild fails whichever engine is running, and then closes
    // adoacccon.
    if (local) {
        dbhouse->bdado.close();
    } else {
        // The rebuild fails: the server is unreachable, or the business file is gone.
        GlobalSettings->database.port = 1;
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/missing.db");
        dbhouse->adoacccon.close();
    }
    // Opening on the closed connection must fail with the expected text and leave the query
    // inactive.
    const QString message = errorOf([q] { q->open(); });
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY(!q->isActive());
    // A write says the same and leaves no file behind.
    QVERIFY(errorOf([q] { q->execute(); }).contains(says));
    // The failed rebuild on SQLite must not create dat/missing.db.
    QVERIFY(!QFile::exists(env.programFolder() + "/dat/missing.db"));
}

void TestSql::lostConnectionIsRebuilt()
{
    TestEnvironment env(currentEngine());
    env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '司机')");
    Query count(&dbhouse->adoacccon, QStringLiteral("count"));
    Query *q = &count;
    q->setSql(QStringLiteral("SELECT count(*) AS n FROM w_clxxb"));
    QVERIFY_SQL(q->open());
    // SQLite cannot lose its file; a closed connection is its lost one.
    if (env.engine() == Engine::PostgreSQL)
        killServerSession(env);
    else
        dbhouse->adoacccon.close();
    // ConnectionAlive notices the lost session before any statement is run on it.
    QVERIFY(!Tdbhouse::ConnectionAlive(dbhouse->adoacccon));
    // The prepared statement of the old session runs again on the new one.
    QVERIFY_SQL(q->open());
    // The 1 is the row inserted at the start, read through the rebuilt connection.
    QCOMPARE(q->toInt(QStringLiteral("n")), 1);
    QVERIFY(Tdbhouse::ConnectionAlive(dbhouse->adoacccon));

    // A save's transaction also starts on a rebuilt connection.
    if (env.engine() == Engine::PostgreSQL)
        killServerSession(env);
    else
        dbhouse->adoacccon.close();
    // The transaction begins right after the loss. It must start on a rebuilt connection, so
    // errorOf returns empty and both rows are counted.
    const QString message = errorOf([] {
        Transaction transaction(dbhouse->adoacccon);
        Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
        insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A2', '')"));
        insert.execute();
        transaction.commit();
    });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(vehicleCount(dbhouse->adoacccon), 2);
}

void TestSql::lostInsideATransactionIsReported()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    // The first insert succeeds inside the transaction, then the session is ended. The second
    // insert must report the loss instead of rebuilding and carrying on.
    const QString message = errorOf([&env] {
        Transaction transaction(dbhouse->adoacccon);
        Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
        insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '')"));
        insert.execute();
        killServerSession(env);
        // Running it again after a rebuild would lose the first insert: it is reported instead.
        insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A2', '')"));
        insert.execute();
        transaction.commit();
    });
    // The message must contain both phrases; they are checked separately.
    QVERIFY2(message.contains(QStringLiteral("操作中途断开")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("没有保存")), qPrintable(message));
    // Nothing of it was stored, and the next statement works on a rebuilt connection.
    QCOMPARE(vehicleCount(dbhouse->adoacccon), 0);

    // Lost just before the commit: whether the work was stored cannot be known, and it says so.
    const QString atCommit = errorOf([&env] {
        Transaction transaction(dbhouse->adoacccon);
        Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
        insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '')"));
        insert.execute();
        killServerSession(env);
        // commit is the first statement after the loss. The server ended the session with its open
        // transaction, so the count stays 0.
        transaction.commit();
    });
    QVERIFY2(atCommit.contains(QStringLiteral("无法确认")), qPrintable(atCommit));
    QCOMPARE(vehicleCount(dbhouse->adoacccon), 0);
}

void TestSql::lostConnectionSaysSoInChinese_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("step");
    // Three ways of meeting a lost connection: opening a read, executing a single write, and
    // beginning a transaction.
    forEachEngine([](auto row) {
        row("read") << "read";
        row("single write") << "write";
        row("transaction start") << "begin";
    });
}

// The connection is lost and its rebuild gives back a connection that is still lost: whatever
// fails next says so in Chinese before the driver's text.
void TestSql::lostConnectionSaysSoInChinese()
{
    QFETCH(QString, step);
    TestEnvironment env(currentEngine());
    // The rebuild is replaced by a no-op, so the connection is still lost after any rebuild
    // attempt and the step itself must report the loss.
    dbhouse->adoacccon.setReconnect([] {});
    Query q(&dbhouse->adoacccon, QStringLiteral("q"));
    if (env.engine() == Engine::PostgreSQL)
        killServerSession(env);
    else
        dbhouse->adoacccon.close();
    const QString message = errorOf([&] {
        if (step == QLatin1String("read")) {
            q.setSql(QStringLiteral("SELECT count(*) AS n FROM w_clxxb"));
            q.open();
        } else if (step == QLatin1String("write")) {
            q.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '')"));
            q.execute();
        } else {
            // Only the construction is tested: beginning a transaction on the lost connection must
            // throw.
            Transaction transaction(dbhouse->adoacccon);
        }
    });
    QVERIFY2(message.startsWith(QStringLiteral("与数据库的连接已经断开，这一步没有完成。")),
             qPrintable(message));
    // No transaction may be left marked open after a failed begin or statement.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

void TestSql::writeMeetingALostConnectionRunsOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("setup");      // run on the business database first
    QTest::addColumn<QString>("otherHolds"); // what the other workstation's transaction holds
    QTest::addColumn<QString>("says");
    // SHARE ROW EXCLUSIVE conflicts with the ROW EXCLUSIVE lock an INSERT takes, so the insert
    // waits while the other transaction holds it.
    const QString tableLock = QStringLiteral("LOCK TABLE w_clxxb IN SHARE ROW EXCLUSIVE MODE");
    // Each inserted row waits at the commit for a lock that the other workstation holds.
    const QString waitAtCommit = QStringLiteral(
        "CREATE FUNCTION wait_for_other() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_advisory_xact_lock(4711); RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER wait_at_commit AFTER INSERT ON w_clxxb "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION wait_for_other()");
    // The other side takes this same advisory lock. The deferred trigger asks for it only at
    // commit, so the insert itself completes and the session is lost during its commit.
    const QString advisoryLock = QStringLiteral("SELECT pg_advisory_xact_lock(4711)");
    // Rows differ in how the write is issued (execute, open with RETURNING, or inside inWriteTurn)
    // and in where it is held up. The commit row expects the text for an outcome that cannot be
    // known; the others expect the text for work not saved.
    QTest::newRow("single write, lost while it runs")
        << "execute" << QString() << tableLock << "这次操作没有保存";
    QTest::newRow("single insert returning its row, lost while it runs")
        << "returning" << QString() << tableLock << "这次操作没有保存";
    QTest::newRow("single write, lost at its commit")
        << "execute" << waitAtCommit << advisoryLock << "无法确认这次操作是否已经保存";
    QTest::newRow("write turn, lost while it waits for its lock")
        << "turn" << QString() << tableLock << "这次操作没有保存";
}

// A write whose connection is lost under it, while another workstation holds it up, is reported
// and never run a second time on a rebuilt connection: the second try is the operator's.
void TestSql::writeMeetingALostConnectionRunsOnce()
{
    QFETCH(QString, step);
    QFETCH(QString, setup);
    QFETCH(QString, otherHolds);
    QFETCH(QString, says);
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    // setup creates the function and the trigger for the commit row; the other rows start from the
    // plain schema.
    if (!setup.isEmpty())
        env.exec(setup);
    // The pid is read now, while the connection can still answer; the other side uses it later to
    // end this session.
    const qint64 pid = backendPid(dbhouse->adoacccon);
    OverlappingTransaction other(
        dbhouse->adoacccon.params(),
        [otherHolds](Connection &connection) { connection.executeRaw(otherHolds); },
        1000,
        [pid](Connection &connection) {
            // Throwing Error when the session did not end lets other.error() report the failed
            // kill.
            if (!terminateBackend(connection, pid))
                throw Error(QStringLiteral("the session did not end"));
        });
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    const QString insertOne
        = QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '')");
    auto write = [&] {
        if (step == QLatin1String("returning")) {
            insert.setSql(insertOne + QStringLiteral(" RETURNING iid"));
            insert.open();
        } else if (step == QLatin1String("turn")) {
            inWriteTurn(dbhouse->adoacccon, {QStringLiteral("w_clxxb")}, [&] {
                insert.setSql(insertOne);
                insert.execute();
            });
        } else {
            insert.setSql(insertOne);
            insert.execute();
        }
    };
    // The write blocks on the other side's lock until its session is ended, and must then fail
    // with the message checked below.
    const QString message = errorOf(write);
    QVERIFY(other.finish());
    // The other side ran without error, so the session really was ended.
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QVERIFY2(message.startsWith(QStringLiteral("与数据库的连接")), qPrintable(message));
    QVERIFY2(message.contains(says), qPrintable(message));
    // Nothing reached the table: the write was not run again on a rebuilt connection.
    QCOMPARE(vehicleCount(dbhouse->adoacccon), 0);
    // Saving again stores exactly one row.
    QVERIFY_SQL(write());
    QCOMPARE(vehicleCount(dbhouse->adoacccon), 1);
}
