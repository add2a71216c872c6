/*
 * Writes the rows of an open query to an .xls sheet through XlsWriter: a header row of column
 * titles, then one row per record. ExportDataSetToXls with a path writes at once. The overloads
 * without a path refuse too many rows and ask for a file in exportToChosenFile before calling it;
 * the grid overload first finds the grid's tick column. ExportGridToExcel instead offers to cut
 * the rows to what a sheet holds, asks before overwriting and leaves null fields empty. Every
 * route fills the sheet in writeSheet and shows write failures in an error box, returning false.
 */
#include "common/exports.h"

#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/waitcursor.h"
#include "platform/xls/xlswriter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Rows of a sheet below the header row.
constexpr int maxRecords = XlsWriter::maxRows - 1;

void showExportError(const QString &text)
{
    ui::messageBox(text, QStringLiteral("错误"), ui::Icon::Critical);
}

QString tooManyRowsText(int records)
{
    return QStringLiteral("共有%1条记录，超过了工作表最多能容纳的%2条，无法导出！")
        .arg(records)
        .arg(maxRecords);
}

// One field as the cell that matches its type. Throws Error when the cell cannot be written.
void writeField(XlsWriter &writer, int row, int column, const QVariant &value, FieldType type)
{
    switch (type) {
    // Values from 0 to 65535 become integer cells; any other, such as 70000 or -1, becomes a
    // number cell.
    case FieldType::Integer: {
        const qint64 number = value.toLongLong();
        if (number >= 0 && number <= 0xFFFF)
            writer.writeInteger(row, column, int(number));
        else
            writer.writeNumber(row, column, double(number));
        break;
    }
    case FieldType::Float:
        writer.writeNumber(row, column, value.toDouble());
        break;
    // These go in as text, formatted as the query displays them and passed through gbkLabelText
    // for the sheet.
    case FieldType::Text:
    case FieldType::DateTime:
    case FieldType::Bool:
        writer.writeLabel(row, column, XlsWriter::gbkLabelText(Query::displayText(value, type)));
        break;
    }
}

// After trimming, only "true" in any case or "1" counts for text, so "yes" is not ticked; other
// types follow QVariant::toBool.
bool isTicked(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || text == QLatin1String("1");
    }
    return value.toBool();
}

