/*
 * Tests the master-data import. readImportSheet turns the first visible sheet of a workbook into
 * records under an ImportLayout for vehicles, goods names or units. checkImportRecords refuses bad
 * cells, and storeImportRecords replaces the rows sharing a record's key, in batches. Most tests
 * drive the whole path through a list screen's import button and its ImportDialog, with a
 * FakePrompter answering the file dialog and capturing each message, then read the table back with
 * tableRows. Rows from forEachEngine repeat a test per database engine; refused imports must leave
 * the table unchanged and no transaction open.
 */
#include "data/dbhouse.h"
#include "masterdata/imports.h"
#include "masterdata/masterscreens.h"
#include "platform/error.h"
#include "platform/ui/guard.h"
#include "platform/xls/workbookreader.h"
#include "platform/xls/xlswriter.h"
#include "support/fakeprompter.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/xlsbuild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

QString fixture(const QString &name)
{
    // Workbooks under the fixtures folder's masterdata directory.
    return QStringLiteral(QUENLOR_FIXTURES "/masterdata/") + name;
}

QString templateFile(const QString &name)
{
    // The import templates, found relative to the fixtures folder.
    return QStringLiteral(QUENLOR_FIXTURES "/../../import-templates/") + name;
}

ImportLayout layoutNamed(const QString &name)
{
    // Any name other than vehicles or goods gives the unit layout.
    if (name == "vehicles")
        return vehicleImportLayout();
    if (name == "goods")
        return goodsNameImportLayout();
    return unitImportLayout();
}

// Every record as "row:value|value|..." in the layout's column order.
QStringList describe(const QVector<ImportRecord> &records, const ImportLayout &layout)
{
    QStringList lines;
    for (const ImportRecord &record : records) {
        // Cells beyond the layout's column count are cut off, so extra cells in a record do not
        // change the description.
        lines << QString::number(record.sheetRow) + ':'
                     + record.cells.mid(0, layout.columns.size()).join('|');
    }
    return lines;
}

// Rows of a table as "a|b|..." of the given fields, ordered by iid.
QStringList tableRows(const QString &table, const QStringList &fields)
{
    Query q(&dbhouse->adoacccon, "probe");
    // Ordering by iid lists rows in insertion order. A replaced key's new row therefore comes
    // after rows the import kept, which is what the expected lists rely on.
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY iid").arg(table));
    q.open();
    QStringList rows;
    // Walks the result from first until eof, joining the asked fields of each row with '|'.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (const QString &field : fields)
            cells << q.text(field);
        rows << cells.join('|');
    }
    return rows;
}

// Table fields in the same order as the captions of each layout, so an expected row reads like the
// workbook row.
const QStringList vehicleFields{"cphm", "czxm", "lxdh", "bzsm"};
const QStringList goodsFields{"hwmc", "xhgg"};
const QStringList unitFields{"bz", "dwmc", "lxdh", "addr", "bzsm"};

// A workbook of one sheet in `folder`: row by row, each cell a label, an empty text no cell.
QString
writeWorkbook(const QTemporaryDir &folder, const QString &name, const QList<QStringList> &rows)
{
    const QString path = folder.filePath(name);
    XlsWriter writer;
    writer.create(path);
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            // An empty text writes no cell at all, so the reader sees a missing cell rather than
            // an empty label.
            if (!rows[row][column].isEmpty())
                writer.writeLabel(row, column, rows[row][column]);
        }
    }
    writer.close();
    return path;
}

// The same as a BIFF8 workbook of shared strings, which holds any character.
QString
writeBiff8Workbook(const QTemporaryDir &folder, const QString &name, const QList<QStringList> &rows)
{
    // A builder for a version 8 workbook, in contrast to the writer used above.
    XlsBuilder builder(8);
    builder.addSheet("Sheet1");
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            if (!rows[row][column].isEmpty())
                builder.sharedLabel(row, column, rows[row][column]);
        }
    }
    const QString path = folder.filePath(name);
    QFile file(path);
    // An empty path comes back if the file cannot be written; it then reaches the import as the
    // chosen file.
    if (!file.open(QIODevice::WriteOnly) || file.write(builder.file()) <= 0)
        return {};
    return path;
}

// The vehicle sheet's heading row, placed first in the workbooks these tests build.
const QStringList vehicleHeading{"车牌号", "司机", "电话", "备注"};

struct ImportRun
{
    QStringList texts;       // the messages shown
    bool dialogOpen = false; // after the import button
    // Stays -1 when the dialog callback never ran.
    int progress = -1;
};

// Opens the import dialog from its list screen and presses the import button once, choosing
// `file` (empty: the file dialog is cancelled).
ImportRun runImport(FakePrompter &fake,
                    MasterListScreen &screen,
                    const QString &importButton,
                    const QString &file)
{
    ImportRun run;
    // An empty file makes the scripted file dialog count as cancelled.
    fake.onFile(file);
    // Runs when the dialog is shown. It presses the dialog's import button, reads visibility and
    // bar value right after that press returns, and hands back the dialog's result as its own.
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<ImportDialog *>(dialog);
        form->BitBtn1->click();
        run.dialogOpen = form->isVisible();
        run.progress = form->pg1->value();
        return form->result();
    });
    // The list screen's button opens the import dialog, which calls the callback above.
    screen.button(importButton)->click();
    run.texts = fake.texts();
    return run;
}

