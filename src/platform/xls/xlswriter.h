#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

// Writes a worksheet in the BIFF2 format, record by record: BOF, CODEPAGE (936, so the GBK
// labels read back as Chinese), FORMATCOUNT and the 21 built-in FORMAT records on create, then
// whatever formats and cells the caller adds, and EOF on close. Cells carry the attribute bytes
// 0, 0, 0 (format "General"). The file goes through QSaveFile: an existing file of that name is
// replaced only when close() succeeds. Every failure throws Error with a message for the
// operator.
class XlsWriter
{
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;
    static constexpr int maxLabelBytes = 255;

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    void create(const QString &path);
    // One FORMAT record; the text is ASCII of at most 255 bytes.
    void addFormat(const QString &format);
    // A LABEL in GBK; a text longer than 255 bytes is cut at the last whole character. Text
    // that GBK cannot hold is refused.
    void writeLabel(int row, int column, const QString &text);
    // An INTEGER cell: 0 to 65535.
    void writeInteger(int row, int column, int value);
    void writeNumber(int row, int column, double value);
    // Writes EOF and puts the file in place.
    void close();
    bool isOpen() const { return m_file != nullptr; }

    // The text with every character GBK cannot hold replaced by '?': what an export writes, so
    // that one odd character does not cost the rest of its cell.
    static QString gbkLabelText(const QString &text);

    // The longest prefix of a GBK byte string that fits in `limit` bytes without splitting a
    // double-byte character.
    static QByteArray cutGbk(const QByteArray &gbk, int limit);

private:
    void writeRecord(quint16 number, const QByteArray &data);
    QByteArray cellStart(int row, int column) const;

    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
    QByteArray m_attributes;
};
