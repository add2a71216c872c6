#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Why open() refused a file, for a caller that words its own sentence.
struct WorkbookRefusal
{
    enum class Kind {
        None,
        FileUnreadable, // missing, or the file cannot be read
        Damaged,        // not a workbook, or damaged
        PasswordProtected,
        NoWorksheet,
        AllSheetsHidden, // detail: the hidden sheets' names, joined with "、"
        TextEncoding,    // 8-bit text the code page cannot decode
        ErrorValue,      // detail: the error as Excel shows it, "#DIV/0!"
        UnreadableCell,  // any other cell value that cannot be read; detail: why, in Chinese
    };
    Kind kind = Kind::None;
    bool formula = false; // the cell is a formula (its result is the problem)
    int row = -1;         // from 0, where the refusal is one cell's
    int column = -1;
    QString detail;
};

// A column as the spreadsheet names it: "A", "B", … "IV".
QString columnLetters(int column);

// Reads the first visible worksheet of a .xls workbook (BIFF2 to BIFF8) for the imports: hidden
// sheets, charts, macro and dialog sheets are passed over. Rows and columns count from 0; numbers
// read as a spreadsheet shows them in the general format ("13800138000", "12.5"), dates as
// "yyyy-mm-dd" (with " hh:mm:ss" when the format shows the time, times alone as "hh:mm:ss"),
// elapsed times as their format lays them out ("[h]:mm:ss": "30:00:00"), a formula as its stored
// result, every cell trimmed. The whole workbook is checked and the sheet read at open(): a file
// with damage anywhere is refused, never read in part.
class WorkbookReader
{
public:
    WorkbookReader() = default;
    ~WorkbookReader() = default;
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // False when the file is missing, not a .xls workbook, damaged, protected by a password, has
    // no visible worksheet or holds a cell whose value cannot be read; *error (when given) then
    // says so to the operator, and refusal() says why for a caller that words its own sentence.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_open; }
    // Why the last open() failed; kind None while a workbook is open or after close(). A file
    // too large for the memory left is FileUnreadable with the detail "内存不足".
    const WorkbookRefusal &refusal() const { return m_refusal; }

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
    WorkbookRefusal m_refusal;
};
