/*
 * Holds the rows of a statement that has run in a compact form: each cell records a kind plus an
 * integer, a double, or an offset into either one shared UTF-8 buffer or a list of QVariants. fill
 * first tries to step an SQLite statement or read libpq results directly, and otherwise reads
 * values through QSqlQuery; each special reader gives up before taking any row when the driver
 * does not match. Reads turn cells into QVariants, display text or doubles on demand, following
 * each column's FieldType. Cells are stored row after row, which insertRow and removeRow rely on,
 * and an edited cell becomes a Variant cell while its old text stays in the buffer.
 */
#include "platform/sql/rowsnapshot.h"

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/text/conversions.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// 'yyyy-MM-dd', 'yyyy-MM-dd HH:mm:ss', or the latter with a fraction of a second as PostgreSQL
// writes it, read by position; anything else is left to the general parsers.
bool parseCanonical(const char16_t *c, qsizetype size, QDate *date, QTime *time)
{
    // Accepts 10 characters (a date alone) or 19 or more, where anything past position 19 must
    // start with '.' and the whole text may be at most 26 characters long, which allows up to six
    // fraction digits.
    if (size != 10 && size < 19)
        return false;
    if (size > 19 && (c[19] != u'.' || size > 26))
        return false;
    bool ok = c[4] == u'-' && c[7] == u'-';
    // A non-digit clears ok but reading goes on, so the whole pattern is judged once at the end.
    auto number = [c, &ok](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = c[i];
            if (u < u'0' || u > u'9')
                ok = false;
            value = value * 10 + (u - u'0');
        }
        return value;
    };
    *date = QDate(number(0, 4), number(5, 2), number(8, 2));
    *time = QTime(0, 0);
    if (size >= 19) {
        ok = ok && c[10] == u' ' && c[13] == u':' && c[16] == u':';
        int msec = 0;
        // The fraction is scaled to milliseconds: one digit '5' becomes 500, and six digits
        // '123456' become 123.
        if (size > 20) {
            const int digits = int(size - 20);
            msec = number(20, digits);
            for (int i = digits; i < 3; ++i)
                msec *= 10;
            for (int i = 3; i < digits; ++i)
                msec /= 10;
        }
        *time = QTime(number(11, 2), number(14, 2), number(17, 2), msec);
    }
    // QDate and QTime reject out-of-range parts such as month 13 or hour 25, so those texts fail
    // here too.
    return ok && date->isValid() && time->isValid();
}

QDateTime dateTimeFromText(const QString &given)
{
    const QString text = given.trimmed();
    QDate date;
    QTime time;
    // The positional reader is tried first; only text it rejects pays for Qt's general parsers.
    if (parseCanonical(
            reinterpret_cast<const char16_t *>(text.constData()), text.size(), &date, &time))
        return QDateTime(date, time);
    // Next comes Qt's ISO parser, then a plain 'yyyy-MM-dd' date taken at the start of the day;
    // when all of them fail an invalid QDateTime is returned.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// Date text of a stored value as the screens show it (dateTimeToText of the parsed value),
// without building a local date-time, which asks the C library for the time zone.
QString dateDisplayText(const QString &text)
{
    QDate date;
    QTime time;
    if (parseCanonical(
            reinterpret_cast<const char16_t *>(text.constData()), text.size(), &date, &time)) {
        // Canonical text is cut instead of parsed again: a midnight time shows the date alone,
        // anything else keeps 19 characters, so a fraction of a second is never shown.
        if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
            return text.left(10);
        return text.left(19);
    }
    // Text in any other form goes through the full parse and dateTimeToText.
    return dateTimeToText(dateTimeFromText(text));
}

// PostgreSQL type oids whose text the snapshot turns into numbers at once.
enum PostgresType {
    PgBool = 16,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgOid = 26,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgNumeric = 1700,
    PgBytea = 17
};

} // namespace

QVariant normaliseValue(const QVariant &raw, FieldType type)
{
    // NULL stays a null QVariant whatever the column type.
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case FieldType::DateTime: {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return raw.toDate().startOfDay();
        // Text that does not parse as a date becomes NULL rather than an invalid date-time.
        const QDateTime dt = dateTimeFromText(raw.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Bool:
        if (raw.typeId() == QMetaType::Bool)
            return raw;
        // A non-Bool value is true when its integer form is nonzero, so 1 and 2 read true and 0
        // reads false.
        return QVariant(raw.toLongLong() != 0);
    default:
        return raw;
    }
}

// Every signed and unsigned integer width maps to Integer; any type not listed here counts as
// Text.
FieldType fieldTypeOfMetaType(int metaType)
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

QString displayTextOf(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::DateTime:
        return dateTimeToText(value.toDateTime());
    case FieldType::Float:
        return floatToText(value.toDouble());
    case FieldType::Bool:
        // Bools are shown as the fixed words True and False.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // A Double stored in a column not typed Float is still shown in the general number form.
        if (value.typeId() == QMetaType::Double)
            return floatToText(value.toDouble());
        return value.toString();
    }
}

