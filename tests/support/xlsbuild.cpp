/*
 * Produces spreadsheet files byte by byte for reader tests. XlsBuilder's cell methods append BIFF
 * records to the last sheet; stream() then joins a globals block (BIFF5/8) with each sheet's BOF,
 * cells and closing record, and file() wraps BIFF5/8 streams in a compound file from compoundFile.
 * compoundFile stores big streams in whole sectors and packs small ones into a mini stream of
 * 64-byte sectors, then appends the directory, FAT and any DIFAT sectors behind a header. Long
 * text and the shared-string table are cut into a first record plus CONTINUE records at a byte
 * limit. The xlsdamage functions return a copy of a finished file or stream with one defect,
 * finding structures by reading the header, FAT and directory back.
 */
#include "support/xlsbuild.h"

#include "platform/text/gbk.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Chain and sector marks as used below: a chain's last entry, an unused entry, and the entries of
// sectors that hold the FAT or the DIFAT.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 fatMark = 0xFFFFFFFD;
constexpr quint32 difatMark = 0xFFFFFFFC;
// Count of XF records every book starts with; addXf's first index is therefore 16.
constexpr int styleXfs = 16;

// Appends sizeof(T) bytes, least significant first.
template<typename T>
void put(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof raw);
}

// Overwrites sizeof(T) bytes in place; at + sizeof(T) must lie within the array.
template<typename T>
void set(QByteArray &bytes, int at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Reads sizeof(T) little-endian bytes at `at`; the bytes must be there.
template<typename T>
T get(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// The double's IEEE bits copied into an integer so put can write them; 1.0 gives 00 00 00 00 00 00
// F0 3F.
QByteArray doubleBytes(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes;
    put(bytes, bits);
    return bytes;
}

// True when every character is below U+0100, so one byte each holds it; an empty text fits.
bool fitsLatin1(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Moves as many characters from the front of `rest` to `out` as fit below `limit` bytes, in one
// byte each (compressed) or two.
void appendCharacters(QByteArray &out, QString &rest, bool compressed, int limit)
{
    // Room left divided by bytes per character: limit 8224, out at 8220 bytes and two bytes each
    // gives 2 characters.
    const int fit = qMin(int(rest.size()), (limit - int(out.size())) / (compressed ? 1 : 2));
    for (int i = 0; i < fit; ++i) {
        if (compressed)
            out.append(char(rest.at(i).unicode()));
        else
            put(out, quint16(rest.at(i).unicode()));
    }
    // The moved characters leave `rest`, so callers loop until it is empty.
    rest.remove(0, fit);
}

} // namespace

// A record is the number and the data length, each 16-bit little-endian, then the data; number
// 0x000A with no data is 0A 00 00 00.
QByteArray biffRecord(quint16 number, const QByteArray &data)
{
    QByteArray record;
    put(record, number);
    put(record, quint16(data.size()));
    return record + data;
}

// --- compound file ------------------------------------------------------------------------

QByteArray compoundFile(const QVector<CompoundStream> &streams, int sectorShift)
{
    // Shift 9 gives 512-byte sectors, 12 gives 4096; perSector is the 32-bit FAT entries one
    // sector holds, 128 or 1024.
    const int size = 1 << sectorShift;
    const int perSector = size / 4;
    // Streams this size and up get regular sectors, smaller ones the mini stream; the header
    // records the same value.
    const int cutoff = 4096;
    // Rounds up: 513 bytes in 512-byte sectors need 2.
    auto sectorsFor = [&](qsizetype bytes) { return int((bytes + size - 1) / size); };

    // Big streams first, each in whole sectors, then the mini stream of the small ones.
    QByteArray body;
    // Sectors are appended to body in FAT order, so body's sector n is FAT entry n.
    QVector<quint32> fat;
    // Start sector per stream, endOfChain for an empty one.
    QVector<quint32> starts(streams.size(), endOfChain);
    // Reserves the next entries as one contiguous chain: with 3 entries present and 2 sectors
    // needed it adds 4 and endOfChain and returns 3; zero bytes add nothing and return endOfChain.
    auto chainOf = [&](qsizetype bytes) {
        const int count = sectorsFor(bytes);
        const quint32 first = quint32(fat.size());
        for (int i = 0; i < count; ++i)
            fat.append(i + 1 < count ? first + i + 1 : endOfChain);
        return count ? first : endOfChain;
    };
    // Called right after chainOf for the same bytes, so the sectors written are the ones just
    // reserved.
    auto appendPadded = [&](const QByteArray &bytes) {
        body += bytes;
        body += QByteArray(sectorsFor(bytes.size()) * size - bytes.size(), '\0');
    };
    QByteArray mini;
    QVector<quint32> miniFat;
    for (int i = 0; i < streams.size(); ++i) {
        const QByteArray &data = streams[i].data;
        if (data.size() >= cutoff) {
            starts[i] = chainOf(data.size());
            appendPadded(data);
        } else if (!data.isEmpty()) {
            // Mini sectors are 64 bytes: 100 bytes take 2, padded with 28 zeros.
            const int count = int((data.size() + 63) / 64);
            // The mini FAT is contiguous in the same way, indexed by mini sector.
            starts[i] = quint32(miniFat.size());
            for (int s = 0; s < count; ++s)
                miniFat.append(s + 1 < count ? starts[i] + s + 1 : endOfChain);
            mini += data + QByteArray(count * 64 - data.size(), '\0');
        }
    }
    // The mini stream, then its mini FAT, are stored as ordinary chains after the big streams; an
    // empty one reserves and writes nothing.
    const quint32 miniStart = chainOf(mini.size());
    appendPadded(mini);
    QByteArray miniFatBytes;
    for (quint32 entry : miniFat)
        put(miniFatBytes, entry);
    const quint32 miniFatStart = chainOf(miniFatBytes.size());
    appendPadded(miniFatBytes);

    // The directory: the root, then the streams chained as right siblings in name order.
    QVector<int> order(streams.size());
    // Sorted by name length, then by upper-cased name, the order the directory's sibling links
    // follow.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const QString &x = streams[a].name, &y = streams[b].name;
        return x.size() != y.size() ? x.size() < y.size() : x.toUpper() < y.toUpper();
    });
    QByteArray directory;
    // A 128-byte entry: UTF-16 name from 0, its byte length with a terminator at 64 ("Root Entry"
    // gives 22), type at 66, colour at 67, freeSector at 68, right link at 72, child at 76, start
    // at 116, size at 120.
    auto entry = [&](const QString &name,
                     quint8 type,
                     quint32 right,
                     quint32 child,
                     quint32 start,
                     quint32 bytes) {
        QByteArray e(128, '\0');
        for (int c = 0; c < name.size(); ++c)
            set(e, 2 * c, quint16(name.at(c).unicode()));
        set(e, 64, quint16(2 * name.size() + 2));
        e[66] = char(type);
        e[67] = 1; // black
        set(e, 68, freeSector);
        set(e, 72, right);
        set(e, 76, child);
        set(e, 116, start);
        set(e, 120, bytes);
        directory += e;
    };
    // Entry 0 is the root: its child is entry 1, the first stream in sorted order, and its start
    // and size describe the mini stream.
    entry(QStringLiteral("Root Entry"),
          5,
          freeSector,
          streams.isEmpty() ? freeSector : 1,
          mini.isEmpty() ? endOfChain : miniStart,
          quint32(mini.size()));
    // The i-th sorted stream is entry i+1, so its right sibling is entry i+2; the last has none.
    for (int i = 0; i < order.size(); ++i) {
        const CompoundStream &stream = streams[order[i]];
        entry(stream.name,
              2,
              i + 1 < order.size() ? quint32(i + 2) : freeSector,
              freeSector,
              starts[order[i]],
              quint32(stream.data.size()));
    }
    // Unused entries link nowhere.
    while (directory.size() % size) {
        QByteArray unused(128, '\0');
        set(unused, 68, freeSector);
        set(unused, 72, freeSector);
        set(unused, 76, freeSector);
        directory += unused;
    }
    const quint32 directoryStart = chainOf(directory.size());
    appendPadded(directory);

    // The FAT and DIFAT sectors describe themselves as well: grow them until they fit.
    const int used = fat.size();
    // The FAT covers its own sectors and the DIFAT's, which changes how many it needs, so this
    // repeats until stable: 512-byte sectors with 200 used go 1 → (200+1+127)/128 = 2 →
    // (200+2+127)/128 = 2, no DIFAT.
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        const int needFat = (used + fatSectors + difatSectors + perSector - 1) / perSector;
        // The header lists 109 FAT sectors; each DIFAT sector lists perSector−1 more and spends
        // its last slot on the next DIFAT sector.
        const int needDifat = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // FAT sectors follow every sector used so far, DIFAT sectors after them, each entry carrying
    // its mark.
    const quint32 fatStart = quint32(used);
    for (int i = 0; i < fatSectors; ++i)
        fat.append(fatMark);
    const quint32 difatStart = quint32(fat.size());
    for (int i = 0; i < difatSectors; ++i)
        fat.append(difatMark);
    while (fat.size() % perSector)
        fat.append(freeSector);
    // body holds exactly `used` sectors here, so the FAT lands at sector fatStart.
    for (quint32 e : fat)
        put(body, e);
    QByteArray difat;
    // DIFAT sector d lists FAT sectors from 109 + d·(perSector−1), free past fatSectors, and ends
    // with the next DIFAT sector or endOfChain.
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < perSector - 1; ++i) {
            const int index = 109 + d * (perSector - 1) + i;
            put(difat, index < fatSectors ? fatStart + index : freeSector);
        }
        put(difat, d + 1 < difatSectors ? difatStart + d + 1 : endOfChain);
    }
    body += difat;

    // The header records the FAT sector count, directory start, cutoff, mini FAT start and length,
    // DIFAT start and count, and the first 109 FAT sectors.
    QByteArray header(512, '\0');
    // Fixed signature every compound file opens with.
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    set(header, 0x18, quint16(0x3E));
    set(header, 0x1A, quint16(sectorShift == 12 ? 4 : 3));
    set(header, 0x1C, quint16(0xFFFE));
    set(header, 0x1E, quint16(sectorShift));
    set(header, 0x20, quint16(6));
    set(header, 0x28, quint32(sectorShift == 12 ? sectorsFor(directory.size()) : 0));
    set(header, 0x2C, quint32(fatSectors));
    set(header, 0x30, directoryStart);
    set(header, 0x38, quint32(cutoff));
    set(header, 0x3C, miniFat.isEmpty() ? endOfChain : miniFatStart);
    set(header, 0x40, quint32(sectorsFor(miniFatBytes.size())));
    set(header, 0x44, difatSectors ? difatStart : endOfChain);
    set(header, 0x48, quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        set(header, 0x4C + 4 * i, i < fatSectors ? fatStart + i : freeSector);
    // Padding the header to a whole sector keeps sector n at offset (n+1)·size for 4096-byte
    // sectors as well.
    header += QByteArray(size - 512, '\0');
    return header + body;
}

