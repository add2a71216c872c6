/*
 * Tests the spreadsheet writer, the workbook reader and the two table exports against each other
 * and against hand-built bytes. Writer tests create files with XlsWriter, split them into records
 * with readBiffRecords, and check bytes and limits. Reader tests take corpus files, build books
 * with XlsBuilder and compoundFile, then damage them. WorkbookReader must either read the first
 * visible worksheet whole or refuse with one exact message and a refusal kind. Export tests fill a
 * table through TestEnvironment, answer dialogs with FakePrompter, and read the result back. Every
 * test shares one temporary folder, and openBytes reuses a single file name, so each call
 * overwrites the last file.
 */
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
#include "support/xlsbuild.h"
#include "support/xlscorpus.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

// Reads an unaligned little-endian 16-bit value at a byte offset of record data. The writer tests
// use it for row, column and INTEGER fields.
quint16 u16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// Gets a NUMBER record's value. The row, the column and three attribute bytes take 2 + 2 + 3 = 7
// bytes, so the double starts at offset 7.
double numberOf(const BiffRecord &record)
{
    // The bits are read as an integer first and then copied into a double with memcpy. This keeps
    // byte order and aliasing right on any host.
    const quint64 bits = qFromLittleEndian<quint64>(record.data.constData() + 7);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The cell record at (row, column), or number 0 when there is none.
BiffRecord cellAt(const QVector<BiffRecord> &records, int row, int column)
{
    for (const BiffRecord &r : records) {
        // Records 2, 3 and 4 are the INTEGER, NUMBER and LABEL kinds the writer emits. All three
        // keep the row at offset 0 and the column at offset 2.
        if ((r.number == 2 || r.number == 3 || r.number == 4) && u16(r.data, 0) == row
            && u16(r.data, 2) == column)
            return r;
    }
    // Number 0 means no cell. The tests compare `.number` against 0 to show that a cell was left
    // out.
    return {0, {}};
}

// Byte 7 holds a LABEL's byte length, read unsigned so lengths of 128 to 255 stay positive. The
// text follows from byte 8 with no terminator.
QByteArray labelBytes(const BiffRecord &record)
{
    return record.data.mid(8, quint8(record.data.at(7)));
}

// The 21 FORMAT texts the writer must emit, in this order, before any format added with addFormat.
// writerLayout compares each one byte for byte with its length prefix, so any change here must
// match the writer exactly.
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

// Qt Test fixture; each private slot runs as one test, and each `_data` slot supplies rows to the
// slot of the same name. All files go into m_dir, which lasts for the whole run.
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
    void readsWorkbooks_data();
    void readsWorkbooks();
    void eightBitTextFollowsTheCodePage_data();
    void eightBitTextFollowsTheCodePage();
    void numberFormatsDecideDates_data();
    void numberFormatsDecideDates();
    void unreadableCellsRefuseTheFile_data();
    void unreadableCellsRefuseTheFile();
    void damagedStructuresRefuseTheFile_data();
    void damagedStructuresRefuseTheFile();
    void refusalSaysItsKind_data();
    void refusalSaysItsKind();
    void biff2DimensionsIsNoDamage();
    void readsTheFirstVisibleWorksheet_data();
    void readsTheFirstVisibleWorksheet();
    void longTextGoesOnInContinueRecords_data();
    void longTextGoesOnInContinueRecords();
    void durationsKeepWholeHours_data();
    void durationsKeepWholeHours();
    void streamAtTheMiniStreamCutoff_data();
    void streamAtTheMiniStreamCutoff();
    void sharedStringIsTrimmedOnce();
    void zeroedSectorRefusesOrReadsWhole_data();
    void zeroedSectorRefusesOrReadsWhole();
    void everyCorpusFileGivesOneAnswer();
    void longCellReadsEveryTime();
    void fullSheetInAFileWithDifatSectors();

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
    // Removed with the fixture at the end of the run, together with every file the tests wrote.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes the bytes to a file of the test folder and opens it.
    bool openBytes(WorkbookReader &reader, const QByteArray &bytes, QString *error);
    // The bytes refused with "无法读取工作簿 <file>：<reason>", and nothing left of them.
    void expectRefusal(const QByteArray &bytes, const QString &reason);
    // Inserts four rows whose iid values are -1, 0, 65535 and 70000 and returns an open query over
    // them. The query is left on its third row, so the tests can see whether an export moves it.
    Query *fillExportRows(TestEnvironment &env);
    // Fills the table with one record more than a sheet can hold under its header row.
    Query *fillOneSheetAndOneRow(TestEnvironment &env);
    // Five export columns; the last names a field the query lacks.
    QVector<QueryModel::Column> exportColumns() const;
};

void TestXls::writerLayout()
{
    // One cell of each kind, plus one added format. The cell at row 2, column 255 tests the
    // highest column a BIFF2 sheet takes.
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

    // Checks the fixed header bytes first, then walks the records, so that a layout fault shows at
    // the first byte that differs.
    const QByteArray bytes = readFile(file);
    // BOF (BIFF2 worksheet), then CODEPAGE 936, then FORMATCOUNT 21.
    QCOMPARE(bytes.left(8), QByteArray::fromHex("0900040005001000"));
    QCOMPARE(bytes.mid(8, 6), QByteArray::fromHex("42000200a803"));
    QCOMPARE(bytes.mid(14, 6), QByteArray::fromHex("1f0002001500"));
    // The first FORMAT record: its length byte 7 followed by the seven letters of "General".
    QCOMPARE(bytes.mid(20, 12), QByteArray::fromHex("1e000800") + "\x07General");
    // The file ends with an EOF record: number 0x0A and a data length of zero.
    QVERIFY(bytes.endsWith(QByteArray::fromHex("0a000000")));

    const QVector<BiffRecord> records = readBiffRecords(file);
    // BOF, CODEPAGE and FORMATCOUNT; 21 built-in formats; one added format; five cells; and EOF.
    // That makes 31 records, with the added format at index 24 and the cells at 25 to 29.
    QCOMPARE(records.size(), 3 + 21 + 1 + 5 + 1);
    for (int i = 0; i < 21; ++i) {
        const BiffRecord &format = records[3 + i];
        QCOMPARE(format.number, quint16(0x1E));
        // A FORMAT record holds a one-byte length and then the text, so the expected data is the
        // length as a char followed by the string.
        QCOMPARE(format.data, char(std::strlen(builtInFormats[i])) + QByteArray(builtInFormats[i]));
    }
    QCOMPARE(records[24].number, quint16(0x1E));
    // 0x13 is 19, the length of "yyyy-mm-dd hh:mm:ss". FORMATCOUNT still says 21, so the added
    // format does not count toward it.
    QCOMPARE(records[24].data, QByteArray("\x13yyyy-mm-dd hh:mm:ss"));

    // LABEL: row, column, three zero attribute bytes, length, GBK bytes without terminator.
    QCOMPARE(records[25].number, quint16(0x04));
    // Row 0, column 0, three zero attribute bytes, length 4, then the four GBK bytes of "长沙".
    QCOMPARE(records[25].data, QByteArray::fromHex("0000000000000004b3a4c9b3"));
    // INTEGER: 16-bit value.
    QCOMPARE(records[26].number, quint16(0x02));
    // Row 1, column 0, three attribute bytes, then 65535 as ffff, the largest value an INTEGER
    // cell takes.
    QCOMPARE(records[26].data, QByteArray::fromHex("01000000000000ffff"));
    QCOMPARE(records[27].data, QByteArray::fromHex("010001000000000000"));
    // NUMBER: 8-byte IEEE double, little-endian.
    QCOMPARE(records[28].number, quint16(0x03));
    // 12.5 is 1.5625 × 2³, which is 0x4029000000000000 as a double; it is stored here low byte
    // first.
    QCOMPARE(records[28].data,
             QByteArray::fromHex("01000200000000") + QByteArray::fromHex("0000000000002940"));
    // Row 2, column 255: both are 16-bit fields.
    QCOMPARE(records[29].data.left(4), QByteArray::fromHex("0200ff00"));
    QCOMPARE(numberOf(records[29]), -1.0);
    QCOMPARE(records[30].number, quint16(0x0A));
}

