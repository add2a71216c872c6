#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "data/schemaupgrade.h"
#include "platform/password/passwordhash.h"
#include "platform/sql/query.h"
#include "settings/globalsettings.h"
#include "support/files.h"
#include "support/programrun.h"
#include "support/queries.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDbTool : public QObject
{
    Q_OBJECT
private slots:
    void createsBothFilesOnce();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void answersInChineseWithTheDriversWordsLast();
    void upgradeRefusesADatabaseNotOurs_data();
    void upgradeRefusesADatabaseNotOurs();
    void programStartRefusesAFileNotOurs_data();
    void programStartRefusesAFileNotOurs();
    void initIntoAServerDatabaseOnlyIfEmpty_data();
    void initIntoAServerDatabaseOnlyIfEmpty();
    void twoWorkstationsSetUpTheServerAtOnce();
    void createsThePostgresSchema();
    void initialPasswordIsSaltedPerDatabase();
    void preparesServerAndLocalDatabaseInOneCall();
    void upgradesTheFilesOfAnEarlierVersion();
    void leavesTheFolderOfARunningProgramAlone_data();
    void leavesTheFolderOfARunningProgramAlone();
    void upgradesAnEarlierServerAndCountsLongRows();

private:
    int run(const QStringList &arguments, QString *output = nullptr);
};

