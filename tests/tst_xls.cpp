#include "common/exports.h"
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/text/gbk.h"
#include "platform/xls/workbookreader.h"
#include "platform/xls/xlswriter.h"
#include "support/biff.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

quint16 u16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

double numberOf(const BiffRecord &record)
{
    const quint64 bits = qFromLittleEndian<quint64>(record.data.constData() + 7);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The cell record at (row, column), or number 0 when there is none.
BiffRecord cellAt(const QVector<BiffRecord> &records, int row, int column)
{
    for (const BiffRecord &r : records) {
        if ((r.number == 2 || r.number == 3 || r.number == 4) && u16(r.data, 0) == row
            && u16(r.data, 2) == column)
            return r;
    }
    return {0, {}};
}

QByteArray labelBytes(const BiffRecord &record)
{
    return record.data.mid(8, quint8(record.data.at(7)));
}

const char *const builtInFormats[] = {"General",
                                      "0",
                                      "0.00",
                                      "#,##0",
                                      "#,##0.00",
                                      "/\"$/\"#,##0_);//(/\"$/\"#,##0//)",
                                      "/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)",
                                      "/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)",
                                      "/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)",
                                      "0%",
                                      "0.00%",
                                      "0.00E+00",
                                      "m/d/yy",
                                      "d//-mmm//-yy",
                                      "d//-mmm",
                                      "mmm//-yy",
                                      "h:mm// AM/PM",
                                      "h:mm:ss// AM/PM",
                                      "h:mm",
                                      "h:mm:ss",
                                      "m/d/yy// h:mm"};

} // namespace

class TestXls : public QObject
{
    Q_OBJECT
private slots:
    void writerLayout();
    void labelsAreCutOnACharacterBoundary_data();
    void labelsAreCutOnACharacterBoundary();
    void writerRefusesWhatTheSheetCannotHold();
    void failedWriteKeepsTheOldFile();
    void readBack();
    void readerCountsRowsToTheLastValue();
    void readerRefusesDamagedFiles_data();
    void readerRefusesDamagedFiles();
    void readerSurvivesTruncationAndNoise();

    void exportDataSet();
    void exportDataSetAsksForTheFile();
    void exportDataSetKeepsOddCharactersAndShowsTicks();
    void exportDataSetReportsAFailure();
    void exportDataSetRefusesMoreRowsThanASheet();
    void exportGrid();
    void exportGridAsksBeforeOverwriting();
    void exportGridWithoutSpreadsheetProgram();
    void exportGridStopsAtTheSheetsEnd();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    Query *fillExportRows(TestEnvironment &env);
    Query *fillOneSheetAndOneRow(TestEnvironment &env);
    QVector<QueryModel::Column> exportColumns() const;
};

