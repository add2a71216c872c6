#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "data/schemaupgrade.h"
#include "frame/formmain.h"
#include "frame/loginfm.h"
#include "frame/session.h"
#include "platform/password/passwordhash.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reporttemplate.h"
#include "platform/ui/application.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using schema::Database;

namespace {

// Runs the build's install step for one folder, as the build does; its exit code. `history`
// names the list of earlier shipped versions, if any.
int installShipped(const QString &source, const QString &target, const QString &history = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-DSOURCE=") + source,
                          QStringLiteral("-DTARGET=") + target};
    if (!history.isEmpty())
        arguments << QStringLiteral("-DHISTORY=") + history;
    arguments << QStringLiteral("-P") << QStringLiteral(QUENLOR_INSTALL_SHIPPED);
    process.start(QStringLiteral(QUENLOR_CMAKE), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (process.exitCode() != 0)
        qWarning("%s", process.readAll().constData());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString fixture(const char *name)
{
    return QStringLiteral(QUENLOR_FIXTURES "/schema/") + QLatin1String(name);
}

// A local database as the version before the dispatch journal made it, with a few rows.
void writeOldLocalFile(const QString &path, const QStringList &extra = {})
{
    QFile::remove(path);
    Connection old(QStringLiteral("old"));
    ConnectionParams params;
    params.file = path;
    params.mustExist = false;
    old.open(params);
    const QString script = QString::fromUtf8(readFile(fixture("local-before-journal.sql")));
    for (const QString &statement : schema::splitStatements(script) + extra)
        old.executeRaw(statement);
    execOn(old,
           "INSERT INTO dd_rkmxbls (ddbh, spmc, sl) VALUES (:ddbh, :spmc, 3)",
           {{"ddbh", "W0001"}, {"spmc", QStringLiteral("钢材")}});
    execOn(old, "INSERT INTO x_fhmxbls (djh, tydjh) VALUES ('F0001', 'T0001')");
}

// The business database as an earlier version left it: x_tyb without two of its columns (one of
// them money), dd_hkb missing with its indexes, and one index of x_tyb gone. x_tyb keeps a row.
void makeBusinessOld(Connection &connection)
{
    execOn(connection,
           "INSERT INTO x_tyb (djh, yfje, hwmc) VALUES ('T0001', 12.5, :hwmc)",
           {{"hwmc", QStringLiteral("水泥")}});
    connection.executeRaw("ALTER TABLE x_tyb DROP COLUMN sgdjh");
    connection.executeRaw("ALTER TABLE x_tyb DROP COLUMN dshk");
    connection.executeRaw("DROP TABLE dd_hkb");
    connection.executeRaw("DROP INDEX ix_x_tyb_drq");
}

QString schemaText(Connection &connection)
{
    auto rows = rowsOn(connection, "SELECT sql FROM sqlite_master ORDER BY name");
    return columnTexts(*rows, "sql").join('\n');
}

int count(Connection &connection, const QString &sql, const Values &values = {})
{
    auto rows = rowsOn(connection, sql, values);
    return int(rows->toInt("n"));
}

QStringList missing(Connection &connection, Database database)
{
    return schema::missingStatements(
        schema::parseSchema(schema::statements(connection.engine(), database)),
        schema::readSchema(connection));
}

// The business database on every engine, the local one on SQLite.
void addDatabaseRows()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("database");
    for (Engine engine : testEngines())
        QTest::newRow(qPrintable(engineName(engine) + "/business"))
            << int(engine) << int(Database::Business);
    QTest::newRow("sqlite/local") << int(Engine::SQLite) << int(Database::Local);
}

void attemptLogin(Tloginfm &dialog, const QString &server)
{
    dialog.Edit3->setText(server);
    dialog.Edit1->setText(QStringLiteral("admin"));
    dialog.Edit2->setText(QStringLiteral("1"));
    dialog.spSkinButton3->click();
}

// A business database as an earlier version's scripts made it, with rows.
QString earlierScript(const QString &name, Engine engine)
{
    return QStringLiteral(QUENLOR_FIXTURES "/schema/%1.%2.sql").arg(name, engineName(engine));
}

// The business database as an earlier version's scripts made it, with its rows
// (fixtures/schema/<name>.<engine>.sql), in place of the environment's; the initial operator's
// password is hashed as that version's setup stored it. The connection stays open.
void makeEarlierBusinessDatabase(Connection &server, const QString &name)
{
    if (server.engine() == Engine::PostgreSQL) {
        server.executeRaw("DROP SCHEMA public CASCADE");
        server.executeRaw("CREATE SCHEMA public");
    } else {
        ConnectionParams params = server.params();
        server.close();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(params.file + suffix);
        params.mustExist = false;
        server.open(params);
    }
    runScript(server, earlierScript(name, server.engine()));
    execOn(server,
           "UPDATE userk SET pd = :pd WHERE dm = 'admin'",
           {{"pd", password::hashPassword(schema::initialPassword)}});
}

QStringList linesOf(Connection &connection, const QString &sql)
{
    auto rows = rowsOn(connection, sql);
    return columnTexts(*rows, "line");
}

// The catalogue of the connection's schema as the engine describes it, one sorted line per
// relation, column, index and constraint.
QStringList catalogue(Connection &connection)
{
    QStringList lines;
    if (connection.engine() == Engine::PostgreSQL) {
        lines = linesOf(
            connection,
            "SELECT 'relation ' || c.relkind::text || ' ' || c.relname AS line FROM pg_class AS c"
            " JOIN pg_namespace AS n ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"
            " AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f')"
            " UNION ALL SELECT 'column ' || c.relname || '.' || a.attname || ' '"
            " || format_type(a.atttypid, a.atttypmod) || ' collate ' || coalesce(co.collname, '-')"
            " || ' not null ' || a.attnotnull::text || ' identity ' || a.attidentity::text"
            " || ' default ' || coalesce(pg_get_expr(d.adbin, d.adrelid), '-')"
            " FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid"
            " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
            " LEFT JOIN pg_attrdef AS d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
            " LEFT JOIN pg_collation AS co ON co.oid = a.attcollation"
            " WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.attnum > 0"
            " AND NOT a.attisdropped"
            " UNION ALL SELECT 'index ' || indexname || ' ' || indexdef FROM pg_indexes"
            " WHERE schemaname = current_schema()"
            " UNION ALL SELECT 'constraint ' || c.relname || '.' || con.conname || ' '"
            " || pg_get_constraintdef(con.oid) FROM pg_constraint AS con"
            " JOIN pg_class AS c ON c.oid = con.conrelid"
            " JOIN pg_namespace AS n ON n.oid = c.relnamespace WHERE n.nspname = current_schema()");
    } else {
        lines = linesOf(
            connection,
            "SELECT 'relation ' || type || ' ' || name AS line FROM sqlite_master"
            " WHERE type IN ('table', 'view')"
            " UNION ALL SELECT 'column ' || m.name || '.' || p.name || ' ' || p.type"
            " || ' not null ' || p.\"notnull\" || ' key ' || p.pk"
            " || ' default ' || coalesce(p.dflt_value, '-')"
            " FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'"
            " UNION ALL SELECT 'index ' || m.name || ' ON ' || m.tbl_name || ' unique '"
            " || l.\"unique\" || ' partial ' || l.partial || ' ('"
            " || (SELECT group_concat(x.name || ' ' || x.coll || ' ' || x.\"desc\", ', ')"
            " FROM (SELECT * FROM pragma_index_xinfo(m.name) WHERE key = 1 ORDER BY seqno) AS x)"
            " || ')' FROM sqlite_master AS m JOIN pragma_index_list(m.tbl_name) AS l"
            " ON l.name = m.name WHERE m.type = 'index'");
        // SQLite does not enforce a declared VARCHAR(n), whose affinity is that of TEXT, and
        // cannot change a column's declaration: a column made as TEXT before stays so.
        lines.replaceInStrings(QRegularExpression(R"(^(column \S+) VARCHAR\(\d+\) )"), "\\1 TEXT ");
        // Collations and named constraints are kept only in the statement that made the table.
        auto tables = rowsOn(connection, "SELECT sql FROM sqlite_master WHERE type = 'table'");
        static const QRegularExpression collation(QStringLiteral(R"(\bCOLLATE\s+(\w+))"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const schema::ShippedTable &table :
             schema::parseSchema(columnTexts(*tables, "sql")).tables) {
            for (const schema::ShippedColumn &column : table.columns)
                lines.append(QStringLiteral("collation %1.%2 %3")
                                 .arg(table.name,
                                      column.name,
                                      collation.match(column.declaration).captured(1).toUpper()));
            for (const schema::ShippedConstraint &constraint : table.constraints)
                lines.append(QStringLiteral("constraint %1.%2 %3")
                                 .arg(table.name, constraint.name, constraint.definition));
        }
    }
    lines.sort();
    return lines;
}

// A connection of its own to an empty place on the environment's engine: a schema of the test
// server's database, or a new SQLite file in the program folder.
std::unique_ptr<Connection> emptyDatabase(const TestEnvironment &env, const QString &name)
{
    auto connection = std::make_unique<Connection>(name);
    ConnectionParams params = dbhouse->adoacccon.params();
    if (env.engine() == Engine::PostgreSQL) {
        connection->open(params);
        connection->executeRaw("CREATE SCHEMA " + name);
        connection->executeRaw("SET search_path TO " + name);
    } else {
        params.file = QDir(env.programFolder()).filePath(name + ".db");
        params.mustExist = false;
        connection->open(params);
    }
    return connection;
}

// The catalogue of an upgraded database told apart from a new one's only by NOT VALID, which an
// added check or reference carries on PostgreSQL: the names of those, and the rest as it is.
QSet<QString> withoutNotValid(QStringList &catalogueLines)
{
    static const QRegularExpression notValidTail(
        QStringLiteral(R"(^constraint (\S+) .* NOT VALID$)"));
    QSet<QString> notValid;
    for (QString &line : catalogueLines) {
        if (const auto match = notValidTail.match(line); match.hasMatch()) {
            notValid.insert(match.captured(1));
            line.chop(QStringLiteral(" NOT VALID").size());
        }
    }
    catalogueLines.sort();
    return notValid;
}

// Every row of every table over the columns given per table, as text, sorted.
QStringList storedRows(Connection &connection, const QHash<QString, QSet<QString>> &columns)
{
    QStringList lines;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        QStringList names(it.value().begin(), it.value().end());
        names.sort();
        auto rows = rowsOn(connection,
                           QStringLiteral("SELECT %1 FROM %2").arg(names.join(", "), it.key()));
        for (rows->first(); !rows->eof(); rows->next()) {
            QStringList values{it.key()};
            for (const QString &name : names)
                values.append(rows->text(name));
            lines.append(values.join('|'));
        }
    }
    lines.sort();
    return lines;
}

// The names (table.constraint) of the named constraints a script declares.
QSet<QString> declaredConstraints(const QStringList &statements)
{
    QSet<QString> names;
    for (const schema::ShippedTable &table : schema::parseSchema(statements).tables) {
        for (const schema::ShippedConstraint &constraint : table.constraints)
            names.insert(table.name + '.' + constraint.name);
    }
    return names;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shippedFileInstall_data();
    void shippedFileInstall();
    void designerEditSurvivesARebuild();

    void scriptsSplitAtStatementEndsOnly_data();
    void scriptsSplitAtStatementEndsOnly();
    void scriptsReadAsTheEngineBuildsThem_data();
    void scriptsReadAsTheEngineBuildsThem();
    void constraintsOfAScript_data();
    void constraintsOfAScript();
    void upgradedDatabaseIsTheSameAsANewOne_data();
    void upgradedDatabaseIsTheSameAsANewOne();
    void oldLocalFileUpgradedAtStartUp();
    void oldBusinessDatabaseUpgradedAtLogin_data() { addEngineRows(); }
    void oldBusinessDatabaseUpgradedAtLogin();
    void failedUpgradeNamesTheDatabase_data();
    void failedUpgradeNamesTheDatabase();
    void failedSchemaReadIsAnOrdinaryDatabaseFailure();
    void everyFormOfANamedConstraintIsAdded_data();
    void everyFormOfANamedConstraintIsAdded();
    void twoWorkstationsUpgradeAtOnce_data();
    void twoWorkstationsUpgradeAtOnce();

private:
    std::unique_ptr<FakePrompter> m_prompter;
    int m_escapedBefore = 0;
};

void TestUpgrade::init()
{
    m_prompter = std::make_unique<FakePrompter>();
    m_escapedBefore = QuenlorApplication::escapedErrors();
    resetProgramTermination();
    setLoginEntry(nullptr);
    LoginSucceeded = false;
}

void TestUpgrade::cleanup()
{
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join('\n')));
    m_prompter.reset();
    resetProgramTermination();
}