namespace {

ConnectionParams testServer(const QString &database)
{
    ConnectionParams params;
    params.engine = Engine::PostgreSQL;
    params.host = qEnvironmentVariable("QUENLOR_TEST_PGHOST");
    params.port = qEnvironmentVariableIntValue("QUENLOR_TEST_PGPORT");
    params.user = qEnvironmentVariable("QUENLOR_TEST_PGUSER");
    params.database = database;
    return params;
}

ConnectionParams sqliteFile(const QString &path)
{
    ConnectionParams params;
    params.file = path;
    return params;
}

// A new, empty database on the test server, named after `stem` and this run; one an earlier
// run left goes first.
QString newServerDatabase(const QString &stem)
{
    const QString name = QStringLiteral("%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
    Connection admin("admin");
    admin.open(testServer("postgres"));
    admin.executeRaw("DROP DATABASE IF EXISTS " + name);
    admin.executeRaw("CREATE DATABASE " + name);
    return name;
}

void dropServerDatabase(const QString &name)
{
    Connection admin("admin");
    admin.open(testServer("postgres"));
    admin.executeRaw("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

// The tool's command line for `command` on the test server's database `database`.
QStringList
serverCommand(const QString &command, const ConnectionParams &server, const QString &database)
{
    return {command,
            "--engine",
            "postgres",
            "--host",
            server.host,
            "--port",
            QString::number(server.port),
            "--database",
            database,
            "--user",
            server.user};
}

// Each table of the database with its columns.
QHash<QString, QSet<QString>> tablesOf(const ConnectionParams &params)
{
    Connection connection("tables");
    connection.open(params);
    return schema::readSchema(connection).columns;
}

// The tables of a database on the test server. template0 takes no connection: what it holds is
// read from a copy of it.
QHash<QString, QSet<QString>> tablesOnServer(const QString &database)
{
    if (database != QLatin1String("template0"))
        return tablesOf(testServer(database));
    const QString copy
        = QStringLiteral("quenlor_template0_%1").arg(QCoreApplication::applicationPid());
    {
        Connection admin("admin");
        admin.open(testServer("postgres"));
        admin.executeRaw("DROP DATABASE IF EXISTS " + copy);
        admin.executeRaw("CREATE DATABASE " + copy + " TEMPLATE template0");
    }
    const auto tables = tablesOf(testServer(copy));
    dropServerDatabase(copy);
    return tables;
}

// The shipped business script of the engine, but with another application's userk: ours with a
// column of its own. `withOurs`: with every other shipped table too, else that userk alone.
QStringList withForeignUserk(Engine engine, bool withOurs)
{
    QStringList statements;
    for (const QString &statement : schema::statements(engine, schema::Database::Business)) {
        const bool userk = statement.startsWith("CREATE TABLE userk ");
        if (withOurs || userk || statement.startsWith("CREATE EXTENSION"))
            statements << statement;
        if (userk)
            statements << "ALTER TABLE userk ADD COLUMN nickname text";
    }
    return statements;
}

// An SQLite file as another application keeps it: with a rollback journal, not in WAL mode.
void writeSqliteFile(const QString &path, const QStringList &statements)
{
    {
        Connection c("foreign");
        ConnectionParams params = sqliteFile(path);
        params.mustExist = false;
        c.open(params);
        for (const QString &statement : statements)
            c.executeRaw(statement);
        c.executeRaw("PRAGMA journal_mode=DELETE");
    }
    // Header bytes 18 and 19: 1 for a rollback journal, 2 for WAL.
    QCOMPARE(readFile(path).mid(18, 2), QByteArray("\x01\x01"));
}

// A file's bytes and whether SQLite left files beside it.
struct FileState
{
    QByteArray bytes;
    bool journalBeside = false;
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && journalBeside == other.journalBeside;
    }
};

FileState stateOf(const QString &path)
{
    bool beside = false;
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        beside = beside || QFileInfo::exists(path + suffix);
    return {readFile(path), beside};
}

QString initialPasswordHash(const ConnectionParams &params)
{
    Connection connection("check");
    connection.open(params);
    Query q(&connection, "q");
    q.setSql("SELECT pd FROM userk WHERE dm = 'admin'");
    q.open();
    return q.text("pd");
}

} // namespace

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
    // A file is built beside its name and renamed once whole: what a run killed half-way left
    // there is built over, and no file under the name ever lacks its tables.
    const QString halfBuilt = QDir(dir.path()).filePath("dat/drelmdemo.db.building");
    QVERIFY(QDir(dir.path()).mkpath("dat"));
    QFile half(halfBuilt);
    QVERIFY(half.open(QIODevice::WriteOnly) && half.write("half") == 4);
    half.close();
    QCOMPARE(run({"init", "--dir", dir.path()}), 0);
    QCOMPARE(QDir(dir.path() + "/dat").entryList(QDir::Files | QDir::Hidden),
             QStringList({"drelmdemo.db", "tolvdb.db"}));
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
    const QByteArray before = readFile(QDir(dir.path()).filePath("dat/tolvdb.db"));
    QString output;
    QCOMPARE(run({"init", "--dir", dir.path()}, &output), 3);
    QVERIFY2(output.contains(QStringLiteral("已经存在，没有做任何改动")), qPrintable(output));
    QFile f(QDir(dir.path()).filePath("dat/tolvdb.db"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDbTool::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    const QString command = QStringLiteral("命令须是 init 或 upgrade");
    QTest::newRow("no command") << QStringList{} << command;
    QTest::newRow("unknown command") << QStringList{"drop"} << command;
    QTest::newRow("unknown option")
        << QStringList{"init", "--bogus"} << QStringLiteral("命令行有误");
    QTest::newRow("unknown engine") << QStringList{"init", "--engine", "oracle"}
                                    << QStringLiteral("不认识的数据库引擎“oracle”");
    QTest::newRow("postgres without database")
        << QStringList{"init", "--engine", "postgres", "--host", "h", "--database", ""}
        << QStringLiteral("--engine postgres 需要 --host、--port、--database 和 --user");
    // A server's options without --engine postgres would be dropped and local files made: the
    // server the caller meant would get nothing.
    const QString serverOnly = QStringLiteral(" 只用于 --engine postgres");
    QTest::newRow("server options without an engine")
        << QStringList{"init",
                       "--host",
                       "srv",
                       "--port",
                       "5432",
                       "--database",
                       "tolvdb",
                       "--user",
                       "sa"}
        << "--host、--port、--database、--user" + serverOnly;
    QTest::newRow("a bad port without an engine")
        << QStringList{"init", "--port", "abc"} << "--port" + serverOnly;
    QTest::newRow("a server option with sqlite")
        << QStringList{"upgrade", "--engine", "sqlite", "--database", "tolvdb"}
        << "--database" + serverOnly;
    // Refused before anything is reached, not later as a server that is not running.
    for (const char *port : {"70000", "65536", "0", "-5432", "54x", ""})
        QTest::newRow(qPrintable(QStringLiteral("port '%1'").arg(port)))
            << QStringList{"upgrade", "--engine", "postgres", "--host", "127.0.0.1", "--port", port}
            << QStringLiteral("端口“%1”无效").arg(port);
}

void TestDbTool::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QString output;
    QCOMPARE(run(arguments + QStringList{"--dir", dir.path()}, &output), 2);
    QVERIFY2(output.startsWith("quenlor-db: " + told)
                 && output.contains(QStringLiteral("没有做任何改动")),
             qPrintable(output));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// What went wrong comes first, in Chinese; what the driver said, as it said it, last.
void TestDbTool::answersInChineseWithTheDriversWordsLast()
{
    QTemporaryDir dir;
    QString output;
    QCOMPARE(run({"upgrade",
                  "--engine",
                  "postgres",
                  "--host",
                  "127.0.0.1",
                  "--port",
                  "1",
                  "--database",
                  "x",
                  "--user",
                  "u"},
                 &output),
             4);
    const QStringList lines = output.trimmed().split('\n');
    QVERIFY2(lines.size() >= 2 && lines.first().startsWith(QStringLiteral("quenlor-db: 无法连接"))
                 && lines.last().startsWith(QStringLiteral("（"))
                 && lines.last().endsWith(QStringLiteral("）")) && lines.last().contains("port 1"),
             qPrintable(output));

    QCOMPARE(run({"--help"}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("退出码：0 完成；2 命令行有误；3 已经存在"))
                 && output.contains(QStringLiteral("6 不是 Quenlor 的数据库")),
             qPrintable(output));
}

void TestDbTool::upgradeRefusesADatabaseNotOurs_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QStringList>("statements"); // what the database holds
    QTest::addColumn<QString>("told");           // after its name
    const QString none = QStringLiteral(" 中没有本程序的任何表");
    forEachEngine([&](auto row) {
        row("empty") << QStringList{} << none;
        row("another application's")
            << QStringList{"CREATE TABLE orders (id integer, item text)"} << none;
        // A name of ours alone does not make it ours.
        row("another application's userk")
            << QStringList{"CREATE TABLE userk (id integer, login text)",
                           "CREATE TABLE x_tyb (id integer)"}
            << QStringLiteral(
                   " 中的表 userk（有本程序没有的列 id、login）、x_tyb（有本程序没有的列 "
                   "id）不是本程序的");
    });
    for (Engine engine : testEngines()) {
        const QString tag = engineName(engine) + "/";
        const QString userk
            = QStringLiteral(" 中的表 userk（有本程序没有的列 nickname）不是本程序的");
        // Every column of ours and one of its own: still not ours.
        QTest::newRow(qPrintable(tag + "a userk with our columns and one more"))
            << int(engine) << withForeignUserk(engine, false) << userk;
        // Our tables do not make that userk ours: the program would log in against it.
        QTest::newRow(qPrintable(tag + "our tables, but another application's userk"))
            << int(engine) << withForeignUserk(engine, true) << userk;
    }
}

// Nothing to bring up to date: the tool says it is no database of ours instead of "up to date",
// and changes nothing, so that the program does not go on to fail on a missing table. A file is
// left byte for byte as it was: not even switched to WAL.
void TestDbTool::upgradeRefusesADatabaseNotOurs()
{
    QFETCH(int, engine);
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QStringList arguments{"upgrade"};
    ConnectionParams params;
    QString name;
    if (Engine(engine) == Engine::PostgreSQL) {
        name = newServerDatabase("quenlor_tool_foreign");
        params = testServer(name);
        arguments = serverCommand("upgrade", params, name);
        Connection c("before");
        c.open(params);
        for (const QString &statement : statements)
            c.executeRaw(statement);
    } else {
        QVERIFY(QDir(dir.path()).mkpath("dat"));
        params = sqliteFile(dir.filePath("dat/tolvdb.db"));
        arguments << "--dir" << dir.path();
        writeSqliteFile(params.file, statements);
    }
    // A file is compared byte for byte (reading its tables here would be a connection of its
    // own), a server database by its tables.
    const bool file = Engine(engine) == Engine::SQLite;
    const FileState fileBefore = file ? stateOf(params.file) : FileState();
    const auto before = file ? QHash<QString, QSet<QString>>() : tablesOf(params);
    QString output;
    QCOMPARE(run(arguments, &output), 6);
    QVERIFY2(output.contains(told + QStringLiteral("，它不是 Quenlor 的数据库，没有做任何改动。"))
                 && output.contains("quenlor-db init")
                 && !output.contains(QStringLiteral("已是本版本")),
             qPrintable(output));
    if (file)
        QVERIFY(stateOf(params.file) == fileBefore);
    else
        QCOMPARE(tablesOf(params), before);
    if (!name.isEmpty())
        dropServerDatabase(name);
}

void TestDbTool::programStartRefusesAFileNotOurs_data()
{
    QTest::addColumn<bool>("business"); // sqlitefile= names it; else it is the local database
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");
    const QString none = QStringLiteral(" 中没有本程序的任何表，它不是 Quenlor 的数据库");
    const QString userk = QStringLiteral(
        " 中的表 userk（有本程序没有的列 nickname）不是本程序的，它不是 Quenlor 的数据库");
    const QStringList orders{"CREATE TABLE orders (id integer, item text)",
                             "INSERT INTO orders VALUES (1, 'x')"};
    QTest::newRow("sqlitefile of another application") << true << orders << none;
    QTest::newRow("sqlitefile with another application's userk")
        << true << withForeignUserk(Engine::SQLite, true) << userk;
    QTest::newRow("local database of another application") << false << orders << none;
}

// Started on another application's file, the program names it and says it is not a Quenlor
// database, before the login and instead of the driver's "no such table", and leaves it as it was.
void TestDbTool::programStartRefusesAFileNotOurs()
{
    QFETCH(bool, business);
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    ProgramFolder folder(business ? ProgramFolder::WithLocalDatabase
                                  : ProgramFolder::WithoutLocalDatabase);
    const QString file = business ? folder.path() + "/other.db" : folder.localDatabase();
    writeSqliteFile(file, statements);
    if (business)
        writeFile(folder.settings(), "[Database]\r\nsqlitefile=other.db\r\n");
    const FileState before = stateOf(file);
    ProgramRun program(folder.program());
    QCOMPARE(program.finish(), exitCodeStartStopped);
    const QString said = program.said();
    const QString kind
        = business ? QStringLiteral("业务数据库 ") : QStringLiteral("本工作站的数据库 ");
    QVERIFY2(said.contains(kind + QDir::toNativeSeparators(file) + told)
                 && said.contains(business ? "sqlitefile=" : "quenlor-db init")
                 && !said.contains("no such table") && !said.contains(atLogin),
             qPrintable(said));
    QVERIFY(stateOf(file) == before);
}

enum class ServerHolds {
    Nothing,
    OtherTables,
    ManyOtherTables,
    ForeignUserk,
    ForeignUserkWithOurColumns,
    ServersOwn,
    Ours,
    OursEarlier
};

void TestDbTool::initIntoAServerDatabaseOnlyIfEmpty_data()
{
    QTest::addColumn<int>("holds");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("serversOwn"); // the server's database named, for ServersOwn
    const auto row
        = [](const char *name, ServerHolds holds, int status, const QString &told) -> QTestData & {
        return QTest::newRow(name) << int(holds) << status << told;
    };
    row("nothing", ServerHolds::Nothing, 0, QStringLiteral("中建立业务表")) << QString();
    row("another application's tables",
        ServerHolds::OtherTables,
        6,
        QStringLiteral("中已有不属于 Quenlor 的表（customers、orders）"))
        << QString();
    row("many of them",
        ServerHolds::ManyOtherTables,
        6,
        QStringLiteral("（t1、t2、t3、t4、t5 等 7 张表）"))
        << QString();
    // Another application's table that happens to bear the name of ours is not ours, even with
    // every column of ours.
    for (const auto &[name, holds] : {std::pair{"a foreign userk", ServerHolds::ForeignUserk},
                                      std::pair{"a userk with our columns and one more",
                                                ServerHolds::ForeignUserkWithOurColumns}})
        row(name, holds, 6, QStringLiteral("中已有不属于 Quenlor 的表（userk）")) << QString();
    // template1 would hand the tables to every database made afterwards; template0 takes no
    // connections at all.
    for (const char *own : {"postgres", "template0", "template1"})
        row(qPrintable(QStringLiteral("the server's own %1").arg(own)),
            ServerHolds::ServersOwn,
            6,
            QStringLiteral("%1 是 PostgreSQL 服务器自己的数据库").arg(own))
            << QString::fromLatin1(own);
    row("ours", ServerHolds::Ours, 3, QStringLiteral("中已有本程序的业务表，原样保留"))
        << QString();
    row("ours, of an earlier version",
        ServerHolds::OursEarlier,
        3,
        QStringLiteral("中是早先版本的业务表，原样保留；为它补上缺少的部分请用 quenlor-db upgrade"))
        << QString();
}

// Only an empty database gets the business tables; one of ours is left as it is, and one that
// holds another application's tables is refused and named, with nothing added to it.
void TestDbTool::initIntoAServerDatabaseOnlyIfEmpty()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    QFETCH(int, holds);
    QFETCH(int, status);
    QFETCH(QString, told);
    QFETCH(QString, serversOwn);
    const QString name = ServerHolds(holds) == ServerHolds::ServersOwn
                             ? serversOwn
                             : newServerDatabase("quenlor_tool_init");
    const ConnectionParams params = testServer(name);
    if (ServerHolds(holds) != ServerHolds::ServersOwn) {
        Connection c("before");
        c.open(params);
        switch (ServerHolds(holds)) {
        case ServerHolds::OtherTables:
            c.executeRaw("CREATE TABLE orders (id integer)");
            c.executeRaw("CREATE TABLE customers (id integer)");
            break;
        case ServerHolds::ManyOtherTables:
            for (int i = 1; i <= 7; ++i)
                c.executeRaw(QStringLiteral("CREATE TABLE t%1 (id integer)").arg(i));
            break;
        case ServerHolds::ForeignUserk:
            c.executeRaw("CREATE TABLE userk (id integer, login text)");
            break;
        case ServerHolds::ForeignUserkWithOurColumns:
            for (const QString &statement : withForeignUserk(Engine::PostgreSQL, false))
                c.executeRaw(statement);
            break;
        case ServerHolds::Ours:
        case ServerHolds::OursEarlier:
            schema::install(c, schema::Database::Business);
            if (ServerHolds(holds) == ServerHolds::OursEarlier)
                c.executeRaw("DROP TABLE dd_hkb");
            break;
        default:
            break;
        }
    }
    const auto before = tablesOnServer(name);
    QString output;
    QCOMPARE(run(serverCommand("init", params, name), &output), status);
    QVERIFY2(output.contains(told), qPrintable(output));
    if (status == 0)
        QVERIFY(tablesOf(params).contains("userk") && tablesOf(params).contains("x_tyb"));
    else
        QCOMPARE(tablesOnServer(name), before);
    if (ServerHolds(holds) != ServerHolds::ServersOwn)
        dropServerDatabase(name);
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
    const QString name = newServerDatabase("quenlor_tool");
    QString output;
    const int code = run(serverCommand("init", admin, name), &output);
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
    QVERIFY(run(serverCommand("init", admin, name)) != 0);
    dropServerDatabase(name);
}

// Another workstation is installing the tables on the same empty server at this moment: this
// call waits for it and then leaves its tables as they are, instead of failing on them.
void TestDbTool::twoWorkstationsSetUpTheServerAtOnce()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    const QString name = newServerDatabase("quenlor_tool_twice");
    const ConnectionParams params = testServer(name);
    OverlappingTransaction other(
        params,
        [](Connection &connection) {
            schema::takeUpgradeTurn(connection);
            schema::install(connection, schema::Database::Business);
        },
        1500);
    QString output;
    QCOMPARE(run(serverCommand("init", params, name), &output), 3);
    QVERIFY2(output.contains(QStringLiteral("中已有本程序的业务表，原样保留")), qPrintable(output));
    QVERIFY(other.finish());
    QCOMPARE(other.error(), QString());
    QVERIFY(password::verifyPassword("1", initialPasswordHash(params)));
    dropServerDatabase(name);
}