void RowSnapshot::clear()
{
    m_columns.clear();
    reset({});
}

// shrink_to_fit gives back the memory a large earlier result held, instead of only emptying the
// buffers.
void RowSnapshot::reset(const QVector<Column> &columns)
{
    m_columns = columns;
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_text.clear();
    m_text.shrink_to_fit();
    m_variants.clear();
    m_rowCount = 0;
}

void RowSnapshot::fill(QSqlQuery &query)
{
    // SQLite is tried first, then PostgreSQL, and the generic reader only when neither took the
    // rows.
    if (fillSqlite(query) || fillPostgres(query))
        return;
    fillGeneric(query);
}

void RowSnapshot::appendText(const char *data, qsizetype size)
{
    m_text.insert(m_text.end(), data, data + size);
}

// The statement the driver has just stepped onto its first row (or reset when there was none):
// the rest is stepped here, reading each value in the engine's own form.
bool RowSnapshot::fillSqlite(QSqlQuery &query)
{
    // The driver is recognised by the type name of the handle it exposes.
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    if (!statement || !query.isForwardOnly())
        return false;
    // No values ready: the result was empty and the driver has reset the statement.
    if (sqlite3_data_count(statement) == 0)
        return true;
    // The engine's column count must equal the one given to reset; otherwise the generic reader
    // takes over.
    const int columns = columnCount();
    if (sqlite3_column_count(statement) != columns)
        return false;
    // The driver has already stepped onto the first row, so each pass reads the current row before
    // stepping again, until sqlite3_step stops returning SQLITE_ROW.
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW) {
        const std::size_t at = m_cells.size();
        m_cells.resize(at + columns);
        Cell *cells = m_cells.data() + at;
        for (int c = 0; c < columns; ++c) {
            Cell &cell = cells[c];
            // The default branch takes text: its raw UTF-8 bytes are appended to m_text and the
            // cell keeps their offset and size.
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                cell.kind = Integer;
                cell.integer = sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                cell.kind = Number;
                cell.number = sqlite3_column_double(statement, c);
                break;
            case SQLITE_NULL:
                cell.kind = Null;
                break;
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, c));
                // Blobs are kept whole as a QByteArray in m_variants.
                cell.kind = Variant;
                cell.offset = qint64(m_variants.size());
                m_variants.append(QByteArray(data, sqlite3_column_bytes(statement, c)));
                break;
            }
            default: {
                const auto *text
                    = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                const int size = sqlite3_column_bytes(statement, c);
                cell.kind = Utf8;
                cell.offset = qint64(m_text.size());
                cell.size = quint32(size);
                appendText(text, size);
                break;
            }
            }
        }
        ++m_rowCount;
        result = sqlite3_step(statement);
    }
    // Any end other than SQLITE_DONE throws with the engine's message and the numeric step result.
    if (result != SQLITE_DONE)
        throw statementError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))),
                             QString::number(result));
    return true;
}

// libpq's results, in the single-row mode the driver uses for forward-only queries or whole:
// numbers are read from their text once, everything else keeps its bytes.
bool RowSnapshot::fillPostgres(QSqlQuery &query)
{
    const char *driverType = query.result()->handle().typeName();
    // Both spellings of the libpq handle name are accepted.
    if (qstrcmp(driverType, "pg_result*") != 0 && qstrcmp(driverType, "PGresult*") != 0)
        return false;
    // The handle is read again on every call, because in single-row mode each next replaces the
    // driver's result.
    auto resultOf = [&query] {
        return *static_cast<PGresult *const *>(query.result()->handle().constData());
    };
    const int columns = columnCount();
    QVector<Oid> types;
    // Type oids are taken from the first result; bytea keeps the driver's own unescaping.
    auto takeTypes = [&](const PGresult *result) {
        if (!result || PQnfields(result) != columns)
            return false;
        types.resize(columns);
        for (int c = 0; c < columns; ++c) {
            types[c] = PQftype(result, c);
            if (types[c] == PgBytea)
                return false;
        }
        return true;
    };
    // A scrollable query already holds every row in one PGresult, so they are read by index.
    if (!query.isForwardOnly()) {
        const PGresult *result = resultOf();
        if (!result || PQresultStatus(result) != PGRES_TUPLES_OK || !takeTypes(result))
            return false;
        for (int row = 0; row < PQntuples(result); ++row)
            appendPostgresRow(result, row, types);
        return true;
    }
    // Single-row mode: the driver holds one row's result at a time.
    if (!query.next()) {
        if (query.lastError().isValid())
            throw statementError(query.lastError());
        return true;
    }
    // The row that next has already fetched is read first by the do-while, so it is not skipped in
    // either branch.
    if (!takeTypes(resultOf())) {
        do
            appendGenericRow(query);
        while (query.next());
    } else
        do {
            const PGresult *result = resultOf();
            // Each single-row result must hold at least one row of the expected width; anything
            // else throws.
            if (!result || PQntuples(result) < 1 || PQnfields(result) != columns)
                throw statementError(QStringLiteral("PostgreSQL: unexpected result"), QString());
            appendPostgresRow(result, 0, types);
        } while (query.next());
    // next returning false may mean the end or a failure, and lastError tells the two apart.
    if (query.lastError().isValid())
        throw statementError(query.lastError());
    return true;
}

