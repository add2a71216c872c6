/*
 * Applies the length limit of a QueryModel column to the editor a grid cell opens, looking through
 * any proxy models between the view and the query model.
 */
#include "platform/grid/celllimit.h"

#include "platform/sql/querymodel.h"
#include "platform/ui/boxlimit.h"

#include <QAbstractProxyModel>

void limitCellEditor(QWidget *editor, const QModelIndex &index)
{
    QModelIndex source = index;
    // Maps through each stacked proxy in turn until the index belongs to a model that is no proxy.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    const auto *model = qobject_cast<const QueryModel *>(source.model());
    // A model that is not a QueryModel, or a column outside its list, leaves the editor without a
    // limit.
    if (!model || source.column() < 0 || source.column() >= model->columns().size())
        return;
    ui::limitBox(editor, model->columns().at(source.column()).limit);
}

QWidget *LimitedCellDelegate::createEditor(QWidget *parent,
                                           const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base delegate may return no editor; only a created one gets the limit.
    if (editor)
        limitCellEditor(editor, index);
    return editor;
}