// Makes the database refuse to store a vehicle with this driver: it raises an error, or on
// PostgreSQL ends the connection that stores it.
void refuseDriver(TestEnvironment &env, const QString &driver, bool dropConnection)
{
    // SQLite aborts the insert from a trigger. The driver is spliced into the SQL text, so it must
    // not contain a single quote.
    if (env.engine() == Engine::SQLite) {
        env.exec("CREATE TRIGGER refuse BEFORE INSERT ON w_clxxb WHEN NEW.czxm = '" + driver
                 + "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
        return;
    }
    // On PostgreSQL the trigger either raises an error or ends its own backend, which drops the
    // connection storing the row.
    const QString action = dropConnection ? "PERFORM pg_terminate_backend(pg_backend_pid());"
                                          : "RAISE EXCEPTION 'refused by test';";
    const QString refused = "NEW.czxm = '" + driver + "'";
    env.exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + refused
             + " THEN " + action + " END IF; RETURN NEW; END $$");
    env.exec("CREATE TRIGGER refuse BEFORE INSERT ON w_clxxb FOR EACH ROW EXECUTE FUNCTION "
             "refuse()");
}

} // namespace

class TestImports : public QObject
{
    Q_OBJECT
private slots:
    void readsRecords_data();
    void readsRecords();
    void shippedTemplatesMatchTheLayouts_data();
    void shippedTemplatesMatchTheLayouts();
    void importReplacesByKey_data();
    void importReplacesByKey();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    // addEngineRows gives the test one data row per database engine.
    void unitImportRefusesUnknownCategory_data() { addEngineRows(); }
    void unitImportRefusesUnknownCategory();
    void tooLongCellIsRefused_data() { addEngineRows(); }
    void tooLongCellIsRefused();
    void controlCharacterIsRefused_data();
    void controlCharacterIsRefused();
    void cancelledFileDialogChangesNothing();
    void sheetWithoutRecordsImportsNothing_data();
    void sheetWithoutRecordsImportsNothing();
    void workbookValuesComeInAsShown_data();
    void workbookValuesComeInAsShown();
    void messageCountsTheRows_data() { addEngineRows(); }
    void messageCountsTheRows();
    void failureStoresNothing_data();
    void failureStoresNothing();
    void refusedRecordInABatchIsNamed_data() { addEngineRows(); }
    void refusedRecordInABatchIsNamed();
    void batchesReplaceKeysAsRecordByRecord_data();
    void batchesReplaceKeysAsRecordByRecord();
    void barIsFullWhenTheImportSucceeds_data();
    void barIsFullWhenTheImportSucceeds();
    void progressMovesWhileStoring_data() { addEngineRows(); }
    void progressMovesWhileStoring();
    void importTakesItsTurnWithAnotherWorkstation();
    void formatLinkOpensTemplateFolder_data();
    void formatLinkOpensTemplateFolder();
};

void TestImports::readsRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("skipped"); // rows with a value but no key; empty rows do not count
    // Trimmed cells, numbers as a spreadsheet shows them, rows without a key skipped, and the
    // record after the empty rows 6 to 11 read as well.
    QTest::newRow("vehicles") << "vehicles.xls"
                              << "vehicles" << 13
                              << QStringList{"1:湘A12345|张三|13800138000|常跑长沙",
                                             "4:湘B00001|李四|12.5|",
                                             "5:湘A12345|王五|0731-8888888|后一行为准",
                                             "12:粤C99999|赵六|15000000000|空行之后"}
                              << 2;
    QTest::newRow("goods") << "goods.xls"
                           << "goods" << 6
                           << QStringList{"1:钢材|A1", "2:钢材|A2", "3:水泥|", "5:螺丝|1001"} << 1;
    QTest::newRow("units") << "units.xls"
                           << "units" << 5
                           << QStringList{"1:收货单位|长沙五金|13900001111|长沙市芙蓉路1号|",
                                          "2:发货单位|长沙五金|0731-5555555||同名发货人",
                                          "4:发货单位|株洲机电|||"}
                           << 1;
    // A sheet of headings only reads one row and no records.
    QTest::newRow("heading only") << "heading_only.xls"
                                  << "vehicles" << 1 << QStringList{} << 0;
}

void TestImports::readsRecords()
{
    QFETCH(QString, file);
    QFETCH(QString, layout);
    QFETCH(int, rowCount);
    QFETCH(QStringList, records);
    QFETCH(int, skipped);
    const ImportLayout importLayout = layoutNamed(layout);
    ImportSheet sheet;
    // The read runs inside QVERIFY_SQL, so a failed read fails the test and shows its reason.
    QVERIFY_SQL(sheet = readImportSheet(fixture(file), importLayout));
    QCOMPARE(sheet.rowCount, rowCount);
    QCOMPARE(describe(sheet.records, importLayout), records);
    QCOMPARE(sheet.skippedRows, skipped);
}

void TestImports::shippedTemplatesMatchTheLayouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("vehicles") << "车辆记录导入格式.xls"
                              << "vehicles" << QStringList{"车牌号", "司机", "电话", "备注"};
    QTest::newRow("goods") << "货物名称导入格式.xls"
                           << "goods" << QStringList{"货物名称", "编号"};
    QTest::newRow("units") << "收发货单位导入格式.xls"
                           << "units"
                           << QStringList{"单位类别", "单位名称", "电话", "地址", "备注"};
}

