#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// Writes the workbooks the reader tests read: BIFF8 books with shared strings, BIFF5 books with
// GBK text (both in a compound file) and plain BIFF2-4 sheets, cell by cell as a spreadsheet
// program would store them, so that each test states only what its case is about.

QByteArray biffRecord(quint16 number, const QByteArray &data);

struct CompoundStream
{
    QString name;
    QByteArray data;
};

// A compound file holding the streams in the root storage; sectorShift 9 (512-byte sectors,
// version 3) or 12 (4096-byte sectors, version 4). Streams under 4096 bytes go into the mini
// stream. More than 109 FAT sectors go on in DIFAT sectors.
QByteArray compoundFile(const QVector<CompoundStream> &streams, int sectorShift = 9);

class XlsBuilder
{
public:
    explicit XlsBuilder(int biff = 8);

    // Globals. A format index 164 and up is custom; XF indexes count from 0 with the 16 the
    // builder writes first.
    void setDate1904(bool on) { m_date1904 = on; }
    // The code page of BIFF2-5 text (936, GBK, unless set); 0 writes no CODEPAGE record.
    void setCodePage(quint16 codePage) { m_codePage = codePage; }
    int addFormat(const QString &format);
    int addXf(int format);
    // Each record a shared-string table record or CONTINUE holds at most this many bytes.
    void setSharedStringPiece(int bytes) { m_piece = bytes; }

    // Starts a sheet (type 0 a worksheet, 1 a macro sheet, 2 a chart, 6 a module: the BOF says
    // which; visibility 0 shown, 1 hidden, 2 very hidden). Cells go to the last one.
    void addSheet(const QString &name, int type = 0, int visibility = 0);

    void number(int row, int column, double value, int xf = 0);
    void integer(int row, int column, quint16 value); // BIFF2 only
    void rk(int row, int column, quint32 rk, int xf = 0);
    void mulRk(int row, int firstColumn, const QVector<quint32> &rks, int xf = 0);
    // A text cell; a text longer than a record holds (8224 bytes in BIFF8, 2080 before) goes on
    // in CONTINUE records.
    void label(int row, int column, const QString &text);
    // A shared string (BIFF8), with rich-text runs and phonetic bytes stored after it; the same
    // plain text twice is stored once.
    void sharedLabel(int row, int column, const QString &text, int runs = 0, int phonetic = 0);
    void boolErr(int row, int column, quint8 value, bool error);
    void blank(int row, int column);
    void mulBlank(int row, int firstColumn, int count);
    void formulaNumber(int row, int column, double value, int xf = 0);
    // A string result; withString false leaves out the STRING record that carries it, which
    // goes on in CONTINUE records as a label does.
    void formulaString(int row, int column, const QString &text, bool withString = true);
    void formulaBool(int row, int column, bool value);
    void formulaError(int row, int column, quint8 code);
    void formulaEmpty(int row, int column);
    void record(quint16 number, const QByteArray &data); // any record, into the sheet

    // The BIFF stream: the globals and every sheet (BIFF5/8), or the first sheet (BIFF2-4).
    QByteArray stream() const;
    // The stream in a compound file ("Workbook" for BIFF8, "Book" for BIFF5), or the BIFF2-4
    // stream itself.
    QByteArray file(int sectorShift = 9) const;

    static quint32 rkInteger(qint32 value) { return quint32(value) << 2 | 0x02; }

private:
    struct Sheet
    {
        QString name;
        int type;
        int visibility;
        QByteArray cells;
    };
    struct Shared
    {
        QString text;
        int runs, phonetic;
    };

    QByteArray cellHead(int row, int column, int xf) const;
    QByteArray text8(const QString &text, int lengthBytes) const;
    QByteArray text16(const QString &text, int lengthBytes) const;
    void formula(int row, int column, const QByteArray &result, int xf = 0);
    void addText(quint16 number, const QByteArray &head, const QString &text);
    QByteArray globals(const QVector<quint32> &offsets) const;
    QByteArray sharedStrings() const;
    QByteArray sheetStream(const Sheet &sheet) const;
    void add(quint16 number, const QByteArray &data);

    int m_biff;
    bool m_date1904 = false;
    quint16 m_codePage = 936;
    int m_piece = 8224;
    QVector<QPair<int, QString>> m_formats;
    QVector<int> m_xfs;
    QVector<Shared> m_shared;
    QHash<QString, int> m_sharedIndex; // plain shared strings, by text
    int m_sharedUses = 0;
    QVector<Sheet> m_sheets;
};

// Damage done to a good file, as files are seen damaged.
namespace xlsdamage {
// A copy of `length` bytes from `from` inserted again at `at`.
QByteArray duplicateChunk(const QByteArray &bytes, int from, int length, int at);
// `count` bytes set to values of a generator seeded with `seed`.
QByteArray flipBytes(const QByteArray &bytes, quint32 seed, int count);
// The compound file's FAT made to send the named stream's chain back to its start.
QByteArray fatCycle(const QByteArray &compound, const QString &stream);
// The named stream's directory entry given a size of `size` bytes.
QByteArray streamSize(const QByteArray &compound, const QString &stream, quint32 size);
// The header's count of FAT sectors set to `count`.
QByteArray fatCount(const QByteArray &compound, quint32 count);
// The first record `number` of a BIFF stream with `value` written at byte `at` of its data.
QByteArray recordField(const QByteArray &stream, quint16 number, int at, quint32 value);
// The same for one byte.
QByteArray recordByte(const QByteArray &stream, quint16 number, int at, quint8 value);
// The BIFF stream with its first record `number` taken out.
QByteArray withoutRecord(const QByteArray &stream, quint16 number);
} // namespace xlsdamage
