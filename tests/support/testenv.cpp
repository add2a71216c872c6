/*
 * Builds a throw-away database setup for each test: a temporary program folder with settings, a
 * local SQLite database, and a business database on SQLite or on a fresh PostgreSQL database. It
 * then replaces the globals GlobalSettings and dbhouse, and the destructor deletes both and drops
 * the PostgreSQL database. Free functions add engine rows to data-driven tests and supply helpers
 * that act as another workstation. OverlappingTransaction holds a transaction open in a second
 * thread so a test can collide with it.
 */
#include "support/testenv.h"

#include "common/documentversion.h"
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "freight/dispatchprint.h"
#include "freight/waybillprint.h"
#include "logistics/printbuffers.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "settings/globalsettings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Numbers the PostgreSQL databases within this process, so two environments never share a name.
static QAtomicInt databaseCounter;

// Connects to the postgres database of the server named by QUENLOR_TEST_PGHOST; the port is 0 when
// QUENLOR_TEST_PGPORT is unset or not a number.
static ConnectionParams adminParams()
{
    ConnectionParams params;
    params.engine = Engine::PostgreSQL;
    params.host = qEnvironmentVariable("QUENLOR_TEST_PGHOST");
    params.port = qEnvironmentVariableIntValue("QUENLOR_TEST_PGPORT");
    params.user = qEnvironmentVariable("QUENLOR_TEST_PGUSER", QStringLiteral("postgres"));
    params.database = QStringLiteral("postgres");
    return params;
}

bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("QUENLOR_TEST_PGHOST");
}

int freeLocalPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system chooses
    socklen_t size = sizeof address;
    int port = 0;
    // Binding to port 0 makes the system pick a port, which getsockname then reports. The socket
    // is closed afterwards, so the port is free only at that moment.
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

QList<Engine> testEngines()
{
    QList<Engine> engines{Engine::SQLite};
    if (postgresAvailable())
        engines.append(Engine::PostgreSQL);
    return engines;
}

// The fields are joined with $: the scheme, the iteration count, the base64 salt and the base64
// derived key; 1000 iterations give pbkdf2-sha256$1000$…$….
QString legacyPasswordHash(const QString &password, int iterations)
{
    const QByteArray salt("sstBeOVbyqWaNqMV");
    return QStringList{
        QStringLiteral("pbkdf2-sha256"),
        QString::number(iterations),
        QString::fromLatin1(salt.toBase64()),
        QString::fromLatin1(password::pbkdf2Sha256(password.toUtf8(), salt, iterations).toBase64())}
        .join(QLatin1Char('$'));
}

QString engineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

void addEngineRows()
{
    QTest::addColumn<int>("engine");
    for (Engine engine : testEngines())
        QTest::newRow(qPrintable(engineName(engine))) << int(engine);
}

SaveInputs otherClerk(Connection &connection)
{
    return {connection, QStringLiteral("08"), QStringLiteral("李四"), QDate::currentDate()};
}

QString refusalOfSaveElsewhere(const TestEnvironment &env,
                               const std::function<void(Connection &)> &save)
{
    // A separate connection, so the save runs as another workstation's would, outside dbhouse's
    // connection.
    const std::unique_ptr<Connection> other = env.secondServerConnection();
    try {
        save(*other);
    } catch (const DocumentChanged &changed) {
        // Only DocumentChanged is caught; any other exception goes on to the test.
        return changed.message();
    }
    return QString();
}

void addWorkstationOrderRows()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("editorFirst");
    forEachEngine([](auto row) {
        row("other workstation first") << false;
        row("this editor first") << true;
    });
}

Engine currentEngine()
{
    // Needs an engine column from addEngineRows, forEachEngine or addWorkstationOrderRows in the
    // running data row.
    QFETCH(int, engine);
    return Engine(engine);
}

void registerPrintDatasets()
{
    logisticsprint::registerPrintDatasets();
    waybillprint::registerPrintDatasets();
    dispatchprint::registerPrintDatasets();
}

