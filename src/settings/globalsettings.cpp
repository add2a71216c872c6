#include "settings/globalsettings.h"

#include "platform/error.h"
#include "platform/text/conversions.h"
#include "platform/text/inifile.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

TGlobal *GlobalSettings = nullptr;

namespace {

// Read from "judge", written to "Judge": the same section, since names compare without case.
const QString readSection = QStringLiteral("judge");
const QString writeSection = QStringLiteral("Judge");
const QString databaseSection = QStringLiteral("Database");

const int defaultPort = DatabaseSettings().port;

struct Key
{
    const char *name;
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

} // namespace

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
    ui::guarded([this] { SaveSettings(); });
}

QString TGlobal::settingsPathFor(const QString &programPath)
{
    const QFileInfo program(programPath);
    QString name = program.fileName();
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
    IniFile ini(iniPath);
    ini.load();

    for (const Key &key : judgeKeys)
        this->*key.field = ini.readString(
            readSection, QLatin1String(key.name), QString::fromUtf8(key.defaultValue));

    const DatabaseSettings defaults;
    database.engine
        = ini.readString(databaseSection, QStringLiteral("engine"), defaults.engine).toLower();
    database.sqliteFile
        = ini.readString(databaseSection, QStringLiteral("sqlitefile"), defaults.sqliteFile);
    const auto port = tryTextToInt(
        ini.readString(databaseSection, QStringLiteral("port"), QString::number(defaultPort)));
    database.port = port && *port > 0 && *port <= 65535 ? *port : defaultPort;
    database.database
        = ini.readString(databaseSection, QStringLiteral("database"), defaults.database);
    database.user = ini.readString(databaseSection, QStringLiteral("user"), defaults.user);
}

void TGlobal::SaveSettings()
{
    IniFile ini(iniPath);
    // Writing over a file we could not read would lose its other sections.
    if (!ini.load() && QFileInfo::exists(iniPath))
        throw Error(QStringLiteral("无法读取设置文件 %1，设置未保存")
                        .arg(QDir::toNativeSeparators(iniPath)));

    for (const Key &key : judgeKeys)
        ini.writeString(writeSection, QLatin1String(key.name), this->*key.field);
    ini.save();
}
