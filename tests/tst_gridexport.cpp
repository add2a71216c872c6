/*
 * Exercises grid export from start to finish. init fills an SQLite table with three bills and
 * binds them to a DataGrid of seven columns, one of them hidden, with a label footer and two sum
 * footers. Each test then either writes the grid straight through writeGridFile via exported(), or
 * drives ExportGridToFile with a FakePrompter that scripts the file dialog and the message boxes.
 * The written bytes are read back and compared per format: GB18030 text and CSV, UTF-8 HTML,
 * seven-bit RTF and a BIFF workbook. cleanup fails any test whose prompter met a prompt it was not
 * told to expect.
 */
#include "common/gridexport.h"
#include "common/money.h"
#include "data/dbhouse.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/displayformat.h"
#include "platform/report/reportformat.h"
#include "platform/text/gbk.h"
#include "platform/xls/workbookreader.h"
#include "support/biff.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The first bill's date. Each later row is one day on, because init adds the loop counter before
// incrementing it. That is why the expected texts list three consecutive days.
const QDate firstDay(2024, 1, 15);

} // namespace

// A bill list of three rows whose texts carry every character the formats must escape: commas,
// quotes, line breaks and tabs, markup, braces and backslashes, and a character beyond GBK.
class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileNameFollowsTheChosenFilter_data();
    void fileNameFollowsTheChosenFilter();
    void textAndCsvAreGb18030WithRfc4180Quoting();
    void htmlEscapesItsText();
    void rtfEscapesItsText();
    void xlsHoldsNumbersAsNumbers();
    void exportFollowsTheGridsOrderAndColumns();
    void emptyGridIsRefused();
    void cancelledOrBlankNameWritesNothing();
    void overwriteAsksFirst();
    void unwritableFolderIsReported_data();
    void unwritableFolderIsReported();
    void numbersShowAlikeInGridPrintAndExport_data();
    void numbersShowAlikeInGridPrintAndExport();

private:
    // Joins a file name onto the temporary folder, so every file a test writes is removed with
    // that QTemporaryDir when init replaces it for the next test.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    QString exported(GridFileFormat format);

    std::unique_ptr<TestEnvironment> m_env;
    // Records every file request, message box and opened path, and answers them as each test
    // scripts.
    std::unique_ptr<FakePrompter> m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DataGrid> m_grid;
};

