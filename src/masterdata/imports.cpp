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
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <numeric>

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

// Line and paragraph separators break a print or a lookup as a line break does.
bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator
               || c == QChar::ParagraphSeparator;
    });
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

int importBatchRecords(Engine engine)
{
    return engine == Engine::SQLite ? 250 : 1000;
}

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
    if (!reader.open(path, &error)) {
        const WorkbookRefusal &refusal = reader.refusal();
        // An error value is the clerk's to correct in the workbook, not damage to the file.
        if (refusal.kind == WorkbookRefusal::Kind::ErrorValue)
            ui::refuse(QStringLiteral("第%1行%2是%3错误值%4，没有导入任何数据。"
                                      "请在工作簿中改正后再导入！")
                           .arg(refusal.row + 1)
                           .arg(refusal.column < layout.columns.size()
                                    ? columnName(layout, refusal.column)
                                    : columnLetters(refusal.column) + QStringLiteral("列"))
                           .arg(refusal.formula ? QStringLiteral("公式的") : QString())
                           .arg(refusal.detail));
        throw Error(error);
    }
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

namespace {

// The values one statement of a batch binds stay within both engines' limits: SQLite allows
// 32,766 by default (Debian builds it with 250,000), PostgreSQL 65,535.
constexpr int boundValueLimit = 32766;

// The records [begin, end) of the sheet that one delete and one insert store. `stored` are
// those written: of a key given again later in the sheet, only its last record is.
struct ImportBatch
{
    int begin = 0;
    int end = 0;
    QVector<int> stored;
};

// A record's key exactly: its key cell, or its key cells each after its length.
QString exactKey(const ImportRecord &record, const QVector<int> &keyColumns)
{
    if (keyColumns.size() == 1)
        return record.cells.value(keyColumns.constFirst());
    QString key;
    for (int column : keyColumns) {
        const QString cell = record.cells.value(column);
        key += QString::number(cell.size()) + u':' + cell;
    }
    return key;
}

// Equal for any two keys that the database holds for one (SQLite folds ASCII case, citext
// folds each character by the server's lower()), and perhaps for a few more.
QString foldedKey(const ImportRecord &record, const QVector<int> &keyColumns)
{
    QString key;
    for (int column : keyColumns) {
        const QString cell = record.cells.value(column);
        key.reserve(key.size() + cell.size() + 1);
        for (qsizetype i = 0; i < cell.size(); ++i) {
            const QChar c = cell.at(i);
            if (c.unicode() < 0x80) {
                key += c.toLower();
            } else if (c.isHighSurrogate() && i + 1 < cell.size()
                       && cell.at(i + 1).isLowSurrogate()) {
                const char32_t folded = QChar::toCaseFolded(
                    QChar::toLower(QChar::surrogateToUcs4(c, cell.at(i + 1))));
                key += QChar::fromUcs4(folded);
                ++i;
            } else {
                key += QChar(QChar::toCaseFolded(QChar::toLower(c.unicode())));
            }
        }
        key += QChar(0x1f);
    }
    return key;
}

// Cuts the records into batches of at most `limit` written records. A batch deletes all its keys
// before it inserts, so two of its records must never have keys the database takes for one: the
// later would not replace the earlier. Such a record starts the next batch; a record whose exact
// key comes again later is not written at all, the later one replacing it.
QVector<ImportBatch>
importBatches(const QVector<ImportRecord> &records, const QVector<int> &keyColumns, int limit)
{
    const qsizetype count = records.size();
    QVector<QString> folded;
    folded.reserve(count);
    for (const ImportRecord &record : records)
        folded.append(foldedKey(record, keyColumns));
    // Sorted by folded key, the records the database may take for one key stand together in
    // sheet order (a full sheet sorts in a fraction of the time a hash of its keys takes).
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return folded[a] < folded[b]; });
    // In each group, the records replaced by a later one of the very same key, and for each
    // record written the one written before it.
    QVector<bool> replaced(count, false);
    QVector<int> previous(count, -1);
    for (qsizetype first = 0; first < count;) {
        qsizetype end = first + 1;
        while (end < count && folded[order[end]] == folded[order[first]])
            ++end;
        if (end - first > 1) {
            QSet<QString> later;
            for (qsizetype j = end - 1; j >= first; --j) {
                const QString key = exactKey(records[order[j]], keyColumns);
                replaced[order[j]] = later.contains(key);
                later.insert(key);
            }
            int last = -1;
            for (qsizetype j = first; j < end; ++j) {
                if (!replaced[order[j]]) {
                    previous[order[j]] = last;
                    last = order[j];
                }
            }
        }
        first = end;
    }

    QVector<ImportBatch> batches;
    ImportBatch batch;
    for (int i = 0; i < count; ++i) {
        if (replaced[i])
            continue;
        if (batch.stored.size() == limit || previous[i] >= batch.begin) {
            batch.end = i;
            batches.append(std::move(batch));
            batch = {i, i, {}};
        }
        batch.stored.append(i);
    }
    batch.end = int(count);
    if (!batch.stored.isEmpty())
        batches.append(std::move(batch));
    return batches;
}

