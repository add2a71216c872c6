/*
 * Loads and saves the program's settings file, which sits next to the executable. LoadSettings
 * reads the seven keys of the judge section and the Database keys. It records, in `unusable`
 * sorted by line, every line it cannot read or use. SaveSettings refuses to run while that list
 * has entries, and it writes back only the judge keys. The destructor saves at the end of a run
 * only when nothing was unusable. The key table pairs each name with a member pointer, so reading
 * and writing walk the same list.
 */
#include "settings/globalsettings.h"

#include "platform/error.h"
#include "platform/text/inifile.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <optional>

// Starts null; nothing in this file sets it.
TGlobal *GlobalSettings = nullptr;

namespace {

// Read from "judge", written to "Judge": the same section, since names compare without case.
const QString readSection = QStringLiteral("judge");
const QString writeSection = QStringLiteral("Judge");
const QString databaseSection = QStringLiteral("Database");

const QString engineKey = QStringLiteral("engine");
const QString portKey = QStringLiteral("port");

struct Key
{
    const char *name;
    // A member pointer, so a single loop can read or write each field through `this->*field`.
    QString TGlobal::*field;
    const char *defaultValue; // UTF-8
};

// The seven keys of the section, in the order they are written.
const Key judgeKeys[] = {
    {"server_name", &TGlobal::server_name, "127.0.0.1"},
    {"s_gsmc", &TGlobal::s_gsmc, ""},
    {"s_gsdh", &TGlobal::s_gsdh, ""},
    {"s_gsdz", &TGlobal::s_gsdz, ""},
    {"ss_czy", &TGlobal::ss_czy, "admin"},
    {"ss_qydy", &TGlobal::ss_qydy, "是"},
    {"strdyhs", &TGlobal::strdyhs, "200"},
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether LoadSettings reads this key of this section.
bool readsKey(const QString &section, const QString &key)
{
    // Must match the judge keys in the table and the Database keys LoadSettings reads below.
    // Otherwise an unreadable line of such a key would go unreported.
    if (sameName(section, readSection))
        return std::any_of(std::begin(judgeKeys), std::end(judgeKeys), [&](const Key &judge) {
            return sameName(key, QLatin1String(judge.name));
        });
    if (!sameName(section, databaseSection))
        return false;
    for (const char *name : {"engine", "sqlitefile", "port", "database", "user"}) {
        if (sameName(key, QLatin1String(name)))
            return true;
    }
    return false;
}

// Only plain decimal digits: "0x50", "+80" or "８０" are not what an administrator can be sure
// the program reads as they meant.
std::optional<int> parsePort(const QString &text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool ok = false;
    // The digit check has already run, so toUInt only has to reject overflow and the range is then
    // checked. "080" gives 80, while "0" and "70000" are refused.
    const uint port = text.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

bool isFullWidthDigit(QChar c)
{
    return c >= QChar(0xFF10) && c <= QChar(0xFF19);
}

UnusableSetting unusableAt(const IniFile::Entry &entry, UnusableSetting::Reason reason)
{
    return {reason, entry.section, entry.key, entry.value, entry.line};
}

UnusableSetting
unusableAt(const QVector<IniFile::Entry> &entries, int line, UnusableSetting::Reason reason)
{
    for (const IniFile::Entry &entry : entries) {
        if (entry.line == line)
            return unusableAt(entry, reason);
    }
    // When no entry has that line, the result carries only the reason and the line number.
    return {reason, {}, {}, {}, line};
}

} // namespace

QString UnusableSetting::shownValue() const
{
    QString shown;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Puts U+2060 between two characters whenever either of them is a full-width digit. For
        // example, "８0" becomes '８', U+2060, '0'.
        if (i > 0 && (isFullWidthDigit(value.at(i - 1)) || isFullWidthDigit(value.at(i))))
            shown += QChar(0x2060); // word joiner
        shown += value.at(i);
    }
    return shown;
}

// The settings file is the program's own name with ".ini", in the program's folder.
TGlobal::TGlobal()
    : TGlobal(settingsPathFor(QCoreApplication::applicationFilePath()))
{
}

TGlobal::TGlobal(const QString &settingsPath)
    : iniPath(settingsPath)
{
    LoadSettings();
}

TGlobal::~TGlobal()
{
    // A line the program could not use is not written over. SaveSettings would refuse in that case
    // anyway.
    if (unusable.isEmpty())
        ui::guarded([this] { SaveSettings(); });
}

QString TGlobal::settingsPathFor(const QString &programPath)
{
    const QFileInfo program(programPath);
    QString name = program.fileName();
    // For example, "judge.EXE" becomes "judge.ini", and a name without ".exe" just gains ".ini".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return QDir(program.absolutePath()).filePath(name + QLatin1String(".ini"));
}

void TGlobal::requireStorable(const QString &caption, const QString &value, QWidget *box)
{
    if (IniFile::canStore(value))
        return;
    if (box)
        box->setFocus();
    ui::refuse(QStringLiteral("%1“%2”中有设置文件无法保存的字符（换行，或 GBK 编码中没有的字符），"
                              "请修改后再试。")
                   .arg(caption, value));
}

QString TGlobal::programFolder() const
{
    return QFileInfo(iniPath).absolutePath();
}

void TGlobal::LoadSettings()
{
    // Cleared so that a reload reports only what the current file holds.
    unusable.clear();
    IniFile ini(iniPath);
    ini.load();
    const QVector<IniFile::Entry> entries = ini.entries();

    // Going on with a default here would write the default over the line at the end of the run;
    // and an engine line is never passed over, wherever it stands.
    for (const IniFile::Entry &entry : entries) {
        // An engine key is checked in any section, not only Database.
        if (!entry.readable
            && (readsKey(entry.section, entry.key) || sameName(entry.key, engineKey)))
            unusable.append(unusableAt(entry, UnusableSetting::Reason::Unreadable));
    }

    // Defaults are decoded from UTF-8, which the table's non-ASCII default needs.
    for (const Key &key : judgeKeys)
        this->*key.field = ini.readString(
            readSection, QLatin1String(key.name), QString::fromUtf8(key.defaultValue));

    const DatabaseSettings defaults;
    // Lowercased before both the known-engine check and its use.
    database.engine = ini.readString(databaseSection, engineKey, defaults.engine).toLower();
    const int engineLine = ini.lineOf(databaseSection, engineKey);
    // A missing engine line means the default is used and nothing is checked.
    if (engineLine > 0 && !DatabaseSettings::isKnownEngine(database.engine))
        unusable.append(unusableAt(entries, engineLine, UnusableSetting::Reason::UnknownEngine));
    // The engine decides which database the clerks work on: a line that says one but is not
    // read would quietly give them another.
    for (const IniFile::Entry &entry : entries) {
        // Catches an engine line in another section, or a second engine line in Database, which
        // was not the line that was read.
        if (entry.readable && sameName(entry.key, engineKey) && entry.line != engineLine)
            unusable.append(unusableAt(entry, UnusableSetting::Reason::NotRead));
    }

    database.sqliteFile
        = ini.readString(databaseSection, QStringLiteral("sqlitefile"), defaults.sqliteFile);
    const int portLine = ini.lineOf(databaseSection, portKey);
    // The default is set first, so a refused port value leaves it in place.
    database.port = defaults.port;
    if (portLine > 0) {
        const QString value = ini.readString(databaseSection, portKey, {});
        const std::optional<int> port = parsePort(value);
        // Chooses which reason is recorded: "８０" gives FullWidthPort, while "abc" or "+80" gives
        // NotAPort.
        const bool fullWidth = std::any_of(value.begin(), value.end(), isFullWidthDigit);
        if (port)
            database.port = *port;
        else
            unusable.append(unusableAt(entries,
                                       portLine,
                                       fullWidth ? UnusableSetting::Reason::FullWidthPort
                                                 : UnusableSetting::Reason::NotAPort));
    }
    database.database
        = ini.readString(databaseSection, QStringLiteral("database"), defaults.database);
    database.user = ini.readString(databaseSection, QStringLiteral("user"), defaults.user);

    // Sorted so that the problems are listed in the order their lines appear in the file.
    std::sort(unusable.begin(), unusable.end(), [](const auto &a, const auto &b) {
        return a.line < b.line;
    });
}

void TGlobal::SaveSettings()
{
    if (!unusable.isEmpty())
        throw Error(QStringLiteral("设置文件 %1 中有程序无法使用的值，设置未保存")
                        .arg(QDir::toNativeSeparators(iniPath)));
    IniFile ini(iniPath);
    // Writing over a file we could not read would lose its other sections.
    if (!ini.load() && QFileInfo::exists(iniPath))
        throw Error(QStringLiteral("无法读取设置文件 %1，设置未保存")
                        .arg(QDir::toNativeSeparators(iniPath)));

    // Written under "Judge", which is the same section as "judge". Database lines and other
    // sections are left as they were loaded.
    for (const Key &key : judgeKeys)
        ini.writeString(writeSection, QLatin1String(key.name), this->*key.field);
    ini.save();
}
