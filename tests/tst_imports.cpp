#include "data/dbhouse.h"
#include "masterdata/imports.h"
#include "masterdata/masterscreens.h"
#include "platform/error.h"
#include "platform/ui/guard.h"
#include "platform/xls/workbookreader.h"
#include "support/fakeprompter.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(QUENLOR_FIXTURES "/masterdata/") + name;
}

QString templateFile(const QString &name)
{
    return QStringLiteral(QUENLOR_FIXTURES "/../../import-templates/") + name;
}

ImportLayout layoutNamed(const QString &name)
{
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
        QStringList cells;
        for (const QString &column : layout.columns)
            cells << record.values.value(column);
        lines << QString::number(record.sheetRow) + ':' + cells.join('|');
    }
    return lines;
}

// Rows of a table as "a|b|..." of the given fields, ordered by iid.
QStringList tableRows(const QString &table, const QStringList &fields)
{
    Query q(&dbhouse->adoacccon, "probe");
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY iid").arg(table));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (const QString &field : fields)
            cells << q.text(field);
        rows << cells.join('|');
    }
    return rows;
}

const QStringList vehicleFields{"cphm", "czxm", "lxdh", "bzsm"};
const QStringList goodsFields{"hwmc", "xhgg"};
const QStringList unitFields{"bz", "dwmc", "lxdh", "addr", "bzsm"};

struct ImportRun
{
    QStringList texts;       // the messages shown
    bool dialogOpen = false; // after the import button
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
    fake.onFile(file);
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<ImportDialog *>(dialog);
        form->BitBtn1->click();
        run.dialogOpen = form->isVisible();
        run.progress = form->pg1->value();
        return form->result();
    });
    screen.button(importButton)->click();
    run.texts = fake.texts();
    return run;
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
    void unitImportRefusesUnknownCategory_data() { addEngineRows(); }
    void unitImportRefusesUnknownCategory();
    void tooLongCellIsRefused_data() { addEngineRows(); }
    void tooLongCellIsRefused();
    void cancelledFileDialogChangesNothing();
    void headingOnlyImportsNothing();
    void failingRowKeepsItsOldRow_data() { addEngineRows(); }
    void failingRowKeepsItsOldRow();
    void formatLinkOpensTemplateFolder();
};

void TestImports::readsRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("records");
    // Trimmed cells, numbers as a spreadsheet shows them, rows without a key skipped, and the
    // record after the empty rows 6 to 11 read as well.
    QTest::newRow("vehicles") << "vehicles.xls"
                              << "vehicles" << 13
                              << QStringList{"1:湘A12345|张三|13800138000|常跑长沙",
                                             "4:湘B00001|李四|12.5|",
                                             "5:湘A12345|王五|0731-8888888|后一行为准",
                                             "12:粤C99999|赵六|15000000000|空行之后"};
    QTest::newRow("goods") << "goods.xls"
                           << "goods" << 6
                           << QStringList{"1:钢材|A1", "2:钢材|A2", "3:水泥|", "5:螺丝|1001"};
    QTest::newRow("units") << "units.xls"
                           << "units" << 5
                           << QStringList{"1:收货单位|长沙五金|13900001111|长沙市芙蓉路1号|",
                                          "2:发货单位|长沙五金|0731-5555555||同名发货人",
                                          "4:发货单位|株洲机电|||"};
    QTest::newRow("heading only") << "heading_only.xls"
                                  << "vehicles" << 1 << QStringList{};
}

