#pragma once

#include "platform/sql/querymodel.h"

#include <QCollator>
#include <QHash>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

// The data grid's view of a QueryModel: local sorting by one or more columns (numbers as
// numbers, dates as dates, text in Chinese collation), row numbers in display order, number
// display formats and the check column. It never touches the query's own row order, so query
// rows and display rows are mapped through it.
class GridProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    struct SortKey
    {
        int column;
        Qt::SortOrder order;
    };
    // Writes a tick through (e.g. an UPDATE by iid); throws to refuse it.
    using CheckWriter = std::function<void(int queryRow, bool checked)>;

    explicit GridProxy(QObject *parent = nullptr);

    void setQueryModel(QueryModel *model);
    QueryModel *queryModel() const { return m_model; }
    Query *query() const { return m_model ? m_model->query() : nullptr; }

    // Row numbers (1, 2, ... in display order) in the vertical header; otherwise the header
    // marks the current display row only.
    void setNumbered(bool numbered);
    bool isNumbered() const { return m_numbered; }
    void setCurrentMark(int displayRow);

    void setDisplayFormat(int column, const QString &format);
    QString displayFormat(int column) const { return m_formats.value(column); }

    void setCheckColumn(int column, CheckWriter writer);
    int checkColumn() const { return m_checkColumn; }
    // Writes the tick through and, when that succeeded, into the query's row. Errors are shown.
    bool setChecked(int queryRow, bool checked);
    bool isChecked(int queryRow) const;

    void setSortKeys(const QVector<SortKey> &keys);
    // Forgets the keys without sorting (the source is being reset and will show its own order).
    void dropSortKeys() { m_sortKeys.clear(); }
    const QVector<SortKey> &sortKeys() const { return m_sortKeys; }

    int displayRow(int queryRow) const;
    int queryRow(int displayRow) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // One sort column's keys, read once per query row before a sort: numbers as numbers, text
    // and dates as their rank among the column's distinct values.
    struct ExtractedKeys
    {
        std::vector<double> keys;
        std::vector<bool> present; // false for empty cells, which sort first
    };
    ExtractedKeys extractKeys(int column) const;
    void rankTexts(const QVector<QString> &texts, bool collate, ExtractedKeys *extracted) const;
    int compareCells(int column, int leftRow, int rightRow) const;

    QueryModel *m_model = nullptr;
    bool m_numbered = true;
    int m_mark = -1;
    QHash<int, QString> m_formats;
    int m_checkColumn = -1;
    CheckWriter m_checkWriter;
    QVector<SortKey> m_sortKeys;
    QVector<ExtractedKeys> m_extracted; // only while a sort runs
    QCollator m_collator;
};
