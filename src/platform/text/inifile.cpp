#include "platform/text/inifile.h"

#include "platform/error.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// "[name]" gives true and the name between the brackets, trimmed.
bool parseSectionHeader(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// "key=value": the key trimmed; valueStart is the index just past '='.
bool parseKeyLine(const QString &line, QString *key, qsizetype *valueStart)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *valueStart = eq + 1;
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QStringConverter::Encoding unicodeEncoding(IniFile::Encoding encoding)
{
    switch (encoding) {
    case IniFile::Encoding::Utf16Le:
        return QStringConverter::Utf16LE;
    case IniFile::Encoding::Utf16Be:
        return QStringConverter::Utf16BE;
    case IniFile::Encoding::Utf8:
    case IniFile::Encoding::Gbk:
        break;
    }
    return QStringConverter::Utf8;
}

QByteArray byteOrderMark(IniFile::Encoding encoding)
{
    return encodeUnicode(unicodeEncoding(encoding), QString(QChar(0xFEFF)));
}

// Text files hold no NUL. Where many bytes are NUL, they are the high halves of the ASCII of
// UTF-16 saved without a mark, and which half they fill tells the byte order; a stray NUL or
// two is only a damaged byte.
bool utf16WithoutMark(const QByteArray &content, IniFile::Encoding *encoding)
{
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content.at(i) == '\0')
            ++(i % 2 == 0 ? even : odd);
    }
    if ((even + odd) * 4 < content.size())
        return false;
    *encoding = odd >= even ? IniFile::Encoding::Utf16Le : IniFile::Encoding::Utf16Be;
    return true;
}

// An unmarked line of an 8-bit file, read both ways.
struct TwoReadings
{
    // Declared before the texts, which set them as they are made.
    bool gbkValid = false;
    bool utf8Valid = false;
    QString gbk;
    QString utf8;

    explicit TwoReadings(const QByteArray &bytes)
        : gbk(decodeGbk(bytes, &gbkValid))
        , utf8(decodeUnicode(QStringConverter::Utf8, bytes, &utf8Valid))
    {
    }

    // Which reading to believe where both are valid; nullopt where they are as likely. About
    // 930 common characters (顺 通 实 业 小 谢 …) have GBK bytes that are 2-byte UTF-8 (Latin,
    // Cyrillic …), so a UTF-8 reading needs a 3- or 4-byte sequence, and then has to give fewer
    // characters outside GB2312 than the GBK one: UTF-8 Chinese read as GBK gives extension
    // and user-row codes, GB2312 text read as UTF-8 gives rare or non-Chinese characters.
    std::optional<IniFile::Encoding> likelier() const
    {
        if (!hasWideUtf8Sequence())
            return IniFile::Encoding::Gbk;
        const int outsideGbk = countOutsideGb2312(gbk);
        const int outsideUtf8 = countOutsideGb2312(utf8);
        if (outsideGbk == outsideUtf8)
            return std::nullopt;
        return outsideUtf8 < outsideGbk ? IniFile::Encoding::Utf8 : IniFile::Encoding::Gbk;
    }

    // A 3- or 4-byte UTF-8 sequence, in a line that may be invalid UTF-8 elsewhere.
    bool hasWideUtf8Sequence() const
    {
        return std::any_of(utf8.begin(), utf8.end(), [](QChar c) {
            return c.unicode() >= 0x800 && c != QChar::ReplacementCharacter;
        });
    }

    // A line valid only as GBK but holding a whole UTF-8 character is most likely a UTF-8 line
    // cut short, which often passes for GBK codes.
    bool looksLikeCutUtf8() const { return gbkValid && !utf8Valid && hasWideUtf8Sequence(); }

    // What the line says of the file's encoding: a line only one reading reads (but not a cut
    // UTF-8 line), or the likelier of two.
    std::optional<IniFile::Encoding> vote() const
    {
        if (utf8Valid && gbkValid)
            return likelier();
        if (utf8Valid)
            return IniFile::Encoding::Utf8;
        if (gbkValid && !looksLikeCutUtf8())
            return IniFile::Encoding::Gbk;
        return std::nullopt;
    }
};

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::load()
{
    m_lines.clear();
    m_encoding = Encoding::Gbk;
    m_byteOrderMark = false;
    m_newLineEnd = QStringLiteral("\n");

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    for (Encoding marked : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
        const QByteArray mark = byteOrderMark(marked);
        if (content.startsWith(mark)) {
            m_encoding = marked;
            m_byteOrderMark = true;
            content.remove(0, mark.size());
            break;
        }
    }
    const bool unmarked = !m_byteOrderMark && !utf16WithoutMark(content, &m_encoding);
    readLines(content, m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be ? 2 : 1);
    if (unmarked)
        decodeUnmarkedLines();
    else
        decodeMarkedLines();
    return true;
}

