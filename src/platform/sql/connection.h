#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

class QDate;
class QDateTime;
class QSqlError;

// The driver's own text of a failed statement, as the error box shows it.
QString databaseErrorText(const QSqlError &error);

enum class Engine { SQLite, PostgreSQL };

struct ConnectionParams
{
    Engine engine = Engine::SQLite;
    QString file;  // SQLite
    bool mustExist = true;  // SQLite: refuse to create a missing file
    QString host;  // PostgreSQL; the password comes from libpq's own sources
    int port = 5432;
    QString database;
    QString user;
    int connectTimeoutSeconds = 5;
};

// One named database connection. SQLite runs in WAL mode with a busy timeout so that a second
// writer waits instead of failing; PostgreSQL gets a connect timeout so an unreachable server
// cannot freeze the screens for long.
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws DatabaseError with the driver's text.
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;

    // How this connection is rebuilt when it was closed or its server went away (the data module
    // sets it for the business database); it throws DatabaseError when the server cannot be
    // reached. Without it a lost connection can only be reported.
    void setReconnect(std::function<void()> reconnect) { m_reconnect = std::move(reconnect); }
    // Closed, or the server no longer answers; an ordinary failed statement does not count.
    bool isLost() const;
    // After a statement found the connection closed or lost (`failure` is the driver's text):
    // outside a transaction the connection is rebuilt once and the caller runs the statement
    // again; inside one, or when the rebuild fails, a DatabaseError says what happened in Chinese.
    void recover(const QString &failure);

    const QString &name() const { return m_name; }
    Engine engine() const { return m_params.engine; }
    const ConnectionParams &params() const { return m_params; }
    QSqlDatabase database() const;

    // Runs one statement without parameters (schema scripts, pragmas); throws DatabaseError.
    void executeRaw(const QString &statement);

    // How a date or date-time is bound for this engine: SQLite keeps one canonical text.
    QVariant dateValue(const QDate &date) const;
    QVariant dateTimeValue(const QDateTime &dateTime) const;

    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    friend class Transaction;
    void begin();
    void commit();
    void rollback();

    QString m_name;
    QString m_qtName;
    ConnectionParams m_params;
    int m_transactionDepth = 0;
    std::function<void()> m_reconnect;
};

// A write transaction that rolls back unless committed. SQLite takes the write lock at once
// (BEGIN IMMEDIATE) so two workstations never deadlock half-way through a save.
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
    bool m_done = false;
};
