#include "masterdata/imports.h"

#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "masterdata/mastertables.h"
#include "platform/error.h"
#include "platform/sql/query.h"
#include "platform/ui/guard.h"
#include "platform/xls/workbookreader.h"
#include "settings/globalsettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A column of the sheet as the clerk names it: its letter and its heading, "A列（车牌号）".
QString columnName(const ImportLayout &layout, int column)
{
    return QStringLiteral("%1列（%2）")
        .arg(QChar(u'A' + column))
        .arg(layout.captions.value(column));
}

int columnOf(const ImportLayout &layout, const QString &parameter)
{
    return int(layout.columns.indexOf(parameter));
}

QString keyColumnName(const ImportLayout &layout)
{
    return columnName(layout, columnOf(layout, layout.keyParameter));
}

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool rowHoldsValue(const WorkbookReader &reader, int row)
{
    for (int column = 0; column < reader.columnCount(); ++column) {
        if (!reader.cellText(column, row).isEmpty())
            return true;
    }
    return false;
}

// A statement of the import refused by the database: which record, and that nothing is stored.
DatabaseError failureAt(const ImportLayout &layout,
                        const ImportRecord &record,
                        const DatabaseError &error,
                        bool connectionLost)
{
    return databaseError(QStringLiteral("导入第%1行（%2 %3）时出错，工作簿中的记录一条也没有导入，"
                                        "原有的记录都保持不变。")
                             .arg(record.sheetRow + 1)
                             .arg(layout.captions.value(columnOf(layout, layout.keyParameter)))
                             .arg(record.cells.value(columnOf(layout, layout.keyParameter))),
                         connectionLost ? QStringLiteral(
                             "与数据库的连接已经断开，请确认数据库服务器已经开启后重新导入。")
                                        : QStringLiteral("请按括号中的原因改正后重新导入。"),
                         causeOf(error),
                         error.code());
}

} // namespace

RowValues importValues(const ImportLayout &layout, const ImportRecord &record)
{
    RowValues values;
    for (int column = 0; column < layout.columns.size(); ++column)
        values.insert(layout.columns[column], record.cells.value(column));
    return values;
}

ImportSheet readImportSheet(const QString &path, const ImportLayout &layout)
{
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        throw Error(error);
    ImportSheet sheet;
    sheet.rowCount = reader.rowCount();
    sheet.records.reserve(qMax(sheet.rowCount - 1, 0));
    const int keyColumn = columnOf(layout, layout.keyParameter);
    for (int row = 1; row < reader.rowCount(); ++row) {
        QStringList cells;
        cells.reserve(layout.columns.size());
        for (int column = 0; column < layout.columns.size(); ++column)
            cells.append(reader.cellText(column, row));
        if (!cells.at(keyColumn).isEmpty())
            sheet.records.append({row, std::move(cells)});
        else if (rowHoldsValue(reader, row))
            ++sheet.skippedRows;
    }
    return sheet;
}

void checkImportRecords(const ImportLayout &layout, const QVector<ImportRecord> &records)
{
    QVector<FieldLimit> limits;
    for (const QString &parameter : layout.columns)
        limits.append(fieldlengths::limit(layout.statements.table, parameter));
    for (const ImportRecord &record : records) {
        for (int column = 0; column < layout.columns.size(); ++column) {
            const QString value = record.cells.value(column);
            // Stored, such a character would cut the text short or break a print or a lookup.
            if (holdsControlCharacter(value))
                ui::refuse(QStringLiteral("第%1行%2的内容含有控制字符（如换行、制表符或空字符），"
                                          "请在工作簿中删去后再导入！")
                               .arg(record.sheetRow + 1)
                               .arg(columnName(layout, column)));
            if (!limits[column].fits(value))
                ui::refuse(QStringLiteral("第%1行%2的内容超过%3个字，请改短后再导入！")
                               .arg(record.sheetRow + 1)
                               .arg(columnName(layout, column))
                               .arg(limits[column].maxTextLength()));
        }
        if (layout.check)
            layout.check(importValues(layout, record), record.sheetRow);
    }
}