// No two installations share the initial operator's salt, and the seed holds no hash at all.
void TestDbTool::initialPasswordIsSaltedPerDatabase()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QCOMPARE(run({"init", "--dir", first.path()}), 0);
    QCOMPARE(run({"init", "--dir", second.path()}), 0);
    const QString a = initialPasswordHash(sqliteFile(first.filePath("dat/tolvdb.db")));
    const QString b = initialPasswordHash(sqliteFile(second.filePath("dat/tolvdb.db")));
    QVERIFY2(a.startsWith("$argon2id$"), qPrintable(a));
    QVERIFY(a != b);
    QVERIFY(password::verifyPassword("1", a) && password::verifyPassword("1", b));
    QVERIFY(!password::verifyPassword("01", a));
    for (const QString &seed : schema::seedStatements(schema::Database::Business))
        QVERIFY2(!seed.contains("argon2") && !seed.contains("pbkdf2"), qPrintable(seed));
}

// One call makes the server's tables and the workstation's local database; the same call on a
// further workstation leaves the server alone and makes only its local database.
void TestDbTool::preparesServerAndLocalDatabaseInOneCall()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    const ConnectionParams admin = testServer("postgres");
    const QString name = newServerDatabase("quenlor_tool_dir");
    const QStringList server = serverCommand("init", admin, name);
    QTemporaryDir first;
    QTemporaryDir second;
    QString output;
    QCOMPARE(run(server + QStringList{"--dir", first.path()}, &output), 0);
    QVERIFY(QFileInfo::exists(first.filePath("dat/drelmdemo.db")));
    QVERIFY2(!QFileInfo::exists(first.filePath("dat/tolvdb.db")), "an unused business file");
    {
        Connection local("local");
        local.open(sqliteFile(first.filePath("dat/drelmdemo.db")));
        Query q(&local, "q");
        q.setSql("SELECT count(*) AS n FROM dd_rkmxbls");
        q.open();
        QCOMPARE(q.toInt("n"), 0);
    }
    const QString hash = initialPasswordHash(testServer(name));
    QVERIFY2(password::verifyPassword("1", hash), qPrintable(hash));

    QCOMPARE(run(server + QStringList{"--dir", second.path()}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("中已有本程序的业务表，原样保留")), qPrintable(output));
    QVERIFY(QFileInfo::exists(second.filePath("dat/drelmdemo.db")));
    QCOMPARE(initialPasswordHash(testServer(name)), hash);

    // Nothing left to do: says so and changes nothing.
    QCOMPARE(run(server + QStringList{"--dir", second.path()}, &output), 3);
    QVERIFY2(output.contains(QStringLiteral("已经存在，原样保留")), qPrintable(output));

    // The upgrade finds the server and the local database of this version complete.
    QCOMPARE(
        run(serverCommand("upgrade", admin, name) + QStringList{"--dir", second.path()}, &output),
        0);
    QCOMPARE(output.count(QStringLiteral("已是本版本的，不需要补建")), 2);

    dropServerDatabase(name);
}