void TestXls::labelsAreCutOnACharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // A LABEL's length is one byte, so at most 255 GBK bytes are kept. A cut must never leave the
    // first byte of a two-byte character behind.
    QTest::addColumn<int>("bytes"); // GBK bytes the label keeps

    const QString hanzi
        = QString(200, QChar(0x6C99)); // 沙 C9 B3: its second byte looks like a lead
    const QString lowTrail = QString(130, QChar(0x4E02)); // 丂 81 40: its second byte is '@'
    QTest::newRow("255 ASCII bytes stay") << QString(255, 'a') << QString(255, 'a') << 255;
    QTest::newRow("256 ASCII bytes") << QString(256, 'a') << QString(255, 'a') << 255;
    // 200 two-byte characters make 400 bytes. 127 characters make 254 bytes, and a 128th would
    // make 256, so the label stops at 254 bytes, one short of the limit.
    QTest::newRow("hanzi: 254 bytes, not half a character") << hanzi << hanzi.left(127) << 254;
    QTest::newRow("one byte then hanzi fills 255") << "a" + hanzi << "a" + hanzi.left(127) << 255;
    // The second byte of each character is '@'. A cut that only looked at whether bytes have the
    // high bit set would misjudge where characters end, so characters must be counted from the
    // start.
    QTest::newRow("second bytes in the ASCII range fill 255")
        << "a" + lowTrail << "a" + lowTrail.left(127) << 255;
    // 2 + 126 × 2 = 254 bytes. One more character would give 256, so here too the label stops one
    // byte short.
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
    // Reads the label back from raw records rather than through the reader, so that the stored
    // bytes themselves are checked.
    const BiffRecord label = cellAt(readBiffRecords(file), 0, 0);
    QCOMPARE(label.number, quint16(0x04));
    // The length byte must equal the number of bytes kept, and nothing may follow them in the
    // record.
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
    // Every write before create() throws an Error rather than being dropped without notice.
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(0, 0, "x"), Error); // not created
    writer.create(path("limits.xls"));
    // Row 65535 and column 255 are the last cell BIFF2 addresses. 65536 rows, 256 columns, a
    // negative row, and integers outside 0 to 65535 all throw.
    writer.writeLabel(65535, 255, QStringLiteral("最后"));
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(65536, 0, "x"), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeNumber(0, 256, 1), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(-1, 0, 1), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(0, 0, 65536), Error);
    QVERIFY_EXCEPTION_THROWN(writer.writeInteger(0, 0, -1), Error);
    // Text GBK cannot hold is refused rather than written as question marks.
    QVERIFY_EXCEPTION_THROWN(writer.writeLabel(0, 0, QString::fromUcs4(U"\U0001F600")), Error);
    // Format texts are refused too when they hold characters the file cannot store this way.
    QVERIFY_EXCEPTION_THROWN(writer.addFormat(QStringLiteral("格式")), Error);
    writer.close();
    const QVector<BiffRecord> records = readBiffRecords(path("limits.xls"));
    // Only the label at row 65535 got in: 3 header records, 21 formats, that label and EOF. No
    // refused call left a record behind, not even a partial one.
    QCOMPARE(records.size(), 3 + 21 + 1 + 1); // nothing refused got in
    // Index 24 is the first record after the 21 built-in formats. That is the surviving label,
    // since every addFormat call failed.
    QCOMPARE(u16(records[24].data, 0), quint16(65535));
}

void TestXls::failedWriteKeepsTheOldFile()
{
    const QString file = path("keep.xls");
    // The old content "old" lets the test see whether the file was replaced.
    writeFile(file, "old");
    {
        XlsWriter writer;
        writer.create(file);
        // The writer goes out of scope at the closing brace without close(), which must leave the
        // file at `file` untouched.
        writer.writeLabel(0, 0, "new");
        // Abandoned without close(): nothing replaces the old file.
    }
    QCOMPARE(readFile(file), QByteArray("old"));

    XlsWriter writer;
    try {
        // "keep.xls" is a file, so no file can be created below it. create() must throw an Error
        // whose message names the failure.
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
    // Leading and trailing blanks are trimmed on reading.
    writer.writeLabel(1, 0, QStringLiteral("  湘A12345 "));
    // The phone number must come back as whole digits, with no exponent and no ".0".
    writer.writeNumber(1, 1, 13800138000.0);
    writer.writeNumber(2, 1, 12.5);
    writer.writeInteger(2, 2, 65535);
    // The stored double is not exactly 0.3. The reader must still show "0.3", not all 17
    // significant digits.
    writer.writeNumber(2, 3, 0.1 + 0.2);
    writer.close();

    // cellText takes the column first and the row second, the other way round from the writer's
    // calls. So the label written at row 0, column 1 is read as cellText(1, 0).
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    // Three rows (0 to 2) and four columns (0 to 3).
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.columnCount(), 4);
    QCOMPARE(reader.cellText(0, 0), QStringLiteral("车牌号"));
    QCOMPARE(reader.cellText(1, 0), QStringLiteral("电话"));
    QCOMPARE(reader.cellText(0, 1), QStringLiteral("湘A12345"));
    QCOMPARE(reader.cellText(1, 1), QStringLiteral("13800138000"));
    QCOMPARE(reader.cellText(1, 2), QStringLiteral("12.5"));
    QCOMPARE(reader.cellText(2, 2), QStringLiteral("65535"));
    QCOMPARE(reader.cellText(3, 2), QStringLiteral("0.3"));
    // A cell that was never written, a cell past the sheet and a negative index all read as an
    // empty string rather than failing.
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
    // The row count ends at the last row holding a non-blank value. Row 5 holds text and row 8
    // only blanks, so the count is 6, not 9.
    QCOMPARE(reader.rowCount(), 6);
    QCOMPARE(reader.cellText(0, 5), QStringLiteral("隔行的记录"));
    QCOMPARE(reader.cellText(0, 3), QString());
}

void TestXls::readerRefusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Builds a raw record: a 16-bit number and a 16-bit data length, both little-endian, then the
    // data.
    auto record = [](quint16 number, const QByteArray &data) {
        QByteArray r(4, '\0');
        qToLittleEndian(number, r.data());
        qToLittleEndian(quint16(data.size()), r.data() + 2);
        return r + data;
    };
    const QByteArray bof = record(0x09, QByteArray::fromHex("05001000"));
    const QByteArray eof = record(0x0A, {});
    // NUMBER data is 14 bytes: six bytes of row, column and attributes, then an eight-byte double
    // of zero.
    const QByteArray number
        = record(0x03, QByteArray::fromHex("010001000000") + QByteArray(8, '\0'));

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("车牌号,司机\n湘A12345,张三\n");
    // The zip signature at the start of an xlsx file, padded to look like a real file.
    QTest::newRow("xlsx (zip)") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                       + QByteArray(200, 'x');
    // Records that never reach an EOF are refused rather than read as far as they go.
    QTest::newRow("no EOF") << bof + number;
    // left(10) keeps the 4-byte header and 6 of the 14 data bytes the header claims.
    QTest::newRow("record past the end") << bof + number.left(10);
    // A FILEPASS record (0x2F) in the stream marks the book as protected, even though the cells
    // after it are readable.
    QTest::newRow("password protected")
        << bof + record(0x2F, QByteArray::fromHex("34127856")) + number + eof;
    // The compound-file signature followed by 0xFF bytes, filling out a 512-byte header.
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
    // Every refusal starts with the same prefix, whatever its cause.
    QVERIFY(error.startsWith(QStringLiteral("无法读取工作簿")));
    // A failed open leaves the reader closed and empty, with no rows and no cells.
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.cellText(0, 0), QString());

    // A missing file is reported as such. A directory path is refused as well.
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
    // Every prefix from 0 bytes up to one byte short of the whole is refused. The length is put
    // into the failure message so that the breaking cut can be found.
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
            // The loops are capped at 100 rows and 100 columns so that damage which inflates the
            // counts cannot make the test slow. cellText is called column first, as everywhere
            // else.
            for (int r = 0; r < qMin(reader.rowCount(), 100); ++r) {
                for (int c = 0; c < qMin(reader.columnCount(), 100); ++c)
                    reader.cellText(c, r);
            }
        } else {
            // A refusal must always come with a message.
            QVERIFY(!error.isEmpty());
        }
    }
}

// --- the reader on workbooks of every kind -------------------------------------------------

bool TestXls::openBytes(WorkbookReader &reader, const QByteArray &bytes, QString *error)
{
    // Always the same name, "book.xls", so each call overwrites the previous file. expectRefusal
    // builds its expected message from this path.
    writeFile(path("book.xls"), bytes);
    return reader.open(path("book.xls"), error);
}

namespace {

QByteArray goodWorkbook(const QString &name)
{
    for (const CorpusFile &file : goodWorkbooks()) {
        if (file.name == name)
            return file.bytes;
    }
    // qFatal ends the whole test run, so a misspelt corpus name stops at once rather than reading
    // an empty book.
    qFatal("no good workbook %s", qPrintable(name));
}

// A one-sheet book with a heading in A1 and what `fill` adds, as its file.
QByteArray headedBook(const std::function<void(XlsBuilder &)> &fill, int biff = 8)
{
    // The heading goes in as a shared string. A book that has only the heading and no other cell
    // has a value to read.
    XlsBuilder book(biff);
    book.addSheet("Sheet1");
    book.sharedLabel(0, 0, QStringLiteral("名称"));
    // Whatever `fill` adds comes after the heading in the same sheet.
    fill(book);
    return book.file();
}

// "column,row=text" for every cell that holds a value.
QStringList cellsOf(const WorkbookReader &reader)
{
    QStringList cells;
    // The callback receives row first, but the output is written column first, to match the
    // "column,row=text" rows of the data tables.
    reader.forEachCell([&](int row, int column, const QString &text) {
        cells << QStringLiteral("%1,%2=%3").arg(column).arg(row).arg(text);
    });
    return cells;
}

} // namespace

