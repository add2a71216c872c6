#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/rowsnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QSqlError;
class QSqlQuery;

// A query the screens borrow for one statement at a time: close it, clear the text, add the
// lines, set the named parameters, then open (read) or execute (write). An opened query is a
// static snapshot of its rows with a current row, so grids and lookups can move about freely.
class Query : public QObject
{
    Q_OBJECT
public:
    Query(Connection *connection, const QString &name, QObject *parent = nullptr);
    ~Query() override;

    Connection *connection() const { return m_connection; }

    void close();
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QString &text);
    QString sql() const { return m_sql.join(QLatin1Char('\n')); }

    // Named parameters, given without the colon. Empty text is bound as '' (never NULL).
    void setText(const QString &name, const QString &value);
    void setFloat(const QString &name, double value);
    void setInt(const QString &name, qint64 value);
    void setDate(const QString &name, const QDate &value);
    void setDateTime(const QString &name, const QDateTime &value);
    void setBool(const QString &name, bool value);
    void setNull(const QString &name);
    void setValue(const QString &name, const QVariant &value);

    // Runs the statement and keeps its rows; throws DatabaseError with the driver's text.
    void open();
    // Runs a statement that returns no rows; returns the number of rows it touched.
    int execute();

    bool isActive() const { return m_active; }
    int recordCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    bool eof() const { return isEmpty() || m_eof; }
    bool bof() const { return isEmpty() || m_bof; }
    void first();
    void next();
    void prior();
    void last();
    // The current row, from 0; -1 when there is none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Moves to the first row whose field starts with the value, ignoring case (partial key).
    bool locate(const QString &field, const QVariant &value, bool partialKey = true);

    int fieldCount() const { return m_fields.size(); }
    QString fieldName(int column) const { return m_fields.value(column); }
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    FieldType fieldType(const QString &field) const;
    FieldType fieldTypeAt(int column) const { return m_types.value(column, FieldType::Text); }

    // Reads of the current row; NULL reads as '' or 0. An unknown field throws.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    double toFloat(const QString &field) const;
    qint64 toInt(const QString &field) const;
    QDate toDate(const QString &field) const;
    QDateTime toDateTime(const QString &field) const;
    bool toBool(const QString &field) const;

    // Raw access for item models and the data grid.
    QVariant valueAt(int row, int column) const;
    // The same without the bounds checks, for views that read every cell; row and column must
    // exist.
    QVariant cellAt(int row, int column) const { return m_rows.value(row, column); }
    // Display text and number of a cell, read straight from the stored form; row and column
    // must exist.
    QString displayTextAt(int row, int column) const { return m_rows.displayText(row, column); }
    double numberAt(int row, int column) const { return m_rows.number(row, column); }
    void setValueAt(int row, int column, const QVariant &value);

    // Text as the screens show it: dates "yyyy-mm-dd", numbers in the general form.
    static QString displayText(const QVariant &value, FieldType type);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowChanged(int row);

protected:
    void requireCurrentRow(const char *what) const;
    int requireField(const QString &field) const;
    QVector<QVariant> rowValues(int row) const { return m_rows.rowValues(row); }
    void setRowValues(int row, const QVector<QVariant> &values);
    void insertRow(int row, const QVector<QVariant> &values);
    void removeRowAt(int row);
    void emitReset();

private:
    void bindAll(QSqlQuery &query);
    // The prepared statement of the current text; nullptr with `failure` set when it fails.
    QSqlQuery *statement(QSqlError &failure);
    // Prepares, binds and runs the statement and hands it to `take` (which reads its rows or
    // count); throws DatabaseError with the driver's text.
    void runOnce(const std::function<void(QSqlQuery &)> &take);
    // runOnce with what a closed or lost connection calls for: a read outside a transaction runs
    // again on a rebuilt connection; a write outside one runs in a transaction of its own, so
    // that it is never run twice; anything else reports the loss in Chinese.
    void run(const std::function<void(QSqlQuery &)> &take);
    // Only a plain SELECT may run again after a rebuild; anything else may have stored rows.
    bool isPlainRead() const;
    // The fields and rows of a statement that has run.
    void takeRows(QSqlQuery &query);

    // The statement last prepared, kept while the text and the connection stay the same: the
    // screens run the same text again and again with other values.
    std::unique_ptr<QSqlQuery> m_statement;
    QStringList m_statementLines;
    int m_statementPlaceholders = 0;
    QStringList m_statementBound; // the names bound by the last run of the statement

    Connection *m_connection;
    QStringList m_sql;
    QVector<QPair<QString, QVariant>> m_params;
    bool m_paramsInLastOrder = true; // m_params so far follow m_statementBound
    int m_setCursor = 0;             // where the next name set is looked for first
    QStringList m_fields;
    QVector<FieldType> m_types;
    RowSnapshot m_rows;
    int m_current = -1;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
};
