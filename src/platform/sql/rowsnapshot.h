#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

class QSqlQuery;
struct pg_result;

enum class FieldType { Text, Integer, Float, DateTime, Bool };

// The kind of field a driver's value type stands for.
FieldType fieldTypeOfMetaType(int metaType);

// A value read from the database as the screens expect it: dates as QDateTime (from the engine's
// date-time or its canonical text), flags as bool, NULL as an invalid value.
QVariant normaliseValue(const QVariant &raw, FieldType type);
// Text as the screens show a value: dates "yyyy-mm-dd", numbers in the general form.
QString displayTextOf(const QVariant &value, FieldType type);

// The rows of an opened query, kept in the form the driver gives them: numbers as numbers and
// text as the UTF-8 bytes the engine returned, all in a few large blocks. A value becomes a
// QVariant or display text only when a reader asks for it, so opening a hundred thousand rows
// costs little more than reading them.
class RowSnapshot
{
public:
    struct Column
    {
        FieldType type = FieldType::Text;
        int metaType = QMetaType::QString; // what the driver reports for the column
    };

    void clear();
    // Empties the rows and takes the columns of the next result.
    void reset(const QVector<Column> &columns);
    // Reads every row of a query that has just run, through the engine's own result when the
    // driver hands it out and through QSqlQuery otherwise; throws DatabaseError.
    void fill(QSqlQuery &query);

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }

    // The value as the screens read it: dates as QDateTime, flags as bool, NULL as a null value.
    QVariant value(int row, int column) const;
    // The value as the grid shows it: dates "yyyy-mm-dd", numbers in the general form.
    QString displayText(int row, int column) const;
    // The value as a number for sums and sorting; NULL and text that is no number count as 0.
    double number(int row, int column) const;
    bool isNull(int row, int column) const;

    void setValue(int row, int column, const QVariant &value);
    QVector<QVariant> rowValues(int row) const;
    void setRowValues(int row, const QVector<QVariant> &values);
    void insertRow(int row, const QVector<QVariant> &values);
    void removeRow(int row);

private:
    enum Kind : quint8 { Null, Integer, Number, Utf8, Variant };
    struct Cell
    {
        union {
            qint64 integer;
            double number;
            qint64 offset; // into m_text, or into m_variants
        };
        quint32 size;
        Kind kind;
    };

    const Cell &cell(int row, int column) const
    {
        return m_cells[qsizetype(row) * m_columns.size() + column];
    }
    Cell &cell(int row, int column) { return m_cells[qsizetype(row) * m_columns.size() + column]; }
    Cell makeCell(const QVariant &value);
    void appendText(const char *data, qsizetype size);
    QString utf8At(const Cell &cell) const;
    bool fillSqlite(QSqlQuery &query);
    bool fillPostgres(QSqlQuery &query);
    void appendPostgresRow(const pg_result *result, int row, const QVector<unsigned int> &types);
    void fillGeneric(QSqlQuery &query);
    void appendGenericRow(QSqlQuery &query);

    QVector<Column> m_columns;
    std::vector<Cell> m_cells;
    std::vector<char> m_text;
    QVector<QVariant> m_variants; // values set by the program itself, and unusual types
    int m_rowCount = 0;
};