// The same upgrade as the program's start, for whoever wants it done beforehand; it says what it
// added, and a second run finds nothing left.
void TestDbTool::upgradesTheFilesOfAnEarlierVersion()
{
    QTemporaryDir dir;
    QString output;
    QCOMPARE(run({"upgrade", "--dir", dir.path()}, &output), 4);
    QVERIFY2(output.contains(QStringLiteral("不存在；quenlor-db init 会建立它")),
             qPrintable(output));

    QCOMPARE(run({"init", "--dir", dir.path()}), 0);
    {
        Connection business("old");
        business.open(sqliteFile(dir.filePath("dat/tolvdb.db")));
        business.executeRaw("ALTER TABLE x_tyb DROP COLUMN sgdjh");
        // Ours, so switched to WAL once the upgrade has found that.
        business.executeRaw("PRAGMA journal_mode=DELETE");
        Connection local("oldlocal");
        local.open(sqliteFile(dir.filePath("dat/drelmdemo.db")));
        local.executeRaw("DROP TABLE dispatch_journal");
    }
    QCOMPARE(run({"upgrade", "--dir", dir.path()}, &output), 0);
    QVERIFY2(output.contains("ALTER TABLE x_tyb ADD COLUMN sgdjh"), qPrintable(output));
    QCOMPARE(readFile(dir.filePath("dat/tolvdb.db")).mid(18, 2), QByteArray("\x02\x02"));
    // A new table is told whole, every column on a line of its own.
    const QString journal = schema::statements(Engine::SQLite, schema::Database::Local)
                                .filter(QRegularExpression("^CREATE TABLE dispatch_journal "))
                                .value(0);
    const QStringList lines = journal.split('\n');
    QVERIFY(lines.size() > 3);
    const QStringList told = output.split('\n');
    const qsizetype at = told.indexOf("  " + lines.first());
    QVERIFY2(at >= 0, qPrintable(output));
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(told.value(at + i).trimmed(), lines.at(i) + (i + 1 < lines.size() ? "" : ";"));
    QCOMPARE(run({"upgrade", "--dir", dir.path()}, &output), 0);
    QCOMPARE(output.count(QStringLiteral("已是本版本的，不需要补建")), 2);
}

