#pragma once

#include "platform/error.h"
#include "platform/sql/databasemessage.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include <type_traits>

class QDate;
class QDateTime;
class QSqlError;

enum class Engine { SQLite, PostgreSQL };

struct ConnectionParams
{
    Engine engine = Engine::SQLite;
    QString file;          // SQLite
    bool mustExist = true; // SQLite: refuse to create a missing file
    QString host;          // PostgreSQL; the password comes from libpq's own sources
    int port = 5432;
    QString database;
    QString user;
    int connectTimeoutSeconds = 5;
};

// One named database connection. SQLite runs in WAL mode with a busy timeout so that a second
// writer waits instead of failing; PostgreSQL gets a connect timeout so an unreachable server
// cannot freeze the screens for long.
// Opening an SQLite file that is there writes nothing to it: WAL is switched on at once only for
// a file the open creates, and for any other once its owner is known (useWriteAheadLog), so that
// another application's database is left byte for byte as it was.
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws DatabaseError with the driver's text.
    void open(const ConnectionParams &params);
    // SQLite: puts the file into WAL mode (kept in the file from then on); nothing on PostgreSQL.
    void useWriteAheadLog();
    void close();
    bool isOpen() const;

    // How this connection is rebuilt when it was closed or its server went away (the data module
    // sets it for the business database); it throws DatabaseError when the server cannot be
    // reached. Without it a lost connection can only be reported.
    void setReconnect(std::function<void()> reconnect) { m_reconnect = std::move(reconnect); }
    // Closed, or the server no longer answers; an ordinary failed statement does not count.
    bool isLost() const;
    // After a statement that stores nothing (a read, BEGIN) found the connection closed or lost
    // (`failure` is the database's words, maybe none): outside a transaction the connection is
    // rebuilt once and the caller runs the statement again; inside one, or when the rebuild
    // fails, a DatabaseError says what happened in Chinese (databasemessage.h).
    void recover(const QString &failure);
    // A statement failed with `error`: when the connection turns out closed or lost, throws the
    // Chinese lost-connection error with the database's words last (`earlier` when the error has
    // none: what the driver said when the loss first showed), otherwise `error` itself.
    [[noreturn]] void fail(const DatabaseError &error, const QString &earlier = QString()) const;

    const QString &name() const { return m_name; }
    Engine engine() const { return m_params.engine; }
    const ConnectionParams &params() const { return m_params; }
    QSqlDatabase database() const;

    // Runs one statement without parameters (schema scripts, pragmas, locks); throws
    // DatabaseError, on a lost connection saying so. Never run twice.
    void executeRaw(const QString &statement);

    // How a date or date-time is bound for this engine: SQLite keeps one canonical text.
    QVariant dateValue(const QDate &date) const;
    QVariant dateTimeValue(const QDateTime &dateTime) const;

    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    friend class Transaction;
    bool tryExecute(const QString &statement, QSqlError &failure);
    DatabaseError lostError(const QString &failure, const QString &code = QString()) const;
    // Starts a transaction, or a savepoint inside an open one; returns its level (1: outermost).
    int begin();
    // End the transaction or savepoint of that level; one already ended (the connection was
    // closed meanwhile) is left alone, and committing while an inner level is open is refused.
    void commit(int level);
    void rollback(int level);

    QString m_name;
    QString m_qtName;
    ConnectionParams m_params;
    int m_transactionDepth = 0;
    std::function<void()> m_reconnect;
};

// A write transaction that rolls back unless committed. SQLite takes the write lock at once
// (BEGIN IMMEDIATE) so two workstations never deadlock half-way through a save.
// Inside an open transaction it is a savepoint: rolling it back undoes only its own work and
// leaves the outer transaction open (on PostgreSQL usable again after a failed statement);
// committing it keeps its work for the outer transaction to commit or roll back.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_connection;
    int m_level = 0;
    bool m_done = false;
};

// A write transaction in which an operation that reads server rows and then writes on the
// strength of them takes its turn with every other workstation. PostgreSQL: the named tables are
// locked at the start, always in one order (by name), in a mode that holds off other turns and
// writers but lets readers through; SQLite: the immediate transaction is the turn.
class WriteTurn
{
public:
    WriteTurn(Connection &connection, const QStringList &tables);
    void commit() { m_transaction.commit(); }

private:
    Transaction m_transaction;
};

// A deadlock, serialization failure or busy database: another workstation got in the way, and
// the same operation tried again can succeed.
bool isTurnConflict(const DatabaseError &error);
// The refusal shown when a second attempt met a conflict too, the database's words last.
[[noreturn]] void refuseTurnConflict(const DatabaseError &error);

// Runs body, which takes its own turn (a WriteTurn), and once more when another workstation got
// in the way; a second conflict is refused in Chinese. Inside an outer transaction the conflict is
// refused at once: the outer transaction's own reads and locks are what met it, so only the whole
// outer operation could be tried again, never the inner part alone. body must start from its
// inputs every time.
template<typename Body>
auto retryingTurnConflicts(Connection &connection, Body &&body) -> decltype(body())
{
    const bool outermost = !connection.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            return body();
        } catch (const DatabaseError &error) {
            if (!isTurnConflict(error))
                throw;
            if (!outermost || attempt > 1)
                refuseTurnConflict(error);
        }
    }
}

// Runs body in a WriteTurn and commits, retrying a conflict once as retryingTurnConflicts does.
template<typename Body>
auto inWriteTurn(Connection &connection, const QStringList &tables, Body &&body) -> decltype(body())
{
    return retryingTurnConflicts(connection, [&]() -> decltype(body()) {
        WriteTurn turn(connection, tables);
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            turn.commit();
        } else {
            auto result = body();
            turn.commit();
            return result;
        }
    });
}
