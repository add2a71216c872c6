#pragma once

#include <QString>

// Reads the first sheet of a .xls workbook (BIFF2 to BIFF8) for the imports. Rows and columns
// count from 0; numbers read as a spreadsheet shows them in the general format ("13800138000",
// "12.5"), dates as "yyyy-mm-dd", every cell trimmed.
class WorkbookReader
{
public:
    WorkbookReader() = default;
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // False with a message for the operator when the file is missing, not a .xls workbook,
    // damaged or protected by a password.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Rows up to the last one that holds a value; columns as the sheet stores them.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // Empty text for an empty cell or one outside the sheet.
    QString cellText(int column, int row) const;

private:
    QString rawText(int column, int row) const;

    const void *m_handle = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};