void TestXls::writerLayout()
{
    const QString file = path("layout.xls");
    XlsWriter writer;
    writer.create(file);
    writer.addFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    writer.writeLabel(0, 0, QStringLiteral("长沙"));
    writer.writeInteger(1, 0, 65535);
    writer.writeInteger(1, 1, 0);
    writer.writeNumber(1, 2, 12.5);
    writer.writeNumber(2, 255, -1);
    writer.close();

    const QByteArray bytes = readFile(file);
    // BOF (BIFF2 worksheet), then CODEPAGE 936, then FORMATCOUNT 21.
    QCOMPARE(bytes.left(8), QByteArray::fromHex("0900040005001000"));
    QCOMPARE(bytes.mid(8, 6), QByteArray::fromHex("42000200a803"));
    QCOMPARE(bytes.mid(14, 6), QByteArray::fromHex("1f0002001500"));
    QCOMPARE(bytes.mid(20, 12), QByteArray::fromHex("1e000800") + "\x07General");
    QVERIFY(bytes.endsWith(QByteArray::fromHex("0a000000")));

    const QVector<BiffRecord> records = readBiffRecords(file);
    QCOMPARE(records.size(), 3 + 21 + 1 + 5 + 1);
    for (int i = 0; i < 21; ++i) {
        const BiffRecord &format = records[3 + i];
        QCOMPARE(format.number, quint16(0x1E));
        QCOMPARE(format.data, char(std::strlen(builtInFormats[i])) + QByteArray(builtInFormats[i]));
    }
    QCOMPARE(records[24].number, quint16(0x1E));
    QCOMPARE(records[24].data, QByteArray("\x13yyyy-mm-dd hh:mm:ss"));

    // LABEL: row, column, three zero attribute bytes, length, GBK bytes without terminator.
    QCOMPARE(records[25].number, quint16(0x04));
    QCOMPARE(records[25].data, QByteArray::fromHex("0000000000000004b3a4c9b3"));
    // INTEGER: 16-bit value.
    QCOMPARE(records[26].number, quint16(0x02));
    QCOMPARE(records[26].data, QByteArray::fromHex("01000000000000ffff"));
    QCOMPARE(records[27].data, QByteArray::fromHex("010001000000000000"));
    // NUMBER: 8-byte IEEE double, little-endian.
    QCOMPARE(records[28].number, quint16(0x03));
    QCOMPARE(records[28].data,
             QByteArray::fromHex("01000200000000") + QByteArray::fromHex("0000000000002940"));
    QCOMPARE(records[29].data.left(4), QByteArray::fromHex("0200ff00"));
    QCOMPARE(numberOf(records[29]), -1.0);
    QCOMPARE(records[30].number, quint16(0x0A));
}

void TestXls::labelsAreCutOnACharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("bytes"); // GBK bytes the label keeps

    const QString hanzi
        = QString(200, QChar(0x6C99)); // 沙 C9 B3: its second byte looks like a lead
    const QString lowTrail = QString(130, QChar(0x4E02)); // 丂 81 40: its second byte is '@'
    QTest::newRow("255 ASCII bytes stay") << QString(255, 'a') << QString(255, 'a') << 255;
    QTest::newRow("256 ASCII bytes") << QString(256, 'a') << QString(255, 'a') << 255;
    QTest::newRow("hanzi: 254 bytes, not half a character") << hanzi << hanzi.left(127) << 254;
    QTest::newRow("one byte then hanzi fills 255") << "a" + hanzi << "a" + hanzi.left(127) << 255;
    QTest::newRow("second bytes in the ASCII range fill 255")
        << "a" + lowTrail << "a" + lowTrail.left(127) << 255;
    QTest::newRow("second bytes in the ASCII range: 254 bytes")
        << "ab" + lowTrail << "ab" + lowTrail.left(126) << 254;
    QTest::newRow("short Chinese") << QStringLiteral("货物名称") << QStringLiteral("货物名称") << 8;
    QTest::newRow("empty") << QString() << QString() << 0;
}

void TestXls::labelsAreCutOnACharacterBoundary()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(int, bytes);
    const QString file = path("cut.xls");
    XlsWriter writer;
    writer.create(file);
    writer.writeLabel(0, 0, text);
    writer.close();
    const BiffRecord label = cellAt(readBiffRecords(file), 0, 0);
    QCOMPARE(label.number, quint16(0x04));
    QCOMPARE(quint8(label.data.at(7)), quint8(labelBytes(label).size()));
    QCOMPARE(label.data.size(), labelBytes(label).size() + 8);
    // The stored bytes are exactly the kept characters' GBK bytes: no lead byte left alone.
    bool encoded = false;
    QCOMPARE(labelBytes(label), encodeGbk(kept, &encoded));
    QVERIFY(encoded);
    QCOMPARE(labelBytes(label).size(), bytes);
    bool decoded = false;
    QCOMPARE(decodeGbk(labelBytes(label), &decoded), kept);
    QVERIFY(decoded);
}