TestEnvironment::TestEnvironment(Engine engine, bool openConnections)
    : m_engine(engine)
{
    registerPrintDatasets();
    if (!m_dir.isValid())
        throw Error(QStringLiteral("no temporary folder"));
    const QDir dir(m_dir.path());
    schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db")),
                             schema::Database::Local);

    // Replaces any settings left by an earlier environment; the ini file lives in the new folder.
    delete GlobalSettings;
    GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
    if (engine == Engine::SQLite) {
        schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/tolvdb.db")),
                                 schema::Database::Business);
        GlobalSettings->database.engine = QStringLiteral("sqlite");
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/tolvdb.db");
    } else {
        // With pid 4242 and the third environment of the process this gives quenlor_test_4242_2,
        // because the counter starts at 0.
        m_pgDatabase = QStringLiteral("quenlor_test_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(databaseCounter.fetchAndAddRelaxed(1));
        {
            Connection admin(QStringLiteral("testadmin"));
            admin.open(adminParams());
            // Dropped first, so a leftover database of the same name cannot make CREATE fail.
            admin.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgDatabase);
            admin.executeRaw(QStringLiteral("CREATE DATABASE ") + m_pgDatabase);
        }
        const ConnectionParams base = adminParams();
        ConnectionParams params = base;
        params.database = m_pgDatabase;
        Connection setup(QStringLiteral("testsetup"));
        setup.open(params);
        // The schema is installed over a connection of its own; dbhouse connects later through the
        // settings.
        schema::install(setup, schema::Database::Business);
        GlobalSettings->database.engine = QStringLiteral("postgres");
        GlobalSettings->database.port = base.port;
        GlobalSettings->database.database = m_pgDatabase;
        GlobalSettings->database.user = base.user;
    }
    // Set after the engine branch, so openServer below gets the same name.
    GlobalSettings->server_name = serverName();

    // The data module is rebuilt after the settings. With openConnections false, the test opens it
    // itself.
    delete dbhouse;
    dbhouse = new Tdbhouse();
    if (openConnections) {
        dbhouse->openLocal();
        dbhouse->openServer(serverName());
    }
}

TestEnvironment::~TestEnvironment()
{
    // The data module goes before the settings, and both globals are left null for the next
    // environment.
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
    if (!m_pgDatabase.isEmpty()) {
        try {
            Connection admin(QStringLiteral("testadmin"));
            admin.open(adminParams());
            // WITH (FORCE) ends sessions that are still connected, such as a second-workstation
            // connection. Errors are swallowed because the destructor must not throw.
            admin.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgDatabase
                             + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }
}

QString TestEnvironment::serverName() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("127.0.0.1") : adminParams().host;
}

std::unique_ptr<Connection> TestEnvironment::secondServerConnection() const
{
    auto connection = std::make_unique<Connection>(QStringLiteral("second"));
    // Uses the same parameters as dbhouse's business connection, so both see one database.
    connection->open(dbhouse->adoacccon.params());
    return connection;
}

void TestEnvironment::exec(const QString &statement)
{
    dbhouse->adoacccon.executeRaw(statement);
}

OverlappingTransaction::OverlappingTransaction(const ConnectionParams &params,
                                               std::function<void(Connection &)> work,
                                               int holdMs,
                                               std::function<void(Connection &)> afterHold)
{
    // The lambda captures this, so the object must outlive the thread; the destructor waits for
    // it.
    m_thread.reset(QThread::create([this, params, work, holdMs, afterHold] {
        try {
            Connection connection(QStringLiteral("other"));
            connection.open(params);
            Transaction transaction(connection);
            work(connection);
            // Released after work, so the constructor returns while the transaction is still open.
            m_workDone.release();
            QThread::msleep(holdMs);
            if (afterHold)
                afterHold(connection);
            // The commit waits out the hold, so the test's overlapping statements meet an open
            // transaction.
            transaction.commit();
        } catch (const Error &error) {
            m_error = error.message();
            // Also released on error, so the constructor does not wait forever when opening the
            // connection or the work throws.
            m_workDone.release();
        }
    }));
    m_thread->start();
    m_workDone.acquire();
}

OverlappingTransaction::~OverlappingTransaction()
{
    m_thread->wait();
}

bool OverlappingTransaction::finish(int timeoutMs)
{
    return m_thread->wait(timeoutMs);
}

QString OverlappingTransaction::error() const
{
    return m_error;
}
