#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataGrid;
class QWidget;

// The file kinds a list grid exports to, numbered as the save dialog's filters (from 1).
enum class GridFileFormat { Xls = 1, Text = 2, Csv = 3, Html = 4, Rtf = 5 };

// The save dialog's filters, in the order of GridFileFormat.
QStringList gridExportFilters();
// The format of a filter index (from 1); any other index is Xls, the first filter.
GridFileFormat gridFileFormat(int filterIndex);
// "xls", "txt", "csv", "htm" or "rtf".
QString gridFileExtension(GridFileFormat format);
// The file name the export writes: the extension is appended after a dot unless the name's last
// three characters already are the extension, ignoring case ("data.txt" becomes "data.txt.xls",
// "REPORT.XLS" and "summaryxls" stay as they are).
QString gridExportFileName(const QString &chosen, GridFileFormat format);

// Writes the grid's visible columns (titles, every row of its query in the order the grid shows
// them, then the footer row when the grid has one) to the file, which replaces an existing file
// only when it was written completely. .txt (tab-separated) and .csv (RFC 4180) are GB18030,
// .htm is UTF-8 HTML, .rtf Word rich text, .xls a BIFF2 worksheet with numbers as numbers.
// Throws Error with a message for the operator.
void writeGridFile(const DataGrid &grid, const QString &path, GridFileFormat format);

// The export command of the list screens: "没有可导出的数据" for a grid without rows; otherwise
// asks for the file and its kind, asks before overwriting ("文件名已存在，是否覆盖   "), writes it,
// says "导出成功  " and opens the file's folder. A cancelled dialog, a blank name or a refused
// overwrite ends quietly; any failure shows its text under "错误" and opens no folder.
void ExportGridToFile(QWidget *screen, DataGrid *grid);

// Text as RTF source: 7-bit, with \, { and } escaped, tabs and line breaks as RTF words and every
// other character beyond ASCII as \uN? (the operating manual's writer uses it too).
QByteArray rtfText(const QString &text);