void TestDbTool::leavesTheFolderOfARunningProgramAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("installed");   // the folder's databases are there
    QTest::addColumn<QString>("computer"); // that wrote the lock; empty: this one, running
    QTest::addColumn<int>("status");       // while the folder is in use
    QTest::addColumn<int>("afterwards");   // once it is not; -1: not run again
    QTest::newRow("upgrade") << QStringList{"upgrade"} << true << QString() << 5 << 0;
    QTest::newRow("init, nothing there yet") << QStringList{"init"} << false << QString() << 5 << 0;
    // Refused before the server is even reached.
    QTest::newRow("upgrade of a server and this folder")
        << QStringList{"upgrade", "--engine", "postgres", "--host", "127.0.0.1", "--port", "1"}
        << true << QString() << 5 << -1;
    // An existing file is left alone by init anyway.
    QTest::newRow("init, files there") << QStringList{"init"} << true << QString() << 3 << 3;
    // A folder copied from another computer while the program ran there: the tool cannot ask
    // whether it still does, so it names the computer and the file to delete.
    QTest::newRow("upgrade, lock of another computer")
        << QStringList{"upgrade"} << true << "财务部-PC" << 5 << 0;
}

// A program running from the folder holds its local database; here the test holds it, as the
// program does, through the lock beside the file, or writes the lock file another computer left.
void TestDbTool::leavesTheFolderOfARunningProgramAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, installed);
    QFETCH(QString, computer);
    QFETCH(int, status);
    QFETCH(int, afterwards);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dat"));
    if (installed)
        QCOMPARE(run({"init", "--dir", dir.path()}), 0);
    QStringList files = QDir(dir.filePath("dat")).entryList(QDir::Files);
    files << "drelmdemo.db.lock";
    files.sort();
    const QByteArray local = readFile(dir.filePath("dat/drelmdemo.db"));
    const QByteArray business = readFile(dir.filePath("dat/tolvdb.db"));
    const QString lockFile = dir.filePath("dat/drelmdemo.db.lock");
    arguments << "--dir" << dir.path();
    {
        LocalDatabaseLock program(localDatabasePath(dir.path()));
        if (computer.isEmpty())
            QCOMPARE(program.tryLock(), LocalDatabaseLock::Taken);
        else
            writeFile(lockFile, "4242\nquenlor\n" + computer.toUtf8() + "\n0f1e2d3c4b5a\n");
        const QByteArray lock = readFile(lockFile);
        QString output;
        QCOMPARE(run(arguments, &output), status);
        if (status == 5 && computer.isEmpty())
            QVERIFY2(output.contains(QStringLiteral("程序正在文件夹"))
                         && output.contains("（进程 "
                                            + QString::number(QCoreApplication::applicationPid()))
                         && output.contains("请先退出程序，再运行 quenlor-db " + arguments.first()),
                     qPrintable(output));
        if (!computer.isEmpty())
            QVERIFY2(output.contains("另一台电脑“" + computer + "”")
                         && output.contains("请删除锁文件 " + QDir::toNativeSeparators(lockFile)
                                            + "，再运行 quenlor-db " + arguments.first()),
                     qPrintable(output));
        QCOMPARE(QDir(dir.filePath("dat")).entryList(QDir::Files), files);
        QCOMPARE(readFile(dir.filePath("dat/drelmdemo.db")), local);
        QCOMPARE(readFile(dir.filePath("dat/tolvdb.db")), business);
        QCOMPARE(readFile(lockFile), lock);
    }
    // Once the program has ended, or the lock file left behind is deleted, the same command goes
    // on.
    QFile::remove(lockFile);
    if (afterwards >= 0)
        QCOMPARE(run(arguments), afterwards);
}