// Runs before every test slot, so each test gets a fresh database, prompter, folder and grid, and
// no test sees another's files or edits.
void TestGridExport::init()
{
    // Every test in this class runs on SQLite only.
    m_env = std::make_unique<TestEnvironment>(Engine::SQLite);
    m_fake = std::make_unique<FakePrompter>();
    m_dir = std::make_unique<QTemporaryDir>();
    struct Row
    {
        // hidden is stored in khmc, the column the grid hides, so a test can find it with a plain
        // text search in an export.
        const char *sgdh, *khbh, *bzsm, *hidden;
        double sl, yfje;
    };
    // The counts and freights are chosen so the footer sums are easy to check: pieces 2 + 3 + 1.5
    // = 6.5 and freight 10.5 + 20 + 0 = 30.5, as the expected texts show.
    const Row rows[] = {
        {"TY001", "张三,李四", "say \"hi\"", "隐藏1", 2, 10.5},
        {"TY002", "<b>&王</b>", "line1\nline2", "隐藏2", 3, 20},
        {"TY003", "{x}\\y", "tab\there😀", "隐藏3", 1.5, 0},
    };
    // A single statement object is reused for all three rows; the SQL and every parameter are set
    // again on each pass before execute.
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    int day = 0;
    for (const Row &row : rows) {
        insert.setSql(QStringLiteral("insert into dd_ckhzb(ddbh,sgdh,khbh,bzsm,khmc,sl,yfje,drq) "
                                     "values(:ddbh,:sgdh,:khbh,:bzsm,:khmc,:sl,:yfje,:drq)"));
        // ddbh takes the same value as sgdh, so ordering the dataset by ddbh yields TY001, TY002,
        // TY003, the order every expected text assumes.
        insert.setText(QStringLiteral("ddbh"), QString::fromUtf8(row.sgdh));
        insert.setText(QStringLiteral("sgdh"), QString::fromUtf8(row.sgdh));
        insert.setText(QStringLiteral("khbh"), QString::fromUtf8(row.khbh));
        insert.setText(QStringLiteral("bzsm"), QString::fromUtf8(row.bzsm));
        insert.setText(QStringLiteral("khmc"), QString::fromUtf8(row.hidden));
        insert.setFloat(QStringLiteral("sl"), row.sl);
        insert.setFloat(QStringLiteral("yfje"), row.yfje);
        insert.setDate(QStringLiteral("drq"), firstDay.addDays(day++));
        QVERIFY_SQL(insert.execute());
    }
    // The same named dataset is closed in cleanup, and tests reach it again through
    // m_grid->query() to change its SQL or reopen it.
    Query *q = testDataset(QStringLiteral("qrkhzcx"));
    q->setSql(QStringLiteral("select * from dd_ckhzb order by ddbh"));
    QVERIFY_SQL(q->open());
    m_grid = std::make_unique<DataGrid>();
    m_grid->setQuery(q);
    // The khmc column carries false in its sixth place; the tests show its text never reaches any
    // export. sgdh has a label footer and sl and yfje have sum footers. Columns without a footer
    // give empty footer cells, seen as the empty fields in the footer rows.
    m_grid->setColumns({
        {QStringLiteral("sgdh"), QStringLiteral("物流单号"), 0, GridFooter::label("合计：")},
        {QStringLiteral("khbh"), QStringLiteral("司机姓名")},
        {QStringLiteral("khmc"), QStringLiteral("车牌号"), 0, {}, {}, false},
        {QStringLiteral("sl"), QStringLiteral("件数"), 0, GridFooter::sum()},
        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, GridFooter::sum()},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("bzsm"), QStringLiteral("备注说明")},
    });
}

void TestGridExport::cleanup()
{
    // The grid is dropped first, while its dataset is still open, and the environment goes last.
    m_grid.reset();
    testDataset(QStringLiteral("qrkhzcx"))->close();
    // Any prompt the test did not script is collected in unexpected; listing them in the failure
    // shows which dialog came up unasked.
    QVERIFY2(m_fake->unexpected.isEmpty(), qPrintable(m_fake->unexpected.join('\n')));
    m_fake.reset();
    m_env.reset();
}

// Writes the grid in one format to a file named after that format's extension, without any dialog
// or message box.
QString TestGridExport::exported(GridFileFormat format)
{
    const QString file = path(QStringLiteral("list.") + gridFileExtension(format));
    // An Error from the writer becomes a failure carrying its message instead of leaving the slot.
    // The path is still returned, so the caller's checks run on whatever file exists.
    try {
        writeGridFile(*m_grid, file, format);
    } catch (const Error &e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
    }
    return file;
}

void TestGridExport::fileNameFollowsTheChosenFilter_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter"); // the dialog's, from 0
    QTest::addColumn<QString>("written");
    // A name without an extension gets the chosen filter's one, and a name already ending in it in
    // any case is kept. Only the chosen filter counts, so an existing .txt or .htm is followed by
    // the new extension.
    QTest::newRow("name alone") << "report" << 0 << "report.xls";
    QTest::newRow("upper-case extension kept") << "REPORT.XLS" << 0 << "REPORT.XLS";
    QTest::newRow("other extension") << "data.txt" << 0 << "data.txt.xls";
    // A name ending in the extension's letters without a dot is also written unchanged.
    QTest::newRow("ends in the letters") << "summaryxls" << 0 << "summaryxls";
    QTest::newRow("text") << "list" << 1 << "list.txt";
    QTest::newRow("csv kept") << "list.CSV" << 2 << "list.CSV";
    QTest::newRow("html") << "page" << 3 << "page.htm";
    QTest::newRow("rtf kept") << "doc.rtf" << 4 << "doc.rtf";
    QTest::newRow("rtf after htm") << "doc.htm" << 4 << "doc.htm.rtf";
}

