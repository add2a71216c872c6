/*
 * Query keeps SQL lines and named parameter values, prepares one forward-only QSqlQuery and reuses
 * it while the SQL and the connection's driver stay the same. run() picks how to execute: inside
 * the caller's transaction once; a write outside one in a Transaction of its own; a plain read may
 * rebuild a lost connection once and read again. open() copies the whole result into a row
 * snapshot with a type per column, taken from declared types on SQLite, and navigation, locate and
 * the typed getters then work on that snapshot. The opened, closed, currentRowChanged and
 * rowChanged signals tell observers when the snapshot or current row changes.
 */
#include "platform/sql/query.h"

#include "platform/error.h"
#include "platform/text/conversions.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// SQLite reports every date column as text; its declared type tells dates and booleans apart.
QVector<FieldType> sqliteDeclaredTypes(const QSqlQuery &query, int count)
{
    // The handle is cast only after its type name proves it is an SQLite statement; any other
    // handle leaves every column as Text.
    QVector<FieldType> types(count, FieldType::Text);
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return types;
    auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    if (!statement)
        return types;
    const QSqlRecord record = query.record();
    for (int i = 0; i < count; ++i) {
        const char *declared = sqlite3_column_decltype(statement, i);
        // Example declared types: "DATE" or "TIMESTAMP" gives DateTime, "BOOLEAN" Bool, "BIGINT"
        // Integer, "DOUBLE PRECISION" Float, "VARCHAR(20)" stays Text; an expression column with
        // no declared type takes the type Qt reported for the field.
        const QByteArray name = QByteArray(declared ? declared : "").toLower();
        if (name.contains("timestamp") || name.contains("date"))
            types[i] = FieldType::DateTime;
        else if (name.startsWith("bool"))
            types[i] = FieldType::Bool;
        else if (name.contains("int"))
            types[i] = FieldType::Integer;
        else if (name.contains("real") || name.contains("doub") || name.contains("floa"))
            types[i] = FieldType::Float;
        else if (name.isEmpty())
            types[i] = fieldTypeOfMetaType(record.field(i).metaType().id());
    }
    return types;
}

} // namespace

Query::Query(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    setObjectName(name);
}

Query::~Query() = default;

QSqlQuery *Query::statement(QSqlError &failure)
{
    // After a reconnect the database has a new driver object, and after setSql or addSql the lines
    // differ; either way the statement is prepared again.
    const QSqlDatabase db = m_connection->database();
    // A reopened connection has a new driver; the old statement died with the old one.
    if (m_statement && m_statementLines == m_sql && m_statement->driver() == db.driver()
        && db.isOpen())
        return m_statement.get();
    // Reset before preparing, so a failed prepare leaves no cached statement behind.
    m_statement.reset();
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    if (!query->prepare(sql())) {
        failure = query->lastError();
        return nullptr;
    }
    m_statement = std::move(query);
    m_statementLines = m_sql;
    // Emptying the recorded names makes the first bindAll clear every placeholder, whatever the
    // parameters are.
    m_statementPlaceholders = int(m_statement->boundValues().size());
    m_statementBound.clear();
    return m_statement.get();
}

// The take callback runs only after a successful exec; any prepare or exec failure becomes a
// statementError.
void Query::runOnce(const std::function<void(QSqlQuery &)> &take)
{
    QSqlError failure;
    QSqlQuery *query = statement(failure);
    if (query) {
        bindAll(*query);
        // A failed run keeps its prepared statement: freeing it inside an aborted PostgreSQL
        // transaction would fail, and the statement itself is still good.
        if (query->exec()) {
            take(*query);
            query->finish();
            return;
        }
        failure = query->lastError();
    }
    throw statementError(failure);
}

