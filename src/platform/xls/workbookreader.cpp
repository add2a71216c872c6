/*
 * Opens a .xls file, takes the worksheet bytes from it and keeps that sheet's texts for lookup.
 * For a compound file the bytes come from its "Workbook" or "Book" stream; any other file is taken
 * to be a bare BIFF stream. readVisibleSheet reads those bytes into cells sorted by key. Any
 * failure along the way arrives as a thrown WorkbookRefusal or std::bad_alloc. open() stores that
 * refusal and turns it into an operator sentence through reasonOf. cellText binary-searches the
 * sorted keys, and forEachCell walks them in key order, which is row by row.
 */
#include "platform/xls/workbookreader.h"

#include "platform/xls/compoundfile.h"
#include "platform/xls/sheetreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

QString columnLetters(int column)
{
    QString letters;
    // Bijective base 26, with no zero digit. Column 27 gives n = 28: (28-1)%26 = 1 gives 'B', then
    // n = 27/26 = 1 gives 'A', so the result is "AB". Column 25 gives n = 26, which is just "Z".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

namespace {

// The operator's words for each kind of refusal: the one place they are written.
QString reasonOf(const WorkbookRefusal &refusal)
{
    using Kind = WorkbookRefusal::Kind;
    // The row is shown counting from 1 and the column as letters. Only the two per-cell kinds
    // below use this text.
    const QString cell = QStringLiteral("第%1行%2列的值无法读取")
                             .arg(refusal.row + 1)
                             .arg(columnLetters(refusal.column));
    switch (refusal.kind) {
    // None, Damaged and any kind not listed here fall through to the damaged-file sentence at the
    // end.
    case Kind::None:
        break;
    case Kind::FileUnreadable:
        // A detail, such as the out-of-memory text that open() sets, takes the place of the
        // generic sentence.
        return refusal.detail.isEmpty() ? QStringLiteral("文件不存在或无法读取") : refusal.detail;
    case Kind::Damaged:
        break;
    case Kind::PasswordProtected:
        return QStringLiteral("文件有密码保护");
    case Kind::NoWorksheet:
        return QStringLiteral("工作簿中没有工作表");
    case Kind::AllSheetsHidden:
        return QStringLiteral("工作簿中没有可见的工作表（隐藏的工作表：%1）").arg(refusal.detail);
    case Kind::TextEncoding:
        return QStringLiteral("文件中的文字编码无法识别");
    case Kind::ErrorValue:
        return cell
               + (refusal.formula ? QStringLiteral("（公式的结果是错误值）")
                                  : QStringLiteral("（单元格是错误值）"));
    case Kind::UnreadableCell:
        return cell + QStringLiteral("（%1）").arg(refusal.detail);
    }
    return QStringLiteral("文件已损坏或不是Excel 97-2003工作簿(*.xls)");
}

} // namespace

void WorkbookReader::close()
{
    m_open = false;
    m_rows = 0;
    m_columns = 0;
    m_cells.clear();
    // Gives back the memory of a large sheet instead of keeping it for the next open().
    m_cells.shrink_to_fit();
    m_refusal = WorkbookRefusal();
}

bool WorkbookReader::open(const QString &path, QString *error)
{
    // Drops any earlier workbook, so a failed open() never leaves the previous sheet readable.
    close();
    auto fail = [&](const WorkbookRefusal &refusal) {
        // close() comes before the assignment because close() resets m_refusal.
        close();
        m_refusal = refusal;
        if (error) {
            *error = QStringLiteral("无法读取工作簿 %1：%2")
                         .arg(QDir::toNativeSeparators(path), reasonOf(refusal));
        }
        return false;
    };
    try {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            xls::refuse(WorkbookRefusal::Kind::FileUnreadable);
        const QByteArray bytes = file.readAll();
        // readAll() can return part of the file after a read error, so the error state is checked
        // as well.
        if (file.error() != QFileDevice::NoError)
            xls::refuse(WorkbookRefusal::Kind::FileUnreadable);
        const xls::Bytes whole(bytes);
        QByteArray stream;
        if (xls::isCompoundFile(whole)) {
            if (!xls::compoundStream(
                    whole, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream))
                xls::refuseDamaged();
        } else {
            stream = bytes;
        }
        // The Bytes view points into `stream`, which lives until the end of this block. The
        // members below are set only after the whole sheet has been read, so a refusal leaves
        // nothing behind.
        xls::SheetTexts sheet = xls::readVisibleSheet(xls::Bytes(stream));
        m_cells = std::move(sheet.cells);
        m_rows = sheet.rows;
        m_columns = sheet.columns;
        m_open = true;
        return true;
    } catch (const WorkbookRefusal &refusal) {
        return fail(refusal);
    } catch (const std::bad_alloc &) {
        WorkbookRefusal memory;
        memory.kind = WorkbookRefusal::Kind::FileUnreadable;
        memory.detail = QStringLiteral("内存不足");
        return fail(memory);
    }
}

QString WorkbookReader::cellText(int column, int row) const
{
    // Row and column each get 16 bits of the key, so larger values would collide with other cells.
    // For example, row 2 and column 3 give the key 0x00020003.
    if (!m_open || row < 0 || column < 0 || row > 0xFFFF || column > 0xFFFF)
        return QString();
    const quint32 key = quint32(row) << 16 | quint32(column);
    const auto found
        = std::lower_bound(m_cells.begin(), m_cells.end(), key, [](const auto &cell, quint32 k) {
              return cell.first < k;
          });
    // lower_bound can land on the next stored cell, so only an exact key match counts as found.
    return found != m_cells.end() && found->first == key ? found->second : QString();
}

void WorkbookReader::forEachCell(
    const std::function<void(int row, int column, const QString &text)> &use) const
{
    for (const auto &cell : m_cells)
        use(int(cell.first >> 16), int(cell.first & 0xFFFF), cell.second);
}
