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