// --- workbooks ----------------------------------------------------------------------------

XlsBuilder::XlsBuilder(int biff)
    : m_biff(biff)
{
    // Written by globals ahead of any XF added later.
    for (int i = 0; i < styleXfs; ++i)
        m_xfs.append(0);
}

// Returns the index cells and addXf refer to; the second format added to a BIFF8 book gets 165.
int XlsBuilder::addFormat(const QString &format)
{
    // BIFF2-4 number their formats in file order, after the "General" the builder writes first.
    const int index = m_biff <= 4 ? 1 + m_formats.size() : 164 + m_formats.size();
    m_formats.append({index, format});
    return index;
}

// Returns the new XF's index, 16 on the first call.
int XlsBuilder::addXf(int format)
{
    m_xfs.append(format);
    return m_xfs.size() - 1;
}

void XlsBuilder::addSheet(const QString &name, int type, int visibility)
{
    m_sheets.append({name, type, visibility, {}});
}

// Cells before any addSheet create a default worksheet, so one-sheet tests need no addSheet.
void XlsBuilder::add(quint16 number, const QByteArray &data)
{
    if (m_sheets.isEmpty())
        addSheet(QStringLiteral("Sheet1"));
    m_sheets.last().cells += biffRecord(number, data);
}

// A raw record for the current sheet, added as cells are.
void XlsBuilder::record(quint16 number, const QByteArray &data)
{
    add(number, data);
}