enum class CopyBefore {
    Untouched,
    Changed,
    Deleted,
    OlderWithoutRecord,
    SameWithoutRecord,
    EarlierShippedWithoutRecord
};

void TestUpgrade::shippedFileInstall_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("kept");
    QTest::newRow("untouched since installed: updated") << int(CopyBefore::Untouched) << false;
    QTest::newRow("changed by the operator: kept") << int(CopyBefore::Changed) << true;
    QTest::newRow("deleted: shipped again") << int(CopyBefore::Deleted) << false;
    QTest::newRow("differs, no record: kept") << int(CopyBefore::OlderWithoutRecord) << true;
    QTest::newRow("same, no record: adopted") << int(CopyBefore::SameWithoutRecord) << false;
    QTest::newRow("an earlier shipped version, no record: updated")
        << int(CopyBefore::EarlierShippedWithoutRecord) << false;
}

// Three shipped versions in a row: whatever the copy held before the second build, an operator's
// file stays through every later build and ours follows each new version.
void TestUpgrade::shippedFileInstall()
{
    QFETCH(int, before);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString shipped = dir.filePath("shipped");
    const QString program = dir.filePath("program");
    QVERIFY(QDir().mkpath(shipped + "/sub"));
    const QString source = shipped + "/sub/运单.qrep";
    const QString copy = program + "/sub/运单.qrep";
    writeFile(source, "version 1");
    const QByteArray operatorText = "the operator's own";
    // What builds shipped before they kept a record: "version 0".
    const QString history = dir.filePath("history.sha256");
    writeFile(history,
              QCryptographicHash::hash("version 0", QCryptographicHash::Sha256).toHex()
                  + " sub/运单.qrep\n");
    switch (CopyBefore(before)) {
    case CopyBefore::Untouched:
        QCOMPARE(installShipped(shipped, program), 0);
        break;
    case CopyBefore::Changed:
        QCOMPARE(installShipped(shipped, program), 0);
        QCOMPARE(readFile(copy), QByteArray("version 1"));
        writeFile(copy, operatorText);
        break;
    case CopyBefore::Deleted:
        QCOMPARE(installShipped(shipped, program), 0);
        QVERIFY(QFile::remove(copy));
        break;
    case CopyBefore::OlderWithoutRecord:
        QVERIFY(QDir().mkpath(program + "/sub"));
        writeFile(copy, operatorText);
        break;
    case CopyBefore::SameWithoutRecord:
        // As every program folder was before builds kept a record.
        QVERIFY(QDir().mkpath(program + "/sub"));
        writeFile(copy, "version 1");
        QCOMPARE(installShipped(shipped, program), 0);
        break;
    case CopyBefore::EarlierShippedWithoutRecord:
        QVERIFY(QDir().mkpath(program + "/sub"));
        writeFile(copy, "version 0");
        break;
    }
    for (const QByteArray &version : {QByteArray("version 2"), QByteArray("version 3")}) {
        writeFile(source, version);
        QCOMPARE(installShipped(shipped, program, history), 0);
        QCOMPARE(readFile(copy), kept ? operatorText : version);
        // A build with nothing new changes nothing.
        QCOMPARE(installShipped(shipped, program, history), 0);
        QCOMPARE(readFile(copy), kept ? operatorText : version);
    }
    QCOMPARE(QDir(program + "/sub").entryList(QDir::Files), QStringList{"运单.qrep"});
}

