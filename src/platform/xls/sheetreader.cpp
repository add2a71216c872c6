#include "platform/xls/sheetreader.h"

#include "platform/xls/biffrecords.h"
#include "platform/xls/numberformat.h"

#include <QHash>
#include <QStringDecoder>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace xls {

namespace {

// The kinds of substream a BOF opens.
enum SubstreamType : quint16 {
    GlobalsType = 0x0005,
    ModuleType = 0x0006,
    WorksheetType = 0x0010, // also a dialog sheet
    ChartType = 0x0020,
    MacroType = 0x0040,
};

bool isBof(quint16 id)
{
    return id == Bof2 || id == Bof3 || id == Bof4 || id == Bof5;
}

// One substream of the stream: a BOF, its records, and the EOF that closes it.
struct Substream
{
    qsizetype begin = 0;
    quint16 bofId = 0;
    quint16 type = 0;
    bool dialog = false; // a worksheet's options mark it as a dialog sheet
};

// The stream's substreams, from a walk over every record: each lies whole inside the stream, none
// is numbered 0 (but BIFF2's DIMENSIONS), every BOF is closed by an EOF without data, substreams
// follow each other without a gap, and after the last one come only zero bytes (some writers pad a
// short stream). Anything else is damage: a zeroed sector or a wrong record length shows here.
std::vector<Substream> substreamsOf(Bytes stream)
{
    std::vector<Substream> found;
    int depth = 0;
    qsizetype at = 0;
    while (at < stream.size()) {
        const quint16 id = stream.u16(at);
        const quint16 length = stream.u16(at + 2);
        if (id == 0 && depth == 0 && !found.empty()) {
            const char *rest = stream.data() + at;
            if (std::any_of(rest, stream.data() + stream.size(), [](char c) { return c != 0; }))
                refuseDamaged();
            break;
        }
        const Bytes data = stream.mid(at + 4, length);
        const bool dimensions2
            = id == Dimensions2 && depth > 0 && found.front().bofId == Bof2 && length == 8;
        if (id == 0 && !dimensions2)
            refuseDamaged();
        if (isBof(id)) {
            if (!found.empty() && id != found.front().bofId)
                refuseDamaged();
            if (depth++ == 0)
                found.push_back({at, id, data.u16(2), false});
        } else if (depth == 0) {
            refuseDamaged();
        } else if (id == Eof) {
            if (length != 0)
                refuseDamaged();
            --depth;
        } else if (id == WsBool && depth == 1) {
            found.back().dialog = data.u8(0) & 0x10;
        }
        at += 4 + length;
    }
    if (depth != 0 || found.empty())
        refuseDamaged();
    return found;
}

// One record with the CONTINUE records that follow it.
struct Record
{
    quint16 id = 0;
    Bytes data;
    QVector<Bytes> continues;
};

// Reads the records of a stream whose structure substreamsOf() has checked.
class RecordCursor
{
public:
    RecordCursor(Bytes stream, qsizetype at)
        : m_stream(stream)
        , m_at(at)
    {
    }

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

// Reads across a record and its CONTINUE records, as shared strings and long texts are stored.
// At a CONTINUE boundary inside a BIFF8 string's characters a new option byte says whether the
// characters go on in one or two bytes each; 8-bit text goes on as it is.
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
    // `count` bytes: a view of the record where they lie in one piece, else joined in *joined.
    Bytes bytes(qsizetype count, QByteArray *joined)
    {
        if (m_at + count <= current().size()) {
            const Bytes view = current().mid(m_at, count);
            m_at += count;
            return view;
        }
        joined->clear();
        while (joined->size() < count) {
            while (m_at >= current().size())
                nextPiece();
            const qsizetype take = qMin(count - joined->size(), current().size() - m_at);
            joined->append(current().data() + m_at, take);
            m_at += take;
        }
        return Bytes(*joined);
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
    // A record read to its last byte: anything left over, or missing, means the record is not
    // the kind it claims to be.
    void expectEnd()
    {
        while (m_at >= current().size() && m_piece + 1 < m_pieces.size()) {
            ++m_piece;
            m_at = 0;
        }
        if (m_at != current().size())
            refuseDamaged();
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

// Zero bytes where text should be are what a zeroed part of the file leaves: no writer stores a
// run of NUL characters in a text (a single one passes, for the imports to name its cell).
const QString &checkNotZeroed(const QString &text)
{
    constexpr int longestRun = 8;
    int run = 0;
    for (const QChar c : text) {
        run = c.unicode() == 0 ? run + 1 : 0;
        if (run > longestRun)
            refuseDamaged();
    }
    return text;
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

// A sheet as the workbook's globals list it.
struct SheetEntry
{
    quint32 at = 0;
    quint8 visibility = 0; // 0 visible, 1 hidden, 2 hidden so that only a macro can show it
    quint8 type = 0;       // 0 worksheet or dialog, 1 macro sheet, 2 chart, 6 module
    Bytes name;
};

// The BOF type each kind of listed sheet opens its substream with.
quint16 substreamTypeOf(quint8 sheetType)
{
    switch (sheetType) {
    case 0:
        return WorksheetType;
    case 1:
        return MacroType;
    case 2:
        return ChartType;
    case 6:
        return ModuleType;
    default:
        refuseDamaged();
    }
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
    // Where a record is read: the workbook's globals, or a worksheet. A BIFF2-4 file, and a
    // BIFF5-8 stream of one worksheet, hold both in one substream.
    enum class Part { Globals, Cells };
    // Which BIFF versions a record is read in.
    enum Versions : quint8 { V2 = 1, V3 = 2, V4 = 4, V5 = 8, V8 = 16, V3to8 = V3 | V4 | V5 | V8 };
    struct Handler
    {
        quint16 id;
        quint8 versions;
        Part part;
        int size; // the length of the record's data where the format fixes it, else -1
        void (SheetParser::*read)(const Record &);
    };
    static const Handler handlers[];

    struct Cell
    {
        int row, column, xf;
    };

    void readSubstream(const Substream &substream, bool globals, bool cells);
    const Substream &visibleSheet(const std::vector<Substream> &substreams);
    void dispatch(const Record &record, bool globals, bool cells);
    QString sheetName(const SheetEntry &entry);

    // Globals.
    void filePass(const Record &record);
    void codePage(const Record &record);
    void dateMode(const Record &record);
    void format(const Record &record);
    void xf(const Record &record);
    void boundSheet(const Record &record);
    void sharedStrings(const Record &record);
    // Cells.
    void nextXf(const Record &record);
    void blank(const Record &record);
    void integer(const Record &record);
    void number(const Record &record);
    void rk(const Record &record);
    void mulRk(const Record &record);
    void label(const Record &record);
    void labelSst(const Record &record);
    void boolErr(const Record &record);
    void formula(const Record &record);
    void string(const Record &record);

    int cellHeader() const { return m_biff == 2 ? 7 : 6; }
    Cell cellOf(Bytes data);
    void checkXf(int xf) const;
    QString text(Pieces &pieces, int lengthBytes);
    QString eightBit(Bytes bytes);
    const NumberFormat &formatOf(int xf) const;
    void put(int row, int column, const QString &text);
    void putTrimmed(int row, int column, const QString &text);
    void putNumber(const Cell &cell, double value, bool formula);
    void touch(int column) { m_columns = qMax(m_columns, column + 1); }
    [[noreturn]] void refuseCell(
        WorkbookRefusal::Kind kind, int row, int column, bool formula, const QString &detail) const;

    Bytes m_stream;
    int m_biff = 0;
    // Those of m_biff, by record number: every number the table holds is below 0x0500.
    std::vector<const Handler *> m_handlers = std::vector<const Handler *>(0x0500, nullptr);
    quint16 m_codePage = 0;
    std::unique_ptr<QStringDecoder> m_decoder; // for m_decoderPage
    quint16 m_decoderPage = 0;
    QByteArray m_joined; // 8-bit text that went on in a CONTINUE record
    bool m_from1904 = false;
    int m_nextXf = -1; // BIFF2: the XF an IXFE record gives the next cell
    QHash<int, QString> m_formats;
    mutable QHash<int, NumberFormat> m_numberFormats; // by format, as far as the formats are read
    QVector<int> m_xfFormats;
    QVector<bool> m_styleXfs;  // XFs of cell styles, which no cell may use
    QVector<QString> m_shared; // trimmed once, shared by every cell that shows them
    std::vector<SheetEntry> m_sheets;
    int m_columns = 0;
    std::vector<std::pair<quint32, QString>> m_cells;
    // A formula whose text result is still to come in a STRING record.
    bool m_pending = false;
    int m_pendingRow = 0, m_pendingColumn = 0;
};

// Every record the reader reads, in the versions it reads it in. A record not listed here is
// passed over; one listed with a size must have exactly that much data.
const SheetParser::Handler SheetParser::handlers[] = {
    {FilePass, V2 | V3to8, Part::Globals, -1, &SheetParser::filePass},
    {CodePage, V2 | V3to8, Part::Globals, 2, &SheetParser::codePage},
    {DateMode, V2 | V3to8, Part::Globals, 2, &SheetParser::dateMode},
    {Format23, V2 | V3, Part::Globals, -1, &SheetParser::format},
    {Format, V4 | V5 | V8, Part::Globals, -1, &SheetParser::format},
    {Xf2, V2, Part::Globals, 4, &SheetParser::xf},
    {Xf3, V3, Part::Globals, 12, &SheetParser::xf},
    {Xf4, V4, Part::Globals, 12, &SheetParser::xf},
    {Xf, V5, Part::Globals, 16, &SheetParser::xf},
    {Xf, V8, Part::Globals, 20, &SheetParser::xf},
    {BoundSheet, V5 | V8, Part::Globals, -1, &SheetParser::boundSheet},
    {Sst, V8, Part::Globals, -1, &SheetParser::sharedStrings},

    {Ixfe2, V2, Part::Cells, 2, &SheetParser::nextXf},
    {Blank2, V2, Part::Cells, 7, &SheetParser::blank},
    {Blank, V3to8, Part::Cells, 6, &SheetParser::blank},
    {MulBlank, V5 | V8, Part::Cells, -1, &SheetParser::mulRk},
    {Integer2, V2, Part::Cells, 9, &SheetParser::integer},
    {Number2, V2, Part::Cells, 15, &SheetParser::number},
    {Number, V3to8, Part::Cells, 14, &SheetParser::number},
    {Rk, V3to8, Part::Cells, 10, &SheetParser::rk},
    {MulRk, V5 | V8, Part::Cells, -1, &SheetParser::mulRk},
    {Label2, V2, Part::Cells, -1, &SheetParser::label},
    {Label, V3to8, Part::Cells, -1, &SheetParser::label},
    {RString, V5 | V8, Part::Cells, -1, &SheetParser::label},
    {LabelSst, V8, Part::Cells, 10, &SheetParser::labelSst},
    {BoolErr2, V2, Part::Cells, 9, &SheetParser::boolErr},
    {BoolErr, V3to8, Part::Cells, 8, &SheetParser::boolErr},
    {Formula2, V2 | V5 | V8, Part::Cells, -1, &SheetParser::formula},
    {Formula3, V3, Part::Cells, -1, &SheetParser::formula},
    {Formula4, V4, Part::Cells, -1, &SheetParser::formula},
    {String2, V2, Part::Cells, -1, &SheetParser::string},
    {String, V3to8, Part::Cells, -1, &SheetParser::string},
};

SheetTexts SheetParser::read()
{
    const std::vector<Substream> substreams = substreamsOf(m_stream);
    const Substream &first = substreams.front();
    if (first.begin != 0)
        refuseDamaged();
    switch (first.bofId) {
    case Bof2:
        m_biff = 2;
        break;
    case Bof3:
        m_biff = 3;
        break;
    case Bof4:
        m_biff = 4;
        break;
    default:
        m_biff = m_stream.u16(4) >= 0x0600 ? 8 : 5;
        break;
    }
    const quint8 version = m_biff == 2   ? V2
                           : m_biff == 3 ? V3
                           : m_biff == 4 ? V4
                           : m_biff == 5 ? V5
                                         : V8;
    for (const Handler &handler : handlers) {
        if (handler.versions & version)
            m_handlers.at(handler.id) = &handler;
    }

    if (first.type == WorksheetType) {
        // A file of one sheet: its globals come with it.
        if (substreams.size() != 1)
            refuseDamaged();
        readSubstream(first, true, true);
    } else if (m_biff >= 5 && first.type == GlobalsType) {
        readSubstream(first, true, false);
        readSubstream(visibleSheet(substreams), false, true);
    } else {
        refuse(WorkbookRefusal::Kind::NoWorksheet);
    }
    if (m_pending)
        refuseCell(WorkbookRefusal::Kind::UnreadableCell,
                   m_pendingRow,
                   m_pendingColumn,
                   true,
                   QStringLiteral("公式的文字结果缺失"));

    // A later record of the same cell wins, as a spreadsheet program would leave it. Writers
    // store the cells row by row, so most sheets need no sorting.
    const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), byKey))
        std::stable_sort(m_cells.begin(), m_cells.end(), byKey);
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

// The first worksheet in the order the workbook lists its sheets (the order of the tabs) that is
// neither hidden nor a dialog sheet. Every sheet the globals list must be a substream of the
// stream and every substream a listed sheet, of the kind the list says.
const Substream &SheetParser::visibleSheet(const std::vector<Substream> &substreams)
{
    if (m_sheets.size() != substreams.size() - 1)
        refuseDamaged();
    QStringList hidden;
    const Substream *visible = nullptr;
    for (const SheetEntry &entry : m_sheets) {
        const auto found = std::lower_bound(
            substreams.begin() + 1,
            substreams.end(),
            qsizetype(entry.at),
            [](const Substream &substream, qsizetype at) { return substream.begin < at; });
        if (found == substreams.end() || found->begin != qsizetype(entry.at)
            || found->type != substreamTypeOf(entry.type) || entry.visibility > 2)
            refuseDamaged();
        if (found->type != WorksheetType || found->dialog)
            continue;
        if (entry.visibility != 0)
            hidden << sheetName(entry);
        else if (!visible)
            visible = &*found;
    }
    // Two entries naming one substream leave another unnamed.
    std::vector<quint32> starts;
    starts.reserve(m_sheets.size());
    for (const SheetEntry &entry : m_sheets)
        starts.push_back(entry.at);
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        refuseDamaged();
    if (visible)
        return *visible;
    if (!hidden.isEmpty())
        refuse(WorkbookRefusal::Kind::AllSheetsHidden, hidden.join(QStringLiteral("、")));
    refuse(WorkbookRefusal::Kind::NoWorksheet);
}

QString SheetParser::sheetName(const SheetEntry &entry)
{
    Pieces name(entry.name);
    const QString text
        = m_biff == 8 ? name.unicodeString(1) : eightBit(name.bytes(name.u8(), &m_joined));
    name.expectEnd();
    return text;
}

void SheetParser::readSubstream(const Substream &substream, bool globals, bool cells)
{
    RecordCursor cursor(m_stream, substream.begin);
    cursor.next();  // BOF
    int nested = 0; // charts and other substreams inside a sheet
    for (;;) {
        const Record record = cursor.next();
        if (isBof(record.id)) {
            if (!cells)
                refuseDamaged();
            ++nested;
            continue;
        }
        if (record.id == Eof) {
            if (nested == 0)
                return;
            --nested;
            continue;
        }
        if (nested == 0)
            dispatch(record, globals, cells);
    }
}

void SheetParser::dispatch(const Record &record, bool globals, bool cells)
{
    // Only the shared-formula, array and table records of the formula may come before the
    // STRING record that carries its text result.
    if (m_pending && record.id != SharedFormula && record.id != Array && record.id != Array2
        && record.id != Table && record.id != Table2
        && record.id != (m_biff == 2 ? String2 : String))
        refuseCell(WorkbookRefusal::Kind::UnreadableCell,
                   m_pendingRow,
                   m_pendingColumn,
                   true,
                   QStringLiteral("公式的文字结果缺失"));
    const Handler *handler = record.id < m_handlers.size() ? m_handlers[record.id] : nullptr;
    if (!handler || (handler->part == Part::Globals ? !globals : !cells))
        return;
    if (handler->size >= 0 && (record.data.size() != handler->size || !record.continues.isEmpty()))
        refuseDamaged();
    (this->*handler->read)(record);
}

// --- globals ----------------------------------------------------------------------------------

void SheetParser::filePass(const Record &)
{
    refuse(WorkbookRefusal::Kind::PasswordProtected);
}

void SheetParser::codePage(const Record &record)
{
    m_codePage = record.data.u16(0);
}

void SheetParser::dateMode(const Record &record)
{
    const quint16 mode = record.data.u16(0);
    if (mode > 1)
        refuseDamaged();
    m_from1904 = mode == 1;
}

// BIFF2-4 number their formats in file order, built-in ones included; BIFF5-8 give each its
// index. BIFF4 stores two unused bytes before the text.
void SheetParser::format(const Record &record)
{
    m_numberFormats.clear();
    Pieces data(record);
    const int index = m_biff >= 4 ? data.u16() : 0;
    if (m_biff == 8)
        m_formats.insert(index, text(data, 2));
    else
        m_formats.insert(m_biff >= 5 ? index : int(m_formats.size()), text(data, 1));
    data.expectEnd();
}

void SheetParser::xf(const Record &record)
{
    const Bytes data = record.data;
    if (m_biff == 2) {
        m_xfFormats.append(data.u8(2) & 0x3F);
        m_styleXfs.append(false);
    } else if (m_biff <= 4) {
        m_xfFormats.append(data.u8(1));
        m_styleXfs.append(data.u8(2) & 0x04);
    } else {
        m_xfFormats.append(data.u16(2));
        m_styleXfs.append(data.u16(4) & 0x04);
    }
}

void SheetParser::boundSheet(const Record &record)
{
    const Bytes data = record.data;
    if (!record.continues.isEmpty())
        refuseDamaged();
    SheetEntry entry;
    entry.at = data.u32(0);
    entry.visibility = data.u8(4) & 0x03;
    entry.type = data.u8(5);
    entry.name = data.mid(6, data.size() - 6);
    // The name's length must be the record's, whichever sheet is read; its text is read only
    // to name a hidden sheet.
    const int width = m_biff == 8 ? ((data.u8(7) & 0x01) ? 2 : 1) : 1;
    if (data.size() != 6 + (m_biff == 8 ? 2 : 1) + data.u8(6) * width)
        refuseDamaged();
    m_sheets.push_back(entry);
}

void SheetParser::sharedStrings(const Record &record)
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
        m_shared.append(checkNotZeroed(pieces.unicodeString(2)).trimmed());
    // The table ends with its last string: bytes left over mean the strings were misread.
    pieces.expectEnd();
}

// --- cells ------------------------------------------------------------------------------------

// The row, column and format every cell record starts with. BIFF2 keeps the XF in its attribute
// bytes, where 63 means the one an IXFE record gave just before.
SheetParser::Cell SheetParser::cellOf(Bytes data)
{
    Cell cell{data.u16(0), data.u16(2), 0};
    // A sheet has 256 columns; a cell beyond them is a damaged record.
    if (cell.column > 255)
        refuseDamaged();
    if (m_biff != 2) {
        cell.xf = data.u16(4);
    } else {
        cell.xf = data.u8(4) & 0x3F;
        if (cell.xf == 63 && m_nextXf >= 0)
            cell.xf = m_nextXf;
        m_nextXf = -1;
        // Without XF records a BIFF2 cell names its number format itself.
        if (m_xfFormats.isEmpty()) {
            cell.xf = -1 - (data.u8(5) & 0x3F);
            touch(cell.column);
            return cell;
        }
    }
    checkXf(cell.xf);
    touch(cell.column);
    return cell;
}

// A cell's format that the workbook does not hold, or one that belongs to a cell style, means
// the records around it were lost.
void SheetParser::checkXf(int xf) const
{
    if (m_biff >= 5 || !m_xfFormats.isEmpty()) {
        if (xf >= m_xfFormats.size() || m_styleXfs.at(xf))
            refuseDamaged();
    }
}

void SheetParser::nextXf(const Record &record)
{
    m_nextXf = record.data.u16(0);
}

void SheetParser::blank(const Record &record)
{
    cellOf(record.data);
}

void SheetParser::integer(const Record &record)
{
    putNumber(cellOf(record.data), record.data.u16(cellHeader()), false);
}

void SheetParser::number(const Record &record)
{
    putNumber(cellOf(record.data), record.data.f64(cellHeader()), false);
}

void SheetParser::rk(const Record &record)
{
    putNumber(cellOf(record.data), rkValue(record.data.u32(6)), false);
}

// MULRK and MULBLANK: a row of cells, each its XF (and RK value), then the last column.
void SheetParser::mulRk(const Record &record)
{
    const Bytes data = record.data;
    const int width = record.id == MulRk ? 6 : 2;
    const int row = data.u16(0), first = data.u16(2);
    const qsizetype count = (data.size() - 6) / width;
    if (!record.continues.isEmpty() || data.size() < 6 + width || (data.size() - 6) % width != 0
        || data.u16(data.size() - 2) != first + count - 1 || first + count - 1 > 255)
        refuseDamaged();
    touch(int(first + count - 1));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = 4 + i * width;
        const Cell cell{row, int(first + i), data.u16(at)};
        checkXf(cell.xf);
        if (record.id == MulRk)
            putNumber(cell, rkValue(data.u32(at + 2)), false);
    }
}

// LABEL and RSTRING: the text after the cell's header, then (RSTRING) its rich-text runs. A long
// text goes on in CONTINUE records.
void SheetParser::label(const Record &record)
{
    const Cell cell = cellOf(record.data);
    Pieces data(record);
    data.skip(cellHeader());
    const QString value = text(data, m_biff == 2 ? 1 : 2);
    if (record.id == RString)
        data.skip(m_biff == 8 ? 4 * quint64(data.u16()) : 2 * quint64(data.u8()));
    data.expectEnd();
    put(cell.row, cell.column, value);
}

void SheetParser::labelSst(const Record &record)
{
    const Cell cell = cellOf(record.data);
    const quint32 index = record.data.u32(6);
    if (index >= quint32(m_shared.size()))
        refuseDamaged();
    putTrimmed(cell.row, cell.column, m_shared.at(int(index)));
}

void SheetParser::boolErr(const Record &record)
{
    const Cell cell = cellOf(record.data);
    const quint8 value = record.data.u8(cellHeader());
    const quint8 isError = record.data.u8(cellHeader() + 1);
    if (isError == 1)
        refuseCell(
            WorkbookRefusal::Kind::ErrorValue, cell.row, cell.column, false, errorText(value));
    if (isError > 1 || value > 1)
        refuseDamaged();
    putTrimmed(cell.row, cell.column, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A formula's stored result: a number, or in its last two bytes 0xFFFF and in its first what
// else (0 a text in the STRING record that follows, 1 a logical value, 2 an error, 3 empty).
void SheetParser::formula(const Record &record)
{
    const Bytes data = record.data;
    const Cell cell = cellOf(data);
    // After the result come options and the count of the formula's bytes, which must be there.
    const qsizetype tokensAt = m_biff == 2 ? 17 : m_biff <= 4 ? 18 : 22;
    const int tokens = m_biff == 2 ? data.u8(tokensAt - 1) : data.u16(tokensAt - 2);
    if (!record.continues.isEmpty() || data.size() < tokensAt + tokens)
        refuseDamaged();
    const Bytes result = data.mid(cellHeader(), 8);
    if (result.u16(6) != 0xFFFF)
        return putNumber(cell, result.f64(0), true);
    switch (result.u8(0)) {
    case 0:
        m_pending = true;
        m_pendingRow = cell.row;
        m_pendingColumn = cell.column;
        return;
    case 1:
        if (result.u8(2) > 1)
            refuseDamaged();
        return putTrimmed(
            cell.row, cell.column, result.u8(2) ? QStringLiteral("1") : QStringLiteral("0"));
    case 2:
        refuseCell(WorkbookRefusal::Kind::ErrorValue,
                   cell.row,
                   cell.column,
                   true,
                   errorText(result.u8(2)));
    case 3:
        return put(cell.row, cell.column, QString());
    default:
        refuseDamaged();
    }
}

void SheetParser::string(const Record &record)
{
    if (!m_pending)
        refuseDamaged();
    m_pending = false;
    Pieces data(record);
    put(m_pendingRow, m_pendingColumn, text(data, m_biff == 2 ? 1 : 2));
    data.expectEnd();
}

// --- values -----------------------------------------------------------------------------------

// A text with its length in one or two bytes: BIFF8's own strings, 8-bit text in the workbook's
// code page before it.
QString SheetParser::text(Pieces &pieces, int lengthBytes)
{
    if (m_biff == 8)
        return checkNotZeroed(pieces.unicodeString(lengthBytes));
    const int length = lengthBytes == 1 ? pieces.u8() : pieces.u16();
    return checkNotZeroed(eightBit(pieces.bytes(length, &m_joined)));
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

const NumberFormat &SheetParser::formatOf(int xf) const
{
    int format = 0;
    if (xf < 0)
        format = -1 - xf;
    else if (xf < m_xfFormats.size())
        format = m_xfFormats.at(xf);
    const auto known = m_numberFormats.constFind(format);
    if (known != m_numberFormats.constEnd())
        return *known;
    NumberFormat kind;
    const auto custom = m_formats.constFind(format);
    // BIFF2-4 number their formats in file order, built-in ones included.
    if (custom != m_formats.constEnd())
        kind = NumberFormat::custom(*custom);
    else if (m_biff >= 5 && format >= 164)
        refuseDamaged(); // a format of the workbook's own that it does not hold
    else if (m_biff >= 5)
        kind = NumberFormat::builtIn(format);
    return *m_numberFormats.insert(format, kind);
}

void SheetParser::put(int row, int column, const QString &text)
{
    m_cells.emplace_back(quint32(row) << 16 | quint32(column), text.trimmed());
}

// A text trimmed already keeps sharing its characters with every other cell that shows it.
void SheetParser::putTrimmed(int row, int column, const QString &text)
{
    m_cells.emplace_back(quint32(row) << 16 | quint32(column), text);
}

void SheetParser::putNumber(const Cell &cell, double value, bool formula)
{
    if (!std::isfinite(value))
        refuseCell(WorkbookRefusal::Kind::UnreadableCell,
                   cell.row,
                   cell.column,
                   formula,
                   QStringLiteral("数值无效"));
    putTrimmed(cell.row, cell.column, formatOf(cell.xf).text(value, m_from1904));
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

SheetTexts readVisibleSheet(Bytes stream)
{
    return SheetParser(stream).read();
}

} // namespace xls