void Query::run(const std::function<void(QSqlQuery &)> &take)
{
    const RunningStatement running(m_sql);
    // The driver's words when the loss first showed: a connection it has closed since says none.
    QString failure;
    // Any failure goes through fail(), which turns it into the lost-connection error when the
    // connection is gone, with `failure` as the earlier words.
    auto runReportingLoss = [&] {
        try {
            runOnce(take);
        } catch (const DatabaseError &error) {
            m_connection->fail(error, failure);
        }
    };
    // No retry here: a rebuilt connection would not carry the caller's unfinished transaction.
    if (m_connection->inTransaction()) {
        runReportingLoss();
        return;
    }
    if (!isPlainRead()) {
        // Lost before its commit, a write in a transaction of its own has stored nothing and
        // says so; lost at the commit, it says that nobody knows. Either way it runs only once.
        Transaction transaction(*m_connection);
        runReportingLoss();
        transaction.commit();
        return;
    }
    // A read: closed, or the server went away (a restart): rebuild once and read again.
    if (m_connection->isOpen()) {
        try {
            runOnce(take);
            return;
        } catch (const DatabaseError &error) {
            if (!m_connection->isLost())
                throw;
            failure = causeOf(error);
        }
    }
    // recover throws when no reconnect is set or the rebuild fails; otherwise the read runs a
    // second and last time.
    m_connection->recover(failure);
    runReportingLoss();
}

// Only the first character that is neither space nor '(' decides. "  (SELECT" is a read,
// "selection" is not, and "WITH … SELECT" is not, so such a read runs in its own transaction.
// Empty SQL is not a read.
bool Query::isPlainRead() const
{
    for (const QString &line : m_sql) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar ch = line.at(i);
            if (ch.isSpace() || ch == QLatin1Char('('))
                continue;
            const QStringView rest = QStringView(line).sliced(i);
            return rest.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
                   && (rest.size() == 6 || !rest.at(6).isLetterOrNumber());
        }
    }
    return false;
}

// closed is emitted only for an active snapshot, so repeated closes stay silent; the prepared
// statement and parameters are kept.
void Query::close()
{
    const bool wasActive = m_active;
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_types.clear();
    m_current = -1;
    m_eof = m_bof = true;
    if (wasActive)
        emit closed();
}

// The prepared statement is kept here; statement() drops it once it sees the SQL lines differ.
void Query::clearSql()
{
    m_sql.clear();
    m_params.clear();
    m_paramsInLastOrder = true;
    m_setCursor = 0;
}

// Parameters set so far are kept.
void Query::addSql(const QString &line)
{
    m_sql.append(line);
}

void Query::setSql(const QString &text)
{
    clearSql();
    m_sql.append(text);
}

void Query::setValue(const QString &name, const QVariant &given)
{
    // Dates and booleans always go through the engine's own binding.
    QVariant value = given;
    if (given.typeId() == QMetaType::QDate)
        value = m_connection->dateValue(given.toDate());
    else if (given.typeId() == QMetaType::QDateTime)
        value = m_connection->dateTimeValue(given.toDateTime());
    else if (given.typeId() == QMetaType::Bool && m_connection->engine() == Engine::SQLite)
        value = given.toBool() ? 1 : 0;
    // One leading colon is dropped, so "id" and ":id" name the same parameter; stored names always
    // carry the colon, which sameName slices off.
    const QStringView key
        = name.startsWith(QLatin1Char(':')) ? QStringView(name).sliced(1) : QStringView(name);
    auto sameName = [key](const QString &param) { return QStringView(param).sliced(1) == key; };
    // The borrowers set the same names in the same order run after run: a name that comes next
    // in the last run's order is new to this run, and needs no search.
    const int next = int(m_params.size());
    // Example: the last run bound [":id", ":name"]; after clearSql, setValue("id") finds ":id" at
    // position 0 and setValue("name") finds ":name" at position 1, each appended without a search.
    if (m_paramsInLastOrder && next < m_statementBound.size() && sameName(m_statementBound[next])) {
        m_params.append({m_statementBound[next], value});
        m_setCursor = int(m_params.size());
        return;
    }
    // Once off, this fast path stays off until clearSql.
    m_paramsInLastOrder = false;
    // Set again for the next run without clearing, the names come in the order they came
    // before: the one after the name set last is tried first.
    if (m_setCursor < m_params.size() && sameName(m_params[m_setCursor].first)) {
        m_params[m_setCursor++].second = value;
        return;
    }
    // Linear search as the last resort; a name not found is appended with its colon.
    for (int i = 0; i < m_params.size(); ++i) {
        if (sameName(m_params[i].first)) {
            m_params[i].second = value;
            m_setCursor = i + 1;
            return;
        }
    }
    m_params.append({QLatin1Char(':') + key.toString(), value});
    m_setCursor = int(m_params.size());
}