void TestXls::writerRefusesWhatTheSheetCannotHold()
{
    XlsWriter writer;
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(0, 0, "x"), Error); // not created
    writer.create(path("limits.xls"));
    writer.writeLabel(65535, 255, QStringLiteral("最后"));
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(65536, 0, "x"), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeNumber(0, 256, 1), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(-1, 0, 1), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(0, 0, 65536), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(0, 0, -1), Error);
    // Text GBK cannot hold is refused rather than written as question marks.
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(0, 0, QString::fromUcs4(U"\U0001F600")), Error);
    QVERIFY_EXCEPTION_THROWN(writer.addFormat(QStringLiteral("格式")), Error);
    writer.close();
    const QVector<BiffRecord> records = readBiffRecords(path("limits.xls"));
    QCOMPARE(records.size(), 3 + 21 + 1 + 1); // nothing refused got in
    QCOMPARE(u16(records[24].data, 0), quint16(65535));
}

void TestXls::failedWriteKeepsTheOldFile()
{
    const QString file = path("keep.xls");
    writeFile(file, "old");
    {
        XlsWriter writer;
        writer.create(file);
        writer.writeLabel(0, 0, "new");
        // Abandoned without close(): nothing replaces the old file.
    }
    QCOMPARE(readFile(file), QByteArray("old"));

    XlsWriter writer;
    try {
        writer.create(path("keep.xls/inside.xls"));
        QFAIL("created a file below a file");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("无法创建文件")), qPrintable(e.message()));
    }
}

void TestXls::readBack()
{
    const QString file = path("readback.xls");
    XlsWriter writer;
    writer.create(file);
    writer.writeLabel(0, 0, QStringLiteral("车牌号"));
    writer.writeLabel(0, 1, QStringLiteral("电话"));
    writer.writeLabel(1, 0, QStringLiteral("  湘A12345 "));
    writer.writeNumber(1, 1, 13800138000.0);
    writer.writeNumber(2, 1, 12.5);
    writer.writeInteger(2, 2, 65535);
    writer.writeNumber(2, 3, 0.1 + 0.2);
    writer.close();

    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.columnCount(), 4);
    QCOMPARE(reader.cellText(0, 0), QStringLiteral("车牌号"));
    QCOMPARE(reader.cellText(1, 0), QStringLiteral("电话"));
    QCOMPARE(reader.cellText(0, 1), QStringLiteral("湘A12345"));
    QCOMPARE(reader.cellText(1, 1), QStringLiteral("13800138000"));
    QCOMPARE(reader.cellText(1, 2), QStringLiteral("12.5"));
    QCOMPARE(reader.cellText(2, 2), QStringLiteral("65535"));
    QCOMPARE(reader.cellText(3, 2), QStringLiteral("0.3"));
    QCOMPARE(reader.cellText(0, 2), QString()); // no cell
    QCOMPARE(reader.cellText(9, 9), QString()); // outside the sheet
    QCOMPARE(reader.cellText(-1, 0), QString());
}

void TestXls::readerCountsRowsToTheLastValue()
{
    const QString file = path("rows.xls");
    XlsWriter writer;
    writer.create(file);
    writer.writeLabel(0, 0, QStringLiteral("名称"));
    writer.writeLabel(5, 0, QStringLiteral("隔行的记录")); // rows 1-4 hold nothing
    writer.writeLabel(8, 1, QStringLiteral("   "));        // blank cells do not count
    writer.close();
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 6);
    QCOMPARE(reader.cellText(0, 5), QStringLiteral("隔行的记录"));
    QCOMPARE(reader.cellText(0, 3), QString());
}