// The report designer saves a template in the program folder; a rebuild that ships new templates
// keeps it and updates the one nobody touched. Deleting the copy brings the shipped one back.
void TestUpgrade::designerEditSurvivesARebuild()
{
    registerPrintDatasets(); // the designer checks the datasets a template names
    QTemporaryDir dir;
    const QString shipped = dir.filePath("report");
    const QString program = dir.filePath("bin/report");
    QVERIFY(QDir().mkpath(shipped));
    for (const char *name : {"sdgrk1.qrep", "sttz_tyd.qrep"})
        QVERIFY(
            QFile::copy(QStringLiteral(QUENLOR_SHIPPED_REPORTS "/") + name, shipped + "/" + name));
    QCOMPARE(installShipped(shipped, program), 0);

    const QString edited = program + "/sdgrk1.qrep";
    int itemsBefore = 0;
    {
        report::ReportDesigner designer(edited, nullptr);
        itemsBefore = designer.reportTemplate().bands.at(0).items.size();
        designer.select(0);
        designer.addItem(report::ItemType::Text);
        designer.findChild<QAction *>("saveAction")->trigger();
        QVERIFY(!designer.isModified());
    }
    const QByteArray saved = readFile(edited);
    QCOMPARE(report::ReportTemplate::load(edited).bands.at(0).items.size(), itemsBefore + 1);

    // The next version of both shipped templates.
    for (const char *name : {"sdgrk1.qrep", "sttz_tyd.qrep"}) {
        report::ReportTemplate newer = report::ReportTemplate::load(shipped + "/" + name);
        newer.title += QStringLiteral("（新）");
        newer.save(shipped + "/" + name);
    }
    QCOMPARE(installShipped(shipped, program), 0);
    QCOMPARE(readFile(edited), saved);
    QCOMPARE(readFile(program + "/sttz_tyd.qrep"), readFile(shipped + "/sttz_tyd.qrep"));

    QVERIFY(QFile::remove(edited));
    QCOMPARE(installShipped(shipped, program), 0);
    QCOMPARE(readFile(edited), readFile(shipped + "/sdgrk1.qrep"));
}

