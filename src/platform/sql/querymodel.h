#pragma once

#include "platform/sql/query.h"
#include "platform/text/fieldlimit.h"

#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;

// Shows a query in a view. Columns default to every field; a screen may name its columns and
// titles. The model follows the query's reopen and row changes.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        FieldLimit limit = {}; // what a cell editor of the column takes
    };

    explicit QueryModel(Query *query, QObject *parent = nullptr);

    Query *query() const { return m_query; }
    void setColumns(const QVector<Column> &columns);
    const QVector<Column> &columns() const { return m_columns; }
    // The query column behind a model column; -1 when the query lacks the field.
    int fieldColumn(int modelColumn) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuildColumns();

    QPointer<Query> m_query;
    QVector<Column> m_columns;
    bool m_explicitColumns = false;
    QVector<int> m_fieldColumns;
};

// Keeps a view's current row and its query's current row in step, both ways.
void syncCurrentRow(QAbstractItemView *view, QueryModel *model);

// A detail query that follows its master's current row: on every move it is reopened with the
// master's field bound to its parameter.
class MasterDetail : public QObject
{
    Q_OBJECT
public:
    MasterDetail(Query *master,
                 Query *detail,
                 const QString &masterField,
                 const QString &parameter);
    void refresh();

private:
    Query *m_master;
    Query *m_detail;
    QString m_masterField;
    QString m_parameter;
};
