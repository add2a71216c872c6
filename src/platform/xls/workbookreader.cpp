#include "platform/xls/workbookreader.h"

#include "platform/xls/compoundfile.h"
#include "platform/xls/sheetreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

void WorkbookReader::close()
{
    m_open = false;
    m_rows = 0;
    m_columns = 0;
    m_cells.clear();
    m_cells.shrink_to_fit();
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
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("文件不存在或无法读取"));
    try {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return fail(QStringLiteral("文件不存在或无法读取"));
        const xls::Bytes whole(bytes);
        QByteArray stream;
        if (xls::isCompoundFile(whole)) {
            if (!xls::compoundStream(
                    whole, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream))
                return fail(xls::damagedReason());
        } else {
            stream = bytes;
        }
        xls::SheetTexts sheet = xls::readFirstSheet(xls::Bytes(stream));
        m_cells = std::move(sheet.cells);
        m_rows = sheet.rows;
        m_columns = sheet.columns;
        m_open = true;
        return true;
    } catch (const xls::Refusal &refusal) {
        return fail(refusal.reason);
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("内存不足"));
    }
}

QString WorkbookReader::cellText(int column, int row) const
{
    if (!m_open || row < 0 || column < 0 || row > 0xFFFF || column > 0xFFFF)
        return QString();
    const quint32 key = quint32(row) << 16 | quint32(column);
    const auto found
        = std::lower_bound(m_cells.begin(), m_cells.end(), key, [](const auto &cell, quint32 k) {
              return cell.first < k;
          });
    return found != m_cells.end() && found->first == key ? found->second : QString();
}

void WorkbookReader::forEachCell(
    const std::function<void(int row, int column, const QString &text)> &use) const
{
    for (const auto &cell : m_cells)
        use(int(cell.first >> 16), int(cell.first & 0xFFFF), cell.second);
}
