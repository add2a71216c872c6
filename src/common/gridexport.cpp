/*
 * Exports what a list grid shows as xls, tab-separated text, CSV, HTML or RTF. GridContent
 * resolves the grid's visible columns once and then answers titles, cell texts, stored numbers,
 * footer values and widths, which every writer walks in one order: header, each row, then the
 * footer when there is one. The text formats go through TextFile, so the target is replaced only
 * when commit succeeds. Writers report problems by throwing Error, and ExportGridToFile turns a
 * thrown Error or std::exception into a message box, so a failed export opens no folder.
 */
#include "common/gridexport.h"

#include "common/exports.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/text/gbk.h"
#include "platform/ui/prompter.h"
#include "platform/ui/waitcursor.h"
#include "platform/xls/xlswriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>

namespace {

struct FormatInfo
{
    const char *filter;
    const char *extension;
};

// In the order of GridFileFormat; the names are the dialog's own texts.
const FormatInfo formats[] = {
    {"Excel 文档 (*.xls)", "xls"},
    {"Text files (*.txt)", "txt"},
    {"Comma separated values (*.csv)", "csv"},
    {"HTML file (*.htm)", "htm"},
    {"Word 文档 (*.rtf)", "rtf"},
};

// GridFileFormat counts from 1, so Xls (1) reads formats[0] and Rtf (5) formats[4]; the format
// must be one of the enumerators.
const FormatInfo &infoOf(GridFileFormat format)
{
    return formats[int(format) - 1];
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What the grid shows, read through its own model: the visible columns in display order and
// every row of its query in the grid's (possibly sorted) order.
class GridContent
{
public:
    explicit GridContent(const DataGrid &grid)
        : m_grid(grid)
        , m_proxy(grid.proxy())
        , m_model(grid.proxy()->queryModel())
        , m_query(grid.query())
    {
        // Columns the grid cannot find by field are skipped, so titles, fields, model columns,
        // query columns and numeric flags stay parallel lists indexed by export column. A column
        // with no query field, or with no model or query to ask, counts as text.
        for (const QueryModel::Column &column : grid.visibleColumns()) {
            const int modelColumn = grid.columnIndex(column.field);
            if (modelColumn < 0)
                continue;
            m_titles.append(column.title);
            m_fields.append(column.field);
            m_modelColumns.append(modelColumn);
            const int field = m_model ? m_model->fieldColumn(modelColumn) : -1;
            m_queryColumns.append(field);
            const FieldType type
                = field >= 0 && m_query ? m_query->fieldTypeAt(field) : FieldType::Text;
            m_numeric.append(type == FieldType::Float || type == FieldType::Integer);
        }
        // An inactive query gives no rows, only the titles and the footer.
        m_rows = m_query && m_query->isActive() ? m_proxy->rowCount() : 0;
    }

    int columnCount() const { return m_titles.size(); }
    int rowCount() const { return m_rows; }
    const QStringList &titles() const { return m_titles; }
    bool isNumeric(int column) const { return m_numeric[column]; }

    QString text(int row, int column) const
    {
        const int modelColumn = m_modelColumns[column];
        // A check column shows a box, not text: a tick is written for a ticked box.
        if (modelColumn == m_proxy->checkColumn())
            return tickText(m_proxy->isChecked(m_proxy->queryRow(row)));
        return m_proxy->index(row, modelColumn).data().toString();
    }

    // The stored number of a numeric cell; false for an empty one.
    bool number(int row, int column, double *value) const
    {
        // The stored value is read through the query row under the proxy row, not the shown text,
        // so screen formatting never reaches an xls number cell; a NULL or unconvertible value
        // leaves the cell empty.
        const int field = m_queryColumns[column];
        if (field < 0)
            return false;
        const QVariant raw = m_query->valueAt(m_proxy->queryRow(row), field);
        if (raw.isNull())
            return false;
        bool ok = false;
        *value = raw.toDouble(&ok);
        return ok;
    }

    bool hasFooter() const { return m_grid.hasFooter(); }
    QString footer(int column) const { return m_grid.footerText(m_fields[column]); }

    // A footer sum as the number it shows; false for a text footer or an empty one.
    bool footerNumber(int column, double *value) const
    {
        const int index = m_grid.columnIndex(m_fields[column]);
        // Only a Sum footer becomes a number: commas are removed before parsing, so "1,234.50"
        // becomes 1234.5.
        if (index < 0 || m_grid.columns().at(index).footer.kind != GridFooter::Sum)
            return false;
        QString shown = footer(column);
        shown.remove(QLatin1Char(','));
        const std::optional<double> number = tryTextToFloat(shown);
        if (!number)
            return false;
        *value = *number;
        return true;
    }

    // Pixels of the column on the screen, for layouts that keep the grid's proportions.
    int width(int column) const { return m_grid.view()->columnWidth(m_modelColumns[column]); }

private:
    const DataGrid &m_grid;
    const GridProxy *m_proxy;
    const QueryModel *m_model;
    const Query *m_query;
    QStringList m_titles;
    QStringList m_fields;
    QVector<int> m_modelColumns;
    QVector<int> m_queryColumns;
    QVector<bool> m_numeric;
    int m_rows = 0;
};

// Lets the screen repaint during a long export.
void keepScreenAlive(int row)
{
    // Events are processed at rows 511, 1023, 1535 and so on; user input is left waiting, so
    // clicks and keys are not handled mid-export.
    if (row % 512 == 511)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A text file of our own through QSaveFile: the old file stays unless the new one is complete.
class TextFile
{
public:
    explicit TextFile(const QString &path)
        : m_file(path)
        , m_path(path)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            throw Error(
                QStringLiteral("无法创建文件 %1：%2").arg(nativePath(path), m_file.errorString()));
        }
    }

    void write(const QByteArray &bytes) { m_file.write(bytes); }

    void commit()
    {
        // When an exception leaves before commit, QSaveFile discards its temporary file on
        // destruction, which keeps the old file.
        if (!m_file.commit()) {
            throw Error(QStringLiteral("无法写入文件 %1：%2")
                            .arg(nativePath(m_path), m_file.errorString()));
        }
    }

private:
    QSaveFile m_file;
    QString m_path;
};

QByteArray gb18030(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = encodeGb18030(text, &ok);
    // An unencodable character stops the whole text export, and the message shows the whole line
    // that held it.
    if (!ok)
        throw Error(QStringLiteral("文字中有无法保存的字符：%1").arg(text));
    return bytes;
}

// Writes one line per row from a function that joins the cells of a row.
template<typename JoinRow>
void writeLines(TextFile &file, const GridContent &content, JoinRow join)
{
    const auto line = [&](const std::function<QString(int)> &cell) {
        QStringList cells;
        for (int c = 0; c < content.columnCount(); ++c)
            cells.append(cell(c));
        // Each line is joined, ended with CRLF and encoded on its own, so a failing line stops the
        // export there and the partial file is dropped.
        file.write(gb18030(join(cells) + QStringLiteral("\r\n")));
    };
    line([&](int c) { return content.titles()[c]; });
    for (int r = 0; r < content.rowCount(); ++r) {
        line([&](int c) { return content.text(r, c); });
        keepScreenAlive(r);
    }
    if (content.hasFooter())
        line([&](int c) { return content.footer(c); });
}

// Tab-separated text: a tab or line break inside a cell would start a new cell or row.
QString textCell(QString text)
{
    // Tabs and line breaks become spaces: "a\tb" stays one cell reading "a b".
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    }
    return text;
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
QString csvCell(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (QChar ch : text) {
        if (special.contains(ch)) {
            quote = true;
            break;
        }
    }
    // Text without any of the four characters stays unquoted; a"b becomes "a""b" and 1,5 becomes
    // "1,5".
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

void writeText(const GridContent &content, const QString &path, bool csv)
{
    TextFile file(path);
    // The cells are taken by value so that each can be rewritten in place before the join.
    writeLines(file, content, [csv](QStringList cells) {
        for (QString &cell : cells)
            cell = csv ? csvCell(cell) : textCell(cell);
        return cells.join(csv ? QLatin1Char(',') : QLatin1Char('\t'));
    });
    file.commit();
}

QString htmlCell(const QString &text)
{
    // Escaping comes first so the inserted <br> tags are not escaped; CRLF is replaced before a
    // lone LF so the pair gives one break.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

void writeHtml(const GridContent &content, const QString &path)
{
    TextFile file(path);
    QString page;
    // The title is the file name without its folder and last extension, escaped like a cell.
    page += QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                           "<title>%1</title>\r\n</head>\r\n<body>\r\n"
                           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n")
                .arg(htmlCell(QFileInfo(path).completeBaseName()));
    const auto row = [&](const QString &tag, const std::function<QString(int)> &cell) {
        page += QStringLiteral("<tr>");
        for (int c = 0; c < content.columnCount(); ++c) {
            // Only data and footer cells of numeric columns are right-aligned; header cells never
            // are.
            const bool right = tag == QLatin1String("td") && content.isNumeric(c);
            page += QStringLiteral("<%1%2>%3</%1>")
                        .arg(tag,
                             right ? QStringLiteral(" align=\"right\"") : QString(),
                             htmlCell(cell(c)));
        }
        page += QStringLiteral("</tr>\r\n");
    };
    page += QStringLiteral("<thead>\r\n");
    row(QStringLiteral("th"), [&](int c) { return content.titles()[c]; });
    page += QStringLiteral("</thead>\r\n<tbody>\r\n");
    for (int r = 0; r < content.rowCount(); ++r) {
        row(QStringLiteral("td"), [&](int c) { return content.text(r, c); });
        // The page is written out once it passes 65536 characters, bounding memory on large grids;
        // the closing tags go after whatever is left.
        if (page.size() > 1 << 16) {
            file.write(page.toUtf8());
            page.clear();
        }
        keepScreenAlive(r);
    }
    page += QStringLiteral("</tbody>\r\n");
    if (content.hasFooter()) {
        page += QStringLiteral("<tfoot>\r\n");
        row(QStringLiteral("td"), [&](int c) { return content.footer(c); });
        page += QStringLiteral("</tfoot>\r\n");
    }
    page += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    file.write(page.toUtf8());
    file.commit();
}

void writeRtf(const GridContent &content, const QString &path)
{
    TextFile file(path);
    // SimSun, charset 134 (GB2312): the table shows in Chinese on any word processor.
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                     "\\viewkind4\\pard\\f0\\fs18\r\n";
    // The row definition: bordered cells as wide as the grid's columns (pixels to twips).
    QByteArray rowStart = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (int c = 0; c < content.columnCount(); ++c) {
        // cellx values are cumulative right edges in twips, 15 per pixel, each column at least 40
        // pixels: widths 100 and 30 give cellx1500 then cellx2100.
        right += qMax(content.width(c), 40) * 15;
        rowStart += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                    "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
        rowStart += QByteArray::number(right);
    }
    rowStart += "\r\n";
    // Each row repeats the same row definition; header and footer are bold.
    const auto row = [&](bool bold, bool data, const std::function<QString(int)> &cell) {
        doc += rowStart;
        for (int c = 0; c < content.columnCount(); ++c) {
            doc += "\\pard\\intbl";
            doc += data && content.isNumeric(c) ? "\\qr" : "\\ql";
            doc += bold ? "{\\b " : "{";
            doc += rtfText(cell(c));
            doc += "}\\cell\r\n";
        }
        doc += "\\row\r\n";
    };
    row(true, false, [&](int c) { return content.titles()[c]; });
    for (int r = 0; r < content.rowCount(); ++r) {
        row(false, true, [&](int c) { return content.text(r, c); });
        // As in HTML, the document is written out once it passes 65536 bytes.
        if (doc.size() > 1 << 16) {
            file.write(doc);
            doc.clear();
        }
        keepScreenAlive(r);
    }
    if (content.hasFooter())
        row(true, true, [&](int c) { return content.footer(c); });
    doc += "\\pard\r\n}\r\n";
    file.write(doc);
    file.commit();
}

// A worksheet label holds GBK only: a character beyond it becomes '?', so the rest of the cell
// is kept.
void writeLabel(XlsWriter &writer, int row, int column, const QString &text)
{
    if (!text.isEmpty())
        writer.writeLabel(row, column, XlsWriter::gbkLabelText(text));
}

void writeXls(const GridContent &content, const QString &path)
{
    // The count includes the header and a footer row, and the message names the records that fit,
    // maxRows less those rows; both checks throw before the file is created.
    const int rows = 1 + content.rowCount() + (content.hasFooter() ? 1 : 0);
    if (rows > XlsWriter::maxRows) {
        throw Error(QStringLiteral("共有%1条记录，超过了Excel工作表最多能容纳的%2条，无法导出！")
                        .arg(content.rowCount())
                        .arg(XlsWriter::maxRows - 1 - (content.hasFooter() ? 1 : 0)));
    }
    if (content.columnCount() > XlsWriter::maxColumns) {
        throw Error(QStringLiteral("共有%1列，超过了Excel工作表最多能容纳的%2列，无法导出！")
                        .arg(content.columnCount())
                        .arg(XlsWriter::maxColumns));
    }
    XlsWriter writer;
    writer.create(path);
    for (int c = 0; c < content.columnCount(); ++c)
        writeLabel(writer, 0, c, content.titles()[c]);
    for (int r = 0; r < content.rowCount(); ++r) {
        for (int c = 0; c < content.columnCount(); ++c) {
            double value = 0;
            // Numeric columns write the stored number or nothing; other columns write their
            // display text, and an empty text writes no cell.
            if (content.isNumeric(c)) {
                if (content.number(r, c, &value))
                    writer.writeNumber(r + 1, c, value);
            } else {
                writeLabel(writer, r + 1, c, content.text(r, c));
            }
        }
        keepScreenAlive(r);
    }
    if (content.hasFooter()) {
        // The footer follows the last record: with 10 records it is sheet row 11.
        const int footerRow = content.rowCount() + 1;
        for (int c = 0; c < content.columnCount(); ++c) {
            double sum = 0;
            if (content.footerNumber(c, &sum))
                writer.writeNumber(footerRow, c, sum);
            else
                writeLabel(writer, footerRow, c, content.footer(c));
        }
    }
    writer.close();
}

void showExportError(const QString &text)
{
    ui::messageBox(text, QStringLiteral("错误"), ui::Icon::Critical);
}

} // namespace

// RTF text is 7-bit: its control characters are escaped and everything else beyond ASCII goes
// as \uN with N the signed UTF-16 code unit (surrogate pairs as two), '?' for older readers.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = text.at(i).unicode();
        switch (unit) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += char(unit);
            continue;
        case '\t':
            out += "\\tab ";
            continue;
        case '\n':
            out += "\\line ";
            continue;
        case '\r':
            // A CR directly before an LF is skipped, so the pair gives one \line; a lone CR still
            // gives one.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue;
            out += "\\line ";
            continue;
        default:
            break;
        }
        // Other control characters are dropped.
        if (unit < 0x20)
            continue;
        if (unit < 0x80) {
            out += char(unit);
            continue;
        }
        out += "\\u";
        out += QByteArray::number(qint16(unit));
        out += '?';
    }
    return out;
}

