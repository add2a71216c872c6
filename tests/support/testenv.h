#pragma once

#include "common/saveinputs.h"
#include "platform/sql/connection.h"

#include <QDate>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class QThread;

class Tdbhouse;
class TGlobal;

// The engines the database tests run on: SQLite always, PostgreSQL when test.sh started a
// throw-away server (QUENLOR_TEST_PGHOST and friends).
QList<Engine> testEngines();
bool postgresAvailable();
QString engineName(Engine engine);

// A TCP port on 127.0.0.1 that nothing uses at this moment, as the system hands it out; 0 when
// none could be had.
int freeLocalPort();

// Adds one `engine` column row per engine for data-driven database tests.
void addEngineRows();

// For tables with further columns: calls addRows once per engine with a function that starts a
// row named "<engine>/<name>" already holding the `engine` column.
template<typename F>
void forEachEngine(F addRows)
{
    for (Engine engine : testEngines()) {
        addRows([engine](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(engineName(engine) + "/" + name)) << int(engine);
        });
    }
}
Engine currentEngine(); // QFETCH of that column

// Per engine, which of two workstations that opened the same document saves first: an `engine`
// and an `editorFirst` column (false: the other workstation).
void addWorkstationOrderRows();

// Today's date moved back by the given number of days.
inline QDate daysAgo(int days)
{
    return QDate::currentDate().addDays(-days);
}

// Another workstation's clerk, 李四 (operator 08), saving today on that workstation's connection.
SaveInputs otherClerk(Connection &connection);

class TestEnvironment;
// Runs another workstation's save on a connection of its own and returns the text of the
// DocumentChanged that refused it, empty when it went through.
QString refusalOfSaveElsewhere(const TestEnvironment &env,
                               const std::function<void(Connection &)> &save);

// A password hash in the form stored before Argon2id (PBKDF2-HMAC-SHA256), as older databases
// still hold it.
QString legacyPasswordHash(const QString &password, int iterations = 1000);

// The print datasets the report templates name, registered as the program registers them at
// start-up. Every TestEnvironment does this; a test that loads templates without one calls it.
void registerPrintDatasets();

// A fresh program folder with its settings, a business database on the chosen engine, the
// local SQLite database, and the data module `dbhouse` with both connections open.
class TestEnvironment
{
public:
    explicit TestEnvironment(Engine engine = Engine::SQLite, bool openConnections = true);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    Engine engine() const { return m_engine; }
    QString programFolder() const { return m_dir.path(); }
    QString serverName() const; // what an operator would type at login
    // A second, independent connection to the same business database (another workstation).
    std::unique_ptr<Connection> secondServerConnection() const;
    // Runs a statement on the business database (test set-up); throws DatabaseError.
    void exec(const QString &statement);

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_pgDatabase;
};

// Another workstation in the middle of its own transaction: `work` runs in a second thread on a
// connection of its own inside a transaction, which then stays open for holdMs before
// `afterHold` (when given) runs and it commits. The constructor returns once the work is done,
// so what the test does next overlaps the open transaction.
class OverlappingTransaction
{
public:
    OverlappingTransaction(const ConnectionParams &params,
                           std::function<void(Connection &)> work,
                           int holdMs = 500,
                           std::function<void(Connection &)> afterHold = {});
    ~OverlappingTransaction();
    OverlappingTransaction(const OverlappingTransaction &) = delete;
    OverlappingTransaction &operator=(const OverlappingTransaction &) = delete;

    // Waits until the transaction has ended; false when it took longer than timeoutMs.
    bool finish(int timeoutMs = 20000);
    // The error that ended the work or the commit, empty when there was none.
    QString error() const;

private:
    QSemaphore m_workDone;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
};
