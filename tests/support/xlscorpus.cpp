/*
 * Builds in memory the workbook corpus that the reader tests run over. Each good book is assembled
 * through XlsBuilder: formats, sheets and cells are added in order, and the bytes come back
 * through file() or, for the BIFF2 to BIFF4 books, through stream(). damagedCopies turns one good
 * book into 129 broken variants by cutting it short, duplicating chunks and flipping bytes, with
 * seeds taken from the name or the size. xlsCorpus adds those variants for every good book, then
 * four damages to the compound-file structure of a fresh BIFF8 book. oneSharedStringBook stands
 * apart as a size test.
 */
#include "support/xlscorpus.h"

#include "support/xlsbuild.h"

#include <QRandomGenerator>

namespace {

// 706 characters: 300 that fit in one byte, then 400 of one CJK character and a mixed tail, so the
// character width changes partway through; it is written in the full book's row 10 and again in
// longStrings.
const QString longMixed
    = QString(300, QChar(u'a')) + QString(400, QChar(0x8D27)) + QStringLiteral("尾巴tail");

// The cells every full book holds in its first worksheet, from row 0; data from column B.
void fillSheet(XlsBuilder &book, int biff)
{
    // Each addXf returns the index that the cell writers take as their last argument. The first
    // three wrap numbered formats directly; the last three wrap the indexes addFormat returned for
    // custom format strings.
    const int dateXf = book.addXf(14);
    const int chineseDateXf = book.addXf(31);
    const int timeXf = book.addXf(21);
    const int stampXf = book.addXf(book.addFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss")));
    const int quotedXf = book.addXf(book.addFormat(QStringLiteral("0.00\" days\"")));
    const int elapsedXf = book.addXf(book.addFormat(QStringLiteral("[h]:mm:ss")));
    book.sharedLabel(0, 1, QStringLiteral("货物名称"));
    book.sharedLabel(0, 2, QStringLiteral("件数"));
    book.sharedLabel(0, 3, QStringLiteral("日期"));
    // The leading and trailing blanks are part of the stored text.
    book.sharedLabel(1, 1, QStringLiteral(" 钢材 "), 2, 0);
    book.number(1, 2, 12.5);
    book.number(1, 3, 45292, dateXf);
    book.sharedLabel(2, 1, QStringLiteral("水泥"), 0, 6);
    book.rk(2, 2, XlsBuilder::rkInteger(-7));
    book.rk(2, 3, XlsBuilder::rkInteger(45293) | 0, chineseDateXf);
    book.sharedLabel(3, 1, QStringLiteral("A1螺丝"));
    book.rk(3, 2, XlsBuilder::rkInteger(1234) | 0x01); // 12.34
    book.number(3, 3, 0.75, timeXf);
    // Three RK values in one record over columns B to D; the third is a raw RK word, not one built
    // by rkInteger.
    book.mulRk(4, 1, {XlsBuilder::rkInteger(1), XlsBuilder::rkInteger(2), 0x3FF00000});
    book.number(4, 4, 45292.5, stampXf);
    book.number(4, 5, 3.5, quotedXf);
    book.number(4, 6, 1.25, elapsedXf);
    // A boolean true and a false, then blanks written both as a single blank record and as a
    // multi-blank record.
    book.boolErr(5, 1, 1, false);
    book.boolErr(5, 2, 0, false);
    book.blank(5, 3);
    book.mulBlank(5, 4, 3);
    // Formula cells with a cached result of each kind: number, string, boolean, empty, and a
    // number shown through the date XF.
    book.formulaNumber(6, 1, 13800138000.0);
    // fullBook is called with 8 and 5 only, so the BIFF5 book gets the ASCII result.
    book.formulaString(6, 2, biff == 8 ? QStringLiteral("公式文字") : QStringLiteral("text"));
    book.formulaBool(6, 3, true);
    book.formulaEmpty(6, 4);
    book.formulaNumber(6, 5, 45300, dateXf);
    // A NUL character sits in the middle of this text.
    book.sharedLabel(7, 1, QStringLiteral("带") + QChar(0) + QStringLiteral("零的文字"));
    // A direct label rather than a shared-string one, so both kinds of text cell occur on the
    // sheet.
    book.label(8, 1, QStringLiteral("直接写的文字"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double. 123456789012345678 lies above 2^53, so the
    // stored double is 123456789012345680. Together with 1e-7, these put number formatting at its
    // edges.
    book.number(9, 2, 0.1 + 0.2);
    book.number(9, 3, 1e-7);
    book.number(9, 4, 123456789012345678.0);
    book.sharedLabel(10, 1, longMixed);
    // The sheet's last cell is at row 11, column H, beyond every other column used.
    book.sharedLabel(11, 7, QStringLiteral("最后一格"));
}

// Three sheets: one added with an extra argument of 2, then the data worksheet that fillSheet
// fills, then a third whose label marks it as not to be read. Cells go to the most recently added
// sheet, so the fillSheet call must sit between the second and third addSheet.
XlsBuilder fullBook(int biff)
{
    XlsBuilder book(biff);
    book.addSheet(QStringLiteral("图表"), 2);
    book.addSheet(QStringLiteral("数据"));
    fillSheet(book, biff);
    book.addSheet(QStringLiteral("第二页"));
    book.sharedLabel(0, 0, QStringLiteral("不应读到"));
    // Enough cells that the book outgrows the mini stream.
    for (int row = 1; row <= 300; ++row)
        book.number(row, 1, row * 1.5);
    return book;
}

// A BIFF2 book with no sheets or XFs: the date format index goes straight to number(), and
// integer() stores 65535, the largest unsigned 16-bit value. The book comes back as a bare stream.
QByteArray biff2Book()
{
    XlsBuilder book(2);
    const int date = book.addFormat(QStringLiteral("yyyy-mm-dd"));
    book.label(0, 0, QStringLiteral("车牌号"));
    book.label(0, 1, QStringLiteral("电话"));
    book.label(1, 0, QStringLiteral(" 湘A12345 "));
    book.number(1, 1, 13800138000.0);
    book.integer(2, 1, 65535);
    book.number(2, 2, 45292, date);
    book.boolErr(3, 0, 1, false);
    book.formulaNumber(3, 1, 2.5);
    book.formulaString(3, 2, QStringLiteral("formula"));
    return book.stream();
}

// A BIFF3 or BIFF4 sheet: 8-bit GBK text, XF records, formula results.
QByteArray oldSheet(int biff)
{
    // Called with 3 and 4; the sheet comes back through stream() with no compound file around it.
    XlsBuilder book(biff);
    const int date = book.addXf(book.addFormat(QStringLiteral("yyyy-mm-dd")));
    book.label(0, 0, QStringLiteral("货物名称"));
    book.label(0, 1, QStringLiteral("件数"));
    book.label(1, 0, QStringLiteral(" 钢材 "));
    book.number(1, 1, 12.5);
    book.rk(2, 1, XlsBuilder::rkInteger(-7));
    book.number(2, 2, 45292, date);
    book.boolErr(3, 0, 0, false);
    book.formulaNumber(3, 1, 13800138000.0);
    book.formulaString(3, 2, QStringLiteral("text"));
    book.blank(4, 3);
    return book.stream();
}

// The sheet the damaged imports were seen with: 200 records under a heading.
QByteArray twoHundredRows()
{
    // A heading in row 0, then rows 1 to 200. Row 1 holds 湘A10001 and 司机1, row 200 holds 湘A10200
    // and 司机200, and column C counts up by one from 13800000001. Column A uses shared strings and
    // column B direct labels, so the two kinds alternate down the sheet.
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("车辆"));
    book.sharedLabel(0, 0, QStringLiteral("车牌号"));
    book.sharedLabel(0, 1, QStringLiteral("司机"));
    book.sharedLabel(0, 2, QStringLiteral("电话"));
    for (int row = 1; row <= 200; ++row) {
        book.sharedLabel(row, 0, QStringLiteral("湘A%1").arg(10000 + row));
        book.label(row, 1, QStringLiteral("司机%1").arg(row));
        book.number(row, 2, 13800000000.0 + row);
    }
    return book.file();
}

QByteArray longStrings()
{
    // setSharedStringPiece(97) is called before any sheet or string. The texts are 5003
    // characters, the 706-character mixed text, a short one, 180 characters that switch from x to
    // CJK, and a 3000-character formula result.
    XlsBuilder book(8);
    book.setSharedStringPiece(97);
    book.addSheet(QStringLiteral("长文字"));
    book.sharedLabel(0, 0, QString(5000, QChar(0x6C99)) + QStringLiteral("end"));
    book.sharedLabel(1, 0, longMixed, 3, 10);
    book.sharedLabel(2, 0, QStringLiteral("short"));
    book.sharedLabel(3, 0, QString(150, QChar(u'x')) + QString(30, QChar(0x4E2D)), 1, 0);
    book.formulaString(4, 0, QString(3000, QChar(u'z')));
    return book.file();
}

// A list kept on a hidden first sheet, as books exported from other systems keep it, and one
// hidden so that only a macro shows it: the clerk's sheet is the third.
QByteArray hiddenFirstBook()
{
    // Only the third sheet has a heading and a data row; each earlier sheet holds a single label.
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("清单"), 0, 1);
    book.sharedLabel(0, 0, QStringLiteral("不应读到"));
    book.addSheet(QStringLiteral("代码"), 0, 2);
    book.sharedLabel(0, 0, QStringLiteral("不应读到"));
    book.addSheet(QStringLiteral("车辆"));
    book.sharedLabel(0, 0, QStringLiteral("车牌号"));
    book.sharedLabel(1, 0, QStringLiteral("湘A12345"));
    return book.file();
}

QByteArray date1904Book()
{
    // The 1904 setting is made before the sheet and the cells; the two serial numbers are shown
    // through the date XF.
    XlsBuilder book(8);
    book.setDate1904(true);
    book.addSheet(QStringLiteral("1904"));
    const int date = book.addXf(14);
    book.number(0, 0, 1, date);
    book.number(1, 0, 43830, date);
    return book.file();
}

QVector<CorpusFile> damagedCopies(const CorpusFile &good)
{
    QVector<CorpusFile> out;
    const QByteArray &bytes = good.bytes;
    // mid(5) drops the "good-" prefix: "good-biff5.xls" becomes "damaged-biff5.xls-", and each
    // variant adds its own suffix.
    const QString base = QStringLiteral("damaged-") + good.name.mid(5) + u'-';
    const int size = int(bytes.size());
    for (int i = 1; i <= 24; ++i) {
        // Cuts at 24 even fractions, multiplying in 64 bits before dividing. For a 10,000-byte
        // file the lengths run 400, 800, … 9600.
        const int length = int(qint64(size) * i / 25);
        out.append({base + QStringLiteral("cut%1").arg(length), bytes.left(length)});
    }
    out.append({base + QStringLiteral("cut-one"), bytes.left(size - 1)});
    // The seed depends only on the name, so each good book gets its own chunk choices and the same
    // name gives the same choices.
    QRandomGenerator random(quint32(qHash(good.name)));
    for (int i = 0; i < 24; ++i) {
        // length runs from 1 to min(size − 1, 600). from keeps the chunk inside the file, and at
        // ranges from 0 to size. Each name records all three.
        const int length = 1 + random.bounded(qMin(size - 1, 600));
        const int from = random.bounded(size - length + 1);
        const int at = random.bounded(size + 1);
        out.append({base + QStringLiteral("dup%1-%2-%3").arg(from).arg(length).arg(at),
                    xlsdamage::duplicateChunk(bytes, from, length, at)});
    }
    // One byte each, so that what xlrd refuses can be told apart from what it reads.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        // Adding the size to seed × 7919 gives files of different sizes different flips.
        out.append({base + QStringLiteral("flip%1").arg(seed),
                    xlsdamage::flipBytes(bytes, seed * 7919 + quint32(size), 1)});
    }
    // Noise: the reader must only survive it and answer the same twice.
    const QString noise = QStringLiteral("noise-") + good.name.mid(5) + u'-';
    // 2 + seed % 6 flips 2 to 7 bytes: seed 1 flips 3 and seed 6 flips 2. These copies are named
    // noise- rather than damaged-.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        out.append({noise + QString::number(seed),
                    xlsdamage::flipBytes(bytes, seed * 104729 + quint32(size), 2 + seed % 6)});
    }
    // 129 copies per good book: 24 cuts, one cut a byte short, 24 duplications, 60 single-byte
    // flips and 20 noise copies.
    return out;
}

} // namespace