void TestImports::shippedTemplatesMatchTheLayouts()
{
    QFETCH(QString, file);
    QFETCH(QString, layout);
    QFETCH(QStringList, headings);
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(templateFile(file), &error), qPrintable(error));
    QStringList read;
    for (int column = 0; column < reader.columnCount(); ++column)
        read << reader.cellText(column, 0);
    QCOMPARE(read, headings);
    // The layout has one column and one caption per template heading, in the same order.
    QCOMPARE(layoutNamed(layout).columns.size(), headings.size());
    QCOMPARE(layoutNamed(layout).captions, headings);
    // The sample rows themselves are valid records.
    FakePrompter fake;
    const ImportLayout importLayout = layoutNamed(layout);
    QVector<ImportRecord> records;
    QVERIFY_SQL(records = readImportSheet(templateFile(file), importLayout).records);
    QVERIFY(!records.isEmpty());
    QVERIFY(ui::guarded([&] { checkImportRecords(importLayout, records); }));
}

void TestImports::importReplacesByKey_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("expected"); // by iid
    QTest::addColumn<QString>("message");
    forEachEngine([](auto row) {
        // A plate with two drivers (as waybills leave it) and another vehicle that stays.
        row("vehicles") << "TFormclxxgl"
                        << "BitBtn7"
                        << "vehicles.xls"
                        << "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A12345', '甲', "
                           "'', ''), ('湘A12345', '乙', '', ''), ('湘D1', '丙', '', '')"
                        << "w_clxxb" << vehicleFields
                        << QStringList{"湘D1|丙||",
                                       "湘B00001|李四|12.5|",
                                       "湘A12345|王五|0731-8888888|后一行为准",
                                       "粤C99999|赵六|15000000000|空行之后"}
                        << "导入成功，共导入4行。\n另有2行的A列（车牌号）为空，没有导入。";
        // Only the same name and number is replaced: one name keeps several numbers.
        row("goods") << "TFormhwmcgl"
                     << "BitBtn8"
                     << "goods.xls"
                     << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1'), ('钢材', 'A9')"
                     << "x_hwmcb" << goodsFields
                     << QStringList{"钢材|A9", "钢材|A1", "钢材|A2", "水泥|", "螺丝|1001"}
                     << "导入成功，共导入4行。\n另有1行的A列（货物名称）为空，没有导入。";
        // Units are keyed by category and name together: the old receiving row of the name is
        // replaced, and the sending row with the same name is a separate key.
        row("units") << "TFormwdclgl"
                     << "BitBtn7"
                     << "units.xls"
                     << "INSERT INTO x_dwmcb (bz, dwmc, lxdh, addr, bzsm) VALUES ('收货单位', "
                        "'长沙五金', 'old', '', '')"
                     << "x_dwmcb" << unitFields
                     << QStringList{"收货单位|长沙五金|13900001111|长沙市芙蓉路1号|",
                                    "发货单位|长沙五金|0731-5555555||同名发货人",
                                    "发货单位|株洲机电|||"}
                     << "导入成功，共导入3行。\n另有1行的B列（单位名称）为空，没有导入。";
    });
}

void TestImports::importReplacesByKey()
{
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, seed);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec(seed));
    // Builds a fresh list screen of the kind named by command, so two independent screens can be
    // open at once.
    auto makeScreen = [&]() -> std::unique_ptr<MasterListScreen> {
        if (command == "TFormclxxgl")
            return std::make_unique<TFormclxxgl>();
        if (command == "TFormhwmcgl")
            return std::make_unique<TFormhwmcgl>();
        return std::make_unique<TFormwdclgl>();
    };
    // A second list of the same kind, open beside it, is not the one the import refreshes.
    auto beside = makeScreen();
    beside->show();
    // Taken before the import, to prove the other screen is not refreshed.
    const int besideRows = beside->query()->recordCount();
    auto screen = makeScreen();
    screen->show();
    const ImportRun run = runImport(fake, *screen, button, fixture(file));
    QCOMPARE(run.texts, QStringList{message});
    // A successful import closes the dialog and leaves the bar at zero.
    QVERIFY(!run.dialogOpen);
    QCOMPARE(run.progress, 0);
    QCOMPARE(fake.fileRequests.size(), 1);
    // The file dialog starts in the program folder and offers workbooks first, then every file.
    QCOMPARE(fake.fileRequests[0].directory, env.programFolder());
    QCOMPARE(fake.fileRequests[0].filters, QStringList({"Excel files (*.xls)", "All files (*.*)"}));
    QCOMPARE(tableRows(table, fields), expected);
    // An empty cell is stored as '', never NULL.
    for (const QString &field : fields) {
        Query nulls(&dbhouse->adoacccon, "nulls");
        nulls.setSql(QString("SELECT count(*) AS n FROM %1 WHERE %2 IS NULL").arg(table, field));
        QVERIFY_SQL(nulls.open());
        QCOMPARE(nulls.toInt("n"), 0);
    }
    // The list behind shows the imported rows.
    QCOMPARE(screen->query()->recordCount(), expected.size());
    // The screen beside it still shows its row count from before the import.
    QCOMPARE(beside->query()->recordCount(), besideRows);
    // The import committed or rolled back; no transaction is left open on the shared connection.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

void TestImports::badFilesChangeNothing_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("file");
    forEachEngine([](auto row) {
        row("corrupt") << fixture("corrupt.xls");
        row("truncated") << fixture("truncated.xls");
        row("not a workbook") << fixture("not_a_workbook.xls");
        row("password") << fixture("password.xls");
        row("missing") << fixture("no_such_file.xls");
        // An empty name points at the fixtures folder itself, a directory chosen in place of a
        // file.
        row("a folder") << fixture("");
    });
}

void TestImports::badFilesChangeNothing()
{
    QFETCH(QString, file);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A12345', '甲')"));
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", file);
    // One critical box whose text starts with the unreadable-workbook phrase; the dialog stays
    // open and the seeded row is untouched.
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Critical);
    QVERIFY2(run.texts[0].startsWith("无法读取工作簿"), qPrintable(run.texts[0]));
    QVERIFY(run.dialogOpen);
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList{"湘A12345|甲||"});
}