void TestUpgrade::scriptsSplitAtStatementEndsOnly_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("comment lines, blank lines, a comment after the end")
        << "-- head;\n\n  CREATE TABLE a (\n    x int\n  );  -- tail;\n\nSELECT 8;\n"
        << QStringList{"CREATE TABLE a (\nx int\n)", "SELECT 8"};
    QTest::newRow("a line comment ending in a semicolon")
        << "CREATE TABLE a (x int -- one;\n);\nCREATE INDEX i ON a (x);"
        << QStringList{"CREATE TABLE a (x int\n)", "CREATE INDEX i ON a (x)"};
    // A string keeps its lines as written, its blanks too.
    QTest::newRow("a string holding ; ) -- over two lines")
        << "INSERT INTO a VALUES ('x;\n  --y)'); SELECT 1"
        << QStringList{"INSERT INTO a VALUES ('x;\n  --y)')", "SELECT 1"};
    QTest::newRow("quoted names") << "CREATE TABLE \"a;b\" (\"c--\" int, `d;` int);SELECT 2"
                                  << QStringList{"CREATE TABLE \"a;b\" (\"c--\" int, `d;` int)",
                                                 "SELECT 2"};
    QTest::newRow("doubled quotes and a backslash escape")
        << "SELECT 'it''s;', E'it\\'s;';SELECT 3"
        << QStringList{"SELECT 'it''s;', E'it\\'s;'", "SELECT 3"};
    QTest::newRow("a dollar quote") << "CREATE FUNCTION f() RETURNS int AS $f$ SELECT 1; $f$ "
                                       "LANGUAGE sql;SELECT $1"
                                    << QStringList{"CREATE FUNCTION f() RETURNS int AS $f$ "
                                                   "SELECT 1; $f$ LANGUAGE sql",
                                                   "SELECT $1"};
    QTest::newRow("nested block comments")
        << "SELECT 1 /* a /* b; */ c; */ + 1;SELECT 5" << QStringList{"SELECT 1   + 1", "SELECT 5"};
    QTest::newRow("a trigger's body")
        << "CREATE TEMP TRIGGER tr AFTER INSERT ON a BEGIN\n"
           "UPDATE a SET x = CASE WHEN x > 0 THEN 1 END;\nDELETE FROM b;\nEND;\nSELECT 6"
        << QStringList{"CREATE TEMP TRIGGER tr AFTER INSERT ON a BEGIN\n"
                       "UPDATE a SET x = CASE WHEN x > 0 THEN 1 END;\nDELETE FROM b;\nEND",
                       "SELECT 6"};
    QTest::newRow("a column named begin opens no body")
        << "CREATE TABLE a (begin int, x int);SELECT 7"
        << QStringList{"CREATE TABLE a (begin int, x int)", "SELECT 7"};
}

// Statements end at a semicolon only where the engine ends them.
void TestUpgrade::scriptsSplitAtStatementEndsOnly()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(schema::splitStatements(script), statements);
}

void TestUpgrade::scriptsReadAsTheEngineBuildsThem_data()
{
    addDatabaseRows();
}

// What the upgrade reads from a script is what the engine makes of it: the same tables with the
// same columns, every index, and nothing missing in a new database.
void TestUpgrade::scriptsReadAsTheEngineBuildsThem()
{
    TestEnvironment env(currentEngine());
    QFETCH(int, database);
    Connection &connection
        = Database(database) == Database::Local ? dbhouse->bdado : dbhouse->adoacccon;
    const schema::ShippedSchema shipped
        = schema::parseSchema(schema::statements(connection.engine(), Database(database)));
    const schema::LiveSchema live = schema::readSchema(connection);

    QSet<QString> tables(live.columns.keyBegin(), live.columns.keyEnd());
    tables.remove("sqlite_sequence");
    QSet<QString> shippedTables;
    for (const schema::ShippedTable &table : shipped.tables) {
        shippedTables.insert(table.name);
        QSet<QString> columns;
        for (const schema::ShippedColumn &column : table.columns)
            columns.insert(column.name);
        QCOMPARE(columns, live.columns.value(table.name));
    }
    QCOMPARE(shippedTables, tables);
    QVERIFY(!shipped.indexes.isEmpty() || Database(database) == Database::Local);
    for (const schema::ShippedIndex &index : shipped.indexes)
        QVERIFY2(live.indexes.contains(index.name), qPrintable(index.name));
    // Every constraint but a table's primary key is named in the script, so that an upgrade can
    // tell whether a database holds it.
    if (connection.engine() == Engine::PostgreSQL) {
        auto held
            = rowsOn(connection,
                     "SELECT c.relname || '.' || con.conname AS name FROM pg_constraint AS con"
                     " JOIN pg_class AS c ON c.oid = con.conrelid"
                     " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
                     " WHERE n.nspname = current_schema() AND con.contype <> 'p'");
        const QStringList names = columnTexts(*held, "name");
        QCOMPARE(declaredConstraints(schema::statements(connection.engine(), Database(database))),
                 QSet<QString>(names.begin(), names.end()));
    }
    QCOMPARE(schema::missingStatements(shipped, live), QStringList());
}

void TestUpgrade::constraintsOfAScript_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");     // what the database holds
    QTest::addColumn<QStringList>("constraints"); // likewise
    QTest::addColumn<bool>("takesConstraints");
    QTest::addColumn<QStringList>("added");
    const QString lengthCheck = "CREATE TABLE t (\n"
                                "iid integer primary key,\n"
                                "a citext DEFAULT '' CONSTRAINT t_a_length CHECK "
                                "(char_length(a) <= 5)\n)";
    QTest::newRow("a column's check binds new writes only")
        << lengthCheck << QStringList{"iid", "a"} << QStringList{"t_pkey"} << true
        << QStringList{"ALTER TABLE t ADD CONSTRAINT t_a_length CHECK (char_length(a) <= 5) NOT "
                       "VALID"};
    QTest::newRow("held already") << lengthCheck << QStringList{"iid", "a"}
                                  << QStringList{"t_pkey", "t_a_length"} << true << QStringList{};
    QTest::newRow("a new column brings its check, valid")
        << lengthCheck << QStringList{"iid"} << QStringList{} << true
        << QStringList{"ALTER TABLE t ADD COLUMN a citext DEFAULT '' CONSTRAINT t_a_length CHECK "
                       "(char_length(a) <= 5)"};
    QTest::newRow("an engine that takes none")
        << lengthCheck << QStringList{"iid", "a"} << QStringList{} << false << QStringList{};
    QTest::newRow("the table's own, comments and quotes")
        << QString("CREATE TABLE t (\n"
                   "iid integer,\n"
                   "a integer, -- a comment, CONSTRAINT none CHECK (a > 0)\n"
                   "b text DEFAULT 'x, CONSTRAINT y CHECK (0)' CONSTRAINT t_b_empty CHECK (b <> '')"
                   " CONSTRAINT t_b_length CHECK (char_length(b) <= 9),\n"
                   "CONSTRAINT t_a_b CHECK (a <= char_length(b)),\n"
                   "CONSTRAINT t_a_unique UNIQUE (a),\n"
                   "PRIMARY KEY (iid)\n)")
        << QStringList{"iid", "a", "b"} << QStringList{} << true
        << QStringList{"ALTER TABLE t ADD CONSTRAINT t_b_empty CHECK (b <> '') NOT VALID",
                       "ALTER TABLE t ADD CONSTRAINT t_b_length CHECK (char_length(b) <= 9) NOT "
                       "VALID",
                       "ALTER TABLE t ADD CONSTRAINT t_a_b CHECK (a <= char_length(b)) NOT VALID",
                       "ALTER TABLE t ADD CONSTRAINT t_a_unique UNIQUE (a)"};
    QTest::newRow("a column's key, reference and default")
        << QString(
               "CREATE TABLE t (\n"
               "iid integer CONSTRAINT t_key PRIMARY KEY,\n"
               "u integer CONSTRAINT t_u_unique UNIQUE,\n"
               "r integer NOT NULL CONSTRAINT t_r_parent REFERENCES p (iid) ON DELETE CASCADE,\n"
               "d text CONSTRAINT t_d_default DEFAULT ''\n)")
        << QStringList{"iid", "u", "r", "d"} << QStringList{} << true
        << QStringList{"ALTER TABLE t ADD CONSTRAINT t_key PRIMARY KEY (iid)",
                       "ALTER TABLE t ADD CONSTRAINT t_u_unique UNIQUE (u)",
                       "ALTER TABLE t ADD CONSTRAINT t_r_parent FOREIGN KEY (r) REFERENCES p (iid) "
                       "ON DELETE CASCADE NOT VALID"};
}