void TestXls::readsWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // Each row's cells are checked one at a time through cellText, so cells not listed in a row
    // are not checked.
    QTest::addColumn<QStringList>("cells"); // "column,row=text"; empty text: no value there

    // 300 ASCII letters, then 400 two-byte characters, then mixed text. A string this long crosses
    // record ends in every BIFF version, whatever encoding it is stored in.
    const QString longMixed
        = QString(300, QChar(u'a')) + QString(400, QChar(0x8D27)) + QStringLiteral("尾巴tail");
    // The first worksheet: the chart listed before it and the sheet after it are not read.
    const QStringList full{
        "0,0=",
        "1,0=货物名称",
        "1,1=钢材",
        "2,1=12.5",
        "3,1=2024-01-01",
        "1,2=水泥",
        "2,2=-7",
        "3,2=2024-01-02",
        "1,3=A1螺丝",
        "2,3=12.34",
        "3,3=18:00:00",
        "1,4=1",
        "2,4=2",
        "3,4=1",
        "4,4=2024-01-01 12:00:00",
        "5,4=3.5",
        "6,4=30:00:00",
        "1,5=1",
        "2,5=0",
        "3,5=",
        "1,6=13800138000",
        "3,6=1",
        "4,6=",
        "5,6=2024-01-09",
        QStringLiteral("1,7=带") + QChar(0) + QStringLiteral("零的文字"),
        "1,8=直接写的文字",
        "2,9=0.3",
        "3,9=0.0000001",
        "4,9=1.23456789012346E17",
        "1,10=" + longMixed,
        "7,11=最后一格",
    };
    // 12 rows and 8 columns: the last cell listed is at column 7, row 11. The text of the formula
    // at column 2, row 6 differs between the BIFF8 and BIFF5 files, so it is added per row.
    QTest::newRow("BIFF8, 512-byte sectors")
        << "good-biff8-512.xls" << 12 << 8 << (full + QStringList{"2,6=公式文字"});
    QTest::newRow("BIFF8, 4096-byte sectors")
        << "good-biff8-4096.xls" << 12 << 8 << (full + QStringList{"2,6=公式文字"});
    QTest::newRow("BIFF5, GBK text")
        << "good-biff5.xls" << 12 << 8 << (full + QStringList{"2,6=text"});
    // The older versions hold smaller sheets, with their own expected cells.
    QTest::newRow("BIFF2") << "good-biff2.xls" << 4 << 3
                           << QStringList{"0,0=车牌号",
                                          "1,0=电话",
                                          "0,1=湘A12345",
                                          "1,1=13800138000",
                                          "1,2=65535",
                                          "2,2=2024-01-01",
                                          "0,3=1",
                                          "1,3=2.5",
                                          "2,3=formula"};
    const QStringList oldSheet{"0,0=货物名称",
                               "1,0=件数",
                               "0,1=钢材",
                               "1,1=12.5",
                               "1,2=-7",
                               "2,2=2024-01-01",
                               "0,3=0",
                               "1,3=13800138000",
                               "2,3=text"};
    QTest::newRow("BIFF3") << "good-biff3.xls" << 4 << 4 << oldSheet;
    QTest::newRow("BIFF4") << "good-biff4.xls" << 4 << 4 << oldSheet;
    QTest::newRow("strings split over CONTINUE records")
        << "good-long-strings.xls" << 5 << 1
        << QStringList{"0,0=" + QString(5000, QChar(0x6C99)) + "end",
                       "0,1=" + longMixed,
                       "0,2=short",
                       "0,3=" + QString(150, QChar(u'x')) + QString(30, QChar(0x4E2D)),
                       "0,4=" + QString(3000, QChar(u'z'))};
    // Row 0 shows 1904-01-02, as one of the 1904 calendar days this file holds.
    QTest::newRow("1904 dates, in the mini stream")
        << "good-1904.xls" << 2 << 1 << QStringList{"0,0=1904-01-02", "0,1=2024-01-01"};
    QTest::newRow("hidden sheets before the clerk's")
        << "good-hidden-first.xls" << 2 << 1 << QStringList{"0,0=车牌号", "0,1=湘A12345"};
}

void TestXls::readsWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, goodWorkbook(file), &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), rows);
    QCOMPARE(reader.columnCount(), columns);
    for (const QString &cell : cells) {
        // For "3,9=0.3", comma is 1 and equals is 3. So the column is left(1) = 3 and the row is
        // mid(2, 1) = 9. The text may hold commas of its own, because only the first '=' and the
        // first ',' are used.
        const int comma = cell.indexOf(u','), equals = cell.indexOf(u'=');
        const int column = cell.left(comma).toInt();
        const int row = cell.mid(comma + 1, equals - comma - 1).toInt();
        // An empty text after '=' checks that the cell reads as empty.
        QCOMPARE(reader.cellText(column, row), cell.mid(equals + 1));
    }
    // Nothing of the other sheets.
    QVERIFY(!cellsOf(reader).join('\n').contains(QStringLiteral("不应读到")));
}

void TestXls::eightBitTextFollowsTheCodePage_data()
{
    QTest::addColumn<int>("biff");
    // The builder is given the code page here, and 0 leaves the CODEPAGE record out. The reader
    // then takes the text as GBK.
    QTest::addColumn<int>("codePage"); // 0: no CODEPAGE record
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // null: refused for its encoding

    const QByteArray changsha = QByteArray::fromHex("b3a4c9b3");
    QTest::newRow("GBK") << 2 << 936 << changsha << QStringLiteral("长沙");
    QTest::newRow("no code page: GBK") << 2 << 0 << changsha << QStringLiteral("长沙");
    QTest::newRow("BIFF5 GBK") << 5 << 936 << changsha << QStringLiteral("长沙");
    QTest::newRow("Western") << 2 << 1252 << QByteArray("caf\xe9") << QStringLiteral("café");
    QTest::newRow("a GBK lead byte alone") << 2 << 936 << QByteArray("ab\xb3") << QString();
    // An unknown code page with plain ASCII bytes is still read, because such bytes decode the
    // same way in any code page.
    QTest::newRow("unknown code page, ASCII") << 2 << 12345 << QByteArray("ab") << "ab";
    QTest::newRow("unknown code page") << 5 << 12345 << changsha << QString();
}

void TestXls::eightBitTextFollowsTheCodePage()
{
    QFETCH(int, biff);
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    XlsBuilder book(biff);
    book.setCodePage(quint16(codePage));
    book.addSheet("Sheet1");
    // A LABEL in A2: row, column, format, then the length (one byte in BIFF2, two later).
    QByteArray label = QByteArray::fromHex(biff == 2 ? "01000000000000" : "010000000f00");
    label += char(bytes.size());
    if (biff != 2)
        label += '\0';
    // 0x0004 is the BIFF2 LABEL, and 0x0204 the one used by later versions.
    book.record(biff == 2 ? 0x0004 : 0x0204, label + bytes);
    if (text.isNull())
        return expectRefusal(book.file(), QStringLiteral("文件中的文字编码无法识别"));
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, book.file(), &error), qPrintable(error));
    QCOMPARE(reader.cellText(0, 1), text);
}

void TestXls::numberFormatsDecideDates_data()
{
    QTest::addColumn<int>("builtIn"); // a built-in format, or -1 for `format`
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("text");

    QTest::newRow("general") << 0 << "" << 45292.0 << false << "45292";
    // 45292 is 2024-01-01 in the 1900 calendar. Format 14 shows only the date, so the .75 of a day
    // is dropped.
    QTest::newRow("built-in date") << 14 << "" << 45292.75 << false << "2024-01-01";
    QTest::newRow("built-in time") << 20 << "" << 0.5 << false << "12:00:00";
    QTest::newRow("built-in date and time")
        << 22 << "" << 45292.5 << false << "2024-01-01 12:00:00";
    QTest::newRow("built-in Chinese date") << 31 << "" << 45292.0 << false << "2024-01-01";
    QTest::newRow("built-in Chinese time") << 32 << "" << 0.25 << false << "06:00:00";
    // A percent format is not a date, so the value is shown as a plain number rather than as
    // 12.5%.
    QTest::newRow("built-in percent") << 10 << "" << 0.125 << false << "0.125";
    QTest::newRow("custom date") << -1 << "yyyy-mm-dd" << 45292.0 << false << "2024-01-01";
    QTest::newRow("custom Chinese date")
        << -1 << "yyyy\"年\"m\"月\"d\"日\"" << 45292.0 << false << "2024-01-01";
    // "mmm" standing alone is a month, so the whole format counts as a date.
    QTest::newRow("month alone") << -1 << "mmm" << 45292.0 << false << "2024-01-01";
    // An "mm" next to "h" is minutes, so this format is a time of day: 0.75 days is 18:00.
    QTest::newRow("minutes next to hours") << -1 << "h:mm" << 0.75 << false << "18:00:00";
    QTest::newRow("elapsed hours") << -1 << "[h]:mm:ss" << 0.5 << false << "12:00:00";
    // The "M" in AM/PM must not be taken for a month.
    QTest::newRow("AM/PM is no month") << -1 << "h:mm AM/PM" << 0.5 << false << "12:00:00";
    QTest::newRow("date and time")
        << -1 << "m/d/yy h:mm" << 45292.25 << false << "2024-01-01 06:00:00";
    // 0.999999 days is 86399.91 seconds. This rounds to 86400, which wraps to midnight on a
    // time-of-day format.
    QTest::newRow("seconds round") << -1 << "hh:mm:ss" << 0.999999 << false << "00:00:00";
    // Letters in quotes or after a backslash are literal text, so the "d" in them does not make
    // these formats dates.
    QTest::newRow("quoted letters are text") << -1 << "0.0\" days\"" << 2.5 << false << "2.5";
    QTest::newRow("escaped letters are text") << -1 << "0\\d" << 3.0 << false << "3";
    QTest::newRow("colour and number") << -1 << "[Red]0.00" << 1.5 << false << "1.5";
    QTest::newRow("1904 day 0") << 14 << "" << 0.0 << true << "1904-01-01";
    // In the 1900 calendar, day 1 is 1900-01-01, day 59 is 28 February and day 61 is 1 March.
    QTest::newRow("1900 day 1") << 14 << "" << 1.0 << false << "1900-01-01";
    QTest::newRow("1900 day 59") << 14 << "" << 59.0 << false << "1900-02-28";
    QTest::newRow("1900 day 61") << 14 << "" << 61.0 << false << "1900-03-01";
    // No calendar day: shown as the number rather than as a date that never was.
    QTest::newRow("1900's 29 February") << 14 << "" << 60.0 << false << "60";
    // Day 0 and negative values have no date in the 1900 calendar. 3,000,000 days lies past year
    // 9999, so it too is shown as a number.
    QTest::newRow("day 0 of 1900") << 14 << "" << 0.5 << false << "0.5";
    QTest::newRow("negative date") << 14 << "" << -3.0 << false << "-3";
    QTest::newRow("past 9999") << 14 << "" << 3e6 << false << "3000000";
}