void TestGridExport::fileNameFollowsTheChosenFilter()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    // The scripted file dialog answers with this path and this filter index.
    m_fake->onFile(path(chosen), filter);
    ExportGridToFile(nullptr, m_grid.get());

    // Exactly one file exists afterwards, so the export neither wrote a second name nor left a
    // partial file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(!readFile(path(written)).isEmpty());
    QCOMPARE(m_fake->fileRequests.size(), 1);
    QVERIFY(m_fake->fileRequests[0].save);
    // The filter order gives the indices used in the data rows: 0 xls, 1 txt, 2 csv, 3 htm, 4 rtf.
    QCOMPARE(m_fake->fileRequests[0].filters,
             QStringList({"Excel 文档 (*.xls)",
                          "Text files (*.txt)",
                          "Comma separated values (*.csv)",
                          "HTML file (*.htm)",
                          "Word 文档 (*.rtf)"}));
    // A successful export shows exactly one information box.
    QCOMPARE(m_fake->boxes.size(), 1);
    QCOMPARE(m_fake->boxes[0].text, QStringLiteral("导出成功  "));
    QCOMPARE(m_fake->boxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fake->boxes[0].icon, ui::Icon::Information);
    // The folder, opened by the desktop only once the file is there.
    QCOMPARE(m_fake->openedPaths, QStringList{QDir(m_dir->path()).absolutePath()});
}

void TestGridExport::textAndCsvAreGb18030WithRfc4180Quoting()
{
    // Text export is tab-separated with CRLF rows and leaves out the hidden column. A line break
    // or tab inside a cell becomes a space. Numbers lose trailing zeros (20, 0), and footer cells
    // of columns without a footer stay empty.
    const QString text = QStringLiteral("物流单号\t司机姓名\t件数\t运费\t日期\t备注说明\r\n"
                                        "TY001\t张三,李四\t2\t10.5\t2024-01-15\tsay \"hi\"\r\n"
                                        "TY002\t<b>&王</b>\t3\t20\t2024-01-16\tline1 line2\r\n"
                                        "TY003\t{x}\\y\t1.5\t0\t2024-01-17\ttab here😀\r\n"
                                        "合计：\t\t6.5\t30.5\t\t\r\n");
    QCOMPARE(readFile(exported(GridFileFormat::Text)), encodeGb18030(text));

    // CSV quotes only cells holding a comma, quote or line break. An embedded quote is doubled and
    // a line break stays inside the quotes. A tab and markup characters are written bare.
    const QString csv
        = QStringLiteral("物流单号,司机姓名,件数,运费,日期,备注说明\r\n"
                         "TY001,\"张三,李四\",2,10.5,2024-01-15,\"say \"\"hi\"\"\"\r\n"
                         "TY002,<b>&王</b>,3,20,2024-01-16,\"line1\nline2\"\r\n"
                         "TY003,{x}\\y,1.5,0,2024-01-17,tab\there😀\r\n"
                         "合计：,,6.5,30.5,,\r\n");
    const QByteArray bytes = readFile(exported(GridFileFormat::Csv));
    QCOMPARE(bytes, encodeGb18030(csv));
    // GB18030 itself, not UTF-8: 物 is CE EF.
    QVERIFY(bytes.startsWith("\xCE\xEF"));
}

void TestGridExport::htmlEscapesItsText()
{
    // Decoded as UTF-8, matching the meta charset checked next.
    const QString page = QString::fromUtf8(readFile(exported(GridFileFormat::Html)));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(page.contains(QStringLiteral("<th>物流单号</th><th>司机姓名</th><th>件数</th>")));
    // Markup characters in a cell are written as entities; the later check that no raw bold tag
    // appears anywhere proves none slipped through unescaped.
    QVERIFY(page.contains(QStringLiteral("<td>&lt;b&gt;&amp;王&lt;/b&gt;</td>")));
    QVERIFY(page.contains(QStringLiteral("<td>say &quot;hi&quot;</td>")));
    QVERIFY(page.contains(QStringLiteral("<td>line1<br>line2</td>")));
    // Numeric cells are right-aligned, in the body and in the footer alike.
    QVERIFY(page.contains(QStringLiteral("<td align=\"right\">10.5</td>")));
    QVERIFY(page.contains(QStringLiteral("<tfoot>\r\n<tr><td>合计：</td><td></td>"
                                         "<td align=\"right\">6.5</td>")));
    QVERIFY(!page.contains(QStringLiteral("<b>")));
    // Five rows: the heading, three bills and the footer.
    QCOMPARE(page.count(QStringLiteral("<tr>")), 5);
}

