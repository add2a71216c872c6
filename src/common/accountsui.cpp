/*
 * Helpers shared by the account screens. Each builder creates a widget with the given parent, sets
 * its object name and adds it to the caller's layout row. The date helpers fill in or read a pair
 * of from/to boxes. The row checks let a screen stop when a query has brought nothing back.
 */
#include "common/accountsui.h"

#include "platform/error.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace accountsui {

QLineEdit *
addBox(QWidget *parent, QBoxLayout *row, const QString &caption, const char *name, QLabel **label)
{
    auto *caption_ = new QLabel(caption, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    ui::fitBox(edit, ui::BoxContent::Search);
    // The caption becomes the edit's buddy, so a mnemonic in the caption moves focus to the box.
    // When label is not null, it receives this caption.
    caption_->setBuddy(edit);
    row->addWidget(caption_);
    row->addWidget(edit);
    if (label)
        *label = caption_;
    return edit;
}

QPushButton *addButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    row->addWidget(button);
    return button;
}

DataGrid *
newListGrid(QWidget *parent, const char *name, Query *query, const QVector<GridColumn> &columns)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setQuery(query);
    grid->setColumns(columns);
    grid->setWholeRowSelection(true);
    return grid;
}

// With days set to 7 on date D, from gets D minus 7 days and to gets D, both in dateToText's
// format. With days set to 0, both boxes show today.
void fillLastDays(QLineEdit *from, QLineEdit *to, int days)
{
    const QDate today = QDate::currentDate();
    from->setText(dateToText(today.addDays(-days)));
    to->setText(dateToText(today));
}

// Each bound is added only when its box is not empty, so an empty from box leaves the range open
// below. The added text begins with "and", so the query has to end in a condition already. For
// example, a column rq with only from filled in adds " and rq>= :rq0 ".
void addDateRange(Query &query, const QString &column, const QLineEdit *from, const QLineEdit *to)
{
    if (!from->text().isEmpty()) {
        query.addSql(QStringLiteral(" and %1>= :rq0 ").arg(column));
        query.setDate(QStringLiteral("rq0"), textToDate(from->text()));
    }
    if (!to->text().isEmpty()) {
        query.addSql(QStringLiteral(" and %1<= :rq1 ").arg(column));
        query.setDate(QStringLiteral("rq1"), textToDate(to->text()));
    }
}

bool hasRows(const Query *query)
{
    // A null query, an inactive query and an empty result all count as having no rows.
    return query && query->isActive() && !query->isEmpty();
}

void requireRows(const Query *query)
{
    // Instead of returning, it throws SilentAbort, so the rest of the caller's action does not
    // run.
    if (!hasRows(query))
        throw SilentAbort{};
}

} // namespace accountsui