void storeImportRecords(const ImportLayout &layout,
                        const QVector<ImportRecord> &records,
                        const std::function<void(int stored)> &stored)
{
    const KeyedStatements &statements = layout.statements;
    Connection &business = dbhouse->adoacccon;
    const DatabaseActivity activity(QStringLiteral("导入") + statements.kind);
    // The turn keeps another workstation from storing the same key between a delete and its
    // insert, which would leave two rows for it.
    inWriteTurn(business, {statements.table}, [&] {
        // Prepared once; each record only binds its values.
        Query remove(&business, QStringLiteral("importRemove"));
        remove.setSql(statements.remove);
        Query insert(&business, QStringLiteral("importInsert"));
        for (const QString &line : statements.insert)
            insert.addSql(line);
        QVector<int> keyColumns;
        for (const QString &parameter : statements.key)
            keyColumns.append(columnOf(layout, parameter));
        int count = 0;
        for (const ImportRecord &record : records) {
            try {
                for (int k = 0; k < keyColumns.size(); ++k)
                    remove.setText(statements.key[k], record.cells.value(keyColumns[k]));
                remove.execute();
                for (int column = 0; column < layout.columns.size(); ++column)
                    insert.setText(layout.columns[column], record.cells.value(column));
                insert.execute();
            } catch (const DatabaseError &error) {
                // Another workstation in the way: the turn is tried again from the start.
                if (isTurnConflict(error))
                    throw;
                throw failureAt(layout, record, error, business.isLost());
            }
            if (stored)
                stored(++count);
        }
    });
}

QString importedMessage(const ImportLayout &layout, const ImportSheet &sheet)
{
    QString text = QStringLiteral("导入成功，共导入%1行。").arg(sheet.records.size());
    if (sheet.skippedRows > 0)
        text += QStringLiteral("\n另有%1行的%2为空，没有导入。")
                    .arg(sheet.skippedRows)
                    .arg(keyColumnName(layout));
    return text;
}

QString noRecordsMessage(const ImportLayout &layout, const ImportSheet &sheet)
{
    QString text = QStringLiteral("工作簿第一张工作表的标题行下面没有可以导入的记录，"
                                  "没有导入任何数据。");
    if (sheet.skippedRows > 0)
        text += QStringLiteral("\n有%1行的%2为空。")
                    .arg(sheet.skippedRows)
                    .arg(keyColumnName(layout));
    return text
           + QStringLiteral("\n请按样例格式填写：记录从第一张工作表的第二行开始，%1不能为空。")
                 .arg(keyColumnName(layout));
}

ImportLayout vehicleImportLayout()
{
    KeyedStatements statements = mastertables::vehicles();
    statements.count.clear(); // the import deletes the plate's rows without counting them
    return {{QStringLiteral("cphm"),
             QStringLiteral("czxm"),
             QStringLiteral("lxdh"),
             QStringLiteral("bzsm")},
            {QStringLiteral("车牌号"),
             QStringLiteral("司机"),
             QStringLiteral("电话"),
             QStringLiteral("备注")},
            QStringLiteral("cphm"),
            statements,
            {}};
}

ImportLayout goodsNameImportLayout()
{
    return {{QStringLiteral("hwmc"), QStringLiteral("xhgg")},
            {QStringLiteral("货物名称"), QStringLiteral("编号")},
            QStringLiteral("hwmc"),
            mastertables::goodsNames(),
            {}};
}