void Query::setText(const QString &name, const QString &value)
{
    // A null QString would reach the database as NULL.
    setValue(name, value.isNull() ? QStringLiteral("") : value);
}

void Query::setFloat(const QString &name, double value)
{
    setValue(name, value);
}

void Query::setInt(const QString &name, qint64 value)
{
    setValue(name, value);
}

void Query::setDate(const QString &name, const QDate &value)
{
    setValue(name, value);
}

void Query::setDateTime(const QString &name, const QDateTime &value)
{
    setValue(name, value);
}

void Query::setBool(const QString &name, bool value)
{
    setValue(name, value);
}

void Query::setNull(const QString &name)
{
    setValue(name, QVariant());
}

// Example: the last run bound :a and :b, this run set only :a; the sizes differ, so both
// placeholders are set to NULL, :a is bound again and :b stays NULL.
void Query::bindAll(QSqlQuery &query)
{
    // A value the borrower did not set this time is NULL, never the one of the last run: when
    // the names differ from last time, every placeholder is emptied first.
    bool same = m_statementBound.size() == m_params.size();
    for (int i = 0; same && i < m_params.size(); ++i)
        same = m_statementBound[i] == m_params[i].first;
    if (!same) {
        for (int i = 0; i < m_statementPlaceholders; ++i)
            query.bindValue(i, QVariant());
        m_statementBound.clear();
        for (const auto &param : m_params)
            m_statementBound.append(param.first);
    }
    for (const auto &param : m_params)
        query.bindValue(param.first, param.second);
    // Resetting the cursor lets the next run's setValue calls, in the same order, each hit the
    // cursor position first.
    m_setCursor = 0;
}

// The second close discards any rows filled before the failure. currentRowChanged is emitted even
// when the row number did not change.
void Query::open()
{
    close();
    try {
        run([this](QSqlQuery &query) { takeRows(query); });
    } catch (...) {
        close();
        throw;
    }
    m_active = true;
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit opened();
    emit currentRowChanged(m_current);
}

// Column types come from SQLite's declared types or, on other engines, from the type Qt reports
// for each field; the snapshot then reads every row from the forward-only query.
void Query::takeRows(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    const int count = record.count();
    m_fields.clear();
    m_fields.reserve(count);
    for (int i = 0; i < count; ++i)
        m_fields.append(record.fieldName(i));
    if (m_connection->engine() == Engine::SQLite) {
        m_types = sqliteDeclaredTypes(query, count);
    } else {
        m_types.resize(count);
        for (int i = 0; i < count; ++i)
            m_types[i] = fieldTypeOfMetaType(record.field(i).metaType().id());
    }
    QVector<RowSnapshot::Column> columns(count);
    for (int i = 0; i < count; ++i)
        columns[i] = {m_types[i], record.field(i).metaType().id()};
    m_rows.reset(columns);
    m_rows.fill(query);
}

// The snapshot is closed first; the count is whatever the driver reports for numRowsAffected.
int Query::execute()
{
    close();
    int affected = 0;
    run([&affected](QSqlQuery &query) { affected = query.numRowsAffected(); });
    return affected;
}

