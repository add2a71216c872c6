#include "platform/xls/workbookreader.h"

#include "platform/text/conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

QString reasonOf(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件中的文字编码无法识别");
    default:
        return QStringLiteral("文件已损坏或不是Excel 97-2003工作簿(*.xls)");
    }
}

} // namespace

WorkbookReader::~WorkbookReader()
{
    close();
}

void WorkbookReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_rows = 0;
    m_columns = 0;
}

bool WorkbookReader::open(const QString &path, QString *error)
{
    close();
    auto fail = [&](const QString &reason) {
        close();
        if (error) {
            *error = QStringLiteral("无法读取工作簿 %1：%2")
                         .arg(QDir::toNativeSeparators(path), reason);
        }
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(reasonOf(FREEXL_FILE_NOT_FOUND));

    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return fail(reasonOf(opened));
    }
    m_handle = handle;

    unsigned int password = FREEXL_BIFF_PLAIN;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("文件有密码保护"));

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("工作簿中没有工作表"));
    m_columns = columns;
    // The stored dimensions may run past the data; a row counts only when it holds a value.
    m_rows = int(rows);
    while (m_rows > 0) {
        bool used = false;
        for (int column = 0; column < m_columns && !used; ++column)
            used = !cellText(column, m_rows - 1).isEmpty();
        if (used)
            break;
        --m_rows;
    }
    return true;
}

QString WorkbookReader::cellText(int column, int row) const
{
    return rawText(column, row).trimmed();
}

QString WorkbookReader::rawText(int column, int row) const
{
    if (!m_handle || row < 0 || column < 0 || column >= m_columns || column > 0xFFFF)
        return QString();
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &cell)
        != FREEXL_OK)
        return QString();
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return floatToText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}