// Row, column and the cell's format: BIFF2 keeps the number format itself in its three
// attribute bytes (there are no XF records), later versions an XF index.
QByteArray XlsBuilder::cellHead(int row, int column, int xf) const
{
    QByteArray head;
    put(head, quint16(row));
    put(head, quint16(column));
    // BIFF2: the format index kept to six bits, between zero bytes.
    if (m_biff == 2) {
        head.append('\0');
        head.append(char(xf & 0x3F));
        head.append('\0');
    } else {
        // XF 0 is written as 15, the first of the starting XFs that globals gives 0x0001 instead
        // of 0xFFF5.
        put(head, quint16(xf ? xf : 15));
    }
    return head;
}

// The count is of GBK bytes, not characters: two Chinese characters give 4.
QByteArray XlsBuilder::text8(const QString &text, int lengthBytes) const
{
    const QByteArray bytes = encodeGbk(text);
    QByteArray out;
    if (lengthBytes == 1)
        out.append(char(bytes.size()));
    else
        put(out, quint16(bytes.size()));
    return out + bytes;
}

// Character count, an option byte (0 for one byte per character, 1 for two), then the characters:
// "Arial" with a 1-byte count is 05 00 and the five letters.
QByteArray XlsBuilder::text16(const QString &text, int lengthBytes) const
{
    QByteArray out;
    if (lengthBytes == 1)
        out.append(char(text.size()));
    else
        put(out, quint16(text.size()));
    const bool compressed = fitsLatin1(text);
    out.append(char(compressed ? 0 : 1));
    for (QChar c : text) {
        if (compressed)
            out.append(char(c.unicode()));
        else
            put(out, quint16(c.unicode()));
    }
    return out;
}