void TestXls::readerRefusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");

    auto record = [](quint16 number, const QByteArray &data) {
        QByteArray r(4, '\0');
        qToLittleEndian(number, r.data());
        qToLittleEndian(quint16(data.size()), r.data() + 2);
        return r + data;
    };
    const QByteArray bof = record(0x09, QByteArray::fromHex("05001000"));
    const QByteArray eof = record(0x0A, {});
    const QByteArray number
        = record(0x03, QByteArray::fromHex("010001000000") + QByteArray(8, '\0'));

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("车牌号,司机\n湘A12345,张三\n");
    QTest::newRow("xlsx (zip)") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                       + QByteArray(200, 'x');
    QTest::newRow("no EOF") << bof + number;
    QTest::newRow("record past the end") << bof + number.left(10);
    QTest::newRow("password protected")
        << bof + record(0x2F, QByteArray::fromHex("34127856")) + number + eof;
    QTest::newRow("damaged compound header")
        << QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\xff');
}

void TestXls::readerRefusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    const QString file = path("damaged.xls");
    writeFile(file, bytes);
    WorkbookReader reader;
    QString error;
    QVERIFY(!reader.open(file, &error));
    QVERIFY(error.startsWith(QStringLiteral("无法读取工作簿")));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.cellText(0, 0), QString());

    QVERIFY(!reader.open(path("missing.xls"), &error));
    QVERIFY(error.contains(QStringLiteral("文件不存在")));
    QVERIFY(!reader.open(m_dir.path(), &error));
}

void TestXls::readerSurvivesTruncationAndNoise()
{
    const QString good = path("noise-source.xls");
    XlsWriter writer;
    writer.create(good);
    writer.writeLabel(0, 0, QStringLiteral("货物名称"));
    writer.writeNumber(1, 1, 3.25);
    writer.writeInteger(2, 0, 7);
    writer.close();
    const QByteArray bytes = readFile(good);

    // Every cut short of the whole file is refused.
    const QString file = path("noise.xls");
    for (int length = 0; length < bytes.size(); ++length) {
        writeFile(file, bytes.left(length));
        WorkbookReader reader;
        QString error;
        QVERIFY2(!reader.open(file, &error), qPrintable(QString::number(length)));
    }
    // Damaged bytes either give an error or a readable sheet; neither crashes nor hangs.
    QRandomGenerator random(4711);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = bytes;
        for (int i = 0; i < 3; ++i)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        writeFile(file, damaged);
        WorkbookReader reader;
        QString error;
        if (reader.open(file, &error)) {
            for (int r = 0; r < qMin(reader.rowCount(), 100); ++r) {
                for (int c = 0; c < qMin(reader.columnCount(), 100); ++c)
                    reader.cellText(c, r);
            }
        } else {
            QVERIFY(!error.isEmpty());
        }
    }
}

// --- exports -------------------------------------------------------------------------------

Query *TestXls::fillExportRows(TestEnvironment &env)
{
    env.exec("insert into dd_ckmxb(iid, spmc, sl, drq, sfxz) "
             "values(-1, '钢材', 12.5, '2026-01-05 00:00:00', 1)");
    env.exec("insert into dd_ckmxb(iid, spmc, sl, drq) values(0, NULL, NULL, NULL)");
    env.exec("insert into dd_ckmxb(iid, spmc, sl, drq) "
             "values(65535, 'ab', 3, '2026-01-06 08:30:00')");
    env.exec("insert into dd_ckmxb(iid, spmc, sl) values(70000, '', 0)");
    // Goes with the data module at the end of the test.
    auto *q = new Query(&dbhouse->adoacccon, QStringLiteral("rows"), dbhouse);
    q->setSql("select iid, spmc, sl, drq, sfxz from dd_ckmxb order by iid");
    q->open();
    q->setCurrentRow(2);
    return q;
}

// 65536 records "r1" ... "r65536": one more than a sheet holds below its header.
Query *TestXls::fillOneSheetAndOneRow(TestEnvironment &env)
{
    env.exec("with recursive c(x) as (select 1 union all select x + 1 from c where x < 65536) "
             "insert into dd_ckmxb(spmc) select 'r' || x from c");
    auto *q = new Query(&dbhouse->adoacccon, QStringLiteral("rows"), dbhouse);
    q->setSql("select spmc from dd_ckmxb order by iid");
    q->open();
    return q;
}