void TestImports::unitImportRefusesUnknownCategory()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    TFormwdclgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("units_bad_category.xls"));
    // Sheet row 3 has a category that is neither of the two allowed; the valid row before it is
    // not stored either.
    QCOMPARE(run.texts, QStringList{"第3行的单位类别必须是“收货单位”或“发货单位”！"});
    QVERIFY(run.dialogOpen);
    QVERIFY(tableRows("x_dwmcb", unitFields).isEmpty()); // not even the good first row
}

void TestImports::tooLongCellIsRefused()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘B00001', '旧司机')"));
    // The first record is as long as its columns allow; the second's driver is one too long.
    const ImportLayout layout = vehicleImportLayout();
    QVector<ImportRecord> records;
    QVERIFY_SQL(records = readImportSheet(fixture("vehicles_too_long.xls"), layout).records);
    QCOMPARE(records.size(), 2);
    // The first record passes the check alone, so the refusal of the whole import comes from the
    // second record only.
    QVERIFY(ui::guarded([&] { checkImportRecords(layout, {records[0]}); }));
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("vehicles_too_long.xls"));
    QCOMPARE(run.texts, QStringList{"第3行B列（司机）的内容超过15个字，请改短后再导入！"});
    QVERIFY(run.dialogOpen);
    // Nothing is written, not even the record that fits.
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList{"湘B00001|旧司机||"});
}

void TestImports::cancelledFileDialogChangesNothing()
{
    TestEnvironment env;
    FakePrompter fake;
    TFormhwmcgl screen;
    screen.show();
    // A cancelled file dialog shows nothing and leaves the dialog open.
    const ImportRun run = runImport(fake, screen, "BitBtn8", QString());
    QVERIFY(run.texts.isEmpty());
    QVERIFY(run.dialogOpen);
    QVERIFY(tableRows("x_hwmcb", goodsFields).isEmpty());
}

void TestImports::controlCharacterIsRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("source"); // a BIFF2 or BIFF8 workbook, or the record as read
    forEachEngine([](auto row) {
        row("start of heading") << QString("张\x01三") << "BIFF2";
        row("escape") << QString("张\x1b三") << "BIFF2";
        row("tab inside") << QString("张\t三") << "BIFF2";
        row("line break inside") << QString("张\n三") << "BIFF2";
        row("delete") << QString("张\x7f三") << "BIFF2";
        row("NUL") << QString("张") + QChar(0) + QString("三") << "BIFF2";
        // Checked only by passing a record straight to checkImportRecords, without any workbook.
        row("next line") << QString("张") + QChar(0x85) + QString("三") << "record";
        // Not in GBK, so only a BIFF8 workbook holds them.
        row("line separator") << QString("张") + QChar(0x2028) + QString("三") << "BIFF8";
        row("paragraph separator") << QString("张") + QChar(0x2029) + QString("三") << "BIFF8";
    });
}

void TestImports::controlCharacterIsRefused()
{
    QFETCH(QString, driver);
    QFETCH(QString, source);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    const QString refusal = "第3行B列（司机）的内容含有控制字符（如换行、制表符或空字符），"
                            "请在工作簿中删去后再导入！";
    if (source == "record") {
        // The record's sheetRow is 2 and the refusal names row 3, one more than sheetRow.
        const ImportRecord record{2, {"湘B00001", driver, "", ""}};
        QVERIFY(!ui::guarded([&] { checkImportRecords(vehicleImportLayout(), {record}); }));
        QCOMPARE(fake.texts(), QStringList{refusal});
        return;
    }
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘B00001', '旧司机')"));
    QTemporaryDir folder;
    const QList<QStringList> rows{
        vehicleHeading, {"湘A12345", "张三", "", ""}, {"湘B00001", driver, "", ""}};
    // BIFF8 rows use shared strings, which hold characters outside GBK; the others use the plain
    // writer.
    const QString path = source == "BIFF8" ? writeBiff8Workbook(folder, "control.xls", rows)
                                           : writeWorkbook(folder, "control.xls", rows);
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", path);
    QCOMPARE(run.texts, QStringList{refusal});
    QVERIFY(run.dialogOpen);
    // Nothing is written, not even the record before it.
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList{"湘B00001|旧司机||"});
}

void TestImports::sheetWithoutRecordsImportsNothing_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QString>("message");
    // The no-record message; the advice is appended after any count of rows without a plate.
    const QString none
        = "工作簿第一张可见的工作表的标题行下面没有可以导入的记录，没有导入任何数据。";
    const QString advice
        = "\n请按样例格式填写：记录从第一张可见的工作表的第二行开始，A列（车牌号）不能为空。";
    forEachEngine([&](auto row) {
        row("heading only") << QList<QStringList>{vehicleHeading} << none + advice;
        // Records starting in column B leave column A empty in two rows, reported as two rows
        // without a plate.
        row("starting in column B") << QList<QStringList>{{"", "车牌号", "司机", "电话", "备注"},
                                                          {"", "湘A12345", "张三", "", ""},
                                                          {"", "湘B00001", "李四", "", ""}}
                                    << none + "\n有2行的A列（车牌号）为空。" + advice;
        // A cell of spaces counts as no plate, and the empty rows are not counted, so the message
        // says one row.
        row("only blanks in column A")
            << QList<QStringList>{vehicleHeading, {"   ", "张三", "", ""}, {}, {}}
            << none + "\n有1行的A列（车牌号）为空。" + advice;
    });
}

