#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "platform/error.h"
#include "platform/sql/querymodel.h"
#include "platform/sql/tabledataset.h"
#include "settings/globalsettings.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QFile>
#include <QTableView>
#include <QTest>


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
};

void TestSql::everyTableExists()
{
    TestEnvironment env(currentEngine());
    const QStringList business{"x_bzfsb", "w_jsaddrb", "w_clxxb", "x_dwmcb", "x_hwmcb", "x_jsfsb",
                               "x_jjfsb", "x_cxmcb", "jf_ygb", "userk", "yhqxb", "fcd", "scd",
                               "dd_ckhzb", "dd_ckmxb", "x_tyb", "x_fhhzb", "x_fhmxb", "dd_hkb",
                               "x_zyb", "dd_fzb", "w_khmcb", "w_wxcmcb", "w_gysmcb", "w_ysmxb",
                               "w_yshzb", "w_hchzb", "w_hcmxb", "w_wxhzb", "w_wxmxb"};
    for (const QString &table : business) {
        Query q(&dbhouse->adoacccon, "probe");
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        QVERIFY_SQL(q.open());
        QVERIFY2(q.hasField("iid"), qPrintable(table));
    }
    for (const char *table : {"dd_rkmxbls", "tb_khb", "tb_mxb", "x_tyddy", "x_fhmxbls",
                                 "x_fhhzbdy", "x_fhmxbdy"}) {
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
    q.setSql("SELECT bzfs FROM x_bzfsb");
    QVERIFY_SQL(q.open());
    QCOMPARE(q.text("bzfs"), QStringLiteral("所有"));
    // x_tyb carries every waybill column.
    q.setSql("SELECT * FROM x_tyb WHERE 1 = 0");
    QVERIFY_SQL(q.open());
    QCOMPARE(q.fieldCount(), 48);
}

void TestSql::parametersAndReads()
{
    TestEnvironment env(currentEngine());
    Query *q = dbhouse->qins;
    q->close();
    q->clearSql();
    q->addSql("INSERT INTO dd_ckhzb (ddbh, sgdh, drq, yfje, bzsm)");
    q->addSql("VALUES (:ddbh, :sgdh, :drq, :yfje, :bzsm)");
    q->setText("ddbh", "TY2601050010001");
    q->setText("sgdh", QString());  // empty box: stored as '', not NULL
    q->setDate("drq", QDate(2026, 1, 5));
    q->setFloat("yfje", 12.5);
    q->setNull("bzsm");
    QVERIFY_SQL(q->execute());

    Query *r = dbhouse->qcx;
    r->setSql("SELECT ddbh, sgdh, drq, yfje, bzsm FROM dd_ckhzb WHERE sgdh = :empty AND drq >= :from");
    r->setText("empty", "");
    r->setDate("from", QDate(2026, 1, 5));
    QVERIFY_SQL(r->open());
    QCOMPARE(r->recordCount(), 1);
    QCOMPARE(r->text("ddbh"), QStringLiteral("TY2601050010001"));
    QCOMPARE(r->toDate("drq"), QDate(2026, 1, 5));
    QCOMPARE(r->text("drq"), QStringLiteral("2026-01-05"));
    QCOMPARE(r->fieldType("drq"), FieldType::DateTime);
    QCOMPARE(r->fieldType("yfje"), FieldType::Float);
    QCOMPARE(r->toFloat("yfje"), 12.5);
    QCOMPARE(r->text("yfje"), QStringLiteral("12.5"));
    // NULL reads as empty text or 0.
    QCOMPARE(r->text("bzsm"), QString());
    QCOMPARE(r->toFloat("bzsm"), 0.0);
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
    QCOMPARE(r->toInt("expr1000"), 0);
}

// The opened rows keep the driver's form; every reader still gets what the screens expect.
void TestSql::snapshotReadsEveryKind()
{
    TestEnvironment env(currentEngine());
    Connection &server = dbhouse->adoacccon;
    const bool postgres = server.engine() == Engine::PostgreSQL;
    // Money columns on PostgreSQL are numeric; the driver hands them over as text.
    QVERIFY_SQL(server.executeRaw(
        postgres ? QStringLiteral("CREATE TEMP TABLE kinds (k integer, t citext, d double "
                                  "precision, m numeric(12,2), b boolean, dt timestamp)")
                 : QStringLiteral("CREATE TEMP TABLE kinds (k integer, t text, d double "
                                  "precision, m double precision, b boolean, dt timestamp)")));
    const QString on = postgres ? QStringLiteral("true") : QStringLiteral("1");
    const QString off = postgres ? QStringLiteral("false") : QStringLiteral("0");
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
    QCOMPARE(q.text("b"), QStringLiteral("True"));
    QCOMPARE(q.value("dt"), QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))));
    QCOMPARE(q.text("dt"), QStringLiteral("2026-01-05"));

    q.next();
    QVERIFY(!q.value("t").toString().isNull()); // empty text is not NULL
    QCOMPARE(q.text("t"), QStringLiteral(""));
    QCOMPARE(q.text("d"), QStringLiteral("0"));
    QCOMPARE(q.text("m"), QStringLiteral("0.1"));
    QCOMPARE(q.toBool("b"), false);
    QCOMPARE(q.toDateTime("dt"), QDateTime(QDate(2026, 1, 5), QTime(10, 11, 12, 500)));
    QCOMPARE(q.text("dt"), QStringLiteral("2026-01-05 10:11:12"));

    q.next();
    for (const char *field : {"t", "d", "m", "b", "dt"}) {
        QVERIFY2(q.value(field).isNull(), field);
        QCOMPARE(q.text(field), QString());
        QCOMPARE(q.numberAt(2, q.fieldIndex(field)), 0.0);
    }
    QCOMPARE(q.toDate("dt"), QDate());

    // What the grid reads goes the same way; a value the program sets reads back as set.
    QueryModel model(&q);
    QCOMPARE(model.data(model.index(0, 5)).toString(), QStringLiteral("2026-01-05"));
    QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("0.1"));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(QStringLiteral("中文 Ab")));
    q.setValueAt(1, 4, true);
    QCOMPARE(q.valueAt(1, 4), QVariant(true));
    QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("True"));
    QVERIFY(q.locate("t", "中文"));
    QCOMPARE(q.currentRow(), 0);

    // Many rows, with the storage grown several times over.
    {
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
    q.setInt("k", 10);
    QVERIFY_SQL(q.open());
    QCOMPARE(q.recordCount(), 3000);
    q.last();
    QCOMPARE(q.toInt("k"), 3009);
    QCOMPARE(q.text("t"), QStringLiteral("行3009"));
    QCOMPARE(q.displayTextAt(1234, 2), QStringLiteral("311"));
}