void TestXls::numberFormatsDecideDates()
{
    QFETCH(int, builtIn);
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    XlsBuilder book(8);
    book.setDate1904(from1904);
    // A custom format is registered first and its index then goes to the new XF. A built-in number
    // goes straight into the XF.
    const int xf = book.addXf(builtIn >= 0 ? builtIn : book.addFormat(format));
    book.addSheet("dates");
    book.number(0, 0, value, xf);
    // The same value as a formula's cached result must be shown exactly like a plain NUMBER cell.
    book.formulaNumber(1, 0, value, xf);
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, book.file(), &error), qPrintable(error));
    QCOMPARE(reader.cellText(0, 0), text);
    QCOMPARE(reader.cellText(0, 1), text); // a formula's number the same
}

void TestXls::unreadableCellsRefuseTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("formula with an error result")
        << headedBook([](XlsBuilder &b) { b.formulaError(11, 2, 0x07); })
        << QStringLiteral("第12行C列的值无法读取（公式的结果是错误值）");
    // Column 27 is AB: A to Z are 0 to 25, AA is 26 and AB is 27.
    QTest::newRow("error value") << headedBook([](XlsBuilder &b) { b.boolErr(3, 27, 0x2A, true); })
                                 << QStringLiteral("第4行AB列的值无法读取（单元格是错误值）");
    // A formula with a text result must be followed by its STRING record. Here a NUMBER cell comes
    // next instead.
    QTest::newRow("string result without its STRING record") << headedBook([](XlsBuilder &b) {
        b.formulaString(1, 0, "x", false);
        b.number(2, 0, 1);
    }) << QStringLiteral("第2行A列的值无法读取（公式的文字结果缺失）");
    QTest::newRow("string result at the sheet's end")
        << headedBook([](XlsBuilder &b) { b.formulaString(1, 255, "x", false); })
        << QStringLiteral("第2行IV列的值无法读取（公式的文字结果缺失）");
    QTest::newRow("not a number") << headedBook([](XlsBuilder &b) {
        // NaN in the last row: row 65535 reads as 第65536行.
        b.number(65535, 1, std::nan(""));
    }) << QStringLiteral("第65536行B列的值无法读取（数值无效）");
    QTest::newRow("BIFF2 formula error")
        << headedBook([](XlsBuilder &b) { b.formulaError(4, 0, 0x0F); }, 2)
        << QStringLiteral("第5行A列的值无法读取（公式的结果是错误值）");
}

void TestXls::unreadableCellsRefuseTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    expectRefusal(bytes, reason);
}

void TestXls::expectRefusal(const QByteArray &bytes, const QString &reason)
{
    WorkbookReader reader;
    QString error;
    QVERIFY(!openBytes(reader, bytes, &error));
    // The message must match exactly: the prefix, the native form of book.xls's path, a full-width
    // colon and the reason.
    QCOMPARE(error,
             QStringLiteral("无法读取工作簿 %1：%2")
                 .arg(QDir::toNativeSeparators(path("book.xls")), reason));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.cellText(0, 0), QString()); // nothing of the sheet is left half read
}

