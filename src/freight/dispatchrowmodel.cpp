/*
 * An editable table model and an item delegate for the dispatch note's scratch rows. The model
 * shows the query's rows under the nine columns of rowColumns. It writes each edited cell straight
 * to the scratch table through dispatchscratch::writeCell and then into the query's cached row, so
 * the grid and the table agree without a separate save. The delegate gives the goods-number column
 * a line edit with an ellipsis button, columns 7 and 8 an editable choice list, and the others a
 * line edit. It remembers the editor it last opened, so the button can commit the typed text
 * before running the owner's callback.
 */
#include "freight/dispatchrowmodel.h"

#include "data/fieldlengths.h"
#include "freight/dispatchscratch.h"
#include "platform/grid/celllimit.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

struct RowColumn
{
    const char *field;
    const char *title;
    int width;
};
// The order of these entries is the model's column order: receiptColumn and payerColumn below
// index sfxhd and yfcdf, and columnWidth reads the widths by the same index.
const RowColumn rowColumns[] = {{"hwbh", "货号", 141},
                                {"hwmc", "货物名称", 157},
                                {"js", "件数", 73},
                                {"zl", "重量(吨)", 101},
                                {"tj", "体积(m3)", 93},
                                {"yfje", "运费", 93},
                                {"bzsm", "备注", 130},
                                {"sfxhd", "是否需回单", 110},
                                {"yfcdf", "运费承担方", 91}};
constexpr int goodsNumberColumn = DispatchRowModel::goodsNumberColumn;
constexpr int receiptColumn = 7;
constexpr int payerColumn = 8;

bool isNumberField(const QString &field)
{
    // Cells of these four fields are stored as numbers, or as NULL when left blank.
    return field == QLatin1String("js") || field == QLatin1String("zl")
           || field == QLatin1String("tj") || field == QLatin1String("yfje");
}

QStringList pickList(int column)
{
    // Only these two columns get a choice list; an empty list means a plain line edit.
    if (column == receiptColumn)
        return {QStringLiteral("是"), QStringLiteral("否")};
    if (column == payerColumn)
        return {QStringLiteral("收货方"), QStringLiteral("发货方")};
    return {};
}

// The goods-number cell editor: the text and the ellipsis button at its right end.
class EllipsisEditor : public QWidget
{
public:
    explicit EllipsisEditor(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("cellEdit"));
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("editButton"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        // Focus given to the cell editor passes on to the line edit, so typing starts there.
        setFocusProxy(edit);
    }
    QLineEdit *edit;
    QToolButton *button;
};

} // namespace

int DispatchRowModel::columnWidth(int column)
{
    // A column out of range gets width 0 rather than a read past the table.
    return column >= 0 && column < int(std::size(rowColumns)) ? rowColumns[column].width : 0;
}

DispatchRowModel::DispatchRowModel(Query *rows, QObject *parent)
    : QueryModel(rows, parent)
{
    QVector<Column> columns;
    // Each column's length limit comes from fieldlengths for the same field of x_fhmxbls.
    for (const RowColumn &column : rowColumns)
        columns.append(
            {QLatin1String(column.field),
             QString::fromUtf8(column.title),
             fieldlengths::limit(QStringLiteral("x_fhmxbls"), QLatin1String(column.field))});
    setColumns(columns);
}

Qt::ItemFlags DispatchRowModel::flags(const QModelIndex &index) const
{
    return QueryModel::flags(index) | Qt::ItemIsEditable;
}

QVariant DispatchRowModel::data(const QModelIndex &index, int role) const
{
    // The goods-number column, where a pick starts, stands out in aqua like the plate box.
    if (role == Qt::BackgroundRole && index.column() == goodsNumberColumn)
        return QColor(Qt::cyan);
    return QueryModel::data(index, role);
}

bool DispatchRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits are written, and only to rows the query holds.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    Query *rows = query();
    const int fieldColumn = this->fieldColumn(index.column());
    if (fieldColumn < 0)
        return false;
    const QString field = columns().at(index.column()).field;
    // Runs inside a view's event handling: errors are shown here and never thrown on.
    return ui::guarded([&] {
        const QString text = value.toString();
        QVariant stored = text;
        if (isNumberField(field))
            stored = text.trimmed().isEmpty() ? QVariant() : QVariant(textToFloat(text.trimmed()));
        const qint64 iid
            = rows->valueAt(index.row(), rows->fieldIndex(QStringLiteral("iid"))).toLongLong();
        // The scratch table is written first, and the cached value changes only if that call
        // returns, so a write that throws leaves the grid showing the old value.
        dispatchscratch::writeCell(*rows->connection(), iid, field, stored);
        rows->setValueAt(index.row(), fieldColumn, stored);
    });
}

DispatchRowDelegate::DispatchRowDelegate(std::function<void()> editButtonClick, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_editButtonClick(std::move(editButtonClick))
{
}

QWidget *DispatchRowDelegate::createEditor(QWidget *parent,
                                           const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    QWidget *editor;
    if (index.column() == goodsNumberColumn) {
        auto *cell = new EllipsisEditor(parent);
        // createEditor is const, so the button's slot takes a non-const pointer to reach
        // commitOpenEditor and the callback.
        auto *self = const_cast<DispatchRowDelegate *>(this);
        connect(cell->button, &QToolButton::clicked, self, [self] {
            self->commitOpenEditor();
            if (self->m_editButtonClick)
                self->m_editButtonClick();
        });
        editor = cell;
    } else if (!pickList(index.column()).isEmpty()) {
        auto *list = new QComboBox(parent);
        list->setEditable(true);
        list->setCompleter(nullptr);
        list->addItems(pickList(index.column()));
        editor = list;
    } else {
        editor = new QLineEdit(parent);
    }
    editor->setObjectName(QStringLiteral("cellEditor"));
    limitCellEditor(editor, index);
    // Remembers the editor just created; destroyEditor forgets it only while it is still that one.
    m_open = editor;
    return editor;
}

void DispatchRowDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_open == editor)
        m_open = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DispatchRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // EllipsisEditor declares no Q_OBJECT, so it is found with dynamic_cast rather than
    // qobject_cast.
    if (auto *cell = dynamic_cast<EllipsisEditor *>(editor))
        cell->edit->setText(text);
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        list->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
}

void DispatchRowDelegate::setModelData(QWidget *editor,
                                       QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    QString text;
    if (auto *cell = dynamic_cast<EllipsisEditor *>(editor))
        text = cell->edit->text();
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        text = list->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    // An unchanged cell is not written again.
    if (text == index.data(Qt::DisplayRole).toString())
        return;
    model->setData(index, text, Qt::EditRole);
}

void DispatchRowDelegate::commitOpenEditor()
{
    QWidget *editor = m_open;
    if (!editor)
        return;
    // commitData makes the view write the editor's text through setModelData before the editor
    // closes, so a goods number typed just before the button click is stored before the callback
    // runs.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