// setCurrentRow clears both flags, so they are set again afterwards: bof always, eof only for an
// empty result.
void Query::first()
{
    setCurrentRow(isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = isEmpty();
}

// At the last row the current row stays and only eof is set; with 3 rows and row 2 current, 2 + 1
// >= 3 sets eof.
void Query::next()
{
    if (isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setCurrentRow(m_current + 1);
}

// On row 0, or with no current row, only bof is set.
void Query::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrentRow(m_current - 1);
}

// On an empty snapshot recordCount() - 1 is -1, which setCurrentRow accepts as no row.
void Query::last()
{
    setCurrentRow(recordCount() - 1);
    m_eof = true;
}

// Out of range is clamped: with 3 rows, 10 becomes 2 and -5 becomes 0; -1 is kept as no row. Flags
// are cleared on every call, the signal only on a real change.
void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= recordCount())
        row = isEmpty() ? -1 : qBound(0, row, recordCount() - 1);
    m_bof = m_eof = false;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

// Compares display text case-insensitively, as a prefix when partialKey is set; the first match
// from row 0 wins, and a miss leaves the current row where it was.
bool Query::locate(const QString &field, const QVariant &value, bool partialKey)
{
    const int column = requireField(field);
    const QString wanted = value.toString();
    for (int row = 0; row < recordCount(); ++row) {
        const QString have = m_rows.displayText(row, column);
        const bool match = partialKey ? have.startsWith(wanted, Qt::CaseInsensitive)
                                      : have.compare(wanted, Qt::CaseInsensitive) == 0;
        if (match) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Case-insensitive; with duplicate column names the first one wins.
int Query::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Query::requireField(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw DatabaseError(QStringLiteral("%1: 未找到字段 '%2'").arg(objectName(), field));
    return column;
}

void Query::requireCurrentRow(const char *what) const
{
    if (m_current < 0)
        throw DatabaseError(
            QStringLiteral("%1: 没有当前记录 (%2)").arg(objectName(), QLatin1String(what)));
}

FieldType Query::fieldType(const QString &field) const
{
    return m_types[requireField(field)];
}

// An unknown field throws even when there is no current row; with no current row the result is a
// null QVariant.
QVariant Query::value(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QVariant();
    return m_rows.value(m_current, column);
}

QString Query::text(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QString();
    return m_rows.displayText(m_current, column);
}

double Query::toFloat(const QString &field) const
{
    return value(field).toDouble();
}

// A double is rounded, not truncated: 2.7 gives 3.
qint64 Query::toInt(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

QDate Query::toDate(const QString &field) const
{
    return toDateTime(field).date();
}

// The stored value, text on SQLite, goes through normaliseValue as a DateTime before the
// conversion.
QDateTime Query::toDateTime(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QDateTime();
    return normaliseValue(m_rows.value(m_current, column), FieldType::DateTime).toDateTime();
}

// Text counts as true only for "1" or "true" in any case, so "yes" is false; other values use
// QVariant's own conversion, which covers the 1 or 0 SQLite stores.
bool Query::toBool(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1")
               || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows.value(row, column);
}

// Changes only the snapshot, never the database; out-of-range positions are ignored and emit
// nothing.
void Query::setValueAt(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_fields.size())
        return;
    m_rows.setValue(row, column, value);
    emit rowChanged(row);
}

// Edits the snapshot only and emits nothing; emitReset re-sends opened and currentRowChanged for
// observers.
void Query::insertRow(int row, const QVector<QVariant> &values)
{
    m_rows.insertRow(row, values);
}

void Query::setRowValues(int row, const QVector<QVariant> &values)
{
    m_rows.setRowValues(row, values);
}

// The current row is pulled back inside the snapshot: removing the last row while on it moves to
// the new last row, and an emptied snapshot leaves -1.
void Query::removeRowAt(int row)
{
    m_rows.removeRow(row);
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
}

void Query::emitReset()
{
    emit opened();
    emit currentRowChanged(m_current);
}

QString Query::displayText(const QVariant &value, FieldType type)
{
    return displayTextOf(value, type);
}