void IniFile::readLines(const QByteArray &content, int unitSize)
{
    const bool littleEndian = m_encoding == Encoding::Utf16Le;
    // One code unit; a UTF-16 unit cut off at the end is no line end.
    const auto unitAt = [&](qsizetype i) -> char16_t {
        if (unitSize == 1)
            return uchar(content.at(i));
        if (i + 1 >= content.size())
            return 0xFFFF;
        const auto first = uchar(content.at(i));
        const auto second = uchar(content.at(i + 1));
        return littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    };
    bool firstEnd = true;
    const auto addLine = [&](const QByteArray &bytes, const QString &end) {
        Line line;
        line.bytes = bytes;
        line.end = end;
        if (firstEnd && !end.isEmpty()) {
            m_newLineEnd = end;
            firstEnd = false;
        }
        m_lines.append(line);
    };

    // CR LF, LF and CR each end a line; GBK and UTF-8 never use their bytes inside a character.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < content.size()) {
        const char16_t unit = unitAt(i);
        if (unit != u'\r' && unit != u'\n') {
            i += unitSize;
            continue;
        }
        qsizetype next = i + unitSize;
        QString end = QChar(unit);
        if (unit == u'\r' && next < content.size() && unitAt(next) == u'\n') {
            end += QLatin1Char('\n');
            next += unitSize;
        }
        addLine(content.mid(start, i - start), end);
        start = i = next;
    }
    if (start < content.size())
        addLine(content.mid(start), QString());
}

void IniFile::decodeMarkedLines()
{
    for (Line &line : m_lines) {
        line.encoding = m_encoding;
        line.text = decodeUnicode(unicodeEncoding(m_encoding), line.bytes, &line.decoded);
    }
}

// The file is UTF-8 where more of its lines say so than say GBK, else GBK as it is meant to be.
// Each line is then read the way it reads best, so that a UTF-8 file with a line cut short stays
// UTF-8 for the rest, and a GBK file keeps a line someone saved in UTF-8. A UTF-8 file does not
// read a cut UTF-8 line as GBK: the key on it must not pass with a garbled value.
void IniFile::decodeUnmarkedLines()
{
    QVector<TwoReadings> readings;
    int utf8Votes = 0;
    int gbkVotes = 0;
    for (const Line &line : std::as_const(m_lines)) {
        readings.append(TwoReadings(line.bytes));
        if (isAscii(line.bytes))
            continue;
        const std::optional<Encoding> vote = readings.last().vote();
        if (vote)
            ++(*vote == Encoding::Utf8 ? utf8Votes : gbkVotes);
    }
    m_encoding = utf8Votes > gbkVotes ? Encoding::Utf8 : Encoding::Gbk;

    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line &line = m_lines[i];
        const TwoReadings &read = readings.at(i);
        std::optional<Encoding> chosen;
        if (read.gbkValid && read.utf8Valid)
            chosen = isAscii(line.bytes) ? m_encoding : read.likelier().value_or(m_encoding);
        else if (read.utf8Valid)
            chosen = Encoding::Utf8;
        else if (read.gbkValid && (m_encoding == Encoding::Gbk || !read.looksLikeCutUtf8()))
            chosen = Encoding::Gbk;
        line.decoded = chosen.has_value();
        line.encoding = chosen.value_or(m_encoding);
        line.text = line.encoding == Encoding::Utf8 ? read.utf8 : read.gbk;
    }
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (parseSectionHeader(m_lines[i].text, &name) && m_lines[i].decoded
            && sameName(name, section))
            return i;
    }
    return -1;
}

int IniFile::findKey(int header, const QString &key, int *afterLastKey) const
{
    int found = -1;
    *afterLastKey = header + 1;
    for (int i = header + 1; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        QString name;
        if (parseSectionHeader(line.text, &name))
            break;
        qsizetype valueStart = 0;
        if (!line.decoded || !parseKeyLine(line.text, &name, &valueStart))
            continue;
        *afterLastKey = i + 1;
        if (found < 0 && sameName(name, key))
            found = i;
    }
    return found;
}

int IniFile::lineOf(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    if (header < 0)
        return 0;
    int afterLastKey = 0;
    return findKey(header, key, &afterLastKey) + 1;
}

