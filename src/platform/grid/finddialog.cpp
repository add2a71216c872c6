/*
 * A find dialog tied to one DataGrid, holding a text box and a scope box. The scope's first item
 * has empty data, meaning all columns, and each following item carries a shown column's field
 * name. Find Next passes the text and field to DataGrid::findNext and shows a notice when nothing
 * matches. The grid calls refreshColumns whenever its columns change, and the dialog is parented
 * to the grid's window.
 */
#include "platform/grid/finddialog.h"

#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GridFindDialog::GridFindDialog(DataGrid *grid)
    : QDialog(grid->window())
    , m_grid(grid)
    , m_text(new QLineEdit(this))
    , m_scope(new QComboBox(this))
    , m_next(new QPushButton(QStringLiteral("查找下一个"), this))
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_scope->setObjectName(QStringLiteral("findScope"));
    m_next->setObjectName(QStringLiteral("findNext"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("查找范围："), this), 1, 0);
    layout->addWidget(m_scope, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    layout->addLayout(buttons, 2, 0, 1, 2);

    ui::disableAutoDefaultButtons(this);
    // Enter in the text finds the next cell; that is this dialog's one default action.
    m_next->setDefault(true);
    ui::connectGuarded(m_next, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    refreshColumns();
}

void GridFindDialog::refreshColumns()
{
    // The chosen field is remembered by its data, so a refresh keeps it while that column is still
    // shown and otherwise falls back to the first item.
    const QString chosen = m_scope->currentData().toString();
    m_scope->clear();
    m_scope->addItem(QStringLiteral("所有列"), QString());
    for (const auto &column : m_grid->visibleColumns())
        m_scope->addItem(column.title, column.field);
    const int index = m_scope->findData(chosen);
    m_scope->setCurrentIndex(index < 0 ? 0 : index);
}

void GridFindDialog::findNext()
{
    const QString text = m_text->text();
    // Empty text does nothing and shows no notice.
    if (text.isEmpty())
        return;
    if (!m_grid->findNext(text, m_scope->currentData().toString()))
        ui::notice(QStringLiteral("未找到“%1”").arg(text));
}