void TestImports::readsRecords()
{
    QFETCH(QString, file);
    QFETCH(QString, layout);
    QFETCH(int, rowCount);
    QFETCH(QStringList, records);
    const ImportLayout importLayout = layoutNamed(layout);
    int rows = -1;
    QVector<ImportRecord> read;
    QVERIFY_SQL(read = readImportRecords(fixture(file), importLayout, &rows));
    QCOMPARE(rows, rowCount);
    QCOMPARE(describe(read, importLayout), records);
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
    QCOMPARE(layoutNamed(layout).columns.size(), headings.size());
    QCOMPARE(layoutNamed(layout).captions, headings);
    // The sample rows themselves are valid records.
    FakePrompter fake;
    const ImportLayout importLayout = layoutNamed(layout);
    QVector<ImportRecord> records;
    QVERIFY_SQL(records = readImportRecords(templateFile(file), importLayout));
    QVERIFY(!records.isEmpty());
    for (const ImportRecord &record : records)
        QVERIFY(ui::guarded([&] { checkImportRecord(importLayout, record); }));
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
                                       "粤C99999|赵六|15000000000|空行之后"};
        // Only the same name and number is replaced: one name keeps several numbers.
        row("goods") << "TFormhwmcgl"
                     << "BitBtn8"
                     << "goods.xls"
                     << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1'), ('钢材', 'A9')"
                     << "x_hwmcb" << goodsFields
                     << QStringList{"钢材|A9", "钢材|A1", "钢材|A2", "水泥|", "螺丝|1001"};
        row("units") << "TFormwdclgl"
                     << "BitBtn7"
                     << "units.xls"
                     << "INSERT INTO x_dwmcb (bz, dwmc, lxdh, addr, bzsm) VALUES ('收货单位', "
                        "'长沙五金', 'old', '', '')"
                     << "x_dwmcb" << unitFields
                     << QStringList{"收货单位|长沙五金|13900001111|长沙市芙蓉路1号|",
                                    "发货单位|长沙五金|0731-5555555||同名发货人",
                                    "发货单位|株洲机电|||"};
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
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec(seed));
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
    const int besideRows = beside->query()->recordCount();
    auto screen = makeScreen();
    screen->show();
    const ImportRun run = runImport(fake, *screen, button, fixture(file));
    QCOMPARE(run.texts, QStringList{"导入成功"});
    QVERIFY(!run.dialogOpen);
    QCOMPARE(run.progress, 0);
    QCOMPARE(fake.fileRequests.size(), 1);
    QCOMPARE(fake.fileRequests[0].directory, env.programFolder());
    QCOMPARE(fake.fileRequests[0].filters, QStringList({"Excel files (*.xls)", "All files (*.*)"}));
    QCOMPARE(tableRows(table, fields), expected);
    // The list behind shows the imported rows.
    QCOMPARE(screen->query()->recordCount(), expected.size());
    QCOMPARE(beside->query()->recordCount(), besideRows);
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
    QVERIFY_SQL(records = readImportRecords(fixture("vehicles_too_long.xls"), layout));
    QCOMPARE(records.size(), 2);
    QVERIFY(ui::guarded([&] { checkImportRecord(layout, records[0]); }));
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
    const ImportRun run = runImport(fake, screen, "BitBtn8", QString());
    QVERIFY(run.texts.isEmpty());
    QVERIFY(run.dialogOpen);
    QVERIFY(tableRows("x_hwmcb", goodsFields).isEmpty());
}

void TestImports::headingOnlyImportsNothing()
{
    TestEnvironment env;
    FakePrompter fake;
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("heading_only.xls"));
    QCOMPARE(run.texts, QStringList{"导入成功"});
    QVERIFY(!run.dialogOpen);
    QVERIFY(tableRows("w_clxxb", vehicleFields).isEmpty());
}

void TestImports::failingRowKeepsItsOldRow()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘B00001', '旧司机')"));
    // The second record (湘B00001, 李四) cannot be stored.
    if (env.engine() == Engine::SQLite) {
        QVERIFY_SQL(
            env.exec("CREATE TRIGGER refuse BEFORE INSERT ON w_clxxb WHEN NEW.czxm = '李四' "
                     "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    } else {
        QVERIFY_SQL(
            env.exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "IF NEW.czxm = '李四' THEN RAISE EXCEPTION 'refused by test'; END IF; "
                     "RETURN NEW; END $$"));
        QVERIFY_SQL(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON w_clxxb FOR EACH ROW EXECUTE "
                             "FUNCTION refuse()"));
    }
    TFormclxxgl screen;
    screen.show();
    const ImportRun run = runImport(fake, screen, "BitBtn7", fixture("vehicles.xls"));
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Critical);
    QVERIFY(run.texts[0].contains("refused by test"));
    QVERIFY(run.dialogOpen);
    QVERIFY(run.progress > 0);
    // The record before it stays stored; its own key keeps the old row.
    QCOMPARE(tableRows("w_clxxb", vehicleFields),
             QStringList({"湘B00001|旧司机||", "湘A12345|张三|13800138000|常跑长沙"}));
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

void TestImports::formatLinkOpensTemplateFolder()
{
    TestEnvironment env;
    FakePrompter fake;
    const QVector<std::pair<ImportDialog *, QString>> dialogs{
        {new TFormdrkh(nullptr), "车辆记录导入格式"},
        {new TFormdrhw(nullptr), "货物名称导入格式"},
        {new TFormdrdw(nullptr), "收发货单位导入格式"}};
    for (const auto &[dialog, link] : dialogs) {
        QCOMPARE(dialog->Label2->text(), link);
        QTest::mouseClick(dialog->Label2, Qt::LeftButton);
        delete dialog;
    }
    const QString folder = QDir(env.programFolder()).filePath("导入模板");
    QCOMPARE(fake.openedPaths, QStringList({folder, folder, folder}));
}

QTEST_MAIN(TestImports)
#include "tst_imports.moc"