QVector<QueryModel::Column> TestXls::exportColumns() const
{
    return {{"iid", QStringLiteral("序号")},
            {"spmc", QStringLiteral("货物名称")},
            {"sl", QStringLiteral("件数")},
            {"drq", QStringLiteral("日期")},
            {"nosuchfield", QStringLiteral("备注")}};
}

void TestXls::exportDataSet()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    const QString file = path("dataset.xls");
    writeFile(file, "an older export"); // replaced without a question

    QVERIFY(ExportDataSetToXls(rows, exportColumns(), file));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("数据导出完毕！")});
    QCOMPARE(prompter.boxes.first().caption, ui::applicationTitle());
    QCOMPARE(prompter.openedPaths, QStringList{m_dir.path()});
    QVERIFY(prompter.unexpected.isEmpty());
    QCOMPARE(rows->currentRow(), 0);

    const QVector<BiffRecord> records = readBiffRecords(file);
    QVERIFY(!records.isEmpty());
    QCOMPARE(records[3 + 21].data, QByteArray("\x13yyyy-mm-dd hh:mm:ss"));
    QCOMPARE(u16(records[2].data, 0), quint16(21)); // FORMATCOUNT stays 21
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 0, 1))), QStringLiteral("货物名称"));
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 0, 4))), QStringLiteral("备注"));
    // Integers: NUMBER outside 0-65535, INTEGER inside.
    QCOMPARE(cellAt(records, 1, 0).number, quint16(3));
    QCOMPARE(numberOf(cellAt(records, 1, 0)), -1.0);
    QCOMPARE(cellAt(records, 2, 0).number, quint16(2));
    QCOMPARE(u16(cellAt(records, 2, 0).data, 7), quint16(0));
    QCOMPARE(cellAt(records, 3, 0).number, quint16(2));
    QCOMPARE(u16(cellAt(records, 3, 0).data, 7), quint16(65535));
    QCOMPARE(cellAt(records, 4, 0).number, quint16(3));
    QCOMPARE(numberOf(cellAt(records, 4, 0)), 70000.0);
    // NULL text: an empty LABEL; NULL float: NUMBER 0; NULL date: an empty LABEL.
    QCOMPARE(cellAt(records, 2, 1).number, quint16(4));
    QCOMPARE(labelBytes(cellAt(records, 2, 1)), QByteArray());
    QCOMPARE(cellAt(records, 2, 2).number, quint16(3));
    QCOMPARE(numberOf(cellAt(records, 2, 2)), 0.0);
    QCOMPARE(cellAt(records, 2, 3).number, quint16(4));
    // Floats are NUMBER cells, dates labels in the program's format.
    QCOMPARE(numberOf(cellAt(records, 1, 2)), 12.5);
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 1, 3))), QStringLiteral("2026-01-05"));
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 3, 3))), QStringLiteral("2026-01-06 08:30:00"));
    // A column without its field leaves its cells out and goes on.
    QCOMPARE(cellAt(records, 1, 4).number, quint16(0));

    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 5);
    QCOMPARE(reader.cellText(1, 1), QStringLiteral("钢材"));
    QCOMPARE(reader.cellText(2, 1), QStringLiteral("12.5"));
}

void TestXls::exportDataSetKeepsOddCharactersAndShowsTicks()
{
    TestEnvironment env;
    env.exec("insert into dd_ckmxb(iid, spmc, sfxz) values(1, 'ab', 1)");
    env.exec("insert into dd_ckmxb(iid, spmc, sfxz) values(2, 'cd', 0)");
    Query rows(&dbhouse->adoacccon, QStringLiteral("rows"));
    Query *q = &rows;
    q->setSql("select iid, spmc, sfxz from dd_ckmxb order by iid");
    q->open();
    // A character GBK cannot hold: the rest of the cell is kept, as the grid export does.
    q->setValueAt(0, q->fieldIndex("spmc"), QStringLiteral("钢材\U0001F69A运"));
    DataGrid grid;
    grid.setColumns({{"sfxz", QStringLiteral("选择")}, {"spmc", QStringLiteral("货物名称")}});
    grid.setQuery(q);
    grid.setCheckColumn("sfxz", [](int, bool) {});
    FakePrompter prompter;
    prompter.onFile(path("ticks.xls"));
    QVERIFY(ExportDataSetToXls(q, grid));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("数据导出完毕！")});

    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(path("ticks.xls"), &error), qPrintable(error));
    QCOMPARE(reader.cellText(1, 1), QStringLiteral("钢材?运"));
    // The tick column as the grid shows it: a tick, or nothing; never True/False.
    QCOMPARE(reader.cellText(0, 1), QStringLiteral("√"));
    QCOMPARE(reader.cellText(0, 2), QString());
}