// One statement of the batches, for batches of one size, bound by position: a full sheet binds a
// quarter of a million values.
struct BatchStatement
{
    int count = 0;
    QString sql;
    std::unique_ptr<QSqlQuery> query;
};

// Stores batches in the write turn of an import: per batch one delete of its keys and one insert
// of its records, in a savepoint. A batch the database refuses is run again record by record to
// name the record it refuses.
class BatchWriter
{
public:
    BatchWriter(const ImportLayout &layout, const QVector<int> &keyColumns, Connection &business)
        : m_layout(layout)
        , m_keyColumns(keyColumns)
        , m_business(business)
    {
        for (int column = 0; column < layout.columns.size(); ++column)
            m_allColumns.append(column);
    }

    void store(const QVector<ImportRecord> &records, const ImportBatch &batch)
    {
        const int count = int(batch.stored.size());
        try {
            Transaction savepoint(m_business);
            if (m_remove.count != count)
                prepare(m_remove, count, removeSql(count));
            execute(m_remove, records, batch, m_keyColumns);
            if (m_insert.count != count)
                prepare(m_insert, count, insertSql(count));
            execute(m_insert, records, batch, m_allColumns);
            savepoint.commit();
        } catch (const DatabaseError &error) {
            // Another workstation in the way: the turn is tried again from the start.
            if (isTurnConflict(error))
                throw;
            const ImportRecord &first = records[batch.stored.first()];
            // Cut off, the import names the batch it had reached.
            if (m_business.isLost())
                throw failureAt(m_layout, first, error, true);
            storeOneByOne(records, batch);
            throw failureAt(m_layout, first, error, false);
        }
    }

private:
    // "(?, ?), (?, ?), ..." of `count` records of so many columns; without parentheses for one.
    static QString valueRows(int count, int columns)
    {
        QStringList values(columns, QStringLiteral("?"));
        const QString row
            = columns == 1 ? values.constFirst() : u'(' + values.join(QStringLiteral(", ")) + u')';
        return QStringList(count, row).join(QStringLiteral(", "));
    }

    // The parameters of the layout are the table's column names; the names come from the
    // program, the values are bound.
    QString removeSql(int count) const
    {
        const KeyedStatements &statements = m_layout.statements;
        const QString head = QStringLiteral("delete from %1 where ").arg(statements.table);
        const QString keys = valueRows(count, int(m_keyColumns.size()));
        if (m_keyColumns.size() == 1)
            return head + statements.key.constFirst() + QStringLiteral(" in (") + keys + u')';
        const QString columns = u'(' + statements.key.join(QStringLiteral(", ")) + u')';
        // SQLite looks row values up in the key's index only from a subquery; PostgreSQL keeps
        // the columns' case-insensitive comparison only against a list, whose values take the
        // columns' type.
        if (m_business.engine() == Engine::SQLite)
            return head + columns + QStringLiteral(" in (select * from (values ") + keys
                   + QStringLiteral("))");
        return head + columns + QStringLiteral(" in (") + keys + u')';
    }

    QString insertSql(int count) const
    {
        return QStringLiteral("insert into %1(%2) values %3")
            .arg(m_layout.statements.table,
                 m_layout.columns.join(u','),
                 valueRows(count, int(m_allColumns.size())));
    }

    // Full batches share one prepared statement; only the last may need another.
    void prepare(BatchStatement &statement, int count, const QString &sql)
    {
        statement.count = 0;
        statement.sql = sql;
        const RunningStatement running(statement.sql);
        statement.query = std::make_unique<QSqlQuery>(m_business.database());
        statement.query->setForwardOnly(true);
        if (!statement.query->prepare(statement.sql))
            m_business.fail(statementError(statement.query->lastError()));
        statement.count = count;
    }

