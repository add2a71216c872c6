#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A Windows-style ini file in GBK that we edit in place: a write changes only the line of its
// key (or adds one), so comments, other sections and the order of lines survive, which
// QSettings does not promise. Section and key names compare without regard to case.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // Reads the file. A missing or unreadable file leaves the content empty and returns false.
    bool load();
    // The value of the first such key in the first such section, trimmed; defaultValue when
    // the key is missing (a key present with an empty value gives empty text).
    QString
    readString(const QString &section, const QString &key, const QString &defaultValue) const;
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
        QString text;        // decoded; for a line that does not decode, only good for finding '['
        QByteArray bytes;    // what goes back to disk, without the line ending
        bool decoded = true; // a line GBK cannot read is kept byte for byte and never parsed
    };

    // Index of the header line of the first matching section, or -1.
    int findSection(const QString &section) const;
    // Index of the key line within the section starting after header (or -1), and the index
    // after the section's last key line.
    int findKey(int header, const QString &key, int *afterLastKey) const;
    Line makeLine(const QString &text) const;

    QString m_path;
    QVector<Line> m_lines;
    bool m_crlf = false;
};
