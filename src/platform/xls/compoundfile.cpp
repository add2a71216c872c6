/*
 * Reads one stream out of a compound (OLE) container held in memory. The constructor reads
 * everything a lookup needs, in an order each step depends on: it checks the header, builds the
 * sector table from the header's list and the chain of extra list sectors, reads the directory
 * entries, then the mini table and the mini stream kept by the root entry. stream() then walks the
 * root's members, picks a stream by name and reads it from the mini stream or from whole sectors
 * by its size. Any link, count or size that does not fit the file calls refuseDamaged instead of
 * returning partial data.
 */
#include "platform/xls/compoundfile.h"

#include <QVector>
#include <cstring>
#include <vector>

namespace xls {

namespace {

// Ends a chain in either table; freeSector also marks an absent sibling or child link, and a name
// not yet found in stream().
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr qsizetype headerSize = 512;
constexpr qsizetype entrySize = 128;
// The header itself lists the first 109 sectors of the sector table; any more are listed in a
// separate chain of list sectors.
constexpr int headerDifatEntries = 109;
const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

enum EntryType : quint8 { Storage = 1, Stream = 2, Root = 5 };

struct Entry
{
    QString name;
    quint8 type = 0;
    quint32 left = freeSector, right = freeSector, child = freeSector;
    quint32 start = endOfChain;
    quint64 size = 0;
};

class Container
{
public:
    explicit Container(Bytes file);
    bool stream(const QStringList &names, QByteArray *out) const;

private:
    // An upper bound: a partial last sector counts, and the division may count one sector past the
    // end, which sector() then refuses. Example: 512-byte sectors and a 2048-byte file give (2048
    // - 512) / 512 + 1 = 4, but sector 3 would start at byte 2048 and is refused.
    qsizetype sectorCount() const { return (m_file.size() - headerSize) / m_sectorSize + 1; }
    Bytes sector(quint32 number) const;
    QVector<quint32> chain(quint32 start, const QVector<quint32> &table, qsizetype limit) const;
    // `exact`: the chain has just the sectors the size needs, as a stream's chain must.
    QByteArray readChain(quint32 start, quint64 size, bool exact = true) const;
    QByteArray readMini(quint32 start, quint64 size) const;
    void readFat(Bytes header);
    void readDirectory(quint32 start);
    void readMiniFat(quint32 start, quint32 count);