void TestImports::sheetWithoutRecordsImportsNothing()
{
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QString, message);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A12345', '旧司机')"));
    QTemporaryDir folder;
    TFormclxxgl screen;
    screen.show();
    const ImportRun run
        = runImport(fake, screen, "BitBtn7", writeWorkbook(folder, "empty.xls", sheet));
    QCOMPARE(run.texts, QStringList{message});
    QVERIFY(run.dialogOpen);
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList{"湘A12345|旧司机||"});
}

void TestImports::workbookValuesComeInAsShown_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    const QStringList untouched{"湘B00001|旧司机||"};
    forEachEngine([&](auto row) {
        // A plate and a telephone computed by formulas come in as the workbook saved them.
        row("formulas") << "formulas"
                        << QStringList{"湘B00001|李四|13800138000|", "湘A12345|张三|12.5|备注"}
                        << "导入成功，共导入2行。";
        row("a formula whose result is an error")
            << "formula error" << untouched
            << "第3行C列（电话）是公式的错误值#DIV/"
               "0!，没有导入任何数据。请在工作簿中改正后再导入！";
        row("an error value in a cell past the sample's columns")
            << "error past the columns" << untouched
            << "第3行F列是错误值#N/A，没有导入任何数据。请在工作簿中改正后再导入！";
        // The clerk fills in the first tab they see; a hidden list sheet before it is passed over.
        row("a hidden first sheet")
            << "hidden first"
            << QStringList{"湘B00001|李四|13800138000|", "湘A12345|张三|12.5|备注"}
            << "导入成功，共导入2行。";
        row("every sheet hidden")
            << "all hidden" << untouched
            << "无法读取工作簿 %1：工作簿中没有可见的工作表（隐藏的工作表：清单、车辆）";
        // The first visible sheet is read, as the sample says: records on the second are not
        // imported.
        row("records on the second sheet")
            << "second sheet" << untouched
            << "工作簿第一张可见的工作表的标题行下面没有可以导入的记录，没有导入任何数据。\n请按样"
               "例格式填写：记录从第一张可见的工作表的第二行开始，A列（车牌号）不能为空。";
    });
}

void TestImports::workbookValuesComeInAsShown()
{
    QFETCH(QString, book);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘B00001', '旧司机')"));
    XlsBuilder builder(8);
    // The hidden-first and all-hidden books put a list sheet before the vehicles sheet; the
    // vehicles sheet takes a different third argument only in the all-hidden book.
    if (book == "hidden first" || book == "all hidden") {
        builder.addSheet("清单", 0, 1);
        builder.sharedLabel(1, 0, "湘Z99999");
    }
    builder.addSheet("车辆", 0, book == "all hidden" ? 2 : 0);
    for (int column = 0; column < vehicleHeading.size(); ++column)
        builder.sharedLabel(0, column, vehicleHeading[column]);
    // In the second-sheet book, a sheet added after the headings receives the cells written below,
    // so the first sheet has headings only.
    if (book == "second sheet")
        builder.addSheet("车辆2");
    builder.formulaString(1, 0, "湘B00001");
    builder.sharedLabel(1, 1, "李四");
    // A formula result of 13800138000 comes in as the digits shown, without an exponent.
    builder.formulaNumber(1, 2, 13800138000.0);
    builder.sharedLabel(2, 0, "湘A12345");
    builder.formulaString(2, 1, "张三");
    if (book == "formula error")
        builder.formulaError(2, 2, 0x07); // #DIV/0!
    else
        builder.formulaNumber(2, 2, 12.5);
    builder.formulaString(2, 3, "备注");
    if (book == "error past the columns")
        builder.boolErr(2, 5, 0x2A, true); // #N/A
    QTemporaryDir folder;
    const QString path = folder.filePath("formulas.xls");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(builder.file()) > 0);
    file.close();
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", path);
    // A %1 in the expected text is filled with the workbook's path before comparing.
    QCOMPARE(run.texts, QStringList{message.contains("%1") ? message.arg(path) : message});
    QCOMPARE(tableRows("w_clxxb", vehicleFields), expected);
}

void TestImports::messageCountsTheRows()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QTemporaryDir folder;
    // An empty row is no skipped record; a plate given twice is two rows read, one row stored.
    const QString path = writeWorkbook(folder,
                                       "counted.xls",
                                       {vehicleHeading,
                                        {"湘A1", "甲", "", ""},
                                        {"湘A2", "乙", "", ""},
                                        {},
                                        {"湘A1", "丙", "", ""}});
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", path);
    // Three records are read; the plate given twice keeps only its later record, so the table ends
    // with the second plate, then the repeated one's later row.
    QCOMPARE(run.texts, QStringList{"导入成功，共导入3行。"});
    QVERIFY(!run.dialogOpen);
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList({"湘A2|乙||", "湘A1|丙||"}));
}

void TestImports::failureStoresNothing_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("fault");
    forEachEngine([](auto row) { row("refused by a trigger") << "trigger"; });
    // A lost connection is tested only on PostgreSQL, and only when a test server is reachable.
    if (postgresAvailable())
        QTest::newRow("PostgreSQL/connection lost") << int(Engine::PostgreSQL) << "lost";
}

