#include "platform/xls/sheetreader.h"

#include "platform/text/conversions.h"
#include "platform/xls/biffrecords.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace xls {

namespace {

constexpr quint16 worksheetType = 0x0010;
constexpr quint16 globalsType = 0x0005;

// One record with the CONTINUE records that follow it.
struct Record
{
    quint16 id = 0;
    Bytes data;
    QVector<Bytes> continues;
};

class RecordCursor
{
public:
    RecordCursor(Bytes stream, qsizetype at)
        : m_stream(stream)
        , m_at(at)
    {
    }

    // The next record; a stream that ends before its EOF or a record running past the stream
    // refuses the file.
    Record next()
    {
        Record record = one();
        while (m_stream.has(m_at, 2) && m_stream.u16(m_at) == Continue)
            record.continues.append(one().data);
        return record;
    }

private:
    Record one()
    {
        Record record;
        record.id = m_stream.u16(m_at);
        const quint16 length = m_stream.u16(m_at + 2);
        record.data = m_stream.mid(m_at + 4, length);
        m_at += 4 + length;
        return record;
    }

    Bytes m_stream;
    qsizetype m_at;
};

// Reads across a record and its CONTINUE records, as shared strings and long formula results
// are stored. At a CONTINUE boundary inside a string's characters a new option byte says
// whether the characters go on in one or two bytes each.
class Pieces
{
public:
    explicit Pieces(const Record &record)
        : m_pieces{record.data}
    {
        m_pieces += record.continues;
    }
    explicit Pieces(Bytes data)
        : m_pieces{data}
    {
    }

    quint8 u8()
    {
        while (m_at >= current().size())
            nextPiece();
        return current().u8(m_at++);
    }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    void skip(quint64 count)
    {
        while (count > 0) {
            while (m_at >= current().size())
                nextPiece();
            const quint64 take = qMin<quint64>(count, quint64(current().size() - m_at));
            m_at += qsizetype(take);
            count -= take;
        }
    }
    QString characters(int count, bool compressed)
    {
        QString text(count, Qt::Uninitialized);
        QChar *out = text.data();
        for (int i = 0; i < count; ++i) {
            if (m_at >= current().size()) {
                nextPiece();
                compressed = !(current().u8(m_at++) & 1);
            }
            if (compressed) {
                out[i] = QChar(current().u8(m_at));
                m_at += 1;
            } else {
                out[i] = QChar(current().u16(m_at));
                m_at += 2;
            }
        }
        return text;
    }
    // A BIFF8 string: its length in one or two bytes, options, then the characters; rich-text
    // runs and phonetic data after them are skipped.
    QString unicodeString(int lengthBytes)
    {
        const int count = lengthBytes == 1 ? u8() : u16();
        const quint8 options = u8();
        const quint16 runs = (options & 0x08) ? u16() : 0;
        const quint32 extra = (options & 0x04) ? u32() : 0;
        QString text = characters(count, !(options & 0x01));
        skip(quint64(runs) * 4 + extra);
        // Half a surrogate pair is no character: the bytes are not the text they claim to be.
        if (!text.isValidUtf16())
            refuse(WorkbookRefusal::Kind::TextEncoding);
        return text;
    }

private:
    const Bytes &current() const { return m_pieces[m_piece]; }
    void nextPiece()
    {
        if (m_piece + 1 >= m_pieces.size())
            refuseDamaged();
        ++m_piece;
        m_at = 0;
    }

    QVector<Bytes> m_pieces;
    int m_piece = 0;
    qsizetype m_at = 0;
};

enum class NumberKind { Plain, Date, DateTime, Time };

NumberKind builtInKind(int format)
{
    if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || format == 36
        || (format >= 50 && format <= 54) || format == 57 || format == 58)
        return NumberKind::Date;
    if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || format == 55
        || format == 56 || (format >= 45 && format <= 47))
        return NumberKind::Time;
    if (format == 22)
        return NumberKind::DateTime;
    return NumberKind::Plain;
}

// What a number format shows a number as: the date and time letters that remain once quoted
// text, escaped characters, colours, conditions and AM/PM markers are taken out.
NumberKind customKind(const QString &format)
{
    if (format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return NumberKind::Plain;
    bool date = false, time = false, month = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i).toLower();
        if (c == u';')
            break; // the first section speaks for the positive numbers
        if (c == u'"') {
            while (++i < format.size() && format.at(i) != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int close = format.indexOf(u']', i);
            const QString inside = format.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty()
                && std::all_of(
                    inside.begin(), inside.end(), [&](QChar x) { return x == inside.at(0); })
                && (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's'))
                time = true; // elapsed hours, minutes or seconds
            i = close < 0 ? format.size() : close;
        } else if (QStringView(format).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            i += 4;
        } else if (QStringView(format).mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            i += 2;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // "m" is the minute next to hours or seconds, and the month otherwise.
    if (month && !time)
        date = true;
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Plain;
}

double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        // The high 30 bits of a double; its low bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// An error value as a spreadsheet shows it; a code no spreadsheet writes is damage.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        refuseDamaged();
    }
}