    Bytes m_file;
    qsizetype m_sectorSize = 512;
    int m_version = 3;
    quint32 m_miniCutoff = 4096;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
};

Container::Container(Bytes file)
    : m_file(file)
{
    const Bytes header = file.mid(0, headerSize);
    m_version = header.u16(0x1A);
    const quint16 shift = header.u16(0x1E);
    // The byte-order mark, a version with its matching sector shift (9 for 512-byte, 12 for
    // 4096-byte sectors), and a mini sector shift of 6, the 64-byte mini sectors that readMini
    // assumes.
    if (header.u16(0x1C) != 0xFFFE
        || !((m_version == 3 && shift == 9) || (m_version == 4 && shift == 12))
        || header.u16(0x20) != 6)
        refuseDamaged();
    m_sectorSize = qsizetype(1) << shift;
    m_miniCutoff = header.u32(0x38);
    // A version 4 header owns its whole first sector; the sectors start after it.
    if (file.size() < m_sectorSize + (m_version == 4 ? m_sectorSize : 0))
        refuseDamaged();
    // readDirectory needs the sector table, and readMiniFat needs the root entry that
    // readDirectory checks is there.
    readFat(header);
    readDirectory(header.u32(0x30));
    readMiniFat(header.u32(0x3C), header.u32(0x40));
}

Bytes Container::sector(quint32 number) const
{
    // Sector n starts one sector size in, after the header's sector: with 4096-byte sectors,
    // sector 0 starts at byte 4096.
    const qsizetype at = (qsizetype(number) + 1) * m_sectorSize;
    // The last sector of a file may stop short: what of it the streams use is checked there.
    if (number >= quint32(sectorCount()) || at >= m_file.size())
        refuseDamaged();
    return m_file.mid(at, qMin(m_sectorSize, m_file.size() - at));
}

void Container::readFat(Bytes header)
{
    const quint32 fatSectors = header.u32(0x2C);
    const qsizetype perSector = m_sectorSize / 4;
    // No file has more FAT sectors than sectors: this also bounds the DIFAT walk below.
    if (fatSectors == 0 || fatSectors > quint32(sectorCount()))
        refuseDamaged();
    QVector<quint32> fatList;
    fatList.reserve(fatSectors);
    // Only as many of the header's entries as the header's count of sector-table sectors.
    for (int i = 0; i < headerDifatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(header.u32(0x4C + 4 * i));
    quint32 difat = header.u32(0x44);
    QVector<bool> seen(sectorCount(), false);
    // Each list sector holds perSector - 1 sector numbers and, in its last word, the next list
    // sector: 127 numbers for a 512-byte sector. `seen` refuses a list chain that loops.
    while (quint32(fatList.size()) < fatSectors) {
        if (difat >= quint32(seen.size()) || seen[difat])
            refuseDamaged();
        seen[difat] = true;
        const Bytes block = sector(difat);
        if (block.size() < m_sectorSize)
            refuseDamaged();
        for (qsizetype i = 0; i < perSector - 1 && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(block.u32(4 * i));
        difat = block.u32(m_sectorSize - 4);
    }
    m_fat.reserve(fatList.size() * perSector);
    for (quint32 number : fatList) {
        const Bytes block = sector(number);
        // The table maps each sector number to the next sector of its chain.
        for (qsizetype i = 0; i + 4 <= block.size(); i += 4)
            m_fat.append(block.u32(i));
    }
}

// The sectors of a chain, at most `limit` of them; a cycle, a sector outside the table or a chain
// longer than the limit refuses the file.
QVector<quint32>
Container::chain(quint32 start, const QVector<quint32> &table, qsizetype limit) const
{
    QVector<quint32> sectors;
    QVector<bool> seen(table.size(), false);
    // A free marker inside a chain is past the end of any table this small, so it is refused like
    // any other number outside the table.
    for (quint32 at = start; at != endOfChain; at = table[at]) {
        if (at >= quint32(table.size()) || seen[at] || sectors.size() >= limit)
            refuseDamaged();
        seen[at] = true;
        sectors.append(at);
    }
    return sectors;
}

QByteArray Container::readChain(quint32 start, quint64 size, bool exact) const
{
    // Keeps `needed` and the casts to qsizetype below within the file's size.
    if (size > quint64(m_file.size()))
        refuseDamaged();
    // Example: 1000 bytes in 512-byte sectors need 2 sectors; the second gives only 488 bytes.
    const qsizetype needed = qsizetype((size + m_sectorSize - 1) / m_sectorSize);
    // A chain longer or shorter than its stream's size says is as damaged as a cycle.
    const QVector<quint32> sectors = chain(start, m_fat, qMax(needed, qsizetype(sectorCount())));
    // Only the mini stream is read with exact false, so its chain may run past what its size
    // needs.
    if (sectors.size() < needed || (exact && sectors.size() != needed))
        refuseDamaged();
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    for (qsizetype i = 0; i < needed; ++i) {
        const qsizetype take = qMin(m_sectorSize, qsizetype(size) - bytes.size());
        const Bytes block = sector(sectors[i]).mid(0, take);
        bytes.append(block.data(), take);
    }
    return bytes;
}

QByteArray Container::readMini(quint32 start, quint64 size) const
{
    constexpr qsizetype miniSize = 64;
    const qsizetype needed = qsizetype((size + miniSize - 1) / miniSize);
    const QVector<quint32> sectors = chain(start, m_miniFat, m_miniFat.size());
    if (sectors.size() != needed)
        refuseDamaged();
    const Bytes mini(m_miniStream);
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    for (qsizetype i = 0; i < needed; ++i) {
        const qsizetype take = qMin(miniSize, qsizetype(size) - bytes.size());
        const Bytes block = mini.mid(qsizetype(sectors[i]) * miniSize, take);
        bytes.append(block.data(), take);
    }
    return bytes;
}

void Container::readDirectory(quint32 start)
{
    QByteArray directory;
    for (quint32 number : chain(start, m_fat, sectorCount())) {
        const Bytes block = sector(number);
        // Whole 128-byte entries only; a partial entry at the end of a short sector is dropped.
        directory.append(block.data(), block.size() - block.size() % entrySize);
    }
    const Bytes bytes(directory);
    for (qsizetype at = 0; at + entrySize <= bytes.size(); at += entrySize) {
        const Bytes raw = bytes.mid(at, entrySize);
        Entry entry;
        entry.type = raw.u8(66);
        const quint16 nameBytes = raw.u16(64);
        // The name length counts bytes including the closing null, so "Workbook" has 18 bytes and
        // gives 18 / 2 - 1 = 8 characters. Other lengths leave the name empty.
        if (entry.type != 0 && nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.data()),
                                            nameBytes / 2 - 1);
        }
        entry.left = raw.u32(68);
        entry.right = raw.u32(72);
        entry.child = raw.u32(76);
        entry.start = raw.u32(116);
        entry.size = raw.u32(120);
        // Version 3 files may leave garbage in the high half of the size.
        if (m_version == 4)
            entry.size |= quint64(raw.u32(124)) << 32;
        m_entries.push_back(entry);
    }
    // readMiniFat and stream() read the front entry without checking that it is there.
    if (m_entries.empty() || m_entries.front().type != Root)
        refuseDamaged();
}

void Container::readMiniFat(quint32 start, quint32 count)
{
    const Entry &root = m_entries.front();
    // With no mini table, a stream below the cutoff reads only if it is empty; any other start or
    // size is refused by readMini's chain check.
    if (count == 0 || start == endOfChain || root.size == 0)
        return;
    if (count > quint32(sectorCount()))
        refuseDamaged();
    const QVector<quint32> sectors = chain(start, m_fat, count);
    for (quint32 number : sectors) {
        const Bytes block = sector(number);
        if (block.size() < m_sectorSize)
            refuseDamaged();
        for (qsizetype i = 0; i < block.size(); i += 4)
            m_miniFat.append(block.u32(i));
    }
    // The mini stream's container may keep a spare sector at its end.
    m_miniStream = readChain(root.start, root.size, false);
}

bool Container::stream(const QStringList &names, QByteArray *out) const
{
    // The root's children form a tree through left and right siblings; walk it without
    // recursion, and refuse a link that points back.
    std::vector<quint32> found(names.size(), freeSector);
    std::vector<bool> seen(m_entries.size(), false);
    // Only the root's direct members are searched: the walk follows left and right siblings, never
    // an entry's child.
    std::vector<quint32> pending{m_entries.front().child};
    while (!pending.empty()) {
        const quint32 at = pending.back();
        pending.pop_back();
        if (at == freeSector)
            continue;
        // Entry 0 is the root and cannot be a member of itself.
        if (at >= m_entries.size() || seen[at] || at == 0)
            refuseDamaged();
        seen[at] = true;
        const Entry &entry = m_entries[at];
        if (entry.type != Storage && entry.type != Stream)
            refuseDamaged();
        for (int i = 0; i < names.size(); ++i) {
            if (entry.type == Stream && found[i] == freeSector
                && entry.name.compare(names[i], Qt::CaseInsensitive) == 0)
                found[i] = at;
        }
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    // The earliest name in `names` that has a match wins, whatever order the walk found the
    // entries in.
    for (quint32 at : found) {
        if (at == freeSector)
            continue;
        const Entry &entry = m_entries[at];
        *out = entry.size < m_miniCutoff ? readMini(entry.start, entry.size)
                                         : readChain(entry.start, entry.size);
        return true;
    }
    return false;
}

} // namespace

bool isCompoundFile(Bytes file)
{
    return file.has(0, 8) && std::memcmp(file.data(), signature, 8) == 0;
}

bool compoundStream(Bytes file, const QStringList &names, QByteArray *stream)
{
    // Each call parses the whole container again, tables and directory included.
    return Container(file).stream(names, stream);
}

} // namespace xls