void XlsBuilder::number(int row, int column, double value, int xf)
{
    // BIFF2 uses its own record number; the data is the cell head and 8 bytes of double.
    add(m_biff == 2 ? 0x0003 : 0x0203, cellHead(row, column, xf) + doubleBytes(value));
}

void XlsBuilder::integer(int row, int column, quint16 value)
{
    // Takes cellHead's BIFF2 layout, so it belongs in BIFF2 books only.
    QByteArray data = cellHead(row, column, 0);
    put(data, value);
    add(0x0002, data);
}

// The rk is stored as given; rkInteger builds one from a whole number.
void XlsBuilder::rk(int row, int column, quint32 rk, int xf)
{
    QByteArray data = cellHead(row, column, xf);
    put(data, rk);
    add(0x027E, data);
}

// One record for a run on a row: first column, an XF and rk per cell, then the last column; three
// values from column 2 end with 4.
void XlsBuilder::mulRk(int row, int firstColumn, const QVector<quint32> &rks, int xf)
{
    QByteArray data;
    put(data, quint16(row));
    put(data, quint16(firstColumn));
    for (quint32 rk : rks) {
        put(data, quint16(xf ? xf : 15));
        put(data, rk);
    }
    put(data, quint16(firstColumn + rks.size() - 1));
    add(0x00BD, data);
}

void XlsBuilder::label(int row, int column, const QString &text)
{
    // BIFF2 writes 8-bit text with a 1-byte length in one record; later versions go through
    // addText so long text splits.
    if (m_biff == 2)
        add(0x0004, cellHead(row, column, 0) + text8(text, 1));
    else
        addText(0x0204, cellHead(row, column, 0), text);
}

// A record of `head` and the text, split as a spreadsheet program splits it where it outgrows a
// record: 8-bit text anywhere (even inside a character's two bytes), BIFF8 text between
// characters, each CONTINUE starting with an option byte for the characters it holds.
void XlsBuilder::addText(quint16 number, const QByteArray &head, const QString &text)
{
    // Data bytes a record holds before text goes on in CONTINUE.
    const int limit = m_biff == 8 ? 8224 : 2080;
    QVector<QByteArray> pieces;
    if (m_biff != 8) {
        const QByteArray bytes = head + text8(text, 2);
        // Keeps at least one piece; 5000 bytes split into 2080, 2080 and 840.
        for (int at = 0; at == 0 || at < bytes.size(); at += limit)
            pieces.append(bytes.mid(at, limit));
    } else {
        // BIFF8: head, character count and option byte open the first record; later pieces start
        // with only their option byte. 5000 wide characters after a 6-byte head: (8224−9)/2 = 4107
        // fit, the next piece holds 893.
        QByteArray current = head;
        put(current, quint16(text.size()));
        QString rest = text;
        for (;;) {
            // Chosen for the characters still left, so a rest past the wide characters can be
            // compressed.
            const bool compressed = fitsLatin1(rest);
            current.append(char(compressed ? 0 : 1));
            appendCharacters(current, rest, compressed, limit);
            pieces.append(current);
            if (rest.isEmpty())
                break;
            current.clear();
        }
    }
    // The first piece carries the record's own number, the rest CONTINUE.
    for (int i = 0; i < pieces.size(); ++i)
        add(i == 0 ? number : 0x003C, pieces[i]);
}