// Header and rows; `skipNull` leaves empty fields without a cell. Cell failures are skipped so
// one odd value does not cost the whole export; failures of the file itself are thrown.
void writeSheet(XlsWriter &writer,
                Query *dataset,
                const QVector<QueryModel::Column> &columns,
                int records,
                bool skipNull,
                const QString &tickField = QString())
{
    for (int c = 0; c < columns.size(); ++c) {
        try {
            writer.writeLabel(0, c, XlsWriter::gbkLabelText(columns[c].title));
        } catch (const Error &) {
        }
    }
    // A column whose field the query lacks gets index -1 and is left empty in every row.
    QVector<int> fields;
    for (const QueryModel::Column &column : columns)
        fields.append(dataset->fieldIndex(column.field));
    for (int r = 0; r < records; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const int field = fields[c];
            if (field < 0)
                continue;
            const QVariant value = dataset->valueAt(r, field);
            if (skipNull && value.isNull())
                continue;
            try {
                // The tick column is matched by field name regardless of case and written as √ or
                // left empty, whatever the field's type.
                if (!tickField.isEmpty()
                    && columns[c].field.compare(tickField, Qt::CaseInsensitive) == 0) {
                    const QString tick = tickText(isTicked(value));
                    if (!tick.isEmpty())
                        writer.writeLabel(r + 1, c, tick);
                } else {
                    writeField(writer, r + 1, c, value, dataset->fieldTypeAt(field));
                }
            } catch (const Error &) {
            }
        }
        // Lets the screen repaint during a long export.
        if (r % 256 == 255)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

QString tickText(bool ticked)
{
    return ticked ? QStringLiteral("√") : QString();
}

bool ExportDataSetToXls(Query *dataset,
                        const QVector<QueryModel::Column> &visibleColumns,
                        const QString &path,
                        const QString &tickField)
{
    // No query, or an inactive or empty one, ends without any message.
    if (!dataset || !dataset->isActive() || dataset->isEmpty())
        return false;
    try {
        // Thrown inside the try so this refusal shows in the same error box as write failures.
        if (dataset->recordCount() > maxRecords)
            throw Error(tooManyRowsText(dataset->recordCount()));
        ui::WaitCursor wait;
        XlsWriter writer;
        writer.create(path);
        writer.addFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        writeSheet(writer, dataset, visibleColumns, dataset->recordCount(), false, tickField);
        // The query is left on its first record.
        dataset->first();
        writer.close();
    } catch (const Error &e) {
        showExportError(e.message());
        return false;
    }
    // Reached only when the file was closed without error; the folder holding it is then opened.
    ui::showMessage(QStringLiteral("数据导出完毕！"));
    ui::openPath(QFileInfo(path).absolutePath());
    return true;
}

namespace {

bool exportToChosenFile(Query *dataset,
                        const QVector<QueryModel::Column> &visibleColumns,
                        const QString &tickField)
{
    if (!dataset || !dataset->isActive() || dataset->isEmpty())
        return false;
    // Refused before the operator picks a file for nothing.
    if (dataset->recordCount() > maxRecords) {
        showExportError(tooManyRowsText(dataset->recordCount()));
        return false;
    }
    QString path = ui::getSaveFileName(
        nullptr, QString(), QString(), {QStringLiteral("Excel files (*.xls)")});
    if (path.isEmpty())
        return false;
    // Only a name with no extension at all gets .xls, so "a.txt" stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");
    return ExportDataSetToXls(dataset, visibleColumns, path, tickField);
}

} // namespace

bool ExportDataSetToXls(Query *dataset, const QVector<QueryModel::Column> &visibleColumns)
{
    return exportToChosenFile(dataset, visibleColumns, QString());
}

bool ExportDataSetToXls(Query *dataset, const DataGrid &grid)
{
    const GridProxy *proxy = grid.proxy();
    const QueryModel *model = proxy->queryModel();
    const int tickColumn = proxy->checkColumn();
    // Without a model, or with a tick column out of range, no column is treated as ticks.
    const QString tickField = model && tickColumn >= 0 && tickColumn < model->columns().size()
                                  ? model->columns().at(tickColumn).field
                                  : QString();
    return exportToChosenFile(dataset, grid.visibleColumns(), tickField);
}

bool ExportGridToExcel(Query *dataset, const QVector<QueryModel::Column> &visibleColumns)
{
    if (!dataset || !dataset->isActive())
        return false;
    int records = dataset->recordCount();
    if (records > maxRecords) {
        if (!ui::askYesNo(
                QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？")))
            return false;
        // After a yes, only the first maxRecords rows are written.
        records = maxRecords;
    }
    QString path
        = ui::getSaveFileName(nullptr, QString(), QString(), {QStringLiteral("Excel文件(*.xls)")});
    if (path.isEmpty())
        return false;
    // Any name not ending in lowercase .xls gets it appended: "a.txt" becomes "a.txt.xls".
    if (!path.endsWith(QLatin1String(".xls")))
        path += QStringLiteral(".xls");
    // The overwrite question defaults to no.
    if (QFileInfo::exists(path)
        && !ui::askYesNoDefaultNo(QStringLiteral("该文件已经存在，要覆盖吗？")))
        return false;
    try {
        ui::WaitCursor wait;
        XlsWriter writer;
        writer.create(path);
        // Null fields are left without a cell, and no tick column is given.
        writeSheet(writer, dataset, visibleColumns, records, true);
        writer.close();
    } catch (const Error &e) {
        showExportError(e.message());
        return false;
    }
    ui::openPath(path,
                 QStringLiteral("无法调用Excel/Excel没有安装office办公软件Excel或没有安装正确！"));
    return true;
}
