#include "platform/sql/query.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestDbTool : public QObject
{
    Q_OBJECT
private slots:
    void createsBothFilesOnce();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void createsThePostgresSchema();

private:
    int run(const QStringList &arguments, QString *output = nullptr);
};

int TestDbTool::run(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor-db"), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestDbTool::createsBothFilesOnce()
{
    QTemporaryDir dir;
    QCOMPARE(run({"init", "--dir", dir.path()}), 0);
    for (const char *file : {"dat/tolvdb.db", "dat/drelmdemo.db"}) {
        Connection connection("check");
        ConnectionParams params;
        params.file = QDir(dir.path()).filePath(file);
        connection.open(params);
        Query q(&connection, "q");
        q.setSql("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table'");
        q.open();
        QVERIFY(q.toInt("n") > 5);
    }
    // A second run changes nothing and says why.
    const QByteArray before = [&] {
        QFile f(QDir(dir.path()).filePath("dat/tolvdb.db"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString output;
    QCOMPARE(run({"init", "--dir", dir.path()}, &output), 3);
    QVERIFY2(output.contains("already exists"), qPrintable(output));
    QFile f(QDir(dir.path()).filePath("dat/tolvdb.db"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDbTool::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"drop"};
    QTest::newRow("unknown engine") << QStringList{"init", "--engine", "oracle"};
    QTest::newRow("postgres without database")
        << QStringList{"init", "--engine", "postgres", "--host", "h", "--database", ""};
}

void TestDbTool::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QCOMPARE(run(arguments + QStringList{"--dir", dir.path()}), 2);
    QVERIFY(!QDir(dir.path()).exists("dat/tolvdb.db"));
}

void TestDbTool::createsThePostgresSchema()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    ConnectionParams admin;
    admin.engine = Engine::PostgreSQL;
    admin.host = qEnvironmentVariable("QUENLOR_TEST_PGHOST");
    admin.port = qEnvironmentVariableIntValue("QUENLOR_TEST_PGPORT");
    admin.user = qEnvironmentVariable("QUENLOR_TEST_PGUSER");
    admin.database = "postgres";
    const QString name = QStringLiteral("quenlor_tool_%1").arg(QCoreApplication::applicationPid());
    {
        Connection c("admin");
        c.open(admin);
        c.executeRaw("DROP DATABASE IF EXISTS " + name);
        c.executeRaw("CREATE DATABASE " + name);
    }
    QString output;
    const int code = run({"init", "--engine", "postgres", "--host", admin.host, "--port",
                          QString::number(admin.port), "--database", name, "--user", admin.user},
                         &output);
    QCOMPARE(code, 0);
    {
        ConnectionParams params = admin;
        params.database = name;
        Connection c("check");
        c.open(params);
        Query q(&c, "q");
        q.setSql("SELECT count(*) AS n FROM x_bzfsb WHERE bzfs = :s");
        q.setText("s", QStringLiteral("所有"));
        q.open();
        QCOMPARE(q.toInt("n"), 1);
    }
    // Running it again fails on the existing tables and leaves them alone.
    QVERIFY(run({"init", "--engine", "postgres", "--host", admin.host, "--port",
                 QString::number(admin.port), "--database", name, "--user", admin.user})
            != 0);
    Connection c("admin");
    c.open(admin);
    c.executeRaw("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

QTEST_GUILESS_MAIN(TestDbTool)
#include "tst_dbtool.moc"