// Constraints are read from the script whatever it declares, by the column or by the table:
// a new one in a script needs no upgrade code of its own.
void TestUpgrade::constraintsOfAScript()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, constraints);
    QFETCH(bool, takesConstraints);
    QFETCH(QStringList, added);
    schema::LiveSchema live;
    live.columns.insert("t", QSet<QString>(columns.begin(), columns.end()));
    live.constraints.insert("t", QSet<QString>(constraints.begin(), constraints.end()));
    live.takesConstraints = takesConstraints;
    QCOMPARE(schema::missingStatements(schema::parseSchema({table}), live), added);
}

// A local file made before the dispatch journal existed: the start adds the journal and keeps the
// scratch rows, and the file is then as a new one; a second start changes nothing.
void TestUpgrade::oldLocalFileUpgradedAtStartUp()
{
    TestEnvironment env(Engine::SQLite, false);
    const QString path = QDir(env.programFolder()).filePath("dat/drelmdemo.db");
    writeOldLocalFile(path);
    {
        TFormmain main;
        main.show();
        main.Timer1->stop();
        QCOMPARE(m_prompter->texts(), QStringList());
        QVERIFY(!programTerminating());
    }
    Connection &local = dbhouse->bdado;
    QVERIFY(local.isOpen());
    QCOMPARE(missing(local, Database::Local), QStringList());
    auto lines = rowsOn(local, "SELECT ddbh, spmc, sl FROM dd_rkmxbls");
    QCOMPARE(lines->recordCount(), 1);
    QCOMPARE(lines->text("spmc"), QStringLiteral("钢材"));
    QCOMPARE(lines->toFloat("sl"), 3.0);
    QCOMPARE(count(local, "SELECT count(*) AS n FROM x_fhmxbls WHERE tydjh = 'T0001'"), 1);
    // The journal as declared: text compares without regard to case.
    QVERIFY_SQL(execOn(local, "INSERT INTO dispatch_journal (djh, tydjh) VALUES ('f1', 't1')"));
    QCOMPARE(count(local, "SELECT count(*) AS n FROM dispatch_journal WHERE tydjh = 'T1'"), 1);

    // As a new local database.
    {
        const QString newFile = QDir(env.programFolder()).filePath("dat/new.db");
        schema::createSqliteFile(newFile, Database::Local);
        Connection made("made");
        ConnectionParams params;
        params.file = newFile;
        made.open(params);
        QCOMPARE(catalogue(local), catalogue(made));
    }

    const QString upgraded = schemaText(local);
    QVERIFY_SQL(dbhouse->openLocal());
    QCOMPARE(schema::upgrade(dbhouse->bdado, Database::Local).statements, QStringList());
    QCOMPARE(schemaText(dbhouse->bdado), upgraded);
    QCOMPARE(count(dbhouse->bdado, "SELECT count(*) AS n FROM dispatch_journal"), 1);
}

// An old business database gets its missing columns with their declared types and defaults,
// its missing table with the table's indexes, and its missing index, when the login opens it.
void TestUpgrade::oldBusinessDatabaseUpgradedAtLogin()
{
    TestEnvironment env(currentEngine());
    makeBusinessOld(dbhouse->adoacccon);
    dbhouse->adoacccon.close();
    {
        TFormmain main;
        Tloginfm dialog(&main);
        dialog.show();
        attemptLogin(dialog, env.serverName());
        QCOMPARE(m_prompter->texts(), QStringList());
        QVERIFY(LoginSucceeded);
    }
    Connection &server = dbhouse->adoacccon;
    QCOMPARE(missing(server, Database::Business), QStringList());
    QVERIFY(schema::readSchema(server).indexes.contains("ix_x_tyb_drq"));

    auto waybill = rowsOn(server, "SELECT djh, hwmc, yfje, sgdjh, dshk FROM x_tyb");
    QCOMPARE(waybill->recordCount(), 1);
    QCOMPARE(waybill->text("hwmc"), QStringLiteral("水泥"));
    QCOMPARE(waybill->toFloat("yfje"), 12.5);
    QCOMPARE(waybill->value("sgdjh"), QVariant(QString())); // its default, not NULL
    QCOMPARE(waybill->toFloat("dshk"), 0.0);
    QVERIFY(!waybill->value("dshk").isNull());
    // Money to the cent and text without regard to case, as the script declares them.
    QVERIFY_SQL(execOn(server, "UPDATE x_tyb SET sgdjh = 'Ab-1', dshk = 1.005"));
    QCOMPARE(count(server, "SELECT count(*) AS n FROM x_tyb WHERE sgdjh = 'AB-1'"), 1);
    if (env.engine() == Engine::PostgreSQL)
        QCOMPARE(count(server, "SELECT count(*) AS n FROM x_tyb WHERE dshk = 1.01"), 1);
    // dd_hkb came back with its unique receipt number.
    QVERIFY_SQL(execOn(server, "INSERT INTO dd_hkb (zddh) VALUES ('S1')"));
    QVERIFY_EXCEPTION_THROWN(execOn(server, "INSERT INTO dd_hkb (zddh) VALUES ('S1')"),
                             DatabaseError);

    // The next start finds nothing to add.
    QVERIFY_SQL(dbhouse->openServer(env.serverName()));
    QCOMPARE(schema::upgrade(server, Database::Business).statements, QStringList());
}

