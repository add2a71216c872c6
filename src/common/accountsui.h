#pragma once

#include "platform/grid/datagrid.h"
#include "platform/sql/likepattern.h"

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Query;

// Small pieces the receipt, receivables and goods-status screens share, so each screen only
// says which boxes, buttons and columns it has.
namespace accountsui {

// "%text%": the contains match of the list filters, the text taken literally.
using likepattern::contains;

// A labelled text box added to a filter row; the label is returned through `label` when asked.
QLineEdit *addBox(QWidget *parent,
                  QBoxLayout *row,
                  const QString &caption,
                  const char *name,
                  QLabel **label = nullptr);
QPushButton *addButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption);

// A list grid (row numbers, title-click sort, whole rows) over one of the shared queries.
DataGrid *
newListGrid(QWidget *parent, const char *name, Query *query, const QVector<GridColumn> &columns);

// The date boxes of a list: from `days` days back up to today.
void fillLastDays(QLineEdit *from, QLineEdit *to, int days);

// Adds " and <column>>= :rq0 " and " and <column><= :rq1 " for the boxes that hold text; a box
// whose text is not a date ends the query with the conversion error.
void addDateRange(Query &query, const QString &column, const QLineEdit *from, const QLineEdit *to);

bool hasRows(const Query *query);
// Ends the action silently unless the query is open and holds a row.
void requireRows(const Query *query);

} // namespace accountsui
