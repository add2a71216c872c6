#include "platform/sql/query.h"

#include "platform/error.h"
#include "platform/text/conversions.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QHash>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

FieldType typeFromMeta(int metaType)
{
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Bool;
    default:
        return FieldType::Text;
    }
}

// SQLite reports every date column as text; its declared type tells dates and booleans apart.
QVector<FieldType> sqliteDeclaredTypes(const QSqlQuery &query, int count)
{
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
            types[i] = typeFromMeta(record.field(i).metaType().id());
    }
    return types;
}

// The canonical text 'yyyy-MM-dd HH:mm:ss' (or the date alone) read by position; anything else
// gives an invalid value and goes the general way.
QDateTime canonicalDateTime(const QString &text)
{
    const int size = int(text.size());
    if (size != 10 && size != 19)
        return {};
    const QChar *c = text.constData();
    auto number = [c](int from, int count, bool *ok) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                *ok = false;
            value = value * 10 + (u - u'0');
        }
        return value;
    };
    bool ok = c[4] == u'-' && c[7] == u'-';
    if (size == 19)
        ok = ok && c[10] == u' ' && c[13] == u':' && c[16] == u':';
    const QDate date(number(0, 4, &ok), number(5, 2, &ok), number(8, 2, &ok));
    const QTime time = size == 19 ? QTime(number(11, 2, &ok), number(14, 2, &ok), number(17, 2, &ok))
                                  : QTime(0, 0);
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QVariant normalise(const QVariant &raw, FieldType type)
{
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case FieldType::DateTime: {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return raw.toDate().startOfDay();
        const QString text = raw.toString().trimmed();
        QDateTime dt = canonicalDateTime(text);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Bool:
        if (raw.typeId() == QMetaType::Bool)
            return raw;
        return QVariant(raw.toLongLong() != 0);
    default:
        return raw;
    }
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
    const QString text = sql();
    const QSqlDatabase db = m_connection->database();
    // A reopened connection has a new driver; the old statement died with the old one.
    if (m_statement && m_statementSql == text && m_statement->driver() == db.driver()
        && db.isOpen())
        return m_statement.get();
    m_statement.reset();
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    if (!query->prepare(text)) {
        failure = query->lastError();
        return nullptr;
    }
    m_statement = std::move(query);
    m_statementSql = text;
    m_statementPlaceholders = int(m_statement->boundValues().size());
    m_statementBound.clear();
    return m_statement.get();
}

QSqlQuery *Query::tryRun(QSqlError &failure)
{
    QSqlQuery *query = statement(failure);
    if (!query)
        return nullptr;
    bindAll(*query);
    // A failed run keeps its prepared statement: freeing it inside an aborted PostgreSQL
    // transaction would fail, and the statement itself is still good.
    if (query->exec())
        return query;
    failure = query->lastError();
    return nullptr;
}

QSqlQuery &Query::run()
{
    QSqlError failure;
    if (m_connection->isOpen()) {
        if (QSqlQuery *query = tryRun(failure))
            return *query;
        if (!m_connection->isLost())
            throw DatabaseError(databaseErrorText(failure), failure.nativeErrorCode());
    }
    // Closed, or the server went away (a restart): rebuild once and run the statement again.
    m_connection->recover(failure.isValid() ? databaseErrorText(failure) : QString());
    QSqlQuery *query = tryRun(failure);
    if (!query)
        throw DatabaseError(databaseErrorText(failure), failure.nativeErrorCode());
    return *query;
}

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

void Query::clearSql()
{
    m_sql.clear();
    m_params.clear();
}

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
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &param : m_params) {
        if (param.first == key) {
            param.second = value;
            return;
        }
    }
    m_params.append({key, value});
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
}

void Query::open()
{
    close();
    QSqlQuery &query = run();

    const QSqlRecord record = query.record();
    const int count = record.count();
    m_fields.reserve(count);
    for (int i = 0; i < count; ++i)
        m_fields.append(record.fieldName(i));
    if (m_connection->engine() == Engine::SQLite) {
        m_types = sqliteDeclaredTypes(query, count);
    } else {
        m_types.resize(count);
        for (int i = 0; i < count; ++i)
            m_types[i] = typeFromMeta(record.field(i).metaType().id());
    }
    // Dates and flags are converted once per distinct stored value: a result holds few distinct
    // dates, and each conversion to a local date-time asks the C library for the time zone.
    struct Converted
    {
        int column;
        QHash<QString, QVariant> seen;
    };
    QVector<Converted> converted;
    for (int i = 0; i < count; ++i) {
        if (m_types[i] == FieldType::DateTime || m_types[i] == FieldType::Bool)
            converted.append(Converted{i, {}});
    }
    while (query.next()) {
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i)
            row[i] = query.value(i);
        for (Converted &c : converted) {
            QVariant &value = row[c.column];
            if (value.typeId() == QMetaType::QString) {
                const QString key = value.toString();
                auto found = c.seen.constFind(key);
                if (found == c.seen.constEnd())
                    found = c.seen.insert(key, normalise(value, m_types[c.column]));
                value = *found;
            } else {
                value = normalise(value, m_types[c.column]);
            }
        }
        m_rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw DatabaseError(databaseErrorText(query.lastError()),
                            query.lastError().nativeErrorCode());
    query.finish();
    m_active = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit opened();
    emit currentRowChanged(m_current);
}

int Query::execute()
{
    close();
    QSqlQuery &query = run();
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

void Query::first()
{
    setCurrentRow(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Query::next()
{
    if (m_rows.isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    setCurrentRow(m_current + 1);
}

void Query::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrentRow(m_current - 1);
}

void Query::last()
{
    setCurrentRow(m_rows.size() - 1);
    m_eof = true;
}

void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= m_rows.size())
        row = m_rows.isEmpty() ? -1 : qBound(0, row, m_rows.size() - 1);
    m_bof = m_eof = false;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

bool Query::locate(const QString &field, const QVariant &value, bool partialKey)
{
    const int column = requireField(field);
    const QString wanted = value.toString();
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString have = displayText(m_rows[row][column], m_types[column]);
        const bool match = partialKey ? have.startsWith(wanted, Qt::CaseInsensitive)
                                      : have.compare(wanted, Qt::CaseInsensitive) == 0;
        if (match) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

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

QVariant Query::value(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QVariant();
    return m_rows[m_current][column];
}

QString Query::text(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QString();
    return displayText(m_rows[m_current][column], m_types[column]);
}

double Query::toFloat(const QString &field) const
{
    return value(field).toDouble();
}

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

QDateTime Query::toDateTime(const QString &field) const
{
    const int column = requireField(field);
    if (m_current < 0)
        return QDateTime();
    return normalise(m_rows[m_current][column], FieldType::DateTime).toDateTime();
}

bool Query::toBool(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1") || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows[row][column];
}

void Query::setValueAt(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return;
    m_rows[row][column] = value;
    emit rowChanged(row);
}

void Query::insertRow(int row, const QVector<QVariant> &values)
{
    m_rows.insert(row, values);
}

void Query::removeRowAt(int row)
{
    m_rows.removeAt(row);
    if (m_current >= m_rows.size())
        m_current = m_rows.size() - 1;
}

void Query::emitReset()
{
    emit opened();
    emit currentRowChanged(m_current);
}

QString Query::displayText(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::DateTime:
        return dateTimeToText(value.toDateTime());
    case FieldType::Float:
        return floatToText(value.toDouble());
    case FieldType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (value.typeId() == QMetaType::Double)
            return floatToText(value.toDouble());
        return value.toString();
    }
}