void TestUpgrade::upgradedDatabaseIsTheSameAsANewOne_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("rowsOutsideChecks"); // told at the login, on PostgreSQL
    forEachEngine([](auto row) {
        row("before the field lengths")
            << "business-550fedc" << QStringList{"表 w_clxxb：1 行", "表 x_tyb：1 行"};
        row("before the document versions") << "business-427311e" << QStringList{};
    });
}

// A business database of an earlier version, upgraded by the login, has the catalogue of a new
// one: the same tables, columns with their types and defaults, indexes and constraints. Its
// rows are kept as they were; those longer than today's lengths stay readable, are counted for
// the operator, and only new writes must keep within the checks.
void TestUpgrade::upgradedDatabaseIsTheSameAsANewOne()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, rowsOutsideChecks);
    TestEnvironment env(currentEngine());
    const bool postgres = env.engine() == Engine::PostgreSQL;
    Connection &server = dbhouse->adoacccon;
    const QStringList fresh = catalogue(server);
    makeEarlierBusinessDatabase(server, fixture);
    const QHash<QString, QSet<QString>> earlierColumns = schema::readSchema(server).columns;
    const QStringList earlierRows = storedRows(server, earlierColumns);
    const QStringList earlierStatements = schema::splitStatements(
        QString::fromUtf8(readFile(earlierScript(fixture, env.engine()))));
    server.close();
    {
        TFormmain main;
        Tloginfm dialog(&main);
        dialog.show();
        attemptLogin(dialog, env.serverName());
        QVERIFY(LoginSucceeded);
    }
    // SQLite does not enforce a declared length, so there it gets no check and tells nothing.
    if (postgres && !rowsOutsideChecks.isEmpty()) {
        QCOMPARE(m_prompter->boxes.size(), 1);
        const QString notice = m_prompter->lastText();
        for (const QString &line : rowsOutsideChecks)
            QVERIFY2(notice.contains(line), qPrintable(notice));
        QVERIFY2(notice.contains(GlobalSettings->database.database), qPrintable(notice));
    } else {
        QCOMPARE(m_prompter->texts(), QStringList());
    }

    QStringList upgraded = catalogue(server);
    // The difference an upgrade must leave on PostgreSQL, told apart: a check added to a table
    // with rows binds new writes only (NOT VALID).
    const QSet<QString> notValid = withoutNotValid(upgraded);
    QCOMPARE(upgraded, fresh);
    const QSet<QString> checksAdded
        = declaredConstraints(schema::statements(env.engine(), Database::Business))
          - declaredConstraints(earlierStatements);
    QCOMPARE(notValid, postgres ? checksAdded : QSet<QString>());
    // The document headers got their version and who saved them last.
    for (const char *header : {"dd_ckhzb", "x_tyb", "x_fhhzb"}) {
        for (const char *column : {"row_version", "saved_by", "saved_at"})
            QVERIFY2(upgraded.filter(QStringLiteral("column %1.%2 ").arg(header, column)).size()
                         == 1,
                     column);
    }

    QCOMPARE(storedRows(server, earlierColumns), earlierRows);
    if (postgres && !rowsOutsideChecks.isEmpty()) {
        // As a new database: a packing of 19 characters is refused.
        QVERIFY_EXCEPTION_THROWN(execOn(server,
                                        "INSERT INTO x_tyb (djh, bzfs) VALUES ('T9', :bzfs)",
                                        {{"bzfs", QString(19, QChar(0x5305))}}),
                                 DatabaseError);
        // A long row stored earlier is saved again only once it keeps within the checks.
        const QString update
            = "UPDATE x_tyb SET js = 2, hwmc = left(hwmc, :hwmc), bzfs = left(bzfs, :bzfs)"
              " WHERE djh = 'TY2612010010003'";
        QVERIFY_EXCEPTION_THROWN(execOn(server, update, {{"hwmc", 15}, {"bzfs", 19}}),
                                 DatabaseError);
        QVERIFY_SQL(execOn(server, update, {{"hwmc", 15}, {"bzfs", 15}}));
    }
}

void TestUpgrade::failedUpgradeNamesTheDatabase_data()
{
    addDatabaseRows();
}

// A view where the script wants a table: the start tells which database and what the driver
// said, instead of a bare "bddata error" or a connection message, and goes no further.
void TestUpgrade::failedUpgradeNamesTheDatabase()
{
    QFETCH(int, database);
    TestEnvironment env(currentEngine(), false);
    TFormmain main;
    QString name;
    if (Database(database) == Database::Local) {
        name = QDir::toNativeSeparators(QDir(env.programFolder()).filePath("dat/drelmdemo.db"));
        writeOldLocalFile(name, {"CREATE VIEW dispatch_journal AS SELECT 1 AS iid"});
        main.show();
        QVERIFY(!dbhouse->bdado.isOpen());
    } else {
        dbhouse->openServer(env.serverName());
        dbhouse->adoacccon.executeRaw("DROP TABLE dd_hkb");
        dbhouse->adoacccon.executeRaw("CREATE VIEW dd_hkb AS SELECT 1 AS iid");
        dbhouse->adoacccon.close();
        name = env.engine() == Engine::SQLite
                   ? QDir::toNativeSeparators(QDir(env.programFolder()).filePath("dat/tolvdb.db"))
                   : GlobalSettings->database.database;
        Tloginfm dialog(&main);
        dialog.show();
        attemptLogin(dialog, env.serverName());
        QVERIFY(!LoginSucceeded);
        QVERIFY(!dbhouse->adoacccon.isOpen());
    }
    QCOMPARE(m_prompter->boxes.size(), 1);
    const QString text = m_prompter->lastText();
    const QString table = Database(database) == Database::Local ? "dispatch_journal" : "dd_hkb";
    QVERIFY2(text.contains(name) && text.contains("缺少本版本需要的表或列")
                 && text.contains("already exists") && text.contains(table),
             qPrintable(text));
    QVERIFY(programTerminating());
}