// The text a date or time shows, or a null string when the number is no date a sheet can show.
QString dateText(double value, NumberKind kind, bool from1904)
{
    if (!(value >= 0) || value >= 2958466)
        return QString();
    const qint64 seconds = qint64(std::llround(value * 86400.0));
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    if (kind == NumberKind::Time)
        return time.toString(QStringLiteral("HH:mm:ss"));
    QDate date;
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 1 && days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days > 60)
        date = QDate(1899, 12, 30).addDays(days);
    // Day 0 of 1900 and its 29 February are days no calendar has.
    if (!date.isValid())
        return QString();
    if (kind == NumberKind::Date)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' '
           + time.toString(QStringLiteral("HH:mm:ss"));
}

class SheetParser
{
public:
    explicit SheetParser(Bytes stream)
        : m_stream(stream)
    {
    }
    SheetTexts read();

private:
    void readGlobals(qsizetype at);
    void readSheet(qsizetype at);
    void handleGlobal(const Record &record);
    void handleCell(const Record &record);
    void readSharedStrings(const Record &record);
    void readFormula(const Record &record, int row, int column, int xf, qsizetype at);

    int cellHeader() const { return m_biff == 2 ? 7 : 6; }
    int xfOf(Bytes data);
    void checkXf(int xf) const;
    QString eightBit(Bytes bytes);
    QString numberText(double value, int xf) const;
    NumberKind kindOf(int xf) const;
    void put(int row, int column, const QString &text);
    void putNumber(int row, int column, int xf, double value);
    void touch(int column) { m_columns = qMax(m_columns, column + 1); }
    // A sheet has 256 columns; a cell beyond them is a damaged record.
    static void checkColumn(int column)
    {
        if (column > 255)
            refuseDamaged();
    }
    [[noreturn]] void refuseCell(WorkbookRefusal::Kind kind,
                                 int row,
                                 int column,
                                 bool formula,
                                 const QString &detail = QString()) const;

    Bytes m_stream;
    int m_biff = 0;
    quint16 m_codePage = 0;
    std::unique_ptr<QStringDecoder> m_decoder; // for m_decoderPage
    quint16 m_decoderPage = 0;
    bool m_from1904 = false;
    int m_nextXf = -1; // BIFF2: the XF an IXFE record gives the next cell
    QHash<int, QString> m_formats;
    mutable QHash<int, NumberKind> m_kinds; // by format, as far as the formats are read
    QVector<int> m_xfFormats;
    QVector<QString> m_shared;
    qint64 m_sheetAt = -1;
    bool m_sheetOnly = false; // a stream of one sheet, without workbook globals
    int m_columns = 0;
    std::vector<std::pair<quint32, QString>> m_cells;
    // A formula whose text result is still to come in a STRING record.
    bool m_pending = false;
    int m_pendingRow = 0, m_pendingColumn = 0;
};

SheetTexts SheetParser::read()
{
    RecordCursor cursor(m_stream, 0);
    const Record bof = cursor.next();
    const quint16 type = bof.data.u16(2);
    switch (bof.id) {
    case Bof2:
        m_biff = 2;
        break;
    case Bof3:
        m_biff = 3;
        break;
    case Bof4:
        m_biff = 4;
        break;
    case Bof5:
        m_biff = bof.data.u16(0) >= 0x0600 ? 8 : 5;
        break;
    default:
        refuseDamaged();
    }
    if (type == worksheetType) {
        m_sheetOnly = true;
        readSheet(0);
    } else if (bof.id == Bof5 && type == globalsType) {
        readGlobals(0);
        if (m_sheetAt < 0)
            refuse(WorkbookRefusal::Kind::NoWorksheet);
        readSheet(m_sheetAt);
    } else {
        refuse(WorkbookRefusal::Kind::NoWorksheet);
    }

    // A later record of the same cell wins, as a spreadsheet program would leave it.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    SheetTexts texts;
    texts.columns = m_columns;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (i + 1 < m_cells.size() && m_cells[i + 1].first == m_cells[i].first)
            continue;
        if (m_cells[i].second.isEmpty())
            continue;
        texts.rows = qMax(texts.rows, int(m_cells[i].first >> 16) + 1);
        texts.cells.push_back(std::move(m_cells[i]));
    }
    return texts;
}

