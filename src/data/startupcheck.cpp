/*
 * Finds the first problem that can be reported before any database is opened. problem runs
 * settingsProblem, readOnlyFolderProblem and foreignDatabaseProblem in that order and returns the
 * first non-empty message. settingsProblem turns each UnusableSetting into one line through
 * sentence. Only foreignDatabaseProblem opens a connection, and only to an SQLite file that
 * already exists.
 */
#include "data/startupcheck.h"

#include "data/schemaupgrade.h"
#include "platform/error.h"
#include "settings/globalsettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace startup {

namespace {

// "[Database] 部分第 4 行 port=abc 无法识别，只能是 1 到 65535 之间的十进制整数。"
QString sentence(const UnusableSetting &setting)
{
    QString where;
    if (setting.line == 0)
        where = QStringLiteral("[%1] 部分中").arg(setting.section);
    else if (setting.section.isEmpty())
        where = QStringLiteral("第 %1 行（在第一个 [部分] 之前）").arg(setting.line);
    else
        where = QStringLiteral("[%1] 部分第 %2 行").arg(setting.section).arg(setting.line);
    QString why;
    switch (setting.reason) {
    case UnusableSetting::Reason::UnknownEngine:
        why = QStringLiteral("无法识别，只能是 sqlite 或 postgres");
        break;
    case UnusableSetting::Reason::NotAPort:
        why = QStringLiteral("无法识别，只能是 1 到 65535 之间的十进制整数");
        break;
    case UnusableSetting::Reason::FullWidthPort:
        why = QStringLiteral("无法识别，只能是 1 到 65535 之间的十进制整数。其中是全角数字，"
                             "请使用半角数字");
        break;
    case UnusableSetting::Reason::Unreadable:
        why = QStringLiteral("中的文字无法识别（既不是 GBK 也不是 UTF-8 编码），请重新输入这一行");
        break;
    case UnusableSetting::Reason::NotRead:
        why = QStringLiteral("不会被读取：程序只读 [Database] 部分中的第一行 engine");
        break;
    }
    // All four arguments are filled in one pass, so a % sign in a key or value is never taken for
    // a placeholder.
    return QStringLiteral("%1 %2=%3 %4。").arg(where, setting.key, setting.shownValue(), why);
}

} // namespace

QString settingsProblem(const TGlobal &settings)
{
    // A copy, so the engine entry added below leaves the settings untouched.
    QVector<UnusableSetting> unusable = settings.unusable;
    // Set in memory as well as read: an unknown engine never falls back to SQLite.
    const QString &engine = settings.database.engine;
    // True when LoadSettings already reported the engine line; checking it keeps the same engine
    // from being named twice.
    const bool engineRead = std::any_of(unusable.begin(), unusable.end(), [](const auto &s) {
        return s.reason == UnusableSetting::Reason::UnknownEngine;
    });
    if (!engineRead && !DatabaseSettings::isKnownEngine(engine))
        unusable.append({UnusableSetting::Reason::UnknownEngine,
                         QStringLiteral("Database"),
                         QStringLiteral("engine"),
                         engine,
                         0});
    if (unusable.isEmpty())
        return {};

    const QString file = QDir::toNativeSeparators(settings.iniPath);
    const QString end = QStringLiteral("请改正设置文件后再启动程序。");
    // One problem makes one sentence; several make a heading line, one line per setting and the
    // closing request, joined by line breaks.
    if (unusable.size() == 1)
        return QStringLiteral("设置文件 %1 的 %2%3").arg(file, sentence(unusable.first()), end);
    QStringList lines{QStringLiteral("设置文件 %1 中有程序无法使用的设置：").arg(file)};
    for (const UnusableSetting &setting : unusable)
        lines.append(sentence(setting));
    lines.append(end);
    return lines.join(QLatin1Char('\n'));
}

QString readOnlyFolderProblem(const TGlobal &settings)
{
    const QDir program(settings.programFolder());
    // dat is checked first; sqliteFile is resolved against the program folder, and an absolute
    // path there stays as it is.
    QStringList folders{program.absoluteFilePath(QStringLiteral("dat"))};
    if (settings.database.engine == QLatin1String("sqlite"))
        folders.append(
            QFileInfo(program.absoluteFilePath(settings.database.sqliteFile)).absolutePath());
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        // A missing folder is told by the opening of the database in it.
        if (info.isDir() && !info.isWritable())
            return QStringLiteral("文件夹 %1 是只读的，程序无法在其中写入数据库。请让当前用户可以"
                                  "写入该文件夹后再启动程序。")
                .arg(QDir::toNativeSeparators(folder));
    }
    return {};
}

QString foreignDatabaseProblem(const TGlobal &settings)
{
    // With postgres there is no local business file to look at.
    if (settings.database.engine != QLatin1String("sqlite"))
        return {};
    ConnectionParams params;
    params.engine = Engine::SQLite;
    params.file = QDir(settings.programFolder()).absoluteFilePath(settings.database.sqliteFile);
    // A file that does not exist yet cannot belong to another application.
    if (!QFileInfo(params.file).isFile())
        return {};
    try {
        Connection connection(QStringLiteral("startupcheck"));
        connection.open(params);
        // Only NotOurDatabase produces a message; any other Error, such as a file that is not a
        // database, gives empty text.
        schema::requireOurs(connection, schema::Database::Business);
    } catch (const schema::NotOurDatabase &e) {
        return e.message();
    } catch (const Error &) {
        return {};
    }
    return {};
}

QString problem(const TGlobal &settings)
{
    // The first check to find something wins; the later checks are not run.
    for (const auto check : {settingsProblem, readOnlyFolderProblem, foreignDatabaseProblem}) {
        if (const QString found = check(settings); !found.isEmpty())
            return found;
    }
    return {};
}

} // namespace startup