void TestSql::navigationAndLocate()
{
    TestEnvironment env(currentEngine());
    for (const char *name : {"北京", "Beijing West", "beihai", "上海"}) {
        dbhouse->qins->setSql("INSERT INTO w_jsaddrb (jsaddr, bz) VALUES (:n, :bz)");
        dbhouse->qins->setText("n", QString::fromUtf8(name));
        dbhouse->qins->setText("bz", QStringLiteral("到站"));
        QVERIFY_SQL(dbhouse->qins->execute());
    }
    Query *q = dbhouse->qdzcx;
    q->setSql("SELECT * FROM w_jsaddrb ORDER BY iid");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->recordCount(), 4);
    QStringList seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->text("jsaddr");
    QCOMPARE(seen, QStringList({"北京", "Beijing West", "beihai", "上海"}));

    QVERIFY(q->locate("jsaddr", "BEIH"));  // partial, case-insensitive
    QCOMPARE(q->text("jsaddr"), QStringLiteral("beihai"));
    QVERIFY(q->locate("jsaddr", "上海", false));
    QCOMPARE(q->currentRow(), 3);
    QVERIFY(!q->locate("jsaddr", "广州"));
    QCOMPARE(q->currentRow(), 3);  // a failed locate stays put

    q->close();
    QVERIFY(!q->isActive());
    QVERIFY(q->eof());
}

void TestSql::transactionRollsBack()
{
    TestEnvironment env(currentEngine());
    auto count = [] {
        Query c(&dbhouse->adoacccon, "count");
        c.setSql("SELECT count(*) AS n FROM x_hwmcb");
        c.open();
        return c.toInt("n");
    };
    try {
        Transaction transaction(dbhouse->adoacccon);
        dbhouse->qins->setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES (:a, :b)");
        dbhouse->qins->setText("a", "螺丝");
        dbhouse->qins->setText("b", "M6");
        dbhouse->qins->execute();
        dbhouse->qins->setSql("INSERT INTO no_such_table (a) VALUES (:a)");
        dbhouse->qins->setText("a", "x");
        dbhouse->qins->execute();
        transaction.commit();
        QFAIL("the failing insert did not throw");
    } catch (const DatabaseError &) {
    }
    QCOMPARE(count(), 0);
    QVERIFY(!dbhouse->adoacccon.inTransaction());

    {
        Transaction transaction(dbhouse->adoacccon);
        dbhouse->qins->setSql("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('a', 'b')");
        QVERIFY_SQL(dbhouse->qins->execute());
        transaction.commit();
    }
    QCOMPARE(count(), 1);
}

