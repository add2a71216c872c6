#pragma once

#include "platform/sql/querymodel.h"

#include <QString>
#include <QVector>

class DataGrid;
class Query;

// Spreadsheet exports of a list screen's rows: the dataset the grid shows and the grid's visible
// columns, in the grid's order. Header titles go to sheet row 0, the records below it; text
// fields become labels, integers from 0 to 65535 integer cells, other numbers number cells,
// dates and the rest labels with their screen text. A sheet holds the header and 65535 records.

// Asks for the file (filter "Excel files (*.xls)", ".xls" added to a name without extension,
// an existing file replaced without a question), writes it, shows "数据导出完毕！" and opens
// the file's folder. Nothing happens when the dataset is closed or empty or no file is chosen.
// A cell that cannot be written is left empty; a failure of the file shows its text under
// "错误", no success message and no folder. True when the file was written. A character GBK
// cannot hold is written as '?' and the rest of its cell is kept, as ExportGridToFile does.
bool ExportDataSetToXls(Query *dataset, const QVector<QueryModel::Column> &visibleColumns);
// The same through the grid's visible columns; its tick column is written as tickText().
bool ExportDataSetToXls(Query *dataset, const DataGrid &grid);
// The same into a file the caller chose; `tickField` names the grid's tick column, if any.
bool ExportDataSetToXls(Query *dataset,
                        const QVector<QueryModel::Column> &visibleColumns,
                        const QString &path,
                        const QString &tickField = QString());

// How the exports write a tick column, which the grid shows as a box: "√" for a ticked line,
// nothing for the others.
QString tickText(bool ticked);

// The employee list's export for the desktop's spreadsheet program: asks for the file (filter
// "Excel文件(*.xls)"), adds ".xls" when the name does not end in it, asks before overwriting,
// writes the cells (empty fields stay empty) and opens the file with the spreadsheet program.
// More records than a sheet holds are exported only after a question, and then only as many
// as fit. True when the file was written.
bool ExportGridToExcel(Query *dataset, const QVector<QueryModel::Column> &visibleColumns);