QString
IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = lineOf(section, key);
    if (line == 0)
        return defaultValue;
    QString name;
    qsizetype valueStart = 0;
    const QString &text = m_lines[line - 1].text;
    parseKeyLine(text, &name, &valueStart);
    return text.mid(valueStart).trimmed();
}

QVector<IniFile::Entry> IniFile::entries() const
{
    QVector<Entry> found;
    QString section;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        QString name;
        qsizetype valueStart = 0;
        if (parseSectionHeader(line.text, &name))
            section = name;
        else if (parseKeyLine(line.text, &name, &valueStart))
            found.append({section, name, line.text.mid(valueStart).trimmed(), i + 1, line.decoded});
    }
    return found;
}

IniFile::Line IniFile::makeLine(const QString &text) const
{
    Line line;
    line.text = text;
    line.end = m_newLineEnd;
    bool ok = false;
    line.bytes = encodeGbk(text, &ok);
    if (!ok)
        throw Error(QStringLiteral("无法写入设置文件 %1：“%2”中有 GBK 编码无法表示的字符")
                        .arg(nativePath(m_path), text));
    return line;
}

bool IniFile::canStore(const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    bool ok = false;
    encodeGbk(value, &ok);
    return ok;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the line early and turn the rest into keys or sections of its own.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw Error(QStringLiteral("设置 %1 的值不能包含换行").arg(key));

    const int header = findSection(section);
    if (header < 0) {
        const Line headerLine = makeLine(QLatin1Char('[') + section + QLatin1Char(']'));
        const Line keyLine = makeLine(key + QLatin1Char('=') + value);
        insertLines(m_lines.size(), {headerLine, keyLine});
        return;
    }

    int afterLastKey = 0;
    const int at = findKey(header, key, &afterLastKey);
    if (at < 0) {
        insertLines(afterLastKey, {makeLine(key + QLatin1Char('=') + value)});
        return;
    }

    // An unchanged value leaves its line as it came, blanks and bytes included.
    const QString &old = m_lines[at].text;
    QString name;
    qsizetype valueStart = 0;
    parseKeyLine(old, &name, &valueStart);
    const QString oldValue = old.mid(valueStart).trimmed();
    if (oldValue == value)
        return;
    // Keep the key as spelled in the file, any blanks after '=' and the line's own end.
    if (!oldValue.isEmpty()) {
        while (old.at(valueStart).isSpace())
            ++valueStart;
    }
    Line replaced = makeLine(old.left(valueStart) + value);
    replaced.end = m_lines[at].end;
    m_lines[at] = replaced;
}

void IniFile::insertLines(int at, QVector<Line> lines)
{
    // A file whose last line has no line end keeps it that way: the lines added after it take
    // over that place.
    if (at == m_lines.size() && !m_lines.isEmpty() && m_lines.last().end.isEmpty()) {
        m_lines.last().end = m_newLineEnd;
        lines.last().end.clear();
    }
    for (const Line &line : std::as_const(lines))
        m_lines.insert(at++, line);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        QString name;
        if (!line.decoded || !parseSectionHeader(line.text, &name))
            continue;
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

bool IniFile::writesGbk() const
{
    if (m_encoding == Encoding::Gbk)
        return true;
    return std::all_of(m_lines.cbegin(), m_lines.cend(), [](const Line &line) {
        return line.decoded && canStore(line.text);
    });
}

void IniFile::save() const
{
    QByteArray content;
    if (writesGbk()) {
        for (const Line &line : m_lines) {
            // A line GBK cannot hold (read as UTF-8 in a GBK file, or not read at all) stays as
            // it came; every other line is GBK.
            bool ok = false;
            const QByteArray gbk = line.encoding == Encoding::Gbk || !line.decoded
                                       ? QByteArray()
                                       : encodeGbk(line.text, &ok);
            content += ok ? gbk : line.bytes;
            content += line.end.toLatin1();
        }
    } else {
        const QStringConverter::Encoding encoding = unicodeEncoding(m_encoding);
        if (m_byteOrderMark)
            content += byteOrderMark(m_encoding);
        for (const Line &line : m_lines) {
            content
                += line.encoding == m_encoding ? line.bytes : encodeUnicode(encoding, line.text);
            content += encodeUnicode(encoding, line.end);
        }
    }

    QSaveFile file(m_path);
    const auto fail = [&] {
        return Error(
            QStringLiteral("无法写入设置文件 %1：%2").arg(nativePath(m_path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    if (file.write(content) != content.size()) {
        const Error error = fail();
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw fail();
}
