/*
 * Presents a Query as a flat table for Qt item views and ties views and detail queries to a
 * query's current row. QueryModel maps each model column to a query column through m_fieldColumns,
 * which is rebuilt inside a model reset each time the query opens or closes, so data() only does
 * an index lookup. syncCurrentRow links a view's current index and the query's current row in both
 * directions; each side does nothing when the rows already match, so the two signals do not chase
 * each other. MasterDetail reopens the detail query whenever the master's row moves and closes it
 * when the master closes or has no row.
 */
#include "platform/sql/querymodel.h"

#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

QueryModel::QueryModel(Query *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    // Opening and closing both reset the model, because the field list and the row count may both
    // change; explicit columns are kept but are looked up again against the new fields.
    connect(query, &Query::opened, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(query, &Query::closed, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    // Only the cells of that one row are repainted, across every model column.
    connect(query, &Query::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Built here as well, so a query that is already open when the model is made shows its fields
    // at once.
    rebuildColumns();
}

void QueryModel::setColumns(const QVector<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    // From now on a reopen keeps these columns instead of replacing them with the query's fields.
    m_explicitColumns = true;
    rebuildColumns();
    endResetModel();
}

void QueryModel::rebuildColumns()
{
    if (!m_explicitColumns) {
        m_columns.clear();
        if (m_query) {
            for (int i = 0; i < m_query->fieldCount(); ++i)
                m_columns.append({m_query->fieldName(i), m_query->fieldName(i)});
        }
    }
    // Field names are turned into query column indexes once per rebuild; a field the query lacks
    // maps to -1, and its cells read as empty.
    m_fieldColumns.clear();
    for (const Column &column : m_columns)
        m_fieldColumns.append(m_query ? m_query->fieldIndex(column.field) : -1);
}

int QueryModel::fieldColumn(int modelColumn) const
{
    return m_fieldColumns.value(modelColumn, -1);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // An inactive query shows no rows, whatever recordCount reports.
    if (parent.isValid() || !m_query || !m_query->isActive())
        return 0;
    return m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query)
        return QVariant();
    const int column = fieldColumn(index.column());
    if (column < 0)
        return QVariant();
    // Rows past the snapshot read as empty instead of reaching cellAt, which does no bounds
    // checks.
    if (index.row() >= m_query->recordCount())
        return QVariant();
    const FieldType type = m_query->fieldTypeAt(column);
    switch (role) {
    case Qt::DisplayRole:
        // Display text is read straight from the stored form, without building a QVariant first.
        return m_query->displayTextAt(index.row(), column);
    case Qt::EditRole:
        return m_query->cellAt(index.row(), column);
    case Qt::TextAlignmentRole:
        // Integer and Float columns align right and every other type aligns left, both centred
        // vertically.
        if (type == FieldType::Integer || type == FieldType::Float)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_columns.value(section).title;
    // Row headers count from 1, so row 0 is labelled 1.
    return section + 1;
}

void syncCurrentRow(QAbstractItemView *view, QueryModel *model)
{
    Query *query = model->query();
    // Does nothing when the query has no row or the view is already on it, which stops the view's
    // currentChanged echo from setting the query again; the view's column is kept, e.g. a cursor
    // in column 3 stays in column 3 on the new row.
    auto selectCurrent = [view, model, query] {
        const int row = query->currentRow();
        if (row < 0 || row >= model->rowCount())
            return;
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        const int column = current.isValid() ? current.column() : 0;
        view->setCurrentIndex(model->index(row, column));
    };
    QObject::connect(query, &Query::currentRowChanged, view, selectCurrent);
    // A reset leaves the view without a current index, so the query's row is selected again
    // afterwards.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, selectCurrent);
    QObject::connect(view->selectionModel(),
                     &QItemSelectionModel::currentChanged,
                     view,
                     [query](const QModelIndex &current) {
                         // The same check in the other direction: the query is moved only when the
                         // view has actually gone to another row.
                         if (current.isValid() && current.row() != query->currentRow())
                             query->setCurrentRow(current.row());
                     });
}

MasterDetail::MasterDetail(Query *master,
                           Query *detail,
                           const QString &masterField,
                           const QString &parameter)
    : QObject(master)
    , m_master(master)
    , m_detail(detail)
    , m_masterField(masterField)
    , m_parameter(parameter)
{
    // refresh runs inside ui::guarded because the detail's open throws DatabaseError on a failing
    // statement.
    connect(
        master, &Query::currentRowChanged, this, [this] { ui::guarded([this] { refresh(); }); });
    connect(master, &Query::closed, this, [this] { m_detail->close(); });
}

void MasterDetail::refresh()
{
    // With no master row the detail is closed, so it never keeps showing the rows of an earlier
    // master row.
    if (!m_master->isActive() || m_master->currentRow() < 0) {
        m_detail->close();
        return;
    }
    // The parameter must be set before open; value throws when the master lacks masterField.
    m_detail->setValue(m_parameter, m_master->value(m_masterField));
    m_detail->open();
}