void RowSnapshot::appendPostgresRow(const PGresult *result, int row, const QVector<Oid> &types)
{
    const int columns = columnCount();
    const std::size_t at = m_cells.size();
    m_cells.resize(at + columns);
    Cell *cells = m_cells.data() + at;
    for (int c = 0; c < columns; ++c) {
        Cell &cell = cells[c];
        if (PQgetisnull(result, row, c)) {
            cell.kind = Null;
            continue;
        }
        const char *text = PQgetvalue(result, row, c);
        const int size = PQgetlength(result, row, c);
        switch (types[c]) {
        case PgBool:
            cell.kind = Integer;
            // PostgreSQL writes booleans as 't' or 'f', stored as 1 or 0.
            cell.integer = text[0] == 't' ? 1 : 0;
            continue;
        case PgInt2:
        case PgInt4:
        case PgInt8:
        case PgOid:
            // When from_chars reports an error the value is not lost: it falls through and is
            // stored as text.
            if (std::from_chars(text, text + size, cell.integer).ec == std::errc()) {
                cell.kind = Integer;
                continue;
            }
            break;
        case PgFloat4:
        case PgFloat8:
        case PgNumeric:
            if (std::from_chars(text, text + size, cell.number).ec == std::errc()) {
                cell.kind = Number;
                continue;
            }
            break;
        default:
            break;
        }
        // Every other type, and numbers from_chars could not read, keep their bytes as UTF-8 text.
        cell.kind = Utf8;
        cell.offset = qint64(m_text.size());
        cell.size = quint32(size);
        appendText(text, size);
    }
    ++m_rowCount;
}

void RowSnapshot::appendGenericRow(QSqlQuery &query)
{
    // The generic path builds one cell per column from QSqlQuery values through makeCell.
    for (int c = 0; c < columnCount(); ++c)
        m_cells.push_back(makeCell(query.value(c)));
    ++m_rowCount;
}

void RowSnapshot::fillGeneric(QSqlQuery &query)
{
    while (query.next())
        appendGenericRow(query);
    // The loop ends both at the last row and on a failure; only lastError marks the failure.
    if (query.lastError().isValid())
        throw statementError(query.lastError());
}

RowSnapshot::Cell RowSnapshot::makeCell(const QVariant &value)
{
    Cell cell;
    // Size is zeroed for every kind, so a cell that is not text never claims bytes in m_text.
    cell.size = 0;
    if (value.isNull()) {
        cell.kind = Null;
    } else if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        cell.kind = Utf8;
        cell.offset = qint64(m_text.size());
        cell.size = quint32(utf8.size());
        appendText(utf8.constData(), utf8.size());
    } else if (fieldTypeOfMetaType(value.typeId()) == FieldType::Integer) {
        cell.kind = Integer;
        cell.integer = value.toLongLong();
    } else if (value.typeId() == QMetaType::Double) {
        cell.kind = Number;
        cell.number = value.toDouble();
    } else {
        cell.kind = Variant;
        cell.offset = qint64(m_variants.size());
        m_variants.append(value);
    }
    return cell;
}

QString RowSnapshot::utf8At(const Cell &cell) const
{
    // Empty text stays text: only NULL reads as a null string.
    if (cell.size == 0)
        return QStringLiteral("");
    return QString::fromUtf8(m_text.data() + cell.offset, qsizetype(cell.size));
}

