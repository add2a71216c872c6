#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Reads the first sheet of a .xls workbook (BIFF2 to BIFF8) for the imports. Rows and columns
// count from 0; numbers read as a spreadsheet shows them in the general format ("13800138000",
// "12.5"), dates as "yyyy-mm-dd" (with " hh:mm:ss" when the format shows the time, times alone
// as "hh:mm:ss"), a formula as its stored result, every cell trimmed. The whole sheet is read at
// open(): a file that cannot be read whole is refused, never read in part.
class WorkbookReader
{
public:
    WorkbookReader() = default;
    ~WorkbookReader() = default;
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // False with a message for the operator when the file is missing, not a .xls workbook,
    // damaged, protected by a password, or holds a cell whose value cannot be read.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_open; }

    // Rows up to the last one that holds a value; columns up to the last one with a cell.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // Empty text for an empty cell or one outside the sheet.
    QString cellText(int column, int row) const;
    // Every cell that holds a value, row by row: for tools that list a whole sheet.
    void
    forEachCell(const std::function<void(int row, int column, const QString &text)> &use) const;

private:
    bool m_open = false;
    int m_rows = 0;
    int m_columns = 0;
    // (row << 16 | column, text), sorted by key.
    std::vector<std::pair<quint32, QString>> m_cells;
};