// A server of the version before the field lengths gets their checks; the tool says which
// rows stored then break them (they stay as they are), and a second run finds nothing left.
void TestDbTool::upgradesAnEarlierServerAndCountsLongRows()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    const ConnectionParams admin = testServer("postgres");
    const QString name = newServerDatabase("quenlor_tool_upgrade");
    {
        Connection earlier("earlier");
        earlier.open(testServer(name));
        runScript(earlier, QUENLOR_FIXTURES "/schema/business-550fedc.postgres.sql");
    }
    QString output;
    QCOMPARE(run(serverCommand("upgrade", admin, name), &output), 0);
    for (const char *told :
         {"  ALTER TABLE x_tyb ADD CONSTRAINT x_tyb_bzfs_length CHECK (char_length(bzfs) <= 15) "
          "NOT VALID;\n",
          "  ALTER TABLE x_tyb ADD COLUMN row_version integer DEFAULT 0;\n",
          "  表 w_clxxb：早先保存的 1 行不合本次补上的检查",
          "  表 x_tyb：早先保存的 1 行不合本次补上的检查"})
        QVERIFY2(output.contains(QString::fromUtf8(told)), qPrintable(output));
    {
        Connection c("check");
        c.open(testServer(name));
        auto longRows = rowsOn(c, "SELECT count(*) AS n FROM x_tyb WHERE char_length(bzfs) > 15");
        QCOMPARE(longRows->toInt("n"), 1);
    }
    QCOMPARE(run(serverCommand("upgrade", admin, name), &output), 0);
    QVERIFY2(output.contains(QStringLiteral("已是本版本的，不需要补建"))
                 && !output.contains(QStringLiteral("不合本次补上的检查")),
             qPrintable(output));

    dropServerDatabase(name);
}

QTEST_GUILESS_MAIN(TestDbTool)
#include "tst_dbtool.moc"