void TestXls::damagedStructuresRefuseTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString damaged = QStringLiteral("文件已损坏或不是Excel 97-2003工作簿(*.xls)");
    // A complete corpus book whose compound-file structures are damaged by the xlsdamage helpers.
    const QByteArray big = goodWorkbook("good-biff8-512.xls");
    const QString workbook = QStringLiteral("Workbook");
    // Returns a fill function that appends one raw record, given in hex, after the heading.
    auto raw = [](quint16 number, const QByteArray &hex) {
        return [=](XlsBuilder &b) { b.record(number, QByteArray::fromHex(hex)); };
    };

    QTest::newRow("FAT chain back to its start") << xlsdamage::fatCycle(big, workbook) << damaged;
    // The declared stream size is far larger than the file itself.
    QTest::newRow("stream larger than the file")
        << xlsdamage::streamSize(big, workbook, 1u << 30) << damaged;
    // 5000 bytes is shorter than the stream's sector chain. This too is refused rather than cut
    // short.
    QTest::newRow("stream shorter than its chain")
        << xlsdamage::streamSize(big, workbook, 5000) << damaged;
    // An impossible FAT sector count in the header, and zero FAT sectors, are both refused.
    QTest::newRow("absurd FAT sector count") << xlsdamage::fatCount(big, 0x7FFFFFFF) << damaged;
    QTest::newRow("no FAT sectors") << xlsdamage::fatCount(big, 0) << damaged;
    // A compound file whose only stream is WordDocument holds no workbook.
    QTest::newRow("no workbook stream")
        << compoundFile({{QStringLiteral("WordDocument"), QByteArray(5000, 'x')}}) << damaged;
    // A workbook stream with three shared strings, used by cells 0, 1 and 2. Only the count field
    // of record 0x00FC is rewritten below.
    const QByteArray threeStrings = [] {
        XlsBuilder b(8);
        b.addSheet("Sheet1");
        b.sharedLabel(0, 0, QStringLiteral("名称"));
        b.sharedLabel(1, 0, QStringLiteral("甲"));
        b.sharedLabel(2, 0, QStringLiteral("乙"));
        return b.stream();
    }();
    auto sharedCount = [&](quint32 unique) {
        return compoundFile({{workbook, xlsdamage::recordField(threeStrings, 0x00FC, 4, unique)}});
    };
    QTest::newRow("absurd shared string count") << sharedCount(0xFFFFFFFF) << damaged;
    QTest::newRow("one shared string more than stored") << sharedCount(4) << damaged;
    // With a count of 2, the cell using index 2 points past the table, and the third stored string
    // is left over.
    QTest::newRow("shared strings fewer than the cells use") << sharedCount(2) << damaged;
    QTest::newRow("shared string index past the table")
        << headedBook(raw(0x00FD, "010000000f0005000000")) << damaged;
    QTest::newRow("MULRK whose last column lies")
        << headedBook(raw(0x00BD, "010001000f00020000000f00020000000900")) << damaged;
    QTest::newRow("MULRK without values") << headedBook(raw(0x00BD, "010001000100")) << damaged;
    // The NUMBER's data stops after the row and column.
    QTest::newRow("cell record too short") << headedBook(raw(0x0203, "01000100")) << damaged;
    QTest::newRow("cell past the last column")
        << headedBook(raw(0x0203, "010000010f00000000000000f03f")) << damaged;
    QTest::newRow("XF the workbook does not hold")
        << headedBook(raw(0x0203, "01000100c800000000000000f03f")) << damaged;
    // A STRING record with no text-result formula before it.
    QTest::newRow("STRING without a formula") << headedBook(raw(0x0207, "0100006100")) << damaged;
    // A one-character label whose only UTF-16 unit is a lone high surrogate. It is refused as an
    // encoding fault rather than as damage.
    QTest::newRow("half a surrogate pair") << headedBook(raw(0x0204, "010001000f0001000100d8"))
                                           << QStringLiteral("文件中的文字编码无法识别");
    QTest::newRow("password") << [] {
        XlsBuilder b(8);
        b.addSheet("Sheet1");
        const QByteArray stream = b.stream();
        // FILEPASS right after the globals' BOF.
        const int bofEnd = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
        const QByteArray protectedStream = stream.left(bofEnd)
                                           + biffRecord(0x002F, QByteArray::fromHex("000034127856"))
                                           + stream.mid(bofEnd);
        return compoundFile({{QStringLiteral("Workbook"), protectedStream}});
    }() << QStringLiteral("文件有密码保护");
    QTest::newRow("only a chart") << [] {
        XlsBuilder b(8);
        // Type 2 makes the only sheet a chart, so the book holds no worksheet.
        b.addSheet(QStringLiteral("图表"), 2);
        return b.file();
    }() << QStringLiteral("工作簿中没有工作表");
    // A record whose length runs past the end of the stream, at the end of the sheet.
    QByteArray cut = [] {
        XlsBuilder b(2);
        b.label(0, 0, "x");
        return b.stream();
    }();
    // An EOF record has no data, so it is exactly the 4 bytes of its header.
    cut.chop(4); // the EOF
    // The header declares a NUMBER of 14 bytes, but only two bytes follow before the stream ends.
    cut += QByteArray::fromHex("03000e000000");
    QTest::newRow("record past the stream's end") << cut << damaged;

    // What a damaged stream betrays: records and substreams that do not fit together, records
    // whose length is not their kind's, values no writer writes.
    QTest::newRow("record numbered 0") << headedBook(raw(0x0000, "")) << damaged;
    // An EOF record must have a data length of zero.
    QTest::newRow("EOF with data") << headedBook(raw(0x000A, "00")) << damaged;
    const QByteArray twoSheets = [] {
        XlsBuilder b(8);
        b.addSheet(QStringLiteral("甲"));
        b.sharedLabel(0, 0, QStringLiteral("名称"));
        b.addSheet(QStringLiteral("乙")); // BOF and EOF: the last 24 bytes
        return b.stream();
    }();
    QByteArray unclosed = twoSheets;
    // The second sheet's BOF and EOF are the last 24 bytes, so the 4 bytes just before them are
    // the first sheet's EOF.
    unclosed.remove(twoSheets.size() - 28, 4); // the first sheet's EOF
    QTest::newRow("a sheet that runs into the next")
        << compoundFile({{workbook, unclosed}}) << damaged;
    // A NUMBER cell after the last sheet's EOF belongs to no sheet.
    QTest::newRow("records after the last sheet") << compoundFile(
        {{workbook,
          twoSheets
              + biffRecord(0x0203, QByteArray::fromHex("010001000f00") + QByteArray(8, '\0'))}})
                                                  << damaged;
    // The first sheet's listed stream offset becomes 1, where no BOF begins.
    QTest::newRow("a sheet listed where none begins")
        << compoundFile({{workbook, xlsdamage::recordField(twoSheets, 0x0085, 0, 1)}}) << damaged;
    const QByteArray chartFirst = [] {
        XlsBuilder b(8);
        b.addSheet(QStringLiteral("图表"), 2);
        b.addSheet(QStringLiteral("车辆"));
        b.sharedLabel(0, 0, QStringLiteral("名称"));
        return b.stream();
    }();
    // Byte 5 is set to 0, so the chart is listed as a worksheet while its substream is still a
    // chart's.
    QTest::newRow("a chart listed as a worksheet")
        << compoundFile({{workbook, xlsdamage::recordByte(chartFirst, 0x0085, 5, 0)}}) << damaged;
    // Byte 4 is set to 3, a visibility no sheet has.
    QTest::newRow("a visibility no sheet has")
        << compoundFile({{workbook, xlsdamage::recordByte(chartFirst, 0x0085, 4, 3)}}) << damaged;
    // DATEMODE may only be 0 or 1; 2 is refused.
    QTest::newRow("DATEMODE neither 1900 nor 1904")
        << compoundFile({{workbook, xlsdamage::recordByte(chartFirst, 0x0022, 0, 2)}}) << damaged;
    // Each record below is one byte longer or shorter than its kind allows. A record length alone
    // reveals this damage even where the values look plausible.
    QTest::newRow("NUMBER a byte long")
        << headedBook(raw(0x0203, "010001000f00000000000000f03f00")) << damaged;
    QTest::newRow("LABELSST a byte long")
        << headedBook(raw(0x00FD, "010001000f000000000000")) << damaged;
    QTest::newRow("BLANK a byte long") << headedBook(raw(0x0201, "010001000f0000")) << damaged;
    QTest::newRow("RK a byte short") << headedBook(raw(0x027E, "010001000f00020000")) << damaged;
    QTest::newRow("BOOLERR a byte long")
        << headedBook(raw(0x0205, "010001000f00010000")) << damaged;
    QTest::newRow("LABEL with a byte after its text")
        << headedBook(raw(0x0204, "010001000f000100006162")) << damaged;
    // The formula record says its tokens take 5 bytes, but only 3 follow.
    QTest::newRow("formula shorter than its tokens") << headedBook(raw(0x0006,
                                                                       "010001000f00"
                                                                       "000000000000f03f"
                                                                       "0000"
                                                                       "00000000"
                                                                       "0500"
                                                                       "1e0100"))
                                                     << damaged;
    // XF index 0 is a cell style's XF in the books the builder writes. A cell pointing to it is
    // refused.
    QTest::newRow("a cell in a cell style's format")
        << headedBook(raw(0x0203, "010001000000000000000000f03f")) << damaged;
    QTest::newRow("an error code no spreadsheet writes")
        << headedBook([](XlsBuilder &b) { b.boolErr(1, 0, 0x33, true); }) << damaged;
    QTest::newRow("a logical value of 2")
        << headedBook([](XlsBuilder &b) { b.boolErr(1, 0, 2, false); }) << damaged;
    // The second sheet adds a second shared string, which the count is then made to leave out.
    const QByteArray secondSheetsString = [] {
        XlsBuilder b(8);
        b.addSheet(QStringLiteral("甲"));
        b.sharedLabel(0, 0, QStringLiteral("名称"));
        b.addSheet(QStringLiteral("乙"));
        b.sharedLabel(0, 0, QStringLiteral("乙"));
        return b.stream();
    }();
    QTest::newRow("shared strings left over past the count")
        << compoundFile({{workbook, xlsdamage::recordField(secondSheetsString, 0x00FC, 4, 1)}})
        << damaged;
    // Nine NULs in a row between two characters look like zeroed bytes. readsWorkbooks accepts
    // text holding a single NUL, but this is refused.
    const QString zeroed = QStringLiteral("甲") + QString(9, QChar(0)) + QStringLiteral("乙");
    QTest::newRow("NULs in a shared string")
        << headedBook([&](XlsBuilder &b) { b.sharedLabel(1, 0, zeroed); }) << damaged;
    QTest::newRow("NULs in a BIFF5 label")
        << headedBook([&](XlsBuilder &b) { b.label(1, 0, zeroed); }, 5) << damaged;
}

void TestXls::damagedStructuresRefuseTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    expectRefusal(bytes, reason);
}

// Registers the enum with Qt's meta-type system, so that addColumn<Kind> and QFETCH can carry it.
Q_DECLARE_METATYPE(WorkbookRefusal::Kind)

void TestXls::refusalSaysItsKind_data()
{
    using Kind = WorkbookRefusal::Kind;
    // Here the row and column are zero-based, unlike the one-based numbers in the message text.
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("detail");

    // The missing case opens a path that does not exist instead of writing bytes.
    QTest::newRow("missing") << QByteArray() << Kind::FileUnreadable << false << -1 << -1 << "";
    QTest::newRow("not a workbook")
        << QByteArray("车牌号,司机\n") << Kind::Damaged << false << -1 << -1 << "";
    QTest::newRow("formula's error")
        << headedBook([](XlsBuilder &b) { b.formulaError(4, 2, 0x07); }) << Kind::ErrorValue << true
        << 4 << 2 << "#DIV/0!";
    QTest::newRow("error cell") << headedBook([](XlsBuilder &b) { b.boolErr(3, 27, 0x2A, true); })
                                << Kind::ErrorValue << false << 3 << 27 << "#N/A";
    QTest::newRow("BIFF2 #NAME?") << headedBook([](XlsBuilder &b) { b.formulaError(1, 0, 0x1D); },
                                                2)
                                  << Kind::ErrorValue << true << 1 << 0 << "#NAME?";
    QTest::newRow("text result missing")
        << headedBook([](XlsBuilder &b) { b.formulaString(1, 0, "x", false); })
        << Kind::UnreadableCell << true << 1 << 0 << QStringLiteral("公式的文字结果缺失");
    QTest::newRow("not a number") << headedBook([](XlsBuilder &b) { b.number(2, 1, std::nan("")); })
                                  << Kind::UnreadableCell << false << 2 << 1
                                  << QStringLiteral("数值无效");
    QTest::newRow("undecodable text") <<
        [] {
            XlsBuilder b(5);
            b.setCodePage(12345);
            b.label(0, 0, QStringLiteral("长沙"));
            return b.file();
        }() << Kind::TextEncoding << false
                                      << -1 << -1 << "";
    QTest::newRow("only a chart") <<
        [] {
            XlsBuilder b(8);
            b.addSheet(QStringLiteral("图表"), 2);
            return b.file();
        }() << Kind::NoWorksheet << false
                                  << -1 << -1 << "";
}

void TestXls::refusalSaysItsKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(WorkbookRefusal::Kind, kind);
    QFETCH(bool, formula);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, detail);
    WorkbookReader reader;
    QString error;
    // Where there are bytes, openBytes runs with a null error pointer, so refusal() must be filled
    // even when no message is asked for.
    QVERIFY(!(bytes.isNull() ? reader.open(path("no-such.xls"), &error)
                             : openBytes(reader, bytes, nullptr)));
    const WorkbookRefusal refusal = reader.refusal();
    QCOMPARE(refusal.kind, kind);
    QCOMPARE(refusal.formula, formula);
    QCOMPARE(refusal.row, row);
    QCOMPARE(refusal.column, column);
    QCOMPARE(refusal.detail, detail);
    // A good file read after it, and close(), leave no refusal behind.
    QVERIFY(openBytes(reader, goodWorkbook("good-biff2.xls"), &error));
    QCOMPARE(reader.refusal().kind, WorkbookRefusal::Kind::None);
    // A later failed open sets a new refusal, and close() clears that as well.
    QVERIFY(!openBytes(reader, QByteArray("x"), &error));
    reader.close();
    QCOMPARE(reader.refusal().kind, WorkbookRefusal::Kind::None);
}

