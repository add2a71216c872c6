/*
 * Writes one BIFF2 worksheet through a QSaveFile. create() opens the file and writes the header
 * records. Each later addFormat or write call adds one record through writeRecord, which frames it
 * as a number, a length and the data. close() writes EOF and commits the file. cellStart checks
 * the coordinates and starts every cell with its row, its column and the shared attribute bytes. A
 * null m_file means no file is open, and writeRecord throws in that state.
 */
#include "platform/xls/xlswriter.h"

#include "platform/error.h"
#include "platform/text/gbk.h"
#include "platform/xls/biffrecords.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace {

using namespace xls;

// The version and sheet-type words that go into the BOF record.
constexpr quint16 biffVersion = 5;
constexpr quint16 worksheet = 0x0010;
constexpr quint16 gbkCodePage = 936;

// The built-in number formats, in the order their indexes refer to.
const char *const builtInFormats[] = {
    "General",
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
    "m/d/yy// h:mm",
};
// Derived from the table; the static_assert below keeps it at the 21 the class promises.
constexpr quint16 builtInFormatCount = sizeof(builtInFormats) / sizeof(builtInFormats[0]);
static_assert(builtInFormatCount == 21);

void appendUInt16(QByteArray &data, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data.append(bytes, 2);
}

// One length byte, then the text. Texts longer than 255 bytes would not fit that byte, which is
// why addFormat checks the length.
QByteArray formatData(const QByteArray &text)
{
    QByteArray data;
    data.append(char(text.size()));
    data.append(text);
    return data;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

XlsWriter::XlsWriter()
    : m_attributes(3, '\0')
{
}

XlsWriter::~XlsWriter() = default; // an unclosed QSaveFile discards what was written

void XlsWriter::create(const QString &path)
{
    // Discards any unfinished earlier file before starting a new one.
    m_file.reset();
    m_path = path;
    m_attributes = QByteArray(3, '\0');
    auto file = std::make_unique<QSaveFile>(path);
    // On failure m_file stays null, so later writes throw the "not open" error.
    if (!file->open(QIODevice::WriteOnly)) {
        throw Error(
            QStringLiteral("无法创建文件 %1：%2").arg(nativePath(path), file->errorString()));
    }
    // Set before the header is written, because writeRecord refuses to run without a file.
    m_file = std::move(file);

    QByteArray bof;
    appendUInt16(bof, biffVersion);
    appendUInt16(bof, worksheet);
    writeRecord(Bof2, bof);
    QByteArray codePage;
    appendUInt16(codePage, gbkCodePage);
    writeRecord(CodePage, codePage);
    QByteArray count;
    appendUInt16(count, builtInFormatCount);
    writeRecord(FormatCount, count);
    // FORMATCOUNT comes first, then the built-in formats in index order. Formats the caller adds
    // follow them.
    for (const char *format : builtInFormats)
        writeRecord(Format23, formatData(QByteArray(format)));
}

void XlsWriter::addFormat(const QString &format)
{
    const QByteArray text = format.toLatin1();
    // toLatin1 turns characters outside Latin-1 into '?', so the round-trip comparison catches
    // them. The length check keeps the text within the one length byte.
    if (text.size() > maxLabelBytes || QString::fromLatin1(text) != format)
        throw Error(QStringLiteral("无效的格式：%1").arg(format));
    writeRecord(Format23, formatData(text));
}

QByteArray XlsWriter::cutGbk(const QByteArray &gbk, int limit)
{
    if (gbk.size() <= limit)
        return gbk;
    int end = 0;
    // Stepping from the start keeps track of character boundaries. For example, with four bytes
    // forming two double-byte characters and a limit of 3, end reaches 2, and the second character
    // would need 4, so 2 bytes are kept.
    while (end < gbk.size()) {
        // A lead byte 0x81-0xFE starts a two-byte character.
        const auto byte = static_cast<unsigned char>(gbk.at(end));
        const int width = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
        if (end + width > limit)
            break;
        end += width;
    }
    return gbk.left(end);
}

void XlsWriter::writeLabel(int row, int column, const QString &text)
{
    QByteArray data = cellStart(row, column);
    bool ok = false;
    // The whole text is encoded before cutting, so `ok` reports on every character, including
    // those that get cut off.
    const QByteArray gbk = cutGbk(encodeGbk(text, &ok), maxLabelBytes);
    if (!ok)
        throw Error(QStringLiteral("文字中有无法保存的字符：%1").arg(text));
    data.append(char(gbk.size()));
    data.append(gbk);
    writeRecord(Label2, data);
}

QString XlsWriter::gbkLabelText(const QString &text)
{
    bool ok = false;
    encodeGbk(text, &ok);
    if (ok)
        return text;
    QString kept;
    const QList<uint> codePoints = text.toUcs4();
    // Tests one code point at a time, so a surrogate pair becomes one '?' rather than two. For
    // example, "a😀b" becomes "a?b".
    for (uint codePoint : codePoints) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1);
        encodeGbk(ch, &ok);
        kept += ok ? ch : QStringLiteral("?");
    }
    return kept;
}

void XlsWriter::writeInteger(int row, int column, int value)
{
    // The INTEGER record holds an unsigned 16-bit value. Other values need writeNumber.
    if (value < 0 || value > 0xFFFF)
        throw Error(QStringLiteral("整数 %1 超出了整数单元格的范围").arg(value));
    QByteArray data = cellStart(row, column);
    appendUInt16(data, quint16(value));
    writeRecord(Integer2, data);
}

void XlsWriter::writeNumber(int row, int column, double value)
{
    QByteArray data = cellStart(row, column);
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    // memcpy takes the double's bit pattern without breaking aliasing rules. The 8 bytes are then
    // written little-endian.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    data.append(bytes, 8);
    writeRecord(Number2, data);
}

void XlsWriter::close()
{
    if (!m_file)
        return;
    writeRecord(Eof, QByteArray());
    // m_file is moved out first, so the writer counts as closed even when commit() fails. The
    // QSaveFile is destroyed on return.
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    if (!file->commit()) {
        throw Error(
            QStringLiteral("无法写入文件 %1：%2").arg(nativePath(m_path), file->errorString()));
    }
}

void XlsWriter::writeRecord(quint16 number, const QByteArray &data)
{
    if (!m_file)
        throw Error(QStringLiteral("表格文件没有打开"));
    QByteArray record;
    record.reserve(4 + data.size());
    appendUInt16(record, number);
    // Each record header is the record number followed by the data length, both as 16-bit
    // little-endian values.
    appendUInt16(record, quint16(data.size()));
    record.append(data);
    // A failed write leaves QSaveFile in error; close() then reports it and keeps the old file.
    m_file->write(record);
}

QByteArray XlsWriter::cellStart(int row, int column) const
{
    // These limits keep the quint16 casts below from wrapping. The message counts rows and columns
    // from 1.
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns) {
        throw Error(QStringLiteral("单元格（第%1行，第%2列）超出了工作表的范围")
                        .arg(row + 1)
                        .arg(column + 1));
    }
    QByteArray data;
    appendUInt16(data, quint16(row));
    appendUInt16(data, quint16(column));
    data.append(m_attributes);
    return data;
}