// Ten books; fullBook is built anew for each of its three entries. The argument to file() pairs
// with the size in the name: 2^9 = 512 and 2^12 = 4096.
QVector<CorpusFile> goodWorkbooks()
{
    return {
        {QStringLiteral("good-biff8-512.xls"), fullBook(8).file(9)},
        {QStringLiteral("good-biff8-4096.xls"), fullBook(8).file(12)},
        {QStringLiteral("good-biff5.xls"), fullBook(5).file(9)},
        {QStringLiteral("good-biff2.xls"), biff2Book()},
        {QStringLiteral("good-biff3.xls"), oldSheet(3)},
        {QStringLiteral("good-biff4.xls"), oldSheet(4)},
        {QStringLiteral("good-200-rows.xls"), twoHundredRows()},
        {QStringLiteral("good-long-strings.xls"), longStrings()},
        {QStringLiteral("good-1904.xls"), date1904Book()},
        {QStringLiteral("good-hidden-first.xls"), hiddenFirstBook()},
    };
}

QVector<CorpusFile> xlsCorpus()
{
    QVector<CorpusFile> corpus = goodWorkbooks();
    // good is taken before anything is appended, so only the ten good books are damaged, never
    // their copies.
    const int good = corpus.size();
    for (int i = 0; i < good; ++i)
        corpus += damagedCopies(corpus[i]);
    // A fresh BIFF8 book is damaged around its Workbook stream: a FAT cycle, a stream size of 1 <<
    // 30 (1,073,741,824 bytes) far past the file's end, one of 5000 bytes, and a FAT count of
    // 0x7FFFFFFF.
    const QByteArray big = fullBook(8).file(9);
    corpus.append({QStringLiteral("damaged-fat-cycle.xls"),
                   xlsdamage::fatCycle(big, QStringLiteral("Workbook"))});
    corpus.append({QStringLiteral("damaged-size-past-file.xls"),
                   xlsdamage::streamSize(big, QStringLiteral("Workbook"), 1u << 30)});
    corpus.append({QStringLiteral("damaged-size-short.xls"),
                   xlsdamage::streamSize(big, QStringLiteral("Workbook"), 5000)});
    corpus.append({QStringLiteral("damaged-fat-count.xls"), xlsdamage::fatCount(big, 0x7FFFFFFF)});
    // 10 good books + 10 × 129 copies + 4 = 1304 entries.
    return corpus;
}

QByteArray oneSharedStringBook()
{
    // One blank plus 15,999 copies of one CJK character makes 16,000 characters. The same text
    // goes into both cells of each of 35,000 rows.
    const QString text = u' ' + QString(15999, QChar(0x8D27));
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("车辆"));
    for (int row = 0; row < 35000; ++row) {
        book.sharedLabel(row, 0, text);
        book.sharedLabel(row, 1, text);
    }
    return book.file();
}