// BIFF2 numbers its DIMENSIONS record 0, which in any other place is a zeroed part of the file.
void TestXls::biff2DimensionsIsNoDamage()
{
    // The same 8-byte record, numbered 0, goes into a BIFF2 book and a BIFF8 book.
    const QByteArray dimensions = QByteArray::fromHex("0000020000000100");
    for (int biff : {2, 8}) {
        XlsBuilder book(biff);
        book.addSheet(QStringLiteral("车辆"));
        book.record(0x0000, dimensions);
        book.label(0, 0, QStringLiteral("车牌号"));
        book.number(1, 0, 12.5);
        WorkbookReader reader;
        QString error;
        // Only the BIFF2 book opens. In BIFF8 the same record is refused as a zeroed part of the
        // file.
        QCOMPARE(openBytes(reader, book.file(), &error), biff == 2);
        if (biff == 2)
            QCOMPARE(cellsOf(reader), (QStringList{"0,0=车牌号", "0,1=12.5"}));
    }
}

namespace {

// A sheet of a test book: its type (0 worksheet, 1 macro sheet, 2 chart, 6 module), whether it
// is hidden (1) or very hidden (2), and whether its options make it a dialog sheet. Each sheet
// holds its name in A1.
struct SheetSpec
{
    QString name;
    int type = 0;
    int visibility = 0;
    bool dialog = false;
};

// Each sheet gets its name in A1 so that a test can tell which sheet the reader took.
QByteArray bookOfSheets(const QVector<SheetSpec> &sheets, int biff = 8)
{
    XlsBuilder book(biff);
    for (const SheetSpec &sheet : sheets) {
        book.addSheet(sheet.name, sheet.type, sheet.visibility);
        // The record goes right after the sheet's BOF, before its cells.
        if (sheet.dialog)
            book.record(0x0081, QByteArray::fromHex("1004")); // WSBOOL: a dialog sheet
        book.label(0, 0, sheet.name);
    }
    return book.file();
}

} // namespace

void TestXls::readsTheFirstVisibleWorksheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A null read means the book is refused and reason holds the expected text.
    QTest::addColumn<QString>("read"); // A1 of the sheet read, or null when refused
    QTest::addColumn<QString>("reason");

    const SheetSpec vehicles{QStringLiteral("车辆")};
    const SheetSpec hiddenList{QStringLiteral("清单"), 0, 1};
    const SheetSpec veryHidden{QStringLiteral("代码"), 0, 2};
    const SheetSpec chart{QStringLiteral("图表"), 2};
    const SheetSpec macro{QStringLiteral("宏"), 1};
    const SheetSpec dialog{QStringLiteral("对话框"), 0, 0, true};
    QTest::newRow("hidden first sheet") << bookOfSheets({hiddenList, vehicles}) << "车辆"
                                        << "";
    QTest::newRow("very hidden first sheet") << bookOfSheets({veryHidden, vehicles}) << "车辆"
                                             << "";
    QTest::newRow("BIFF5: hidden first sheet") << bookOfSheets({hiddenList, vehicles}, 5) << "车辆"
                                               << "";
    // Only the fourth sheet is a visible worksheet. Charts, macro sheets and dialog sheets are
    // skipped even when visible.
    QTest::newRow("chart, macro and dialog sheets passed over")
        << bookOfSheets({chart, macro, dialog, vehicles}) << "车辆"
        << "";
    QTest::newRow("hidden sheets after the visible one")
        << bookOfSheets({vehicles, hiddenList, veryHidden}) << "车辆"
        << "";
    // The refusal lists the hidden worksheets in book order, joined by 、. The chart is not named
    // because it is no worksheet.
    QTest::newRow("every worksheet hidden")
        << bookOfSheets({hiddenList, chart, veryHidden}) << QString()
        << QStringLiteral("工作簿中没有可见的工作表（隐藏的工作表：清单、代码）");
    QTest::newRow("BIFF5: every worksheet hidden")
        << bookOfSheets({chart, hiddenList}, 5) << QString()
        << QStringLiteral("工作簿中没有可见的工作表（隐藏的工作表：清单）");
    // A hidden dialog sheet is not listed as a hidden worksheet either.
    QTest::newRow("a hidden dialog sheet is no worksheet")
        << bookOfSheets({SheetSpec{QStringLiteral("对话框"), 0, 1, true}, hiddenList}) << QString()
        << QStringLiteral("工作簿中没有可见的工作表（隐藏的工作表：清单）");
    // With no worksheet at all, hidden or visible, the message differs from the one used when only
    // hidden worksheets exist.
    QTest::newRow("only a dialog sheet and a chart")
        << bookOfSheets({dialog, chart}) << QString() << QStringLiteral("工作簿中没有工作表");
}

void TestXls::readsTheFirstVisibleWorksheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, read);
    QFETCH(QString, reason);
    if (read.isNull()) {
        expectRefusal(bytes, reason);
        return;
    }
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, bytes, &error), qPrintable(error));
    // Exactly one cell must be read: the chosen sheet's A1, with nothing from any other sheet.
    QCOMPARE(cellsOf(reader), QStringList{"0,0=" + read});
}

void TestXls::longTextGoesOnInContinueRecords_data()
{
    QTest::addColumn<int>("biff");
    QTest::addColumn<bool>("formula"); // a formula's text result in a STRING record, else a LABEL
    QTest::addColumn<QString>("text");

    // BIFF2-5 records hold 2080 bytes, BIFF8 records 8224; "a" first puts a GBK character's two
    // bytes on both sides of a record's end.
    const QString hanzi2100 = QStringLiteral("a") + QString(2100, QChar(0x8D27));
    // 2100 two-byte characters plus "a" make 4201 GBK bytes, more than two BIFF5 records hold. The
    // text therefore runs through at least two CONTINUE records.
    QTest::newRow("BIFF5 LABEL, 2,100 characters") << 5 << false << hanzi2100;
    QTest::newRow("BIFF5 STRING") << 5 << true << hanzi2100;
    QTest::newRow("BIFF3 LABEL") << 3 << false << hanzi2100;
    QTest::newRow("BIFF4 STRING") << 4 << true << QString(5000, QChar(u'z'));
    // 9000 characters stored two bytes each make 18000 bytes, which spans three BIFF8 records.
    QTest::newRow("BIFF8 LABEL, two-byte characters") << 8 << false << QString(9000, QChar(0x8D27));
    QTest::newRow("BIFF8 LABEL, one-byte then two-byte pieces")
        << 8 << false << QString(8300, QChar(u'x')) + QString(5000, QChar(0x4E2D));
    QTest::newRow("BIFF8 STRING") << 8 << true
                                  << QString(3, QChar(0x4E2D)) + QString(20000, QChar(u'z'));
}

void TestXls::longTextGoesOnInContinueRecords()
{
    QFETCH(int, biff);
    QFETCH(bool, formula);
    QFETCH(QString, text);
    XlsBuilder book(biff);
    book.addSheet(QStringLiteral("长文字"));
    book.label(0, 0, QStringLiteral("名称"));
    if (formula)
        book.formulaString(1, 0, text);
    else
        book.label(1, 0, text);
    // A number after the long cell shows that reading resumed at the right record.
    book.number(2, 0, 7);
    const QByteArray bytes = book.file();
    // A byte search for 0x003C in little-endian order. It only shows that such bytes appear
    // somewhere, so it is a rough check.
    QVERIFY(bytes.contains(QByteArray::fromHex("3c00"))); // CONTINUE records carry the text
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, bytes, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.cellText(0, 1), text);
    QCOMPARE(reader.cellText(0, 2), QStringLiteral("7"));
}

void TestXls::durationsKeepWholeHours_data()
{
    QTest::addColumn<int>("builtIn"); // a built-in format, or -1 for `format`
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // 1.25 days is 30 hours. With the hours in brackets they are not wrapped at 24.
    QTest::newRow("[h]:mm:ss of 1.25 days") << -1 << "[h]:mm:ss" << 1.25 << "30:00:00";
    QTest::newRow("built-in 46") << 46 << "" << 1.25 << "30:00:00";
    // One day is 1440 minutes.
    QTest::newRow("[mm]:ss of one day") << -1 << "[mm]:ss" << 1.0 << "1440:00";
    // One hour is 3600 seconds.
    QTest::newRow("[ss] of an hour") << -1 << "[ss]" << 1.0 / 24 << "3600";
    // 100.5 days is 2412 hours.
    QTest::newRow("[h]:mm of 100.5 days") << -1 << "[h]:mm" << 100.5 << "2412:00";
    QTest::newRow("[hh] under a day is two digits") << -1 << "[hh]:mm:ss" << 0.25 << "06:00:00";
    // 0.6 seconds over 30 hours rounds up to a whole second.
    QTest::newRow("seconds round") << -1 << "[h]:mm:ss" << 1.25 + 0.6 / 86400 << "30:00:01";
    // With ".00" the 1.5 seconds keep their hundredths.
    QTest::newRow("hundredths") << -1 << "[h]:mm:ss.00" << 1.25 + 1.5 / 86400 << "30:00:01.50";
    // Quoted units stay as literal text between the numbers: 1.5 days is 36 hours.
    QTest::newRow("quoted units") << -1 << "[h]\"小时\"mm\"分\"" << 1.5 << "36小时00分";
    QTest::newRow("colour before the hours") << -1 << "[Red][h]:mm" << 1.25 << "30:00";
    // A negative duration has no clock form, so it is shown as the number.
    QTest::newRow("negative: the number") << -1 << "[h]:mm:ss" << -1.25 << "-1.25";
    // A clock's minutes and seconds without brackets wrap at the day as a time of day does.
    QTest::newRow("built-in 45 is a time of day") << 45 << "" << 1.25 << "06:00:00";
}

