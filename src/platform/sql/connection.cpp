#include "platform/sql/connection.h"

#include "platform/error.h"
#include "platform/text/conversions.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

static QAtomicInt connectionCounter;

namespace {

// What the operator checks before trying again.
QString whatToCheck(Engine engine)
{
    return engine == Engine::SQLite
               ? QStringLiteral("请确认数据库文件还在、可以读写，然后再试一次。")
               : QStringLiteral("请确认数据库服务器已经开启、网络畅通，然后再试一次。");
}

DatabaseError openError(Engine engine, const QSqlError &failure)
{
    return databaseError(engine == Engine::SQLite ? QStringLiteral("无法打开数据库文件。")
                                                  : QStringLiteral("无法连接数据库服务器。"),
                         whatToCheck(engine),
                         databaseErrorText(failure),
                         failure.nativeErrorCode());
}

// Savepoints are named by their level; the name never holds input.
QString savepointName(int level)
{
    return QStringLiteral("quenlor_level%1").arg(level);
}

} // namespace

Connection::Connection(const QString &name)
    : m_name(name)
    , m_qtName(name + QLatin1Char('#') + QString::number(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_qtName);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_qtName, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_qtName) && database().isOpen();
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_qtName))
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_transactionDepth = 0;
}

void Connection::open(const ConnectionParams &params)
{
    close();
    m_params = params;
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);

    if (params.engine == Engine::SQLite) {
        // Qt's driver would silently create a missing file; a missing database is an error here.
        const QFileInfo info(params.file);
        const bool creating = !info.exists();
        if (params.mustExist && !info.isFile())
            throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(params.file));
        if (params.mustExist && !info.isReadable())
            throw DatabaseError(QStringLiteral("数据库文件无法读取：%1").arg(params.file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtName);
        db.setDatabaseName(params.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            throw openError(params.engine, db.lastError());
        try {
            // A file that is not a database only shows itself on the first statement.
            executeRaw(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (creating)
                useWriteAheadLog();
            executeRaw(QStringLiteral("PRAGMA foreign_keys=ON"));
        } catch (...) {
            db.close();
            throw;
        }
        return;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_qtName);
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setConnectOptions(
        QStringLiteral("connect_timeout=%1").arg(qMax(1, params.connectTimeoutSeconds)));
    if (!db.open())
        throw openError(params.engine, db.lastError());
    executeRaw(QStringLiteral("SET client_min_messages TO warning"));
}

void Connection::useWriteAheadLog()
{
    if (m_params.engine == Engine::SQLite)
        executeRaw(QStringLiteral("PRAGMA journal_mode=WAL"));
}

bool Connection::isLost() const
{
    if (!isOpen())
        return true;
    QSqlQuery probe(database());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return false;
    if (m_params.engine == Engine::SQLite)
        return true;
    // An aborted transaction refuses the probe too, but with a code from the server; a lost
    // connection has none, or one of the connection classes.
    const QString code = probe.lastError().nativeErrorCode();
    return code.isEmpty() || code.startsWith(QLatin1String("08"))
           || code.startsWith(QLatin1String("57P"));
}

DatabaseError Connection::lostError(const QString &failure, const QString &code) const
{
    // Inside a transaction the server drops the unfinished work with the connection.
    return databaseError(inTransaction()
                             ? QStringLiteral("与数据库的连接在操作中途断开，这次操作没有保存。")
                             : QStringLiteral("与数据库的连接已经断开，这一步没有完成。"),
                         whatToCheck(m_params.engine),
                         failure,
                         code);
}

void Connection::fail(const DatabaseError &error, const QString &earlier) const
{
    if (!isLost())
        throw error;
    const QString cause = causeOf(error);
    throw lostError(cause.isEmpty() ? earlier : cause, error.code());
}

void Connection::recover(const QString &failure)
{
    if (inTransaction())
        throw lostError(failure);
    if (!m_reconnect)
        throw databaseError(QStringLiteral("与数据库的连接已经断开，这一步没有执行。"),
                            QStringLiteral("请退出程序后重新启动。"),
                            failure);
    try {
        m_reconnect();
    } catch (const Error &e) {
        close();
        // The reason the rebuild failed is the one that matters now.
        throw databaseError(
            m_params.engine == Engine::SQLite
                ? QStringLiteral("与数据库文件的连接已经断开，重新打开没有成功。")
                : QStringLiteral("与数据库服务器的连接已经断开，重新连接没有成功。"),
            whatToCheck(m_params.engine),
            causeOf(e));
    }
}

bool Connection::tryExecute(const QString &statement, QSqlError &failure)
{
    QSqlQuery query(database());
    if (query.exec(statement))
        return true;
    failure = query.lastError();
    return false;
}

void Connection::executeRaw(const QString &statement)
{
    const RunningStatement running(statement);
    QSqlError failure;
    if (!tryExecute(statement, failure))
        fail(statementError(failure));
}

QVariant Connection::dateValue(const QDate &date) const
{
    if (!date.isValid())
        return QVariant();
    // Straight to the canonical text: a local QDateTime would ask the C library for the zone.
    if (m_params.engine == Engine::SQLite)
        return dateToText(date) + QStringLiteral(" 00:00:00");
    return dateTimeValue(date.startOfDay());
}

QVariant Connection::dateTimeValue(const QDateTime &dateTime) const
{
    if (!dateTime.isValid())
        return QVariant();
    if (m_params.engine == Engine::SQLite)
        return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dateTime;
}

int Connection::begin()
{
    if (m_transactionDepth > 0) {
        // Nested: a savepoint, so that its rollback undoes only its own work.
        executeRaw(QStringLiteral("SAVEPOINT ") + savepointName(m_transactionDepth + 1));
        return ++m_transactionDepth;
    }
    const QString statement = m_params.engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN");
    const RunningStatement running(statement);
    // Nothing is stored before BEGIN: a save after a server restart starts on a rebuilt
    // connection instead of failing.
    QSqlError failure;
    if (isOpen()) {
        if (tryExecute(statement, failure))
            return m_transactionDepth = 1;
        if (!isLost())
            throw statementError(failure);
    }
    const QString lostWith = databaseErrorText(failure);
    recover(lostWith);
    if (!tryExecute(statement, failure))
        fail(statementError(failure), lostWith);
    return m_transactionDepth = 1;
}

void Connection::commit(int level)
{
    if (level < 1 || m_transactionDepth < level)
        return;
    if (m_transactionDepth > level)
        throw DatabaseError(QStringLiteral("程序错误：内层事务还没有结束，外层事务不能提交。"));
    if (level > 1) {
        try {
            executeRaw(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level));
        } catch (...) {
            rollback(level);
            throw;
        }
        --m_transactionDepth;
        return;
    }
    m_transactionDepth = 0;
    const QString statement = QStringLiteral("COMMIT");
    const RunningStatement running(statement);
    QSqlError failure;
    if (tryExecute(statement, failure))
        return;
    // A failed commit leaves nothing half-written: take the transaction back.
    QSqlQuery(database()).exec(QStringLiteral("ROLLBACK"));
    // Lost at the commit itself, nobody can tell whether the server stored the work.
    if (isLost())
        throw databaseError(
            QStringLiteral("与数据库的连接在保存的最后一步断开，无法确认这次操作是否已经保存。"),
            QStringLiteral("请确认数据库服务器已经开启，查看数据后再决定是否重做。"),
            databaseErrorText(failure),
            failure.nativeErrorCode());
    throw statementError(failure);
}