void TestImports::failureStoresNothing()
{
    QFETCH(QString, fault);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    // The first record's plate has an old row too: the import reaches it before the failure.
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘B00001', '旧司机'), "
                         "('湘A12345', '老张')"));
    // The second record (sheet row 5: 湘B00001, 李四) cannot be stored.
    QVERIFY_SQL(refuseDriver(env, "李四", fault == "lost"));
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("vehicles.xls"));
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Critical);
    // The message names the sheet row and plate of the refused record and says nothing was
    // imported.
    QVERIFY2(run.texts[0].startsWith("导入第5行（车牌号 湘B00001）时出错，工作簿中的记录一条也没有"
                                     "导入，原有的记录都保持不变。"),
             qPrintable(run.texts[0]));
    const QString cause = fault == "trigger" ? "refused by test" : "与数据库的连接已经断开";
    QVERIFY2(run.texts[0].contains(cause), qPrintable(run.texts[0]));
    QVERIFY(run.dialogOpen);
    // After the failure the bar is back at zero and no transaction is left open.
    QCOMPARE(run.progress, 0);
    QVERIFY(!dbhouse->adoacccon.inTransaction());
    // Every old row stays, the one of the record stored before the failure too.
    QCOMPARE(tableRows("w_clxxb", vehicleFields),
             QStringList({"湘B00001|旧司机||", "湘A12345|老张||"}));
}

// A record the database refuses in the middle of a batch is named as it would be record by
// record, and the records before it, in its batch and in the batch before, are not kept.
void TestImports::refusedRecordInABatchIsNamed()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    const int batch = importBatchRecords(env.engine());
    // The refused record sits halfway into the second batch. For a batch of 100 it would be record
    // 150, plate 湘A00150, named as row 152.
    const int refused = batch + batch / 2;
    const QString plate = QString("湘A%1").arg(refused, 5, 10, QChar('0'));
    // An old row for the refused plate proves the rollback keeps it.
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('" + plate + "', '旧司机')"));
    QVERIFY_SQL(refuseDriver(env, "拒收", false));
    QVector<ImportRecord> records;
    for (int i = 0; i < 2 * batch; ++i) {
        // Each record's sheetRow is i + 1, so the message names row refused + 2, one more than
        // that sheetRow.
        records.append(
            {i + 1,
             {QString("湘A%1").arg(i, 5, 10, QChar('0')), i == refused ? "拒收" : "司机", "", ""}});
    }
    QString message;
    try {
        storeImportRecords(vehicleImportLayout(), records);
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(QString("导入第%1行（车牌号 %2）时出错，工作簿中的记录一条也没有"
                                        "导入，原有的记录都保持不变。")
                                    .arg(refused + 2)
                                    .arg(plate)),
             qPrintable(message));
    QVERIFY2(message.contains("refused by test"), qPrintable(message));
    QVERIFY(!dbhouse->adoacccon.inTransaction());
    // Only the old row remains; no record from the first batch or from the second batch before the
    // refusal was kept.
    QCOMPARE(tableRows("w_clxxb", vehicleFields), QStringList{plate + "|旧司机||"});
}

namespace {

// The cells of a record of the layout whose key is built from k: vehicles by plate, goods two
// numbers to a name, units the two categories to a name; in capitals, the same key as PostgreSQL
// compares it, and as SQLite does unless it holds "é", which SQLite does not fold.
QStringList batchCells(const QString &layout, int k, int i, bool capitals)
{
    const auto text
        = [capitals](const QString &value) { return capitals ? value.toUpper() : value; };
    // Multiples of 3 get a name starting with "é", the others one starting with "Ka", so
    // capitalised keys test both ASCII and non-ASCII folding.
    const auto name
        = [&](int number) { return text(QString(number % 3 == 0 ? "éa%1" : "Ka%1").arg(number)); };
    const QString n = QString::number(i);
    if (layout == "vehicles")
        return {name(k), "司机" + n, n, "记录" + n};
    // Goods pair two numbers, k % 2, with each name k / 2; units pair the two categories, k % 2,
    // with each name k / 2.
    if (layout == "goods")
        return {name(k / 2), text(QString("x%1").arg(k % 2))};
    return {k % 2 ? "收货单位" : "发货单位", name(k / 2), n, "地址" + n, "备注" + n};
}

} // namespace

void TestImports::batchesReplaceKeysAsRecordByRecord_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("layout");
    forEachEngine([](auto row) {
        row("vehicles") << "vehicles";
        row("goods") << "goods";
        row("units") << "units";
    });
}