void TestXls::exportDataSetAsksForTheFile()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    // A name without extension gets ".xls"; one with an extension keeps it.
    prompter.onFile(path("lines"));
    QVERIFY(ExportDataSetToXls(rows, exportColumns()));
    QVERIFY(QFile::exists(path("lines.xls")));
    QCOMPARE(prompter.fileRequests.first().filters, QStringList{"Excel files (*.xls)"});
    QVERIFY(prompter.fileRequests.first().save);
    prompter.onFile(path("lines.dat"));
    QVERIFY(ExportDataSetToXls(rows, exportColumns()));
    QVERIFY(QFile::exists(path("lines.dat")));
    QVERIFY(!QFile::exists(path("lines.dat.xls")));

    // Cancelled: nothing.
    prompter.clear();
    prompter.onFile(QString());
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    QVERIFY(prompter.boxes.isEmpty());
    // Closed or empty datasets: nothing at all, not even the dialog.
    rows->close();
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    rows->setSql("select * from dd_ckmxb where 1 = 0");
    rows->open();
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    QCOMPARE(prompter.fileRequests.size(), 1);
    QVERIFY(prompter.unexpected.isEmpty());
}

void TestXls::exportDataSetReportsAFailure()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    writeFile(path("blocker"), "a file, not a folder");
    QVERIFY(!ExportDataSetToXls(rows, exportColumns(), path("blocker/out.xls")));
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes.first().caption, QStringLiteral("错误"));
    QVERIFY(prompter.boxes.first().text.contains(QStringLiteral("无法创建文件")));
    QVERIFY(prompter.openedPaths.isEmpty());
}

void TestXls::exportDataSetRefusesMoreRowsThanASheet()
{
    TestEnvironment env;
    Query *q = fillOneSheetAndOneRow(env);
    FakePrompter prompter;
    // Refused before the file is asked for; nothing wraps over the top rows.
    QVERIFY(!ExportDataSetToXls(q, {{"spmc", "名称"}}));
    QVERIFY(prompter.fileRequests.isEmpty());
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes.first().caption, QStringLiteral("错误"));
    QVERIFY(prompter.boxes.first().text.contains("65536"));
    QVERIFY(!ExportDataSetToXls(q, {{"spmc", "名称"}}, path("big.xls")));
    QVERIFY(!QFile::exists(path("big.xls")));

    // One record less fits exactly: header plus 65535 rows.
    env.exec("delete from dd_ckmxb where iid = (select max(iid) from dd_ckmxb)");
    q->open();
    prompter.clear();
    QVERIFY(ExportDataSetToXls(q, {{"spmc", "名称"}}, path("full.xls")));
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(path("full.xls"), &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 65536);
    QCOMPARE(reader.cellText(0, 65535), QStringLiteral("r65535"));
    // The employee export asks no question for what fits.
    prompter.onFile(path("full-grid.xls"));
    QVERIFY(ExportGridToExcel(q, {{"spmc", "名称"}}));
    QVERIFY(prompter.unexpected.isEmpty());
}

