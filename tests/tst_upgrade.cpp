#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "data/schemaupgrade.h"
#include "frame/formmain.h"
#include "frame/loginfm.h"
#include "frame/session.h"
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

    void scriptsReadAsTheEngineBuildsThem_data();
    void scriptsReadAsTheEngineBuildsThem();
    void oldLocalFileUpgradedAtStartUp();
    void oldBusinessDatabaseUpgradedAtLogin_data() { addEngineRows(); }
    void oldBusinessDatabaseUpgradedAtLogin();
    void failedUpgradeNamesTheDatabase_data();
    void failedUpgradeNamesTheDatabase();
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
    QCOMPARE(schema::missingStatements(shipped, live), QStringList());
}

// A local file made before the dispatch journal existed: the start adds the journal and keeps the
// scratch rows; a second start changes nothing.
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

    const QString upgraded = schemaText(local);
    QVERIFY_SQL(dbhouse->openLocal());
    QCOMPARE(schema::upgrade(dbhouse->bdado, Database::Local), QStringList());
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
    QCOMPARE(schema::upgrade(server, Database::Business), QStringList());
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

void TestUpgrade::twoWorkstationsUpgradeAtOnce_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("rivalTakesTurn");
    forEachEngine([](auto row) {
        row("rival upgrades too") << true;
        row("rival adds the column alone") << false;
    });
}

// Another workstation adds the column while this one starts: this start waits for it, finds
// nothing left to add, and goes on without an error.
void TestUpgrade::twoWorkstationsUpgradeAtOnce()
{
    QFETCH(bool, rivalTakesTurn);
    TestEnvironment env(currentEngine());
    dbhouse->adoacccon.executeRaw("ALTER TABLE x_tyb DROP COLUMN sgdjh");
    QCOMPARE(missing(dbhouse->adoacccon, Database::Business).size(), 1);

    OverlappingTransaction rival(dbhouse->adoacccon.params(), [&](Connection &connection) {
        if (rivalTakesTurn) {
            schema::upgrade(connection, Database::Business);
        } else {
            for (const QString &statement : missing(connection, Database::Business))
                connection.executeRaw(statement);
        }
    });
    QStringList added{"not run"};
    QVERIFY_SQL(added = schema::upgrade(dbhouse->adoacccon, Database::Business));
    QVERIFY(rival.finish());
    QCOMPARE(rival.error(), QString());
    QCOMPARE(added, QStringList());
    QCOMPARE(missing(dbhouse->adoacccon, Database::Business), QStringList());
    QVERIFY_SQL(execOn(dbhouse->adoacccon, "UPDATE x_tyb SET sgdjh = 'x'"));
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_upgrade.moc"