void TestGridExport::rtfEscapesItsText()
{
    // RTF is compared as raw bytes, since the format itself is seven-bit and carries wider
    // characters as escapes.
    const QByteArray doc = readFile(exported(GridFileFormat::Rtf));
    QVERIFY(doc.startsWith("{\\rtf1\\ansi"));
    // Seven-bit text: everything beyond ASCII is a \u escape.
    for (char ch : doc)
        QVERIFY(uchar(ch) < 0x80);
    // A brace or backslash from a cell is escaped with a backslash inside that cell's group.
    QVERIFY(doc.contains("{\\{x\\}\\\\y}\\cell"));
    QVERIFY(doc.contains("\\u29579?")); // 王
    QVERIFY(doc.contains("say \"hi\""));
    QVERIFY(doc.contains("line1\\line line2"));
    QVERIFY(doc.contains("tab\\tab here\\u-10179?\\u-8704?")); // the emoji as a surrogate pair
    QVERIFY(doc.contains("{\\b \\u21512?\\u-29791?\\u-230?}\\cell")); // 合计：
    // One row marker each for the heading, the three bills and the footer.
    QCOMPARE(doc.count("\\row"), 5);
    // Braces balance: the escaped ones are text.
    int depth = 0;
    // The character after each backslash is skipped, so escaped braces and a doubled backslash
    // never change the depth; the depth may not drop below zero and must end at zero.
    for (int i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            ++i;
            continue;
        }
        depth += doc[i] == '{' ? 1 : doc[i] == '}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
}

void TestGridExport::xlsHoldsNumbersAsNumbers()
{
    const QString file = exported(GridFileFormat::Xls);
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    // Five rows (heading, three bills, footer) and six columns, the hidden one left out. cellText
    // takes the column first, then the row.
    QCOMPARE(reader.rowCount(), 5);
    QCOMPARE(reader.columnCount(), 6);
    const QStringList titles{"物流单号", "司机姓名", "件数", "运费", "日期", "备注说明"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(reader.cellText(c, 0), titles[c]);
    // Column 1 of row 1 keeps its comma as plain text, with no CSV-style quoting.
    QCOMPARE(reader.cellText(1, 1), QStringLiteral("张三,李四"));
    QCOMPARE(reader.cellText(1, 2), QStringLiteral("<b>&王</b>"));
    // Column 3 of row 1 is the first bill's freight, read back as 10.5.
    QCOMPARE(reader.cellText(3, 1), QStringLiteral("10.5"));
    QCOMPARE(reader.cellText(4, 3), QStringLiteral("2024-01-17"));
    // GBK has no emoji: the rest of the cell is kept.
    QCOMPARE(reader.cellText(5, 3), QStringLiteral("tab\there?"));
    QCOMPARE(reader.cellText(0, 4), QStringLiteral("合计："));
    QCOMPARE(reader.cellText(2, 4), QStringLiteral("6.5"));
    QCOMPARE(reader.cellText(3, 4), QStringLiteral("30.5"));
    // Pieces and freight of the three rows and their footer sums are NUMBER records.
    QCOMPARE(biffRecordNumbers(readFile(file)).count(0x0003), 8);
}

void TestGridExport::exportFollowsTheGridsOrderAndColumns()
{
    // Sorted by the operator on freight, highest first; the hidden plate column stays out.
    m_grid->sortBy(QStringLiteral("yfje"), Qt::DescendingOrder);
    // A selected row does not limit the export: all three bills are still written.
    m_grid->view()->selectRow(0);
    const QStringList lines
        = decodeGb18030(readFile(exported(GridFileFormat::Csv))).split(QStringLiteral("\r\n"));
    // Six parts: the heading, three bills, the footer, and the empty text after the last CRLF.
    QCOMPARE(lines.size(), 6);
    // Descending freight 20, 10.5, 0 gives TY002, TY001, TY003.
    QVERIFY(lines[1].startsWith(QStringLiteral("TY002,")));
    QVERIFY(lines[2].startsWith(QStringLiteral("TY001,")));
    QVERIFY(lines[3].startsWith(QStringLiteral("TY003,")));
    for (const QString &line : lines)
        QVERIFY(!line.contains(QStringLiteral("隐藏")));
}

void TestGridExport::emptyGridIsRefused()
{
    // First an open query with no rows, then a closed one; both are refused with the same box, and
    // the file dialog is never shown.
    Query *q = m_grid->query();
    q->setSql(QStringLiteral("select * from dd_ckhzb where ddbh = :ddbh"));
    q->setText(QStringLiteral("ddbh"), QStringLiteral("none"));
    QVERIFY_SQL(q->open());
    ExportGridToFile(nullptr, m_grid.get());
    q->close();
    ExportGridToFile(nullptr, m_grid.get());

    QCOMPARE(m_fake->boxes.size(), 2);
    for (const ui::MessageBox &box : m_fake->boxes) {
        QCOMPARE(box.text, QStringLiteral("没有可导出的数据"));
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.icon, ui::Icon::Information);
    }
    QVERIFY(m_fake->fileRequests.isEmpty());
    QVERIFY(m_fake->openedPaths.isEmpty());
}