// A failure while only reading what the database holds (here a statement timeout behind another
// workstation's lock on a catalog) is told as any other database failure: nothing was found
// missing and nothing was tried, so the login does not blame the schema.
void TestUpgrade::failedSchemaReadIsAnOrdinaryDatabaseFailure()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    const ConnectionParams params = dbhouse->adoacccon.params();
    dbhouse->adoacccon.close();
    OverlappingTransaction other(
        params,
        [](Connection &connection) {
            connection.executeRaw("LOCK TABLE pg_constraint IN ACCESS EXCLUSIVE MODE");
        },
        5000);
    // The login's own connection gives up on a statement after 300 ms.
    qputenv("PGOPTIONS", "-c statement_timeout=300");
    {
        TFormmain main;
        Tloginfm dialog(&main);
        dialog.show();
        attemptLogin(dialog, env.serverName());
    }
    qunsetenv("PGOPTIONS");
    QVERIFY(!LoginSucceeded);
    QVERIFY(other.finish());
    QCOMPARE(other.error(), QString());
    QCOMPARE(m_prompter->boxes.size(), 1);
    const QStringList lines = m_prompter->lastText().split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("数据库报告出错，这一步没有完成。"));
    QVERIFY2(lines.last().startsWith(QStringLiteral("（"))
                 && lines.last().contains("canceling statement due to statement timeout"),
             qPrintable(m_prompter->lastText()));
    QVERIFY2(!m_prompter->lastText().contains(QStringLiteral("缺少本版本需要的表或列")),
             qPrintable(m_prompter->lastText()));
    QVERIFY(programTerminating());
}

// A script of a parent table and a table t to which %1 adds the form under test (a column, maybe
// with a constraint of the table); comments and strings around it hold what ends nothing.
const char *const constraintFormScript
    = "-- The parent a reference names; its default holds what ends nothing: ';', ')' and '--'\n"
      "CREATE TABLE p (\n"
      "    iid integer PRIMARY KEY, -- its key; not the end\n"
      "    code text DEFAULT 'a;b)--c' /* nor this; */\n"
      ");\n"
      "CREATE TABLE t (\n"
      "    iid integer PRIMARY KEY,\n"
      "    k integer DEFAULT 5%1\n"
      ");\n"
      "CREATE INDEX ix_t_k ON t (k); -- the last; of them\n";