void XlsBuilder::sharedLabel(int row, int column, const QString &text, int runs, int phonetic)
{
    // Before BIFF8 there is no shared-string table, so a plain label is written.
    if (m_biff != 8)
        return label(row, column, text);
    QByteArray data = cellHead(row, column, 0);
    // Only plain text is looked up and remembered; text with runs or phonetic data gets a new
    // entry each time.
    const bool plain = runs == 0 && phonetic == 0;
    int index = plain ? m_sharedIndex.value(text, -1) : -1;
    if (index < 0) {
        index = int(m_shared.size());
        m_shared.append({text, runs, phonetic});
        if (plain)
            m_sharedIndex.insert(text, index);
    }
    // Counts every referring cell, repeats included; sharedStrings writes this ahead of the unique
    // count.
    ++m_sharedUses;
    put(data, quint32(index));
    add(0x00FD, data);
}

void XlsBuilder::boolErr(int row, int column, quint8 value, bool error)
{
    QByteArray data = cellHead(row, column, 0);
    // The value, then a flag byte that is 1 when the value is an error code.
    data.append(char(value));
    data.append(char(error ? 1 : 0));
    add(m_biff == 2 ? 0x0005 : 0x0205, data);
}

void XlsBuilder::blank(int row, int column)
{
    add(m_biff == 2 ? 0x0001 : 0x0201, cellHead(row, column, 0));
}

void XlsBuilder::mulBlank(int row, int firstColumn, int count)
{
    QByteArray data;
    put(data, quint16(row));
    put(data, quint16(firstColumn));
    // Every cell gets XF 15, the default cellHead uses for 0.
    for (int i = 0; i < count; ++i)
        put(data, quint16(15));
    put(data, quint16(firstColumn + count - 1));
    add(0x00BE, data);
}

void XlsBuilder::formula(int row, int column, const QByteArray &result, int xf)
{
    // The formula itself is "=1": the reader reads only the stored result.
    QByteArray data = cellHead(row, column, xf) + result;
    // BIFF2: the result, a zero byte, the formula length 3 in one byte, then the formula.
    if (m_biff == 2) {
        data.append('\0');
        data.append(char(3));
        data.append("\x1E\x01\x00", 3);
        add(0x0006, data);
        return;
    }
    // Later versions: 16-bit zero, 32-bit zero from BIFF5 on, the length as 16 bits, the same
    // three bytes; the record number depends on the version.
    put(data, quint16(0));
    if (m_biff >= 5)
        put(data, quint32(0));
    put(data, quint16(3));
    data.append("\x1E\x01\x00", 3);
    add(m_biff == 3 ? 0x0206 : m_biff == 4 ? 0x0406 : 0x0006, data);
}

void XlsBuilder::formulaNumber(int row, int column, double value, int xf)
{
    formula(row, column, doubleBytes(value), xf);
}

void XlsBuilder::formulaString(int row, int column, const QString &text, bool withString)
{
    // The text is not in the formula record: BIFF2 writes it in one record after it, later
    // versions through addText with an empty head, so it splits like a label.
    formula(row, column, QByteArray::fromHex("000000000000ffff"));
    if (withString && m_biff == 2)
        add(0x0007, text8(text, 1));
    else if (withString)
        addText(0x0207, {}, text);
}

void XlsBuilder::formulaBool(int row, int column, bool value)
{
    formula(row, column, QByteArray::fromHex(value ? "010001000000ffff" : "010000000000ffff"));
}

void XlsBuilder::formulaError(int row, int column, quint8 code)
{
    QByteArray result = QByteArray::fromHex("020000000000ffff");
    // The error code replaces byte 2 of the fixed result.
    result[2] = char(code);
    formula(row, column, result);
}

void XlsBuilder::formulaEmpty(int row, int column)
{
    formula(row, column, QByteArray::fromHex("030000000000ffff"));
}