void TestSql::tableDataset()
{
    TestEnvironment env(currentEngine());
    env.exec("DELETE FROM userk");  // no seeded operators in the way
    TableDataset *t = dbhouse->quserk;
    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 0);
    t->append();
    QCOMPARE(t->state(), TableDataset::State::Insert);
    t->setField("dm", "u1");
    t->setField("loginuser", "张三");
    t->setField("userid", "02");
    QVERIFY_SQL(t->post());
    QVERIFY(t->toInt("iid") > 0);

    t->append();
    t->setField("dm", "u2");
    t->cancel();
    QCOMPARE(t->recordCount(), 1);

    t->edit();
    t->setField("loginuser", "李四");
    t->cancel();
    QCOMPARE(t->text("loginuser"), QStringLiteral("张三"));
    t->setField("loginuser", "王五");
    QVERIFY_SQL(t->post());

    // A duplicate code is refused by the unique index and the row stays pending.
    t->append();
    t->setField("dm", "U1");
    QVERIFY_EXCEPTION_THROWN(t->post(), DatabaseError);
    QCOMPARE(t->state(), TableDataset::State::Insert);
    t->cancel();

    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->text("loginuser"), QStringLiteral("王五"));
    QVERIFY_SQL(t->deleteRow());
    QVERIFY_SQL(t->openTable());
    QCOMPARE(t->recordCount(), 0);
}

void TestSql::masterDetailAndModel()
{
    TestEnvironment env;
    env.exec("DELETE FROM scd");  // without the seed catalogue
    env.exec("DELETE FROM fcd");
    env.exec("INSERT INTO fcd (ownerename, ownercname) VALUES ('N1', '系统管理')");
    env.exec("INSERT INTO fcd (ownerename, ownercname) VALUES ('N2', '基础资料')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N1', 'N5', '用户管理')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N2', 'N6', '车辆')");
    env.exec("INSERT INTO scd (ownerename, funcename, funccname) VALUES ('N2', 'N7', '货物')");

    Query *master = dbhouse->funk;
    Query *detail = dbhouse->yhgrant;
    detail->setSql("SELECT * FROM scd WHERE ownerename = :owner ORDER BY iid");
    MasterDetail link(master, detail, "ownerename", "owner");
    master->setSql("SELECT * FROM fcd ORDER BY iid");
    QVERIFY_SQL(master->open());
    QCOMPARE(detail->recordCount(), 1);

    QueryModel model(master);
    QTableView view;
    view.setModel(&model);
    syncCurrentRow(&view, &model);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("基础资料"));
    view.setCurrentIndex(model.index(1, 0));
    QCOMPARE(master->currentRow(), 1);
    QCOMPARE(detail->recordCount(), 2);
    master->first();
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(detail->recordCount(), 1);

    model.setColumns({{"ownercname", "名称"}});
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名称"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("基础资料"));
    master->close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!detail->isActive());
}

void TestSql::caseInsensitiveText()
{
    TestEnvironment env(currentEngine());
    env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('Abc123', 'x')");
    Query *q = dbhouse->qcx;
    q->setSql("SELECT count(*) AS n FROM w_clxxb WHERE cphm = :a");
    q->setText("a", "ABC123");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->toInt("n"), 1);
    q->setSql("SELECT count(*) AS n FROM w_clxxb WHERE cphm LIKE :a");
    q->setText("a", "%bc1%");
    QVERIFY_SQL(q->open());
    QCOMPARE(q->toInt("n"), 1);
}

void TestSql::connectionHelpers()
{
    TestEnvironment env(currentEngine());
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
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QByteArray() << false;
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
    QVERIFY_EXCEPTION_THROWN(dbhouse->openLocalFile(path), DatabaseError);
    QVERIFY(!dbhouse->bdado.isOpen());
    QCOMPARE(QFile::exists(path), create);
}

void TestSql::databaseErrorKeepsDriverText()
{
    TestEnvironment env;
    dbhouse->qcx->setSql("SELECT * FROM no_such_table");
    try {
        dbhouse->qcx->open();
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("no_such_table"), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestSql)
#include "tst_sql.moc"
