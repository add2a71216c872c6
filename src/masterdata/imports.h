#pragma once

#include "masterdata/masterwrites.h"

#include <QDialog>
#include <QLabel>
#include <QVector>
#include <functional>

class QProgressBar;
class QPushButton;

// How one import reads its workbook: the first sheet, a heading row, then one record per row
// with the columns A, B, ... feeding the named parameters; each record replaces the stored rows
// of its key.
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
    int sheetRow = 0; // from 0, the heading being row 0
    RowValues values;
};

// Reads every record of the workbook up to its last used row, cells trimmed, numbers as the
// spreadsheet shows them. `rowCount` gets the sheet's row count, heading included. A file that
// cannot be read throws Error with the reader's message; nothing has been written then.
QVector<ImportRecord>
readImportRecords(const QString &path, const ImportLayout &layout, int *rowCount = nullptr);

// Refuses a record that must not be stored, saying why: a cell longer than its column of the
// table holds (naming its row and column), then the layout's own check.
void checkImportRecord(const ImportLayout &layout, const ImportRecord &record);

// Stores one record: its key's rows are replaced in one transaction.
void storeImportRecord(const ImportLayout &layout, const ImportRecord &record);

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
// bar. The import reads the whole workbook first, so a file that cannot be read changes nothing
// and leaves the dialog open; it closes after "导入成功".
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    LinkLabel *Label2;
    QLabel *Label5, *Label6;
    QPushButton *BitBtn1;
    QProgressBar *pg1;

    void BitBtn1Click();
    // Opens the folder "导入模板" beside the program.
    void Label2Click();

    // The folder of the sample workbooks.
    static QString templateFolder();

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

private:
    Settings m_settings;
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