// The shared strings in records of at most m_piece bytes: a string's characters that run over
// go on in a CONTINUE that starts with their option byte, in one or two bytes each as the rest
// of the string needs.
QByteArray XlsBuilder::sharedStrings() const
{
    QVector<QByteArray> pieces;
    QByteArray current;
    // Total cell uses, then unique strings, open the first piece.
    put(current, quint32(m_sharedUses));
    put(current, quint32(m_shared.size()));
    auto flush = [&] {
        pieces.append(current);
        current.clear();
    };
    // Appends bytes that may break anywhere, starting a new piece whenever the current one is
    // full; used for the data after a string, which needs no option byte.
    auto raw = [&](QByteArray bytes) {
        while (!bytes.isEmpty()) {
            if (current.size() >= m_piece)
                flush();
            const int take = qMin(int(bytes.size()), m_piece - int(current.size()));
            current += bytes.left(take);
            bytes.remove(0, take);
        }
    };
    for (const Shared &shared : m_shared) {
        bool compressed = fitsLatin1(shared.text);
        QByteArray head;
        put(head, quint16(shared.text.size()));
        // Flags 0x08 and 0x04 announce the runs count and phonetic size that follow.
        head.append(
            char((compressed ? 0 : 1) | (shared.runs ? 0x08 : 0) | (shared.phonetic ? 0x04 : 0)));
        if (shared.runs)
            put(head, quint16(shared.runs));
        if (shared.phonetic)
            put(head, quint32(shared.phonetic));
        // Header and room for one two-byte character must fit, or the string starts a new piece,
        // so a string header is never split.
        if (current.size() + head.size() + 2 > m_piece)
            flush();
        current += head;
        QString rest = shared.text;
        // With m_piece 20 and a 10-character Latin-1 first string: counts 8 bytes, head 3, 9
        // characters fill the piece, and the next holds the option byte and the last character.
        while (!rest.isEmpty()) {
            appendCharacters(current, rest, compressed, m_piece);
            if (!rest.isEmpty()) {
                flush();
                compressed = fitsLatin1(rest);
                current.append(char(compressed ? 0 : 1));
            }
        }
        // Run entries (index, 0) and `phonetic` filler bytes, after the characters as the flags
        // said.
        QByteArray after;
        for (int r = 0; r < shared.runs; ++r) {
            put(after, quint16(r));
            put(after, quint16(0));
        }
        after += QByteArray(shared.phonetic, '\x11');
        raw(after);
    }
    // Closes the last piece; the first becomes the table record, the rest CONTINUE.
    flush();
    QByteArray out;
    for (int i = 0; i < pieces.size(); ++i)
        out += biffRecord(i == 0 ? 0x00FC : 0x003C, pieces[i]);
    return out;
}

// BOF, code page, 1904 flag, five identical fonts, formats, XFs, one entry per sheet with its
// stream offset, shared strings in BIFF8, then the closing record.
QByteArray XlsBuilder::globals(const QVector<quint32> &offsets) const
{
    QByteArray bof;
    put(bof, quint16(m_biff == 8 ? 0x0600 : 0x0500));
    put(bof, quint16(0x0005));
    put(bof, quint16(0x0DBB));
    put(bof, quint16(0x07CC));
    if (m_biff == 8) {
        put(bof, quint32(0));
        put(bof, quint32(6));
    }
    QByteArray out = biffRecord(0x0809, bof);
    QByteArray value;
    // BIFF8 always writes 1200; BIFF5 writes m_codePage, or no record when it is 0.
    put(value, quint16(m_biff == 8 ? 1200 : m_codePage));
    if (m_biff == 8 || m_codePage)
        out += biffRecord(0x0042, value);
    value.clear();
    put(value, quint16(m_date1904 ? 1 : 0));
    out += biffRecord(0x0022, value);
    QByteArray font;
    put(font, quint16(200));
    put(font, quint16(0));
    put(font, quint16(0x7FFF));
    put(font, quint16(400));
    put(font, quint16(0));
    font += QByteArray(4, '\0');
    font += m_biff == 8 ? text16(QStringLiteral("Arial"), 1) : text8(QStringLiteral("Arial"), 1);
    for (int i = 0; i < 5; ++i)
        out += biffRecord(0x0031, font);
    for (const auto &format : m_formats) {
        QByteArray data;
        put(data, quint16(format.first));
        data += m_biff == 8 ? text16(format.second, 2) : text8(format.second, 1);
        out += biffRecord(0x041E, data);
    }
    for (int i = 0; i < m_xfs.size(); ++i) {
        QByteArray xf;
        put(xf, quint16(0));
        put(xf, quint16(m_xfs[i]));
        put(xf, quint16(i < 15 ? 0xFFF5 : 0x0001));
        xf += QByteArray(m_biff == 8 ? 14 : 10, '\0');
        out += biffRecord(0x00E0, xf);
    }
    for (int i = 0; i < m_sheets.size(); ++i) {
        QByteArray data;
        // Missing offsets read as 0, as in stream()'s sizing pass.
        put(data, offsets.value(i));
        data.append(char(m_sheets[i].visibility));
        data.append(char(m_sheets[i].type));
        data += m_biff == 8 ? text16(m_sheets[i].name, 1) : text8(m_sheets[i].name, 1);
        out += biffRecord(0x0085, data);
    }
    if (m_biff == 8)
        out += sharedStrings();
    return out + biffRecord(0x000A, {});
}