void TestGridExport::cancelledOrBlankNameWritesNothing()
{
    // An empty path stands for a cancelled dialog; a name of spaces only is treated the same way.
    m_fake->onFile(QString(), 0);
    ExportGridToFile(nullptr, m_grid.get());
    m_fake->onFile(QStringLiteral("   "), 2);
    ExportGridToFile(nullptr, m_grid.get());
    // The dialog was asked both times, yet no box, no folder and no file followed.
    QCOMPARE(m_fake->fileRequests.size(), 2);
    QVERIFY(m_fake->boxes.isEmpty());
    QVERIFY(m_fake->openedPaths.isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TestGridExport::overwriteAsksFirst()
{
    // A file already at the chosen path makes the export ask before it writes.
    const QString file = path(QStringLiteral("old.csv"));
    writeFile(file, "old");
    m_fake->onFile(file, 2);
    // Answering Cancel keeps the old content byte for byte.
    m_fake->answer(ui::mrCancel);
    ExportGridToFile(nullptr, m_grid.get());
    QCOMPARE(readFile(file), QByteArray("old"));
    QCOMPARE(m_fake->boxes.size(), 1);
    QCOMPARE(m_fake->boxes[0].text, QStringLiteral("文件名已存在，是否覆盖   "));
    QCOMPARE(m_fake->boxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fake->boxes[0].buttons, ui::Buttons::OkCancel);
    // The box's default answer is Cancel, so confirming without choosing keeps the old file.
    QCOMPARE(m_fake->defaultAnswer(0), int(ui::mrCancel));
    QVERIFY(m_fake->openedPaths.isEmpty());

    // Clears what the prompter recorded and scripted, so the second run's prompts are counted on
    // their own.
    m_fake->clear();
    m_fake->onFile(file, 2);
    m_fake->answer(ui::mrOk);
    ExportGridToFile(nullptr, m_grid.get());
    QVERIFY(decodeGb18030(readFile(file)).startsWith(QStringLiteral("物流单号,")));
    // The overwrite question comes before the success box, and the folder is opened once.
    QCOMPARE(m_fake->texts(), QStringList({"文件名已存在，是否覆盖   ", "导出成功  "}));
    QCOMPARE(m_fake->openedPaths.size(), 1);
}

void TestGridExport::unwritableFolderIsReported_data()
{
    QTest::addColumn<int>("filter");
    // gridFileFormat takes the filter index plus one, so the five rows cover filters 0 to 4, each
    // row named by its extension.
    for (int filter = 0; filter < 5; ++filter)
        QTest::newRow(qPrintable(gridFileExtension(gridFileFormat(filter + 1)))) << filter;
}

void TestGridExport::unwritableFolderIsReported()
{
    QFETCH(int, filter);
    // The folder is in fact a file: nothing can be created below it, not even by root.
    writeFile(path(QStringLiteral("folder")), "not a folder");
    // The chosen path lies below a plain file, so creating it fails for every format.
    m_fake->onFile(path(QStringLiteral("folder/list")), filter);
    ExportGridToFile(nullptr, m_grid.get());

    QCOMPARE(m_fake->boxes.size(), 1);
    QCOMPARE(m_fake->boxes[0].caption, QStringLiteral("错误"));
    QCOMPARE(m_fake->boxes[0].icon, ui::Icon::Critical);
    QVERIFY2(m_fake->boxes[0].text.contains(QStringLiteral("无法创建文件")),
             qPrintable(m_fake->boxes[0].text));
    QVERIFY(m_fake->openedPaths.isEmpty());
    // The failed export leaves the plain file it tried to write under unchanged.
    QCOMPARE(readFile(path(QStringLiteral("folder"))), QByteArray("not a folder"));
}

void TestGridExport::numbersShowAlikeInGridPrintAndExport_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Money rounds half up on the decimal text the value is shown in, as on paper.
    QTest::newRow("2.675") << 2.675 << "0.00"
                           << "2.68";
    QTest::newRow("1.005") << 1.005 << "0.00"
                           << "1.01";
    // The difference is computed in double at run time, so this row rounds a value produced by
    // arithmetic rather than a literal.
    QTest::newRow("a difference landing on a half") << 1.015 - 0.01 << "0.00"
                                                    << "1.01";
    QTest::newRow("0.125") << 0.125 << "0.00"
                           << "0.13";
    QTest::newRow("negative half") << -2.675 << "0.00"
                                   << "-2.68";
    // Rounding 999999.995 carries into the integer part, giving 1000000.00.
    QTest::newRow("carry into the integer") << 999999.995 << "0.00"
                                            << "1000000.00";
    // Grouping separators make the CSV cell hold a comma, so it is quoted later.
    QTest::newRow("grouping") << 1234567.5 << "#,##0.00"
                              << "1,234,567.50";
    QTest::newRow("whole") << 0.5 << "0"
                           << "1";
    QTest::newRow("optional places") << 3.0 << "0.##"
                                     << "3";
    // -0.001 rounds to zero and is shown without a minus sign.
    QTest::newRow("rounds to zero unsigned") << -0.001 << "0.00"
                                             << "0.00";
}

void TestGridExport::numbersShowAlikeInGridPrintAndExport()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    // Only TY001's freight changes; it stays the first row because the dataset is ordered by ddbh.
    Query update(&dbhouse->adoacccon, QStringLiteral("update"));
    update.setSql(QStringLiteral("update dd_ckhzb set yfje= :yfje where ddbh= :ddbh"));
    update.setFloat(QStringLiteral("yfje"), value);
    update.setText(QStringLiteral("ddbh"), QStringLiteral("TY001"));
    QVERIFY_SQL(update.execute());
    Query *q = m_grid->query();
    // The dataset is closed and reopened so the grid reads the updated value.
    q->close();
    QVERIFY_SQL(q->open());
    m_grid->setColumns({{QStringLiteral("sgdh"), QStringLiteral("物流单号")},
                        {QStringLiteral("yfje"), QStringLiteral("运费"), 0, {}, format}});

    // The grid cell, the report formatter on the number, and the report formatter on its text form
    // must all give the same text.
    QCOMPARE(m_grid->cellText(0, QStringLiteral("yfje")), shown);
    QCOMPARE(report::formatValue(value, FieldType::Float, format), shown);
    // A total the print tables keep as text takes the same format.
    QCOMPARE(report::formatValue(QString::number(value, 'g', 17), FieldType::Text, format), shown);
    const QStringList lines
        = decodeGb18030(readFile(exported(GridFileFormat::Csv))).split(QStringLiteral("\r\n"));
    const QString cell
        = shown.contains(QLatin1Char(',')) ? QLatin1Char('"') + shown + QLatin1Char('"') : shown;
    QCOMPARE(lines.at(1), QStringLiteral("TY001,") + cell);
    // An amount stored to the cent is the amount that was shown.
    if (format == QLatin1String("0.00"))
        QCOMPARE(formatNumber(Money::rounded(value).toDouble(), format), shown);
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