void TestXls::durationsKeepWholeHours()
{
    QFETCH(int, builtIn);
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    // Both BIFF8 and BIFF5 files are checked, each through a NUMBER cell and a formula's cached
    // number.
    for (int biff : {8, 5}) {
        XlsBuilder book(biff);
        const int xf = book.addXf(builtIn >= 0 ? builtIn : book.addFormat(format));
        book.addSheet("durations");
        book.number(0, 0, value, xf);
        book.formulaNumber(1, 0, value, xf);
        WorkbookReader reader;
        QString error;
        QVERIFY2(openBytes(reader, book.file(), &error), qPrintable(error));
        QCOMPARE(reader.cellText(0, 0), text);
        QCOMPARE(reader.cellText(0, 1), text);
    }
}

// Streams under 4,096 bytes live in the mini stream, those of 4,096 and more in the file's own
// sectors; a stream at the cutoff reads whole either way, also one padded with zero bytes to it.
void TestXls::streamAtTheMiniStreamCutoff_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("padded");
    QTest::newRow("4,095 bytes") << 4095 << false;
    QTest::newRow("4,096 bytes") << 4096 << false;
    QTest::newRow("4,097 bytes") << 4097 << false;
    QTest::newRow("padded with zeros to 4,096") << 4096 << true;
}

void TestXls::streamAtTheMiniStreamCutoff()
{
    QFETCH(int, size);
    QFETCH(bool, padded);
    // The stream grows by one byte for each extra 'a', so its size is linear in `length`.
    auto streamWith = [](int length) {
        XlsBuilder book(8);
        book.addSheet(QStringLiteral("车辆"));
        book.sharedLabel(0, 0, QStringLiteral("车牌号"));
        book.label(1, 0, QString(length, QChar(u'a')) + u'z');
        book.number(2, 0, 12.5);
        return book.stream();
    };
    // Finds the label length that makes the stream exactly `size` bytes. If streamWith(100) gave
    // 1000 bytes, a size of 4096 would need a length of 4096 − 1000 + 100 = 3196.
    const int grown = size - int(streamWith(100).size()) + 100;
    // For the padded case the label is 300 characters shorter, and zero bytes fill the stream up
    // to `size`.
    QByteArray stream = streamWith(padded ? grown - 300 : grown);
    if (padded)
        stream += QByteArray(size - stream.size(), '\0');
    QCOMPARE(stream.size(), size);
    const QByteArray file = compoundFile({{QStringLiteral("Workbook"), stream}});
    // The directory entry's start sector: in the mini stream below the cutoff.
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, file, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.cellText(0, 1), QString(padded ? grown - 300 : grown, QChar(u'a')) + u'z');
    QCOMPARE(reader.cellText(0, 2), QStringLiteral("12.5"));
}

// 70,000 cells showing one shared string of 16,000 characters that starts with a blank, in a file
// under 1 MB: trimmed once and shared, the cells cost what the file costs. Read in a process of
// its own, so that the peak is this file's.
void TestXls::sharedStringIsTrimmedOnce()
{
    const QByteArray bytes = oneSharedStringBook();
    QVERIFY2(bytes.size() < (1 << 20), qPrintable(QString::number(bytes.size())));
    writeFile(path("shared.xls"), bytes);

    QProcess dump;
    // XLS_DUMP is a helper program built with the tests. It is called with --peak, and it prints
    // "read" followed by its peak memory in kilobytes.
    dump.start(QStringLiteral(XLS_DUMP), {QStringLiteral("--peak"), path("shared.xls")});
    // Allows two minutes before the helper counts as hung.
    QVERIFY(dump.waitForFinished(120000));
    QCOMPARE(dump.exitStatus(), QProcess::NormalExit);
    const QStringList answer = QString::fromLatin1(dump.readAllStandardOutput()).split(u' ');
    QCOMPARE(answer.value(0), QStringLiteral("read"));
    const long peakKilobytes = answer.value(1).trimmed().toLong();
    qInfo("peak memory reading 70,000 cells of one shared string: %ld MB", peakKilobytes / 1024);
    // The peak must be known and below 100 MB.
    QVERIFY2(peakKilobytes > 0 && peakKilobytes < 100 * 1024,
             qPrintable(QString::number(peakKilobytes)));

    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(path("shared.xls"), &error), qPrintable(error));
    // Reading in this process too confirms the content. The leading blank is trimmed, leaving
    // 15999 of the 16000 characters.
    QCOMPARE(reader.rowCount(), 35000);
    QCOMPARE(reader.cellText(1, 34999), QString(15999, QChar(0x8D27)));
}

namespace {

// The clerk's sheet of several hundred records under a heading, as the imports read it: shared
// plates and drivers (a driver drives several vehicles), numbers and remarks.
QByteArray fourHundredRows()
{
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("车辆"));
    const QStringList heading{"车牌号", "司机", "电话", "备注"};
    for (int column = 0; column < heading.size(); ++column)
        book.sharedLabel(0, column, heading[column]);
    for (int row = 1; row <= 400; ++row) {
        // Plates are unique, but drivers repeat every 60 rows, so the shared string table holds
        // both unique and reused entries.
        book.sharedLabel(row, 0, QStringLiteral("湘A%1").arg(10000 + row));
        book.sharedLabel(row, 1, QStringLiteral("司机%1").arg(row % 60));
        book.number(row, 2, 13800000000.0 + row);
        // The remarks are written as plain labels rather than shared strings, so that both kinds
        // of text appear.
        book.label(row, 3, QStringLiteral("备注%1").arg(row));
    }
    return book.file();
}

// Long cells of both kinds of text, each going on in CONTINUE records.
QByteArray longCells(int biff)
{
    XlsBuilder book(biff);
    book.addSheet(QStringLiteral("长文字"));
    book.label(0, 0, QStringLiteral("名称"));
    // The one-byte "a" shifts the two-byte characters so that one of them is split across a record
    // end, as in longTextGoesOnInContinueRecords.
    book.label(1, 0, QStringLiteral("a") + QString(2100, QChar(0x8D27)));
    book.formulaString(2, 0, QString(3000, QChar(u'z')));
    book.sharedLabel(3, 0, QString(5000, QChar(0x6C99)));
    // Number cells after the long texts show that reading continued correctly past them.
    for (int row = 4; row < 200; ++row)
        book.number(row, 1, row);
    return book.file();
}

} // namespace

void TestXls::zeroedSectorRefusesOrReadsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("400 rows, shared strings") << fourHundredRows();
    QTest::newRow("BIFF8 of every kind of cell") << goodWorkbook("good-biff8-512.xls");
    QTest::newRow("BIFF8 in 4,096-byte sectors") << goodWorkbook("good-biff8-4096.xls");
    QTest::newRow("BIFF5 of every kind of cell") << goodWorkbook("good-biff5.xls");
    QTest::newRow("BIFF8 long cells") << longCells(8);
    QTest::newRow("BIFF5 long cells") << longCells(5);
    QTest::newRow("hidden first sheets") << goodWorkbook("good-hidden-first.xls");
}

// Zeroing one 512-byte sector, the commonest damage, either refuses the file or leaves every
// cell the reader gives as it was: never a sheet read in part.
void TestXls::zeroedSectorRefusesOrReadsWhole()
{
    QFETCH(QByteArray, bytes);
    WorkbookReader reader;
    QString error;
    // The undamaged book must open. Its cells and size are the reference for each damaged copy.
    QVERIFY2(openBytes(reader, bytes, &error), qPrintable(error));
    const QStringList good = cellsOf(reader);
    const int rows = reader.rowCount(), columns = reader.columnCount();
    int refused = 0, whole = 0;
    // Zeroes each 512-byte block from offset 0 in turn. The last block may be shorter, hence qMin.
    for (qsizetype at = 0; at < bytes.size(); at += 512) {
        QByteArray damaged = bytes;
        std::memset(damaged.data() + at, 0, size_t(qMin<qsizetype>(512, bytes.size() - at)));
        // The same reader is reused, and each open replaces what it read before.
        if (!openBytes(reader, damaged, &error)) {
            ++refused;
            continue;
        }
        ++whole;
        const QString sector = QStringLiteral("sector at %1").arg(at);
        // A book that still opens must give exactly the original cells, row count and column
        // count.
        QVERIFY2(cellsOf(reader) == good, qPrintable(sector));
        QVERIFY2(reader.rowCount() == rows && reader.columnCount() == columns, qPrintable(sector));
    }
    qInfo("%lld sectors: %d refused, %d read whole",
          static_cast<long long>((bytes.size() + 511) / 512),
          refused,
          whole);
}

// Every file of the corpus, good or damaged, is read whole or refused with the message that
// names it, and a second read says exactly the same. (What it reads is held to xlrd's reading
// by the xls_xlrd test.)
void TestXls::everyCorpusFileGivesOneAnswer()
{
    const QString file = path("corpus.xls");
    for (const CorpusFile &corpus : xlsCorpus()) {
        writeFile(file, corpus.bytes);
        QString answers[2];
        // The file is read twice with fresh readers. Both answers, a dump of the cells or the
        // error text, must match exactly.
        for (QString &answer : answers) {
            WorkbookReader reader;
            QString error;
            if (reader.open(file, &error)) {
                // The answer holds the size and every cell, so any difference between the two
                // reads shows.
                answer = QStringLiteral("%1x%2\n").arg(reader.rowCount()).arg(reader.columnCount())
                         + cellsOf(reader).join('\n');
            } else {
                QVERIFY2(
                    error.startsWith(
                        QStringLiteral("无法读取工作簿 %1：").arg(QDir::toNativeSeparators(file))),
                    qPrintable(corpus.name + ": " + error));
                answer = error;
            }
        }
        QVERIFY2(answers[0] == answers[1], qPrintable(corpus.name));
        // Files named "good-" must never be refused.
        if (corpus.name.startsWith("good-"))
            QVERIFY2(!answers[0].startsWith(QStringLiteral("无法读取")), qPrintable(answers[0]));
    }
}