    void execute(BatchStatement &statement,
                 const QVector<ImportRecord> &records,
                 const ImportBatch &batch,
                 const QVector<int> &columns)
    {
        const RunningStatement running(statement.sql);
        QSqlQuery &query = *statement.query;
        int position = 0;
        for (int index : batch.stored) {
            const ImportRecord &record = records[index];
            for (int column : columns) {
                // An empty cell is '', never NULL.
                const QString value = record.cells.value(column);
                query.bindValue(position++, value.isNull() ? QStringLiteral("") : value);
            }
        }
        if (!query.exec())
            m_business.fail(statementError(query.lastError()));
        query.finish();
    }

    // The batch again, record by record, in a savepoint that is rolled back: throws the
    // failure of the first record the database refuses; returns when it refuses none.
    void storeOneByOne(const QVector<ImportRecord> &records, const ImportBatch &batch)
    {
        const KeyedStatements &statements = m_layout.statements;
        Transaction savepoint(m_business);
        Query remove(&m_business, QStringLiteral("importRemove"));
        remove.setSql(statements.remove);
        Query insert(&m_business, QStringLiteral("importInsert"));
        for (const QString &line : statements.insert)
            insert.addSql(line);
        for (int index : batch.stored) {
            const ImportRecord &record = records[index];
            try {
                for (int k = 0; k < m_keyColumns.size(); ++k)
                    remove.setText(statements.key[k], record.cells.value(m_keyColumns[k]));
                remove.execute();
                for (int column = 0; column < m_layout.columns.size(); ++column)
                    insert.setText(m_layout.columns[column], record.cells.value(column));
                insert.execute();
            } catch (const DatabaseError &error) {
                if (isTurnConflict(error))
                    throw;
                throw failureAt(m_layout, record, error, m_business.isLost());
            }
        }
    }

    const ImportLayout &m_layout;
    const QVector<int> &m_keyColumns;
    QVector<int> m_allColumns;
    Connection &m_business;
    BatchStatement m_remove, m_insert;
};

} // namespace

void storeImportRecords(const ImportLayout &layout,
                        const QVector<ImportRecord> &records,
                        const std::function<void(int stored)> &stored)
{
    const KeyedStatements &statements = layout.statements;
    Connection &business = dbhouse->adoacccon;
    const DatabaseActivity activity(QStringLiteral("导入") + statements.kind);
    QVector<int> keyColumns;
    for (const QString &parameter : statements.key)
        keyColumns.append(columnOf(layout, parameter));
    const int limit = std::min(importBatchRecords(business.engine()),
                               boundValueLimit / int(layout.columns.size()));
    const QVector<ImportBatch> batches = importBatches(records, keyColumns, limit);
    // The turn keeps another workstation from storing the same key between a delete and its
    // insert, which would leave two rows for it.
    inWriteTurn(business, {statements.table}, [&] {
        // Each batch finds its keys through the key's index, whatever the statistics say: a
        // plan made while the table looked empty would read the whole table for every batch.
        if (business.engine() == Engine::PostgreSQL)
            business.executeRaw(QStringLiteral("SET LOCAL enable_seqscan = off"));
        BatchWriter writer(layout, keyColumns, business);
        for (const ImportBatch &batch : batches) {
            writer.store(records, batch);
            if (stored)
                stored(batch.end);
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
    QString text = QStringLiteral("工作簿第一张可见的工作表的标题行下面没有可以导入的记录，"
                                  "没有导入任何数据。");
    if (sheet.skippedRows > 0)
        text += QStringLiteral("\n有%1行的%2为空。")
                    .arg(sheet.skippedRows)
                    .arg(keyColumnName(layout));
    return text
           + QStringLiteral(
                 "\n请按样例格式填写：记录从第一张可见的工作表的第二行开始，%1不能为空。")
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
    const QString folder = templateFolder();
    // Told once the desktop has answered, which on Linux is when xdg-open has finished.
    ui::openPath(folder,
                 QStringLiteral("无法打开导入模板文件夹：%1\n"
                                "这台电脑上没有能打开文件夹的程序，或者这个文件夹已经不在了。"
                                "请在文件管理器里找到这个文件夹，从中复制样例工作簿来编辑。")
                     .arg(QDir::toNativeSeparators(folder)));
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

    // The records, not the sheet's rows: the bar ends at its end when every record is stored.
    pg1->setRange(0, int(sheet.records.size()));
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