void SheetParser::readGlobals(qsizetype at)
{
    RecordCursor cursor(m_stream, at);
    cursor.next(); // BOF
    for (;;) {
        const Record record = cursor.next();
        if (record.id == Eof)
            return;
        if (record.id == Bof2 || record.id == Bof3 || record.id == Bof4 || record.id == Bof5)
            refuseDamaged();
        handleGlobal(record);
    }
}

void SheetParser::readSheet(qsizetype at)
{
    RecordCursor cursor(m_stream, at);
    const Record bof = cursor.next();
    if (bof.id
            != (m_biff == 2   ? Bof2
                : m_biff == 3 ? Bof3
                : m_biff == 4 ? Bof4
                              : Bof5)
        || bof.data.u16(2) != worksheetType)
        refuseDamaged();
    int nested = 0; // charts and other substreams inside the sheet
    for (;;) {
        const Record record = cursor.next();
        if (record.id == Bof2 || record.id == Bof3 || record.id == Bof4 || record.id == Bof5) {
            ++nested;
            continue;
        }
        if (record.id == Eof) {
            if (nested == 0)
                break;
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        if (m_pending && record.id != SharedFormula && record.id != Array && record.id != Array2
            && record.id != Table && record.id != Table2
            && record.id != (m_biff == 2 ? String2 : String))
            refuseCell(WorkbookRefusal::Kind::UnreadableCell,
                       m_pendingRow,
                       m_pendingColumn,
                       true,
                       QStringLiteral("公式的文字结果缺失"));
        if (m_sheetOnly)
            handleGlobal(record);
        handleCell(record);
    }
    if (m_pending)
        refuseCell(WorkbookRefusal::Kind::UnreadableCell,
                   m_pendingRow,
                   m_pendingColumn,
                   true,
                   QStringLiteral("公式的文字结果缺失"));
}

void SheetParser::handleGlobal(const Record &record)
{
    const Bytes data = record.data;
    switch (record.id) {
    case FilePass:
        refuse(WorkbookRefusal::Kind::PasswordProtected);
    case CodePage:
        m_codePage = data.u16(0);
        break;
    case DateMode:
        m_from1904 = data.u16(0) == 1;
        break;
    case Format23:
        m_kinds.clear();
        if (m_biff <= 3)
            m_formats.insert(m_formats.size(), eightBit(data.mid(1, data.u8(0))));
        break;
    case Format:
        m_kinds.clear();
        // BIFF4 numbers its formats in file order as BIFF2-3 do; its first two bytes are unused.
        if (m_biff == 8)
            m_formats.insert(data.u16(0), Pieces(data.mid(2, data.size() - 2)).unicodeString(2));
        else if (m_biff == 5)
            m_formats.insert(data.u16(0), eightBit(data.mid(3, data.u8(2))));
        else if (m_biff == 4)
            m_formats.insert(m_formats.size(), eightBit(data.mid(3, data.u8(2))));
        break;
    case Xf2:
        if (m_biff == 2)
            m_xfFormats.append(data.u8(2) & 0x3F);
        break;
    case Xf3:
    case Xf4:
        if (m_biff == (record.id == Xf3 ? 3 : 4))
            m_xfFormats.append(data.u8(1));
        break;
    case Xf:
        if (m_biff >= 5)
            m_xfFormats.append(data.u16(2));
        break;
    case BoundSheet:
        // The first sheet of worksheet type, in the order the workbook lists them.
        if (m_biff >= 5 && m_sheetAt < 0 && data.u8(5) == 0)
            m_sheetAt = data.u32(0);
        break;
    case Sst:
        if (m_biff == 8)
            readSharedStrings(record);
        break;
    default:
        break;
    }
}

void SheetParser::readSharedStrings(const Record &record)
{
    Pieces pieces(record);
    pieces.u32(); // references in the workbook
    const quint32 unique = pieces.u32();
    qsizetype total = record.data.size();
    for (const Bytes &piece : record.continues)
        total += piece.size();
    // Every string takes three bytes at least: a count that claims more lies.
    if (unique > quint64(total) / 3)
        refuseDamaged();
    m_shared.clear();
    m_shared.reserve(int(unique));
    for (quint32 i = 0; i < unique; ++i)
        m_shared.append(pieces.unicodeString(2));
}

int SheetParser::xfOf(Bytes data)
{
    int xf = 0;
    if (m_biff != 2) {
        xf = data.u16(4);
    } else {
        xf = data.u8(4) & 0x3F;
        if (xf == 63 && m_nextXf >= 0)
            xf = m_nextXf;
        m_nextXf = -1;
        // Without XF records a BIFF2 cell names its number format itself.
        if (m_xfFormats.isEmpty())
            return -1 - (data.u8(5) & 0x3F);
    }
    checkXf(xf);
    return xf;
}

// A cell's format that the workbook does not hold means the records around it were lost.
void SheetParser::checkXf(int xf) const
{
    if (m_biff >= 5 || !m_xfFormats.isEmpty()) {
        if (xf >= m_xfFormats.size())
            refuseDamaged();
    }
}

void SheetParser::handleCell(const Record &record)
{
    const Bytes data = record.data;
    const int header = cellHeader();
    auto cell = [&](auto &&use) {
        const int row = data.u16(0), column = data.u16(2);
        const int xf = xfOf(data);
        checkColumn(column);
        touch(column);
        use(row, column, xf);
    };
    if (m_biff == 2) {
        switch (record.id) {
        case Ixfe2:
            m_nextXf = data.u16(0);
            return;
        case Blank2:
            return cell([&](int, int, int) {});
        case Integer2:
            return cell([&](int r, int c, int xf) { putNumber(r, c, xf, data.u16(header)); });
        case Number2:
            return cell([&](int r, int c, int xf) { putNumber(r, c, xf, data.f64(header)); });
        case Label2:
            return cell([&](int r, int c, int) {
                put(r, c, eightBit(data.mid(header + 1, data.u8(header))));
            });
        case BoolErr2:
            break;
        case Formula2:
            return cell([&](int r, int c, int xf) { readFormula(record, r, c, xf, header); });
        case String2:
            if (!m_pending)
                refuseDamaged();
            m_pending = false;
            return put(m_pendingRow, m_pendingColumn, eightBit(data.mid(1, data.u8(0))));
        default:
            return;
        }
    }
    switch (record.id) {
    case BoolErr2:
    case BoolErr:
        if ((record.id == BoolErr2) != (m_biff == 2))
            return;
        return cell([&](int r, int c, int) {
            const quint8 value = data.u8(header);
            if (data.u8(header + 1) != 0)
                refuseCell(
                    WorkbookRefusal::Kind::ErrorValue, r, c, false, errorText(data.u8(header)));
            if (value > 1)
                refuseDamaged();
            put(r, c, value ? QStringLiteral("1") : QStringLiteral("0"));
        });
    case Blank:
        return cell([&](int, int, int) {});
    case Number:
        return cell([&](int r, int c, int xf) { putNumber(r, c, xf, data.f64(header)); });
    case Rk:
        return cell([&](int r, int c, int xf) { putNumber(r, c, xf, rkValue(data.u32(6))); });
    case Label:
    case RString:
        return cell([&](int r, int c, int) {
            if (m_biff == 8)
                put(r, c, Pieces(data.mid(6, data.size() - 6)).unicodeString(2));
            else
                put(r, c, eightBit(data.mid(8, data.u16(6))));
        });
    case LabelSst:
        if (m_biff != 8)
            return;
        return cell([&](int r, int c, int) {
            const quint32 index = data.u32(6);
            if (index >= quint32(m_shared.size()))
                refuseDamaged();
            put(r, c, m_shared.at(int(index)));
        });
    case MulRk:
    case MulBlank: {
        const int width = record.id == MulRk ? 6 : 2;
        const int row = data.u16(0), first = data.u16(2);
        const qsizetype count = (data.size() - 6) / width;
        if (data.size() < 6 + width || (data.size() - 6) % width != 0
            || data.u16(data.size() - 2) != first + count - 1)
            refuseDamaged();
        checkColumn(int(first + count - 1));
        touch(int(first + count - 1));
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype at = 4 + i * width;
            checkXf(data.u16(at));
            if (record.id == MulRk)
                putNumber(row, int(first + i), data.u16(at), rkValue(data.u32(at + 2)));
        }
        return;
    }
    case Formula2:
    case Formula3:
    case Formula4:
        if (record.id != (m_biff == 3 ? Formula3 : m_biff == 4 ? Formula4 : Formula2))
            return;
        return cell([&](int r, int c, int xf) { readFormula(record, r, c, xf, header); });
    case String: {
        if (!m_pending)
            refuseDamaged();
        m_pending = false;
        if (m_biff == 8)
            return put(m_pendingRow, m_pendingColumn, Pieces(record).unicodeString(2));
        return put(m_pendingRow, m_pendingColumn, eightBit(data.mid(2, data.u16(0))));
    }
    default:
        return;
    }
}

