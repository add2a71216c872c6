#pragma once

#include <QStyledItemDelegate>

// Limits a cell editor to what its column takes (QueryModel::Column::limit), also through a
// proxy model. A column without a limit leaves the editor as it is.
void limitCellEditor(QWidget *editor, const QModelIndex &index);

// The default cell editors, each limited to what its column takes.
class LimitedCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