QStringList gridExportFilters()
{
    QStringList filters;
    for (const FormatInfo &info : formats)
        filters.append(QString::fromUtf8(info.filter));
    return filters;
}

GridFileFormat gridFileFormat(int filterIndex)
{
    // An index outside 1 to 5, such as 0 or 6, falls back to Xls rather than reading past the
    // format table.
    if (filterIndex < int(GridFileFormat::Xls) || filterIndex > int(GridFileFormat::Rtf))
        return GridFileFormat::Xls;
    return GridFileFormat(filterIndex);
}

QString gridFileExtension(GridFileFormat format)
{
    return QString::fromLatin1(infoOf(format).extension);
}

QString gridExportFileName(const QString &chosen, GridFileFormat format)
{
    const QString extension = gridFileExtension(format);
    if (chosen.right(3).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

void writeGridFile(const DataGrid &grid, const QString &path, GridFileFormat format)
{
    const GridContent content(grid);
    switch (format) {
    case GridFileFormat::Xls:
        writeXls(content, path);
        break;
    case GridFileFormat::Text:
        writeText(content, path, false);
        break;
    case GridFileFormat::Csv:
        writeText(content, path, true);
        break;
    case GridFileFormat::Html:
        writeHtml(content, path);
        break;
    case GridFileFormat::Rtf:
        writeRtf(content, path);
        break;
    }
}

void ExportGridToFile(QWidget *screen, DataGrid *grid)
{
    const Query *rows = grid ? grid->query() : nullptr;
    // A null grid or an inactive or empty query shows the notice and returns before any dialog.
    if (!rows || !rows->isActive() || rows->isEmpty()) {
        ui::messageBox(
            QStringLiteral("没有可导出的数据"), QStringLiteral("提示"), ui::Icon::Information);
        return;
    }
    QString path;
    try {
        int filterIndex = 0;
        const QString chosen
            = ui::getSaveFileName(screen, QString(), QString(), gridExportFilters(), &filterIndex);
        // An empty or all-blank name ends the export without a message.
        if (chosen.trimmed().isEmpty())
            return;
        // The dialog counts its filters from 0, the formats from 1.
        const GridFileFormat format = gridFileFormat(filterIndex + 1);
        path = gridExportFileName(chosen, format);
        // The overwrite question defaults to No; any answer but OK returns before writing.
        if (QFileInfo::exists(path)
            && ui::messageBox(QStringLiteral("文件名已存在，是否覆盖   "),
                              QStringLiteral("提示"),
                              ui::Icon::Information,
                              ui::Buttons::OkCancel,
                              ui::DefaultButton::No)
                   != ui::mrOk)
            return;
        {
            // The wait cursor is scoped to the write, so it is restored before the success message
            // or before an exception reaches the handlers.
            ui::WaitCursor wait;
            writeGridFile(*grid, path, format);
        }
        ui::messageBox(QStringLiteral("导出成功  "), QStringLiteral("提示"), ui::Icon::Information);
    } catch (const Error &e) {
        showExportError(e.message());
        return;
    } catch (const std::exception &e) {
        showExportError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // The folder is opened by the desktop, never through a command line built from the path.
    ui::openPath(QFileInfo(path).absolutePath());
}
