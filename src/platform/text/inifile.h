#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A Windows-style ini file that we edit in place: a write changes only the line of its key (or
// adds one), so comments, other sections, the order of lines and each line's own line end (CR
// LF, LF or CR) survive, which QSettings does not promise. Section and key names compare
// without regard to case.
//
// The file is meant to be GBK, but whoever edits it by hand may save it otherwise, so it is read
// as its byte order mark says (UTF-8, UTF-16 LE or BE); without one each line as GBK or UTF-8,
// whichever reads it more plausibly (short GBK names are often valid UTF-8 too), and the file
// counts as UTF-8 where more of its lines read as UTF-8 than as GBK. It is written in GBK. Only a
// file that came in another encoding and holds a line GBK cannot (or a line that could not be
// read at all) keeps its encoding and mark, so that no line is lost or changed unasked. A key
// whose value does not change keeps its line as it was, and a last line without a line end
// keeps having none.
class IniFile
{
public:
    enum class Encoding { Gbk, Utf8, Utf16Le, Utf16Be };

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // Reads the file. A missing or unreadable file leaves the content empty and returns false.
    bool load();
    // The encoding the file was read in, and whether it began with a byte order mark.
    Encoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    // The value of the first such key in the first such section, trimmed; defaultValue when
    // the key is missing (a key present with an empty value gives empty text). A line that
    // could not be read counts as missing here; entries() names it.
    QString
    readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The line readString() reads the key from, counted from 1; 0 when it reads none.
    int lineOf(const QString &section, const QString &key) const;

    // A line of the form key=value, wherever it stands.
    struct Entry
    {
        QString section; // as written in the file; empty before the first section
        QString key;
        QString value; // trimmed; unreadable bytes show as U+FFFD
        int line = 0;  // counted from 1
        bool readable = true;
    };
    // Every key line of the file in file order, those that could not be read too.
    QVector<Entry> entries() const;

    // Whether writeString() can store the value: no line break, nothing GBK cannot hold.
    static bool canStore(const QString &value);
    // Replaces the key's value in place, or adds the key at the end of its section, or the
    // section at the end of the file. Throws Error when the text cannot be stored (a line
    // break in the value, or characters that GBK cannot hold).
    void writeString(const QString &section, const QString &key, const QString &value);
    // Section names as written in the file, in file order, each name once.
    QStringList sections() const;
    // Writes the whole file through QSaveFile; throws Error naming the file and the reason.
    void save() const;

private:
    struct Line
    {
        QString text;     // decoded; for a line that does not decode, only good for finding keys
        QByteArray bytes; // as read (in `encoding`), or as made by writeString (GBK)
        Encoding encoding = Encoding::Gbk;
        QString end;         // the line end it had: "\r\n", "\n", "\r", or none after the last
        bool decoded = true; // a line that cannot be read is kept byte for byte
    };

    // Splits the content into lines, undecoded.
    void readLines(const QByteArray &content, int unitSize);
    // Reads every line in the encoding of the file's byte order mark (or of UTF-16 without one).
    void decodeMarkedLines();
    // Decides the encoding of an unmarked 8-bit file and reads each line.
    void decodeUnmarkedLines();
    // Inserts lines at the index; at the end of the file, keeps the file's last line end.
    void insertLines(int at, QVector<Line> lines);
    // Index of the header line of the first matching section, or -1.
    int findSection(const QString &section) const;
    // Index of the key line within the section starting after header (or -1), and the index
    // after the section's last key line.
    int findKey(int header, const QString &key, int *afterLastKey) const;
    Line makeLine(const QString &text) const;
    // Whether the file goes back in GBK: always for a GBK file, and for any other when every
    // line can be read and GBK holds it.
    bool writesGbk() const;

    QString m_path;
    QVector<Line> m_lines;
    Encoding m_encoding = Encoding::Gbk;
    bool m_byteOrderMark = false;
    QString m_newLineEnd = QStringLiteral("\n"); // the file's first line end, for added lines
};