QByteArray XlsBuilder::sheetStream(const Sheet &sheet) const
{
    QByteArray bof;
    // Types other than 1, 2 and 6 get type 0's value.
    const quint16 type = sheet.type == 1   ? 0x0040
                         : sheet.type == 2 ? 0x0020
                         : sheet.type == 6 ? 0x0006
                                           : 0x0010;
    if (m_biff <= 4) {
        // A sheet of its own: code page, formats and (BIFF3-4) XF records come with it.
        put(bof, quint16(0));
        put(bof, type);
        // The BOF gains a field from BIFF3 on.
        if (m_biff > 2)
            put(bof, quint16(0));
        QByteArray out = biffRecord(m_biff == 2 ? 0x0009 : m_biff == 3 ? 0x0209 : 0x0409, bof);
        QByteArray value;
        put(value, m_codePage);
        if (m_codePage)
            out += biffRecord(0x0042, value);
        // "General" goes first, so formats from addFormat land at 1, 2, ... as addFormat numbered
        // them.
        QVector<QPair<int, QString>> formats{{0, QStringLiteral("General")}};
        formats += m_formats;
        for (const auto &format : formats) {
            QByteArray data;
            if (m_biff == 4)
                put(data, quint16(format.first));
            data += text8(format.second, 1);
            out += biffRecord(m_biff == 4 ? 0x041E : 0x001E, data);
        }
        // BIFF2 has no XF records; BIFF3-4 keep each XF's format in byte 1.
        for (int i = 0; m_biff > 2 && i < m_xfs.size(); ++i) {
            QByteArray xf(12, '\0');
            xf[1] = char(m_xfs[i]);
            out += biffRecord(m_biff == 3 ? 0x0243 : 0x0443, xf);
        }
        return out + sheet.cells + biffRecord(0x000A, {});
    }
    // Same BOF as the globals' except the sheet type.
    put(bof, quint16(m_biff == 8 ? 0x0600 : 0x0500));
    put(bof, type);
    put(bof, quint16(0x0DBB));
    put(bof, quint16(0x07CC));
    if (m_biff == 8) {
        put(bof, quint32(0));
        put(bof, quint32(6));
    }
    return biffRecord(0x0809, bof) + sheet.cells + biffRecord(0x000A, {});
}

QByteArray XlsBuilder::stream() const
{
    // BIFF2-4 hold one sheet: the first, or an empty worksheet when none was added.
    if (m_biff <= 4)
        return sheetStream(m_sheets.value(0, Sheet{QStringLiteral("Sheet1"), 0, 0, {}}));
    // The sheets' offsets change nothing of the globals' size: write them twice.
    QVector<quint32> offsets;
    // A first pass with zero offsets measures the globals; each offset is a fixed 4 bytes, so
    // sheet i starts at that size plus the sizes of the sheets before it.
    quint32 at = quint32(globals(QVector<quint32>(m_sheets.size(), 0)).size());
    for (const Sheet &sheet : m_sheets) {
        offsets.append(at);
        at += quint32(sheetStream(sheet).size());
    }
    QByteArray out = globals(offsets);
    for (const Sheet &sheet : m_sheets)
        out += sheetStream(sheet);
    return out;
}

QByteArray XlsBuilder::file(int sectorShift) const
{
    // BIFF2-4 files are the bare stream, with no compound file.
    if (m_biff <= 4)
        return stream();
    return compoundFile(
        {{m_biff == 8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), stream()}},
        sectorShift);
}

// --- damage -------------------------------------------------------------------------------