// One long cell in an undamaged book read as it is, read after read.
void TestXls::longCellReadsEveryTime()
{
    XlsBuilder book(8);
    book.addSheet("Sheet1");
    // 20000 two-byte characters and a final character: a shared string that spans several CONTINUE
    // records.
    const QString text = QString(20000, QChar(0x957F)) + QStringLiteral("尾");
    book.sharedLabel(0, 0, QStringLiteral("名称"));
    book.sharedLabel(1, 0, text);
    const QByteArray bytes = book.file();
    for (int i = 0; i < 20; ++i) {
        WorkbookReader reader;
        QString error;
        QVERIFY2(openBytes(reader, bytes, &error), qPrintable(error));
        QCOMPARE(reader.rowCount(), 2);
        QCOMPARE(reader.cellText(0, 1), text);
    }
}

// A full sheet, behind a stream large enough that the FAT needs DIFAT sectors.
void TestXls::fullSheetInAFileWithDifatSectors()
{
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("满"));
    for (int row = 0; row < 65536; ++row) {
        book.sharedLabel(row, 0, QStringLiteral("车%1").arg(row));
        // The second value is the negative row with the RK divide-by-100 flag set. For row 65535
        // it reads −655.35, and for row 1 −0.01.
        book.mulRk(row, 1, {XlsBuilder::rkInteger(row), XlsBuilder::rkInteger(-row) | 0x01});
    }
    // An 8 MiB filler stream before the workbook makes the FAT too large for the header alone to
    // list its sectors.
    const QByteArray file = compoundFile({{QStringLiteral("Filler"), QByteArray(8 << 20, '\x5A')},
                                          {QStringLiteral("Workbook"), book.stream()}});
    // Offset 0x48 of the header holds the number of DIFAT sectors. The check makes sure the test
    // really uses them.
    QVERIFY(qFromLittleEndian<quint32>(file.constData() + 0x48) > 0); // DIFAT sectors in use
    WorkbookReader reader;
    QString error;
    QVERIFY2(openBytes(reader, file, &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 65536);
    // Three columns: the label in column 0 and the two MULRK values in columns 1 and 2.
    QCOMPARE(reader.columnCount(), 3);
    QCOMPARE(reader.cellText(0, 65535), QStringLiteral("车65535"));
    QCOMPARE(reader.cellText(1, 65535), QStringLiteral("65535"));
    QCOMPARE(reader.cellText(2, 65535), QStringLiteral("-655.35"));
    QCOMPARE(reader.cellText(2, 1), QStringLiteral("-0.01"));
}

// --- exports -------------------------------------------------------------------------------

Query *TestXls::fillExportRows(TestEnvironment &env)
{
    // Ordered by iid: −1 (outside 0 to 65535), 0 (with NULL text, number and date), 65535 (the
    // largest INTEGER) and 70000 (outside again).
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
    // The third row (iid 65535). exportDataSet expects the export to leave the query on row 0, and
    // exportGrid expects it to stay here.
    q->setCurrentRow(2);
    return q;
}

// 65536 records "r1" ... "r65536": one more than a sheet holds below its header.
Query *TestXls::fillOneSheetAndOneRow(TestEnvironment &env)
{
    // A recursive query numbers the records r1 to r65536. Together with the header row, that is
    // one row more than 65536.
    env.exec("with recursive c(x) as (select 1 union all select x + 1 from c where x < 65536) "
             "insert into dd_ckmxb(spmc) select 'r' || x from c");
    auto *q = new Query(&dbhouse->adoacccon, QStringLiteral("rows"), dbhouse);
    q->setSql("select spmc from dd_ckmxb order by iid");
    q->open();
    return q;
}

QVector<QueryModel::Column> TestXls::exportColumns() const
{
    // "nosuchfield" lets the tests check that a column without a field is skipped.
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
    // Given a file name, the export writes without any dialog and overwrites this file without
    // asking.
    writeFile(file, "an older export"); // replaced without a question

    // The export shows one message under the program's title and opens the folder that holds the
    // file.
    QVERIFY(ExportDataSetToXls(rows, exportColumns(), file));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("数据导出完毕！")});
    QCOMPARE(prompter.boxes.first().caption, ui::applicationTitle());
    QCOMPARE(prompter.openedPaths, QStringList{m_dir.path()});
    QVERIFY(prompter.unexpected.isEmpty());
    // After the export the query stands on its first row.
    QCOMPARE(rows->currentRow(), 0);

    const QVector<BiffRecord> records = readBiffRecords(file);
    QVERIFY(!records.isEmpty());
    // The date format is the first record after the 21 built-in formats.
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
    // A date at midnight is written without its time. A date with a time is written in full.
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 1, 3))), QStringLiteral("2026-01-05"));
    QCOMPARE(decodeGbk(labelBytes(cellAt(records, 3, 3))), QStringLiteral("2026-01-06 08:30:00"));
    // A column without its field leaves its cells out and goes on.
    QCOMPARE(cellAt(records, 1, 4).number, quint16(0));

    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    // Five rows: the header and the four records.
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
    // Marking sfxz as the grid's tick column makes the export write "√" for 1 and nothing for 0.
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
    // The dialog offers only .xls and is a save dialog.
    QCOMPARE(prompter.fileRequests.first().filters, QStringList{"Excel files (*.xls)"});
    QVERIFY(prompter.fileRequests.first().save);
    prompter.onFile(path("lines.dat"));
    QVERIFY(ExportDataSetToXls(rows, exportColumns()));
    QVERIFY(QFile::exists(path("lines.dat")));
    QVERIFY(!QFile::exists(path("lines.dat.xls")));

    // Cancelled: nothing.
    prompter.clear();
    prompter.onFile(QString());
    // A cancelled dialog returns false without any message box.
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    QVERIFY(prompter.boxes.isEmpty());
    // Closed or empty datasets: nothing at all, not even the dialog.
    rows->close();
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    rows->setSql("select * from dd_ckmxb where 1 = 0");
    rows->open();
    QVERIFY(!ExportDataSetToXls(rows, exportColumns()));
    // Only the cancelled request is counted. The closed query and the empty query never opened the
    // dialog.
    QCOMPARE(prompter.fileRequests.size(), 1);
    QVERIFY(prompter.unexpected.isEmpty());
}

void TestXls::exportDataSetReportsAFailure()
{
    TestEnvironment env;
    Query *rows = fillExportRows(env);
    FakePrompter prompter;
    writeFile(path("blocker"), "a file, not a folder");
    // "blocker" is a file, so the target cannot be created. One error box appears and nothing is
    // opened.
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
    // Row 65535 is the last row, holding r65535, so nothing wrapped back to the top.
    QCOMPARE(reader.cellText(0, 65535), QStringLiteral("r65535"));
    // The employee export asks no question for what fits.
    prompter.onFile(path("full-grid.xls"));
    // The grid export asks about size only when the rows do not fit, so no question comes here.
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
    // Unlike the dataset export, this one uses a different filter text, opens the file itself
    // rather than its folder, and shows no message when it succeeds.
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
    // ".XLS" in capitals does not count as the extension, so ".xls" is appended.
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
    // The question defaults to No, and answering No leaves "keep me" in place.
    QCOMPARE(prompter.defaultAnswer(0), int(ui::mrNo));
    QCOMPARE(readFile(path("old.xls")), QByteArray("keep me"));
    QVERIFY(prompter.openedPaths.isEmpty());

    prompter.clear();
    prompter.onFile(path("old.xls"));
    prompter.answer(ui::mrYes);
    QVERIFY(ExportGridToExcel(rows, exportColumns()));
    // The overwritten file now starts with the writer's BOF bytes.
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
    // Opening the file fails as if no spreadsheet program were installed. The export still counts
    // as done, and the file stays on disk.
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
    // Answering No to the size question ends the export before the file dialog.
    prompter.answer(ui::mrNo);
    QVERIFY(!ExportGridToExcel(q, {{"spmc", "名称"}}));
    QCOMPARE(prompter.lastText(),
             QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"));
    QVERIFY(prompter.fileRequests.isEmpty());

    prompter.clear();
    prompter.answer(ui::mrYes);
    prompter.onFile(path("big-grid.xls"));
    // Answering Yes writes only what fits: the header and 65535 records, ending with r65535.
    // r65536 is left out.
    QVERIFY(ExportGridToExcel(q, {{"spmc", "名称"}}));
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(path("big-grid.xls"), &error), qPrintable(error));
    QCOMPARE(reader.rowCount(), 65536);
    QCOMPARE(reader.cellText(0, 65535), QStringLiteral("r65535"));
    QVERIFY(prompter.unexpected.isEmpty());
}

// Provides main(), which runs every slot of TestXls. The moc include supplies the meta-object code
// that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestXls)
#include "tst_xls.moc"