// Keys given again in the same batch, in a later batch and in other capitals end as one row
// per key with its last record, in the order of those records; old rows of the keys go.
void TestImports::batchesReplaceKeysAsRecordByRecord()
{
    QFETCH(QString, layout);
    TestEnvironment env(currentEngine());
    const ImportLayout importLayout = layoutNamed(layout);
    const QString table = importLayout.statements.table;
    QVector<int> keyColumns;
    // Positions in the layout's columns of the statement's key parameters.
    for (const QString &parameter : importLayout.statements.key)
        keyColumns.append(int(importLayout.columns.indexOf(parameter)));
    // The key as the engine compares it: SQLite folds only ASCII letters.
    auto keyOf = [&](const QStringList &cells) {
        QStringList key;
        for (int column : keyColumns) {
            QString cell = cells[column];
            if (env.engine() == Engine::PostgreSQL) {
                cell = cell.toLower();
            } else {
                for (QChar &c : cell)
                    c = c.unicode() < 0x80 ? c.toLower() : c;
            }
            key << cell;
        }
        return key;
    };

    // Stored record by record, the table would end as `expected`.
    QList<QStringList> expected{batchCells(layout, 0, -1, false),
                                batchCells(layout, 5, -1, true),
                                batchCells(layout, 999999, -1, false)};
    if (layout == "vehicles")
        expected.append(batchCells(layout, 0, -2, false)); // a plate may have two rows
    for (const QStringList &cells : expected) {
        QVERIFY_SQL(env.exec(QString("INSERT INTO %1 (%2) VALUES ('%3')")
                                 .arg(table, importLayout.columns.join(','), cells.join("','"))));
    }
    QVector<ImportRecord> records;
    const int batch = importBatchRecords(env.engine());
    for (int i = 0; i < 2 * batch + 300; ++i) {
        // Most records take their own key. Every tenth, at i % 10 == 3, repeats the key of i - 2
        // within the same batch (13 repeats 11). Past batch + 200, i % 97 == 5 repeats a key from
        // an earlier batch.
        int k = i;
        if (i % 10 == 3)
            k = i - 2; // again in the same batch
        else if (i % 97 == 5 && i >= batch + 200)
            k = i - batch - 200; // again in a later batch
        // At i % 50 == 7 the record reuses the key of i - 1 in capitals, so 57 repeats 56 written
        // in upper case.
        const QStringList cells = batchCells(layout, i % 50 == 7 ? i - 1 : k, i, i % 50 == 7);
        records.append({i + 1, cells});
        const QStringList key = keyOf(cells);
        // Models storing record by record: any row with the same key as the engine compares it is
        // dropped, and the new record goes to the end.
        expected.removeIf([&](const QStringList &row) { return keyOf(row) == key; });
        expected.append(cells);
    }
    QVector<int> progress;
    // The callback receives the running count of stored records after each step.
    QVERIFY_SQL(storeImportRecords(importLayout, records, [&](int stored) { progress << stored; }));
    QStringList rows;
    for (const QStringList &cells : expected)
        rows << cells.join('|');
    const QStringList stored = tableRows(table, importLayout.columns);
    QCOMPARE(stored.size(), rows.size());
    QCOMPARE(stored, rows);
    // More than two batches means at least three progress reports, never decreasing, the last
    // equal to the record count.
    QVERIFY(progress.size() >= 3);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QCOMPARE(progress.last(), records.size());
    if (env.engine() == Engine::PostgreSQL) {
        // What the import told the planner ended with its turn.
        Query setting(&dbhouse->adoacccon, "setting");
        setting.setSql("SELECT current_setting('enable_seqscan') AS value");
        QVERIFY_SQL(setting.open());
        QCOMPARE(setting.text("value"), QString("on"));
    }
}

void TestImports::barIsFullWhenTheImportSucceeds_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<int>("records");
    QList<QStringList> overBatch{vehicleHeading};
    // Over a batch on both engines.
    const int records = importBatchRecords(Engine::PostgreSQL) + 1;
    for (int i = 0; i < records; ++i)
        overBatch << QStringList{QString("湘A%1").arg(i, 5, 10, QChar('0')), "司机", "", ""};
    forEachEngine([&](auto row) {
        row("three records") << QList<QStringList>{vehicleHeading,
                                                   {"湘A1", "甲", "", ""},
                                                   {"湘A2", "乙", "", ""},
                                                   {"湘A3", "丙", "", ""}}
                             << 3;
        // Rows the import passes over count for nothing.
        row("rows without a plate") << QList<QStringList>{vehicleHeading,
                                                          {"湘A1", "甲", "", ""},
                                                          {"", "乙", "", ""},
                                                          {},
                                                          {"湘A1", "丙", "", ""}}
                                    << 2;
        row("over a batch") << overBatch << records;
    });
}

void TestImports::barIsFullWhenTheImportSucceeds()
{
    QFETCH(QList<QStringList>, sheet);
    QFETCH(int, records);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QTemporaryDir folder;
    QVector<QPair<int, int>> values; // each value the bar took, and how many boxes were shown
    int maximum = -1;
    fake.onFile(writeWorkbook(folder, "sheet.xls", sheet));
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<ImportDialog *>(dialog);
        // Each bar value is paired with the number of boxes shown so far, which tells values
        // before the success message from values after it.
        QObject::connect(form->pg1, &QProgressBar::valueChanged, form, [&](int value) {
            values.append({value, int(fake.boxes.size())});
        });
        form->BitBtn1->click();
        maximum = form->pg1->maximum();
        return form->result();
    });
    TFormclxxgl screen;
    screen.show();
    screen.button("BitBtn7")->click();
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY2(fake.texts()[0].startsWith("导入成功"), qPrintable(fake.texts()[0]));
    QCOMPARE(maximum, records);
    // Full while "导入成功" is shown, empty after it.
    QVERIFY2(values.size() >= 2, qPrintable(QString::number(values.size())));
    // The second-to-last value is the full count with no box yet shown; the last is zero, set
    // after the success box.
    QCOMPARE(values[values.size() - 2], qMakePair(records, 0));
    QCOMPARE(values.last(), qMakePair(0, 1));
}

namespace {

// Counts the paints of a widget while `counting` holds.
class PaintCounter : public QObject
{
public:
    // Installs itself as an event filter on the widget.
    PaintCounter(QWidget *widget, std::function<bool()> counting)
        : m_counting(std::move(counting))
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts only paint events while counting returns true, and passes every event on
        // unchanged.
        if (event->type() == QEvent::Paint && m_counting())
            ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_counting;
};

} // namespace