void TestUpgrade::everyFormOfANamedConstraintIsAdded_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("form");
    // On PostgreSQL the earlier table has the column without the constraint; SQLite cannot add a
    // constraint to a table it holds, so there the earlier table lacks the column.
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QVariant>("storedBefore"); // breaks the constraint (PostgreSQL); null: none
    QTest::addColumn<QVariant>("refused");      // a new write the constraint refuses
    QTest::addColumn<bool>("counted");          // a check the stored row breaks
    for (Engine engine : testEngines()) {
        const bool postgres = engine == Engine::PostgreSQL;
        const auto row = [&](const char *name, bool everyEngine) -> QTestData * {
            if (!everyEngine && !postgres)
                return nullptr;
            return &(QTest::newRow(qPrintable(engineName(engine) + "/" + name)) << int(engine));
        };
        if (auto *r = row("check, then NOT NULL and DEFAULT", true))
            *r << "a text CONSTRAINT t_a_length CHECK (length(a) <= 5) NOT NULL DEFAULT ''"
               << "a text NOT NULL DEFAULT ''" << QVariant("toolong") << QVariant("sixsix")
               << postgres;
        if (auto *r = row("check, then DEFAULT and a comment ending in a semicolon", true))
            *r << "a text CONSTRAINT t_a_length CHECK (length(a) <= 5) DEFAULT 'x' -- five;"
               << "a text DEFAULT 'x'" << QVariant("toolong") << QVariant("sixsix") << postgres;
        if (auto *r = row("check, then an unnamed reference", true))
            *r << "a integer CONSTRAINT t_a_positive CHECK (a > 0) REFERENCES p (iid)"
               << "a integer REFERENCES p (iid)" << QVariant(-1) << QVariant(-1) << postgres;
        // SQLite adds a referencing column only with NULL as its default.
        if (auto *r = row("reference with an action, then NOT NULL and DEFAULT", false))
            *r << "a integer CONSTRAINT t_a_parent REFERENCES p (iid) ON UPDATE CASCADE NOT NULL "
                  "DEFAULT 1"
               << "a integer NOT NULL DEFAULT 1" << QVariant(99) << QVariant(98) << false;
        if (auto *r = row("quoted name", true))
            *r << R"(a text CONSTRAINT "T_a ""length""" CHECK (length(a) <= 5))"
               << "a text" << QVariant("toolong") << QVariant("sixsix") << postgres;
        if (auto *r = row("check with nested parentheses, commas and strings", true))
            *r << "a text CONSTRAINT t_a_form CHECK (a IN ('x', 'y,z', ')', ';') "
                  "OR (length(coalesce(a, '')) > 6 AND a LIKE '%--%'))"
               << "a text" << QVariant("w") << QVariant("v") << postgres;
        if (auto *r = row("strings holding ; ) and --", true))
            *r << "a text DEFAULT ';)--' CONSTRAINT t_a_text CHECK (a <> 'no;)--') NOT NULL"
               << "a text DEFAULT ';)--' NOT NULL" << QVariant("no;)--") << QVariant("no;)--")
               << postgres;
        if (auto *r = row("block comments", true))
            *r << "a text /* a; b) CONSTRAINT x CHECK (0) */ CONSTRAINT t_a_length CHECK "
                  "/* five; */ (length(a) <= 5)"
               << "a text" << QVariant("toolong") << QVariant("sixsix") << postgres;
        if (auto *r = row("the table's own check, after a comment", false))
            *r << "a text,\n    -- a and k together;\n    CONSTRAINT t_a_k CHECK (length(a) <= k)"
               << "a text" << QVariant("toolong") << QVariant("sixsix") << true;
        if (auto *r = row("unique, then DEFAULT", false))
            *r << "a text CONSTRAINT t_a_unique UNIQUE DEFAULT ''"
               << "a text DEFAULT ''" << QVariant("one") << QVariant("one") << false;
        if (auto *r = row("the table's own reference with actions", false))
            *r << "a integer,\n    CONSTRAINT t_a_parent FOREIGN KEY (a) REFERENCES p (iid) MATCH "
                  "SIMPLE ON DELETE SET NULL ON UPDATE CASCADE"
               << "a integer" << QVariant(99) << QVariant(98) << false;
    }
}

// Whatever form the script gives a named constraint, a database made without it is upgraded to
// the same as a new one: the constraint binds new writes, and a row stored before that breaks it
// stays as it is, readable, and counted where it breaks a check.
void TestUpgrade::everyFormOfANamedConstraintIsAdded()
{
    QFETCH(QString, form);
    QFETCH(QString, earlier);
    QFETCH(QVariant, storedBefore);
    QFETCH(QVariant, refused);
    QFETCH(bool, counted);
    TestEnvironment env(currentEngine());
    const bool postgres = env.engine() == Engine::PostgreSQL;
    const QString script = QString::fromUtf8(constraintFormScript).arg(",\n    " + form);
    const QStringList statements = schema::splitStatements(script);
    QCOMPARE(statements.size(), 3);

    auto made = emptyDatabase(env, "made");
    QVERIFY_SQL(schema::executeStatements(*made, statements));
    auto upgraded = emptyDatabase(env, "upgraded");
    const QString earlierScript
        = QString::fromUtf8(constraintFormScript).arg(postgres ? ",\n    " + earlier : QString());
    QVERIFY_SQL(schema::executeStatements(*upgraded, schema::splitStatements(earlierScript)));
    QVERIFY_SQL(execOn(*upgraded, "INSERT INTO p (iid) VALUES (-1), (1)"));
    if (postgres)
        QVERIFY_SQL(
            execOn(*upgraded, "INSERT INTO t (iid, a) VALUES (1, :a)", {{"a", storedBefore}}));
    else
        QVERIFY_SQL(execOn(*upgraded, "INSERT INTO t (iid) VALUES (1)"));

    schema::UpgradeResult result;
    QVERIFY_SQL(result = schema::upgrade(*upgraded, Database::Business, statements));
    QCOMPARE(result.statements.size(), 1);
    QCOMPARE(result.rowsOutsideChecks.value("t"), counted ? 1 : 0);
    // PostgreSQL names an index's table with its schema, which differs here by design.
    static const QRegularExpression schemaOfTable(QStringLiteral(R"( ON (made|upgraded)\.)"));
    QStringList upgradedCatalogue = catalogue(*upgraded).replaceInStrings(schemaOfTable, " ON ");
    const QSet<QString> notValid = withoutNotValid(upgradedCatalogue);
    QCOMPARE(upgradedCatalogue, catalogue(*made).replaceInStrings(schemaOfTable, " ON "));
    QCOMPARE(notValid.size(), postgres && !result.statements.first().contains("UNIQUE") ? 1 : 0);
    QCOMPARE(schema::upgrade(*upgraded, Database::Business, statements).statements, QStringList());

    auto stored = rowsOn(*upgraded, "SELECT a FROM t WHERE iid = 1");
    QCOMPARE(stored->recordCount(), 1);
    if (postgres)
        QCOMPARE(stored->text("a"), storedBefore.toString());
    QVERIFY_EXCEPTION_THROWN(
        execOn(*upgraded, "INSERT INTO t (iid, a) VALUES (2, :a)", {{"a", refused}}),
        DatabaseError);
}

enum class Rival { Upgrades, AddsAll, AddsPartInItsTurn, AddsPart };

void TestUpgrade::twoWorkstationsUpgradeAtOnce_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("rival");
    forEachEngine([](auto row) {
        row("rival upgrades too") << int(Rival::Upgrades);
        row("rival adds it all without the turn") << int(Rival::AddsAll);
        row("an earlier version adds part in its turn") << int(Rival::AddsPartInItsTurn);
        row("rival adds part without the turn") << int(Rival::AddsPart);
    });
}

// Between this start's first look and its turn another workstation adds what was missing, all
// of it or part (two columns and a check): this start waits for it, adds exactly the rest, and
// does not fail on what the other added.
void TestUpgrade::twoWorkstationsUpgradeAtOnce()
{
    QFETCH(int, rival);
    TestEnvironment env(currentEngine());
    Connection &server = dbhouse->adoacccon;
    makeEarlierBusinessDatabase(server, "business-550fedc");
    const QStringList before = missing(server, Database::Business);
    QStringList part;
    for (const QString &statement : before) {
        if (statement.startsWith("ALTER TABLE x_tyb ADD COLUMN row_version")
            || statement.startsWith("ALTER TABLE dd_ckhzb ADD COLUMN saved_by")
            || statement.startsWith("ALTER TABLE x_bzfsb ADD CONSTRAINT"))
            part.append(statement);
    }
    QCOMPARE(part.size(), env.engine() == Engine::PostgreSQL ? 3 : 2);
    const QStringList rivals
        = Rival(rival) == Rival::AddsPart || Rival(rival) == Rival::AddsPartInItsTurn ? part
                                                                                      : before;

    OverlappingTransaction other(server.params(), [&](Connection &connection) {
        if (Rival(rival) == Rival::Upgrades) {
            schema::upgrade(connection, Database::Business);
            return;
        }
        if (Rival(rival) == Rival::AddsPartInItsTurn)
            schema::takeUpgradeTurn(connection);
        for (const QString &statement : rivals)
            connection.executeRaw(statement);
    });
    schema::UpgradeResult added;
    QVERIFY_SQL(added = schema::upgrade(server, Database::Business));
    QVERIFY(other.finish());
    QCOMPARE(other.error(), QString());
    QStringList rest = before;
    for (const QString &statement : rivals)
        rest.removeOne(statement);
    QCOMPARE(added.statements, rest);
    QCOMPARE(missing(server, Database::Business), QStringList());
    // The rows stored earlier are counted by whichever start added the checks on their tables.
    if (env.engine() == Engine::PostgreSQL && !rest.isEmpty())
        QCOMPARE(added.rowsOutsideChecks, (QMap<QString, qint64>{{"w_clxxb", 1}, {"x_tyb", 1}}));
    else
        QCOMPARE(added.rowsOutsideChecks, (QMap<QString, qint64>{}));
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_upgrade.moc"
