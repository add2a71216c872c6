#include "platform/text/inifile.h"

#include "platform/error.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::load()
{
    m_lines.clear();
    m_crlf = false;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (content.isEmpty())
        return true;

    // GBK trail bytes never take the values of '\r' or '\n', so the bytes split safely.
    QList<QByteArray> rawLines = content.split('\n');
    if (content.endsWith('\n'))
        rawLines.removeLast();
    for (QByteArray raw : rawLines) {
        if (raw.endsWith('\r')) {
            raw.chop(1);
            m_crlf = true;
        }
        Line line;
        line.bytes = raw;
        line.text = decodeGbk(raw, &line.decoded);
        m_lines.append(line);
    }
    return true;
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

QString
IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    int afterLastKey = 0;
    const int at = findKey(header, key, &afterLastKey);
    if (at < 0)
        return defaultValue;
    QString name;
    qsizetype valueStart = 0;
    parseKeyLine(m_lines[at].text, &name, &valueStart);
    return m_lines[at].text.mid(valueStart).trimmed();
}

IniFile::Line IniFile::makeLine(const QString &text) const
{
    Line line;
    line.text = text;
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
        m_lines.append(headerLine);
        m_lines.append(keyLine);
        return;
    }

    int afterLastKey = 0;
    const int at = findKey(header, key, &afterLastKey);
    if (at < 0) {
        m_lines.insert(afterLastKey, makeLine(key + QLatin1Char('=') + value));
        return;
    }

    // Keep the key as spelled in the file and any blanks after '='.
    const QString &old = m_lines[at].text;
    QString name;
    qsizetype valueStart = 0;
    parseKeyLine(old, &name, &valueStart);
    if (!old.mid(valueStart).trimmed().isEmpty()) {
        while (old.at(valueStart).isSpace())
            ++valueStart;
    }
    m_lines[at] = makeLine(old.left(valueStart) + value);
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

void IniFile::save() const
{
    const QByteArray lineEnd = m_crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray content;
    for (const Line &line : m_lines) {
        content += line.bytes;
        content += lineEnd;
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