namespace {

struct Layout
{
    int sectorSize = 512;
    QVector<quint32> fat;
    // Offset of FAT entry `index`: its FAT sector plus one for the header, times the sector size,
    // plus 4 per slot; with 512-byte sectors entry 130 is slot 2 of the second FAT sector.
    qsizetype fatAt(quint32 index) const; // where FAT entry `index` lies in the file
    QVector<quint32> fatSectors;
    // Stays -1 when no entry carries the name.
    qsizetype entryAt = -1; // the named stream's directory entry
};

qsizetype Layout::fatAt(quint32 index) const
{
    return (qsizetype(fatSectors[int(index / (sectorSize / 4))]) + 1) * sectorSize
           + (index % (sectorSize / 4)) * 4;
}

// Reads back the layout of a compound file this builder wrote (FAT sectors listed in the
// header only).
Layout layoutOf(const QByteArray &file, const QString &stream)
{
    Layout layout;
    layout.sectorSize = 1 << get<quint16>(file, 0x1E);
    const quint32 fatSectors = get<quint32>(file, 0x2C);
    for (quint32 i = 0; i < fatSectors && i < 109; ++i)
        layout.fatSectors.append(get<quint32>(file, 0x4C + 4 * i));
    for (quint32 sector : layout.fatSectors) {
        for (int i = 0; i < layout.sectorSize / 4; ++i)
            layout.fat.append(
                get<quint32>(file, (qsizetype(sector) + 1) * layout.sectorSize + 4 * i));
    }
    // Follows the directory chain through the FAT read above, stopping at any value past its end,
    // endOfChain included.
    for (quint32 sector = get<quint32>(file, 0x30); sector < quint32(layout.fat.size());
         sector = layout.fat[sector]) {
        const qsizetype at = (qsizetype(sector) + 1) * layout.sectorSize;
        for (qsizetype e = at; e < at + layout.sectorSize; e += 128) {
            // The length at 64 counts bytes and a terminator, hence /2 − 1; qMax keeps unused
            // entries at an empty name.
            const QString name
                = QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + e),
                                     qMax(0, get<quint16>(file, e + 64) / 2 - 1));
            // The last matching entry wins.
            if (name == stream)
                layout.entryAt = e;
        }
    }
    return layout;
}

} // namespace

namespace xlsdamage {

QByteArray duplicateChunk(const QByteArray &bytes, int from, int length, int at)
{
    QByteArray out = bytes;
    out.insert(at, bytes.mid(from, length));
    return out;
}

QByteArray flipBytes(const QByteArray &bytes, quint32 seed, int count)
{
    // The same seed gives the same positions and values, so a case repeats; a position can be hit
    // twice.
    QRandomGenerator random(seed);
    QByteArray out = bytes;
    for (int i = 0; i < count; ++i)
        out[random.bounded(int(out.size()))] = char(random.bounded(256));
    return out;
}

QByteArray fatCycle(const QByteArray &compound, const QString &stream)
{
    // The stream must sit in regular sectors (4096 bytes or more), since its start is taken as a
    // FAT index.
    const Layout layout = layoutOf(compound, stream);
    const quint32 start = get<quint32>(compound, layout.entryAt + 116);
    quint32 last = start;
    // Walks to the chain's last sector, whose entry is then pointed back at the start so the chain
    // never ends.
    while (layout.fat[last] != endOfChain)
        last = layout.fat[last];
    QByteArray out = compound;
    set(out, int(layout.fatAt(last)), start);
    return out;
}

QByteArray streamSize(const QByteArray &compound, const QString &stream, quint32 size)
{
    QByteArray out = compound;
    set(out, int(layoutOf(compound, stream).entryAt + 120), size);
    return out;
}

QByteArray fatCount(const QByteArray &compound, quint32 count)
{
    QByteArray out = compound;
    set(out, 0x2C, count);
    return out;
}

namespace {

// Where the first record `number` of a BIFF stream starts, or -1.
int recordAt(const QByteArray &stream, quint16 number)
{
    // Steps by each 4-byte header plus its stated length, stopping when fewer than 4 bytes remain.
    for (int record = 0; record + 4 <= stream.size();
         record += 4 + get<quint16>(stream, record + 2)) {
        if (get<quint16>(stream, record) == number)
            return record;
    }
    return -1;
}

} // namespace

QByteArray recordField(const QByteArray &stream, quint16 number, int at, quint32 value)
{
    QByteArray out = stream;
    // `at` counts from the data, after the 4-byte header; an absent record leaves the copy
    // unchanged.
    const int record = recordAt(stream, number);
    if (record >= 0)
        set(out, record + 4 + at, value);
    return out;
}

QByteArray recordByte(const QByteArray &stream, quint16 number, int at, quint8 value)
{
    QByteArray out = stream;
    const int record = recordAt(stream, number);
    if (record >= 0)
        out[record + 4 + at] = char(value);
    return out;
}

QByteArray withoutRecord(const QByteArray &stream, quint16 number)
{
    QByteArray out = stream;
    const int record = recordAt(stream, number);
    // Takes out the header and as many data bytes as the header states.
    if (record >= 0)
        out.remove(record, 4 + get<quint16>(stream, record + 2));
    return out;
}

} // namespace xlsdamage
