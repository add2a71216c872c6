#pragma once

#include "masterdata/masterwrites.h"
#include "platform/sql/connection.h"

#include <QDialog>
#include <QLabel>
#include <QVector>
#include <functional>

class QProgressBar;
class QPushButton;

// How one import reads its workbook: the first visible sheet, a heading row, then one record per
// row with the columns A, B, ... feeding the named parameters; each record replaces the stored
// rows of its key.
struct ImportLayout
{
    QStringList columns;  // parameter of column A, B, ...
    QStringList captions; // heading of column A, B, ... in the sample workbook
    QString keyParameter; // a row whose cell for this parameter is empty is skipped
    KeyedStatements statements;
    // Refuses a record that must not be stored (shows why and ends); runs for every record
    // before anything is written. May be empty.
    std::function<void(const RowValues &values, int sheetRow)> check;
};

struct ImportRecord
{
    int sheetRow = 0;  // from 0, the heading being row 0
    QStringList cells; // the texts of the layout's columns A, B, ...
};

// A record's values by parameter, as the layout's check takes them.
RowValues importValues(const ImportLayout &layout, const ImportRecord &record);

// What the first visible sheet of a workbook holds for an import.
struct ImportSheet
{
    QVector<ImportRecord> records;
    int rowCount = 0; // the sheet's row count, heading included
    // Rows under the heading that hold a value but leave the key cell empty: they are not
    // imported, and the clerk is told how many there were.
    int skippedRows = 0;
};

// Reads every record of the workbook up to its last used row, cells trimmed, numbers as the
// spreadsheet shows them. A file that cannot be read throws Error with the reader's message;
// nothing has been written then.
ImportSheet readImportSheet(const QString &path, const ImportLayout &layout);

// Refuses the first record that must not be stored, saying why and naming its row and column: a
// cell with a control character (NUL, line break, ...) or longer than its column of the table
// holds; then the layout's own check.
void checkImportRecords(const ImportLayout &layout, const QVector<ImportRecord> &records);

// Records stored by one delete and one insert at most: on PostgreSQL few round trips even over
// an office network; on SQLite, which makes no round trips, a quarter of that, as the time it
// takes to prepare a statement grows with the square of the values it binds.
int importBatchRecords(Engine engine);

// Stores the records in sheet order in one write turn, each replacing the stored rows of its
// key (a key given twice ends with its last record), in batches of at most importBatchRecords().
// A failure stores nothing and keeps every old row; it throws DatabaseError naming the sheet row
// and key of the record refused (a lost connection names the first of the batch it cut off).
// `stored` hears, after each batch, how many of the records are done, the last time all.
void storeImportRecords(const ImportLayout &layout,
                        const QVector<ImportRecord> &records,
                        const std::function<void(int stored)> &stored = {});

// What the clerk is told after the records are stored, and when the sheet holds none.
QString importedMessage(const ImportLayout &layout, const ImportSheet &sheet);
QString noRecordsMessage(const ImportLayout &layout, const ImportSheet &sheet);

// The import layouts: vehicles (车牌号, 司机, 电话, 备注), goods names (货物名称, 编号) and units
// (单位类别, 单位名称, 电话, 地址, 备注).
ImportLayout vehicleImportLayout();
ImportLayout goodsNameImportLayout();
ImportLayout unitImportLayout();

// A label that acts like a link: it reports a click.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The import dialog: a link to the sample workbooks, two notes, the import button and a progress
// bar. The import reads and checks the whole workbook first, so a file that cannot be read or a
// record that is refused changes nothing and leaves the dialog open; it closes after "导入成功".
// While the records are stored the bar moves and the dialog repaints, but nothing the clerk does
// starts a second import or closes the dialog.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    LinkLabel *Label2;
    QLabel *Label5, *Label6;
    QPushButton *BitBtn1;
    QProgressBar *pg1;

    void BitBtn1Click();
    // Opens the folder "导入模板" beside the program; where nothing on the desktop can, says so,
    // naming the folder.
    void Label2Click();

    // The folder of the sample workbooks.
    static QString templateFolder();

    // How long the store may go without letting the window repaint (tests shorten it).
    void setRepaintInterval(int milliseconds) { m_repaintInterval = milliseconds; }
    bool isImporting() const { return m_importing; }

    void reject() override;

signals:
    // The workbook's records are stored; the list that opened the dialog reads its rows again.
    void rowsImported();

protected:
    struct Settings
    {
        QString name;
        QString caption;
        QString buttonCaption;
        QString linkCaption;
        ImportLayout layout;
    };
    ImportDialog(QWidget *owner, Settings settings);

    void closeEvent(QCloseEvent *event) override;

private:
    void store(const QVector<ImportRecord> &records);

    Settings m_settings;
    int m_repaintInterval = 50;
    bool m_importing = false;
};

// "导入车辆记录", from the vehicle list.
class TFormdrkh : public ImportDialog
{
    Q_OBJECT
public:
    explicit TFormdrkh(QWidget *owner);
};

// "导入货品名称记录", from the goods-name list.
class TFormdrhw : public ImportDialog
{
    Q_OBJECT
public:
    explicit TFormdrhw(QWidget *owner);
};

// "导入收发货单位记录", from the unit list.
class TFormdrdw : public ImportDialog
{
    Q_OBJECT
public:
    explicit TFormdrdw(QWidget *owner);
};