bool RowSnapshot::isNull(int row, int column) const
{
    const Cell &c = cell(row, column);
    // A Variant cell may hold a null QVariant after setValue, which also counts as NULL.
    return c.kind == Null || (c.kind == Variant && m_variants[c.offset].isNull());
}

QVariant RowSnapshot::value(int row, int column) const
{
    const Cell &c = cell(row, column);
    const Column &info = m_columns[column];
    switch (c.kind) {
    case Null:
        // NULL in a DateTime or Bool column reads as an invalid QVariant; other columns get a null
        // value of the column's meta type.
        if (info.type == FieldType::DateTime || info.type == FieldType::Bool)
            return QVariant();
        return QVariant(QMetaType(info.metaType));
    case Integer:
        if (info.type == FieldType::Bool)
            return QVariant(c.integer != 0);
        // Int columns get an int back; every other integer column gets a qint64.
        if (info.metaType == QMetaType::Int)
            return QVariant(int(c.integer));
        return QVariant(c.integer);
    case Number:
        return QVariant(c.number);
    case Utf8:
        // Text in DateTime and Bool columns is parsed on every read; the result is not cached.
        if (info.type == FieldType::DateTime || info.type == FieldType::Bool)
            return normaliseValue(utf8At(c), info.type);
        return utf8At(c);
    case Variant:
        break;
    }
    const QVariant &stored = m_variants[c.offset];
    if (info.type == FieldType::DateTime || info.type == FieldType::Bool)
        return normaliseValue(stored, info.type);
    return stored;
}

QString RowSnapshot::displayText(int row, int column) const
{
    const Cell &c = cell(row, column);
    const FieldType type = m_columns[column].type;
    switch (c.kind) {
    case Null:
        return QString();
    case Integer:
        if (type == FieldType::Bool)
            return c.integer != 0 ? QStringLiteral("True") : QStringLiteral("False");
        // An integer in a Float column is shown in the float form, e.g. 3 as floatToText(3.0).
        if (type == FieldType::Float)
            return floatToText(double(c.integer));
        if (type == FieldType::DateTime)
            break;
        return QString::number(c.integer);
    case Number:
        if (type == FieldType::DateTime || type == FieldType::Bool)
            break;
        return floatToText(c.number);
    case Utf8:
        if (type == FieldType::DateTime)
            return dateDisplayText(utf8At(c));
        if (type == FieldType::Text)
            return utf8At(c);
        break;
    case Variant:
        break;
    }
    // Every case that breaks out, e.g. an integer in a DateTime column or a Variant cell, goes
    // through value and displayTextOf.
    return displayTextOf(value(row, column), type);
}

double RowSnapshot::number(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.kind) {
    case Null:
        return 0;
    case Integer:
        return double(c.integer);
    case Number:
        return c.number;
    default:
        return value(row, column).toDouble();
    }
}

void RowSnapshot::setValue(int row, int column, const QVariant &value)
{
    Cell &c = cell(row, column);
    // A Variant cell is overwritten in place; any other cell gets a new slot in m_variants, and
    // its old bytes stay unused in m_text until reset.
    if (c.kind == Variant) {
        m_variants[c.offset] = value;
        return;
    }
    c.kind = Variant;
    c.size = 0;
    c.offset = qint64(m_variants.size());
    m_variants.append(value);
}

QVector<QVariant> RowSnapshot::rowValues(int row) const
{
    QVector<QVariant> values(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values[c] = value(row, c);
    return values;
}

void RowSnapshot::setRowValues(int row, const QVector<QVariant> &values)
{
    // A shorter vector leaves the remaining columns set to a null QVariant.
    for (int c = 0; c < columnCount(); ++c)
        setValue(row, c, values.value(c));
}

void RowSnapshot::insertRow(int row, const QVector<QVariant> &values)
{
    // Rows are stored one after another, so with 4 columns row 2 starts at cell 8; a row equal to
    // the row count appends at the end.
    const std::size_t at = std::size_t(row) * columnCount();
    Cell empty;
    empty.kind = Null;
    empty.size = 0;
    empty.integer = 0;
    m_cells.insert(m_cells.begin() + at, std::size_t(columnCount()), empty);
    ++m_rowCount;
    for (int c = 0; c < columnCount(); ++c) {
        // Null values stay plain Null cells and take no slot in m_variants.
        if (!values.value(c).isNull())
            setValue(row, c, values[c]);
    }
}

void RowSnapshot::removeRow(int row)
{
    // Only the row's cells are erased; their text and variants stay in the buffers until reset.
    const auto at = m_cells.begin() + std::size_t(row) * columnCount();
    m_cells.erase(at, at + columnCount());
    --m_rowCount;
}