void SheetParser::readFormula(const Record &record, int row, int column, int xf, qsizetype at)
{
    const Bytes result = record.data.mid(at, 8);
    if (result.u16(6) != 0xFFFF)
        return putNumber(row, column, xf, result.f64(0));
    switch (result.u8(0)) {
    case 0:
        m_pending = true;
        m_pendingRow = row;
        m_pendingColumn = column;
        return;
    case 1:
        if (result.u8(2) > 1)
            refuseDamaged();
        return put(row, column, result.u8(2) ? QStringLiteral("1") : QStringLiteral("0"));
    case 2:
        refuseCell(WorkbookRefusal::Kind::ErrorValue, row, column, true, errorText(result.u8(2)));
    case 3:
        return put(row, column, QString());
    default:
        refuseDamaged();
    }
}

// The encoding of 8-bit text in a code page; null for one we do not know.
QByteArray encodingOf(quint16 codePage)
{
    switch (codePage) {
    case 0:
    case 936:
        return "GBK"; // files without a code page come from Chinese programs
    case 367:
    case 1252:
    case 32769:
        return "windows-1252";
    case 1200:
        return "ISO-8859-1";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
    case 32768:
        return "macintosh";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return QByteArray();
    }
}

QString SheetParser::eightBit(Bytes bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    // ASCII reads the same in every code page; a full sheet holds mostly that.
    if (std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(data, size);
    if (!m_decoder || m_decoderPage != m_codePage) {
        const QByteArray name = encodingOf(m_codePage);
        m_decoder
            = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        m_decoderPage = m_codePage;
        if (name.isEmpty() || !m_decoder->isValid())
            m_decoder.reset();
    }
    if (!m_decoder)
        refuse(WorkbookRefusal::Kind::TextEncoding);
    m_decoder->resetState();
    const QString text = m_decoder->decode(QByteArrayView(data, size));
    if (m_decoder->hasError())
        refuse(WorkbookRefusal::Kind::TextEncoding);
    return text;
}

NumberKind SheetParser::kindOf(int xf) const
{
    int format = 0;
    if (xf < 0)
        format = -1 - xf;
    else if (xf < m_xfFormats.size())
        format = m_xfFormats.at(xf);
    const auto known = m_kinds.constFind(format);
    if (known != m_kinds.constEnd())
        return *known;
    NumberKind kind = NumberKind::Plain;
    const auto custom = m_formats.constFind(format);
    // BIFF2-4 number their formats in file order, built-in ones included.
    if (custom != m_formats.constEnd())
        kind = customKind(*custom);
    else if (m_biff >= 5 && format >= 164)
        refuseDamaged(); // a format of the workbook's own that it does not hold
    else if (m_biff >= 5)
        kind = builtInKind(format);
    m_kinds.insert(format, kind);
    return kind;
}

QString SheetParser::numberText(double value, int xf) const
{
    const NumberKind kind = kindOf(xf);
    if (kind != NumberKind::Plain) {
        const QString date = dateText(value, kind, m_from1904);
        if (!date.isNull())
            return date;
    }
    return floatToText(value);
}

void SheetParser::put(int row, int column, const QString &text)
{
    m_cells.emplace_back(quint32(row) << 16 | quint32(column), text.trimmed());
}

void SheetParser::putNumber(int row, int column, int xf, double value)
{
    if (!std::isfinite(value))
        refuseCell(
            WorkbookRefusal::Kind::UnreadableCell, row, column, false, QStringLiteral("数值无效"));
    put(row, column, numberText(value, xf));
}

void SheetParser::refuseCell(
    WorkbookRefusal::Kind kind, int row, int column, bool formula, const QString &detail) const
{
    WorkbookRefusal refusal;
    refusal.kind = kind;
    refusal.formula = formula;
    refusal.row = row;
    refusal.column = column;
    refusal.detail = detail;
    throw refusal;
}

} // namespace

void refuse(WorkbookRefusal::Kind kind, const QString &detail)
{
    WorkbookRefusal refusal;
    refusal.kind = kind;
    refusal.detail = detail;
    throw refusal;
}

void refuseDamaged()
{
    refuse(WorkbookRefusal::Kind::Damaged);
}

double Bytes::f64(qsizetype at) const
{
    need(at, 8);
    const quint64 bits = qFromLittleEndian<quint64>(m_data + at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

SheetTexts readFirstSheet(Bytes stream)
{
    return SheetParser(stream).read();
}

} // namespace xls