ImportLayout unitImportLayout()
{
    KeyedStatements statements = mastertables::units();
    statements.count.clear();
    // The lookups search one category at a time: a unit under any other category could never
    // be picked, so such a workbook is refused as a whole.
    auto checkCategory = [](const RowValues &values, int sheetRow) {
        const QString category = values.value(QStringLiteral("bz"));
        if (category != QStringLiteral("收货单位") && category != QStringLiteral("发货单位"))
            ui::refuse(
                QStringLiteral("第%1行的单位类别必须是“收货单位”或“发货单位”！").arg(sheetRow + 1));
    };
    return {{QStringLiteral("bz"),
             QStringLiteral("dwmc"),
             QStringLiteral("lxdh"),
             QStringLiteral("addr"),
             QStringLiteral("bzsm")},
            {QStringLiteral("单位类别"),
             QStringLiteral("单位名称"),
             QStringLiteral("电话"),
             QStringLiteral("地址"),
             QStringLiteral("备注")},
            QStringLiteral("dwmc"),
            statements,
            checkCategory};
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    bold.setUnderline(true);
    setFont(bold);
    setStyleSheet(QStringLiteral("color: blue;"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ImportDialog::ImportDialog(QWidget *owner, Settings settings)
    : QDialog(owner)
    , m_settings(std::move(settings))
{
    setObjectName(m_settings.name);
    setWindowTitle(m_settings.caption);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label2 = new LinkLabel(m_settings.linkCaption, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    auto note = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("color: red;"));
        layout->addWidget(label);
        return label;
    };
    Label5 = note(
        "Label5",
        QStringLiteral("提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式导入到软件"
                       "相应的资料档案中，请严格参照"));
    Label6
        = note("Label6",
               QStringLiteral("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入错误！"));

    BitBtn1 = new QPushButton(m_settings.buttonCaption, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    pg1 = new QProgressBar(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    pg1->setRange(0, 100);
    pg1->setValue(0);
    layout->addWidget(pg1);

    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, &ImportDialog::BitBtn1Click);
    ui::connectGuarded(Label2, &LinkLabel::clicked, this, &ImportDialog::Label2Click);
}

QString ImportDialog::templateFolder()
{
    return QDir(GlobalSettings->programFolder()).filePath(QStringLiteral("导入模板"));
}

void ImportDialog::Label2Click()
{
    ui::openPath(templateFolder());
}

void ImportDialog::BitBtn1Click()
{
    if (m_importing)
        return;
    const QString path = ui::getOpenFileName(
        this,
        QStringLiteral("打开"),
        GlobalSettings->programFolder(),
        {QStringLiteral("Excel files (*.xls)"), QStringLiteral("All files (*.*)")});
    if (path.isEmpty())
        return;

    // Everything is read and checked before the first write.
    const ImportSheet sheet = readImportSheet(path, m_settings.layout);
    if (sheet.records.isEmpty())
        ui::refuse(noRecordsMessage(m_settings.layout, sheet));
    checkImportRecords(m_settings.layout, sheet.records);

    pg1->setRange(0, qMax(sheet.rowCount, 1)); // an equal minimum and maximum would mean "busy"
    pg1->setValue(0);
    store(sheet.records);
    emit rowsImported();
    ui::showMessage(importedMessage(m_settings.layout, sheet));
    pg1->setValue(0);
    accept();
}

void ImportDialog::store(const QVector<ImportRecord> &records)
{
    m_importing = true;
    BitBtn1->setEnabled(false);
    auto done = qScopeGuard([this] {
        m_importing = false;
        BitBtn1->setEnabled(true);
    });
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    try {
        storeImportRecords(m_settings.layout, records, [&](int stored) {
            if (stored < records.size() && sinceRepaint.elapsed() < m_repaintInterval)
                return;
            pg1->setValue(stored);
            // Repaints and timers only: a click now would land in the middle of the import.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        });
    } catch (...) {
        pg1->setValue(0); // nothing is stored
        throw;
    }
}

void ImportDialog::reject()
{
    if (!m_importing)
        QDialog::reject();
}

void ImportDialog::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TFormdrkh::TFormdrkh(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrkh"),
                    QStringLiteral("导入车辆记录"),
                    QStringLiteral("导入车辆记录"),
                    QStringLiteral("车辆记录导入格式"),
                    vehicleImportLayout()})
{
}

TFormdrhw::TFormdrhw(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrhw"),
                    QStringLiteral("导入货品名称记录"),
                    QStringLiteral("导入货物名称记录"),
                    QStringLiteral("货物名称导入格式"),
                    goodsNameImportLayout()})
{
}

TFormdrdw::TFormdrdw(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrdw"),
                    QStringLiteral("导入收发货单位记录"),
                    QStringLiteral("导入收发货单位记录"),
                    QStringLiteral("收发货单位导入格式"),
                    unitImportLayout()})
{
}