void TestXls::exportGrid()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    prompter.onFile(path("staff"));
    QVERIFY(ExportGridToExcel(rows, exportColumns()));
    QCOMPARE(prompter.fileRequests.first().filters, QStringList{"Excel文件(*.xls)"});
    QCOMPARE(prompter.openedPaths, QStringList{path("staff.xls")});
    QVERIFY(prompter.boxes.isEmpty());
    QCOMPARE(rows->currentRow(), 2); // the grid stays where it was

    const QVector<BiffRecord> records = readBiffRecords(path("staff.xls"));
    QVERIFY(!records.isEmpty());
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 0, 0))), QStringLiteral("序号"));
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 1, 1))), QStringLiteral("钢材"));
    QCOMPARE(numberOf(cellAt(records, 1, 2)), 12.5);
    // Empty fields get no cell.
    QCOMPARE(cellAt(records, 2, 1).number, quint16(0));
    QCOMPARE(cellAt(records, 2, 2).number, quint16(0));
    QCOMPARE(cellAt(records, 2, 0).number, quint16(2));

    // The extension is compared exactly, as typed.
    prompter.onFile(path("STAFF.XLS"));
    QVERIFY(ExportGridToExcel(rows, exportColumns()));
    QVERIFY(QFile::exists(path("STAFF.XLS.xls")));
    QVERIFY(prompter.unexpected.isEmpty());
}

void TestXls::exportGridAsksBeforeOverwriting()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    writeFile(path("old.xls"), "keep me");
    // The question is about the name with ".xls" added, the file that would be replaced.
    prompter.onFile(path("old"));
    prompter.answer(ui::mrNo);
    QVERIFY(!ExportGridToExcel(rows, exportColumns()));
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes.first().text, QStringLiteral("该文件已经存在，要覆盖吗？"));
    QCOMPARE(prompter.boxes.first().caption, QStringLiteral("询问"));
    QCOMPARE(readFile(path("old.xls")), QByteArray("keep me"));
    QVERIFY(prompter.openedPaths.isEmpty());

    prompter.clear();
    prompter.onFile(path("old.xls"));
    prompter.answer(ui::mrYes);
    QVERIFY(ExportGridToExcel(rows, exportColumns()));
    QVERIFY(readFile(path("old.xls")).startsWith(QByteArray::fromHex("09000400")));

    // A failed save says so under "错误" and opens nothing.
    prompter.clear();
    writeFile(path("blocker2"), "file");
    prompter.onFile(path("blocker2/x.xls"));
    QVERIFY(!ExportGridToExcel(rows, exportColumns()));
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes.first().caption, QStringLiteral("错误"));
    QVERIFY(prompter.openedPaths.isEmpty());
    QVERIFY(prompter.unexpected.isEmpty());
}

void TestXls::exportGridWithoutSpreadsheetProgram()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    prompter.openPathResult = false;
    prompter.onFile(path("noprogram.xls"));
    QVERIFY(ExportGridToExcel(rows, exportColumns()));
    QVERIFY(QFile::exists(path("noprogram.xls")));
    QCOMPARE(prompter.texts(),
             QStringList{
                 QStringLiteral("无法调用Excel/Excel没有安装office办公软件Excel或没有安装正确！")});
}

void TestXls::exportGridStopsAtTheSheetsEnd()
{
    TestEnvironment env;
    Query *q = fillOneSheetAndOneRow(env);
    FakePrompter prompter;
    prompter.answer(ui::mrNo);
    QVERIFY(!ExportGridToExcel(q, {{"spmc", "名称"}}));
    QCOMPARE(prompter.lastText(),
             QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"));
    QVERIFY(prompter.fileRequests.isEmpty());

    prompter.clear();
    prompter.answer(ui::mrYes);
    prompter.onFile(path("big-grid.xls"));
    QVERIFY(ExportGridToExcel(q, {{"spmc", "名称"}}));
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(path("big-grid.xls"), &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 65536);
    QCOMPARE(reader.cellText(0, 65535), QStringLiteral("r65535"));
    QVERIFY(prompter.unexpected.isEmpty());
}

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