void TestImports::progressMovesWhileStoring()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QTemporaryDir folder;
    // Two and a half batches: the bar moves after each.
    const int batch = importBatchRecords(env.engine());
    // Two and a half batches, so the store reports progress several times.
    const int records = 2 * batch + batch / 2;
    QList<QStringList> sheet{vehicleHeading};
    for (int i = 1; i <= records; ++i)
        sheet << QStringList{QString("湘A%1").arg(i, 5, 10, QChar('0')), "司机", "", ""};
    const QString path = writeWorkbook(folder, "many.xls", sheet);

    struct Tick
    {
        int progress;
        bool visible;
        bool buttonEnabled;
    };
    QVector<Tick> ticks;
    int notePaints = 0;
    fake.onFile(path);
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<ImportDialog *>(dialog);
        // A repaint interval of zero, so every progress step may repaint.
        form->setRepaintInterval(0);
        // Counts the note label's paints only while the dialog reports an import in progress.
        PaintCounter notePainted(form->Label5, [form] { return form->isImporting(); });
        // Runs only when the store lets events through.
        QTimer observer;
        // A zero-interval timer fires only when the event loop runs, that is, when the store lets
        // events through.
        observer.setInterval(0);
        QObject::connect(&observer, &QTimer::timeout, form, [&] {
            if (!form->isImporting())
                return;
            // Each tick records the bar value, whether the dialog is still visible, and whether
            // its button is enabled.
            ticks.append({form->pg1->value(), form->isVisible(), form->BitBtn1->isEnabled()});
            // What the clerk might do meanwhile changes nothing.
            form->BitBtn1->click();
            form->close();
            form->reject();
            form->Label5->update();
        });
        observer.start();
        form->BitBtn1->click();
        observer.stop();
        notePaints = notePainted.paints;
        return form->result();
    });
    TFormclxxgl screen;
    screen.show();
    screen.button("BitBtn7")->click();
    QCOMPARE(fake.texts(), QStringList{QString("导入成功，共导入%1行。").arg(records)});
    QCOMPARE(fake.fileRequests.size(), 1); // no second import
    QVERIFY2(ticks.size() >= 2, qPrintable(QString::number(ticks.size())));
    for (int i = 0; i < ticks.size(); ++i) {
        QVERIFY(ticks[i].visible);
        QVERIFY(!ticks[i].buttonEnabled);
        // Every tick shows a visible dialog, a disabled button and a bar above zero and at most
        // the record count, never falling.
        QVERIFY(ticks[i].progress > 0 && ticks[i].progress <= records);
        if (i > 0)
            QVERIFY(ticks[i].progress >= ticks[i - 1].progress);
    }
    // The bar really moved between the first tick and the last.
    QVERIFY(ticks.first().progress < ticks.last().progress);
    QVERIFY(notePaints > 0);
    // Every record of the workbook was stored, despite the clicks and close requests during the
    // import.
    QCOMPARE(tableRows("w_clxxb", {"cphm"}).size(), records);
}

// Another workstation stores a plate of the workbook and holds its transaction open: the import
// waits for it and then replaces that row too, leaving one row for the plate.
void TestImports::importTakesItsTurnWithAnotherWorkstation()
{
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    FakePrompter fake;
    TFormclxxgl screen;
    screen.show();
    // The other connection uses the same connection parameters and inserts a row for a plate that
    // the workbook also holds.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        connection.executeRaw(
            QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A12345', '别处')"));
    });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("vehicles.xls"));
    // The other transaction's end must succeed, and neither side may report an error.
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(run.texts.size(), 1);
    QVERIFY2(run.texts[0].startsWith("导入成功，共导入4行。"), qPrintable(run.texts[0]));
    // The other workstation's row is replaced like any old row, so the plate appears once, holding
    // its workbook record.
    QCOMPARE(tableRows("w_clxxb", vehicleFields),
             QStringList({"湘B00001|李四|12.5|",
                          "湘A12345|王五|0731-8888888|后一行为准",
                          "粤C99999|赵六|15000000000|空行之后"}));
}

void TestImports::formatLinkOpensTemplateFolder_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("opened") << true;
    QTest::newRow("nothing on the desktop opens folders") << false;
}

void TestImports::formatLinkOpensTemplateFolder()
{
    QFETCH(bool, opens);
    TestEnvironment env;
    FakePrompter fake;
    fake.openPathResult = opens;
    // Each dialog is created without a parent and deleted right after its link is clicked.
    const QVector<std::pair<ImportDialog *, QString>> dialogs{
        {new TFormdrkh(nullptr), "车辆记录导入格式"},
        {new TFormdrhw(nullptr), "货物名称导入格式"},
        {new TFormdrdw(nullptr), "收发货单位导入格式"}};
    for (const auto &[dialog, link] : dialogs) {
        QCOMPARE(dialog->Label2->text(), link);
        // Clicking the link asks the desktop to open the template folder.
        QTest::mouseClick(dialog->Label2, Qt::LeftButton);
        delete dialog;
    }
    const QString folder = QDir(env.programFolder()).filePath("导入模板");
    // All three links open the same folder, under the program folder.
    QCOMPARE(fake.openedPaths, QStringList({folder, folder, folder}));
    if (opens) {
        QVERIFY(fake.boxes.isEmpty());
        return;
    }
    // Each link says so, naming the folder.
    const QString text
        = "无法打开导入模板文件夹：" + QDir::toNativeSeparators(folder)
          + "\n这台电脑上没有能打开文件夹的程序，或者这个文件夹已经不在了。请在文件管理器里找到这"
            "个文件夹，从中复制样例工作簿来编辑。";
    QCOMPARE(fake.texts(), QStringList({text, text, text}));
    // A failed open names the folder with native separators and uses the application title as the
    // caption.
    QCOMPARE(fake.boxes[0].caption, ui::applicationTitle());
}

QTEST_MAIN(TestImports)
#include "tst_imports.moc"
