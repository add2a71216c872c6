#pragma once

#include "platform/sql/querymodel.h"

#include <QStyledItemDelegate>
#include <functional>

// The scratch rows of the note in the editor's grid. Every cell edit is written through to
// x_fhmxbls at once (by iid); a number cell takes a number or nothing.
class DispatchRowModel : public QueryModel
{
    Q_OBJECT
public:
    // The goods-number column, where a pick starts.
    static constexpr int goodsNumberColumn = 0;
    // The width a column of the grid starts with.
    static int columnWidth(int column);

    // `rows` is the grid's dataset on the local database; edits are written on its connection.
    explicit DispatchRowModel(Query *rows, QObject *parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

// Cell editors of the grid: the goods-number column carries an ellipsis button that starts the
// waybill pick; the receipt and freight-payer columns offer their pick lists.
class DispatchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DispatchRowDelegate(std::function<void()> editButtonClick, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    // Writes the open cell editor's text into its row and closes the editor.
    void commitOpenEditor();

private:
    std::function<void()> m_editButtonClick;
    mutable QWidget *m_open = nullptr;
};