void Connection::rollback(int level)
{
    if (level < 1 || m_transactionDepth < level)
        return;
    m_transactionDepth = level - 1;
    if (!isOpen())
        return;
    QSqlQuery query(database());
    if (level == 1) {
        query.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    // Back to the state at the savepoint, then drop it: the outer transaction goes on.
    query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(level));
    query.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level));
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
    , m_level(connection.begin())
{
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback(m_level);
}

void Transaction::commit()
{
    // A commit that fails has already taken its work back.
    m_connection.commit(m_level);
    m_done = true;
}

WriteTurn::WriteTurn(Connection &connection, const QStringList &tables)
    : m_transaction(connection)
{
    if (connection.engine() != Engine::PostgreSQL || tables.isEmpty())
        return;
    static const QRegularExpression tableName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList ordered;
    for (const QString &table : tables) {
        const QString name = table.toLower();
        // Table names come from the program's own code, never from input.
        if (!tableName.match(name).hasMatch())
            throw DatabaseError(QStringLiteral("无效的表名：%1").arg(table));
        if (!ordered.contains(name))
            ordered.append(name);
    }
    // One order for every turn: two operations never wait for each other's tables.
    ordered.sort();
    connection.executeRaw(QStringLiteral("LOCK TABLE ") + ordered.join(QStringLiteral(", "))
                          + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
}

bool isTurnConflict(const DatabaseError &error)
{
    static const QStringList conflictCodes = {
        QStringLiteral("40P01"), // deadlock detected
        QStringLiteral("40001"), // serialization failure
        QStringLiteral("5"),     // SQLITE_BUSY
        QStringLiteral("6"),     // SQLITE_LOCKED
    };
    return conflictCodes.contains(error.code());
}

void refuseTurnConflict(const DatabaseError &error)
{
    throw databaseError(QStringLiteral("其他工作站正在同时修改相同的数据，本次操作没有保存，"
                                       "请稍后重试。"),
                        QString(),
                        causeOf(error),
                        error.code());
}
