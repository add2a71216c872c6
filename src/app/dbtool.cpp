// quenlor-db: creates the databases the program expects, or brings those of an earlier version
// up to date as the program's start does. Not part of the program itself. It answers in Chinese,
// as the program does; file paths, statements and the database's own words stay as they are.
#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "data/schemaupgrade.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "settings/globalsettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

// The README lists these; scripts that set up workstations depend on them.
enum ExitCode { Ok = 0, Usage = 2, Exists = 3, Failed = 4, InUse = 5, NotOurs = 6 };

const QString usage = QStringLiteral(
    "用法：\n"
    "  quenlor-db init|upgrade [--dir 文件夹]\n"
    "  quenlor-db init|upgrade --engine postgres --host 服务器 --port 端口 --database 数据库 "
    "--user 用户 [--dir 文件夹]");

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Why the tool did not do (all of) what it was asked.
void refuse(const QString &text)
{
    say(QStringLiteral("quenlor-db: ") + text);
}

void tell(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

// The embedded business database the tool makes and upgrades, where the settings' default puts it.
QString businessDatabasePath(const QString &folder)
{
    return QDir(folder).absoluteFilePath(DatabaseSettings().sqliteFile);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int initSqlite(const QString &folder)
{
    const QString business = businessDatabasePath(folder);
    const QString local = localDatabasePath(folder);
    for (const QString &path : {business, local}) {
        if (QFileInfo::exists(path)) {
            refuse(QStringLiteral(
                       "文件 %1 已经存在，没有做任何改动（为早先版本的数据库补上缺少的部分请用 "
                       "quenlor-db upgrade）。")
                       .arg(native(path)));
            return Exists;
        }
    }
    schema::createSqliteFile(business, schema::Database::Business);
    try {
        schema::createSqliteFile(local, schema::Database::Local);
    } catch (...) {
        QFile::remove(business);
        throw;
    }
    tell(QStringLiteral("已建立 %1\n已建立 %2").arg(native(business), native(local)));
    return Ok;
}

// The server the options name; empty (and said why) when they do not name one.
std::optional<ConnectionParams> serverParams(const QCommandLineParser &parser)
{
    ConnectionParams params;
    params.engine = Engine::PostgreSQL;
    params.host = parser.value(QStringLiteral("host"));
    params.database = parser.value(QStringLiteral("database"));
    params.user = parser.value(QStringLiteral("user"));
    const QString port = parser.value(QStringLiteral("port")).trimmed();
    bool portOk = false;
    params.port = port.toInt(&portOk);
    if (!portOk || params.port < 1 || params.port > 65535) {
        refuse(QStringLiteral("端口“%1”无效：端口是 1 到 65535 之间的整数，没有做任何改动。")
                   .arg(parser.value(QStringLiteral("port"))));
        return std::nullopt;
    }
    if (params.host.isEmpty() || params.database.isEmpty() || params.user.isEmpty()) {
        refuse(QStringLiteral("--engine postgres 需要 --host、--port、--database 和 --user，"
                              "没有做任何改动。\n")
               + usage);
        return std::nullopt;
    }
    return params;
}

// The options that only a server uses; without --engine postgres they are refused, not ignored.
QList<QCommandLineOption> serverOptions()
{
    return {{QStringLiteral("host"), QStringLiteral("服务器"), QStringLiteral("H")},
            {QStringLiteral("port"),
             QStringLiteral("端口"),
             QStringLiteral("P"),
             QStringLiteral("10053")},
            {QStringLiteral("database"),
             QStringLiteral("数据库"),
             QStringLiteral("D"),
             QStringLiteral("tolvdb")},
            {QStringLiteral("user"),
             QStringLiteral("用户"),
             QStringLiteral("U"),
             QStringLiteral("sa")}};
}

// The server options given on the command line; their defaults do not count.
QStringList serverOptionsGiven(const QCommandLineParser &parser)
{
    QStringList given;
    for (const QCommandLineOption &option : serverOptions()) {
        if (parser.isSet(option.names().first()))
            given.append(QStringLiteral("--") + option.names().first());
    }
    return given;
}

QString serverName(const ConnectionParams &params)
{
    return QStringLiteral("数据库 %1（服务器 %2，端口 %3）")
        .arg(params.database, params.host)
        .arg(params.port);
}

// A few names of a list, and how many there are in all.
QString someOf(const QStringList &names)
{
    constexpr qsizetype shown = 5;
    if (names.size() <= shown)
        return names.join(QStringLiteral("、"));
    return QStringLiteral("%1 等 %2 张表")
        .arg(names.mid(0, shown).join(QStringLiteral("、")))
        .arg(names.size());
}

// The server's own databases: the business tables have no place there, and template1 would hand
// them to every database made afterwards.
bool isServersOwn(const QString &database)
{
    return database == QLatin1String("postgres") || database == QLatin1String("template0")
           || database == QLatin1String("template1");
}

// Installs the business tables into an empty database; leaves one that holds them as it is, and
// refuses one that holds tables of another application. Ok when it installed them.
int installIntoServer(Connection &connection, const QString &server)
{
    Transaction transaction(connection);
    // A workstation setting up the same server at this moment goes first; this one then finds
    // its tables instead of failing on them half-way.
    schema::takeUpgradeTurn(connection);
    const schema::TablesHeld held = schema::tablesHeld(connection, schema::Database::Business);
    if (!held.others.isEmpty()) {
        refuse(
            QStringLiteral("%1 中已有不属于 Quenlor 的表（%2），它不是 Quenlor 的数据库，没有做任何"
                           "改动。请为 Quenlor 另建一个空的数据库，再用 --database 指定它。")
                .arg(server, someOf(held.others)));
        return NotOurs;
    }
    if (held.ours.isEmpty()) {
        schema::install(connection, schema::Database::Business);
        transaction.commit();
        tell(QStringLiteral("已在%1中建立业务表").arg(server));
        return Ok;
    }
    if (held.missing.isEmpty()) {
        refuse(QStringLiteral("%1 中已有本程序的业务表，原样保留。").arg(server));
    } else {
        refuse(
            QStringLiteral("%1 中是早先版本的业务表，原样保留；为它补上缺少的部分请用 quenlor-db "
                           "upgrade。")
                .arg(server));
    }
    return Exists;
}

// With --dir the workstation's local database is made in the same call. A server that already
// holds the tables is left as it is, so the same call sets up every further workstation.
int initPostgres(const QCommandLineParser &parser, const ConnectionParams &params)
{
    const bool withLocal = parser.isSet(QStringLiteral("dir"));
    const QString local
        = withLocal ? localDatabasePath(parser.value(QStringLiteral("dir"))) : QString();
    const QString server = serverName(params);
    if (isServersOwn(params.database)) {
        refuse(QStringLiteral(
                   "%1 是 PostgreSQL 服务器自己的数据库，不能放 Quenlor 的表，没有做任何改动。"
                   "请先建立 Quenlor 的数据库（如 CREATE DATABASE tolvdb OWNER sa;），"
                   "再用 --database 指定它。")
                   .arg(params.database));
        return NotOurs;
    }

    Connection connection(QStringLiteral("setup"));
    connection.open(params);
    const int installed = installIntoServer(connection, server);
    connection.close();
    if (installed == NotOurs)
        return NotOurs;
    bool created = installed == Ok;

    if (withLocal) {
        if (QFileInfo::exists(local)) {
            refuse(QStringLiteral("文件 %1 已经存在，原样保留。").arg(native(local)));
        } else {
            schema::createSqliteFile(local, schema::Database::Local);
            tell(QStringLiteral("已建立 %1").arg(native(local)));
            created = true;
        }
    }
    return created ? Ok : Exists;
}

// Adds what an earlier version's database lacks, as the program does when it opens it, and says
// what was added. A database that is not ours is refused: there is nothing to bring up to date,
// and adding every table (or columns to another application's table) would make it ours unasked.
int upgradeOne(const ConnectionParams &params, schema::Database database, const QString &name)
{
    Connection connection(QStringLiteral("upgrade"));
    connection.open(params);
    // Decided before anything is written: a refused file keeps every byte (WAL is switched on
    // only for ours).
    if (const schema::TablesHeld held = schema::claim(connection, database);
        !schema::isOurs(held)) {
        connection.close();
        refuse(schema::notOursReason(name, held) + QStringLiteral("，没有做任何改动。")
               + (params.engine == Engine::SQLite
                      ? QStringLiteral("quenlor-db init 只建立还不存在的数据库文件，不会覆盖它。")
                      : QStringLiteral("在空的数据库中建立 Quenlor 的表请用 quenlor-db init。")));
        return NotOurs;
    }
    const schema::UpgradeResult added = schema::upgrade(connection, database);
    connection.close();
    if (added.statements.isEmpty()) {
        tell(QStringLiteral("%1 已是本版本的，不需要补建。").arg(name));
        return Ok;
    }
    tell(QStringLiteral("%1 补建了：").arg(name));
    // Each statement whole, as it ran: a new table with every one of its columns.
    for (const QString &statement : added.statements) {
        const QStringList lines = statement.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool inner = i > 0 && !lines.at(i).startsWith(QLatin1Char(')'));
            tell((inner ? QStringLiteral("      ") : QStringLiteral("  ")) + lines.at(i)
                 + (i + 1 == lines.size() ? QStringLiteral(";") : QString()));
        }
    }
    for (auto it = added.rowsOutsideChecks.constBegin(); it != added.rowsOutsideChecks.constEnd();
         ++it)
        tell(QStringLiteral("  表 %1：早先保存的 %2 行不合本次补上的检查；这些行保持原样，照常可以"
                            "查看，修改其中一行时须符合检查。")
                 .arg(it.key())
                 .arg(it.value()));
    return Ok;
}

ConnectionParams sqliteFile(const QString &path)
{
    ConnectionParams params;
    params.engine = Engine::SQLite;
    params.file = path;
    return params;
}

// The worse of two outcomes: a refusal stands over a success.
int worse(int a, int b)
{
    return a == Ok ? b : a;
}

// Upgrades the workstation's local database, and the embedded business database when asked; a
// file that is not there is left to init.
int upgradeFiles(const QString &folder, bool withBusiness)
{
    QVector<QPair<QString, schema::Database>> files{
        {localDatabasePath(folder), schema::Database::Local}};
    if (withBusiness)
        files.prepend({businessDatabasePath(folder), schema::Database::Business});
    bool found = false;
    int status = Ok;
    for (const auto &[path, database] : files) {
        if (!QFileInfo::exists(path)) {
            refuse(QStringLiteral("文件 %1 不存在；quenlor-db init 会建立它。").arg(native(path)));
            continue;
        }
        status = worse(status, upgradeOne(sqliteFile(path), database, native(path)));
        found = true;
    }
    return found ? status : Failed;
}

// The program folder whose local database the command works on; empty when it names none.
QString localFolder(const QCommandLineParser &parser, bool sqlite)
{
    if (parser.isSet(QStringLiteral("dir")))
        return parser.value(QStringLiteral("dir"));
    return sqlite ? QCoreApplication::applicationDirPath() : QString();
}

// A program running from the folder holds its local database: the tool leaves the folder alone
// (init leaves an existing file alone anyway). Otherwise the lock is taken, so that no program
// starts on the file while the tool works on it. False, and said why, when the folder is in use.
bool lockLocalDatabase(const QCommandLineParser &parser,
                       bool sqlite,
                       const QString &command,
                       std::optional<LocalDatabaseLock> &lock)
{
    const QString folder = localFolder(parser, sqlite);
    if (folder.isEmpty())
        return true;
    const QString local = localDatabasePath(folder);
    if (command == QLatin1String("init") && QFileInfo::exists(local))
        return true;
    lock.emplace(local);
    const LocalDatabaseLock::Outcome outcome = lock->tryLock();
    if (outcome == LocalDatabaseLock::HeldElsewhere) {
        // The tool cannot ask whether that computer still runs the program here: it says what
        // to do when it does not.
        say(QStringLiteral("quenlor-db: 程序文件夹 %1 被%2上的 Quenlor 占用（锁文件 %3），"
                           "没有做任何更改。如果那台电脑已经不再运行这个文件夹中的 Quenlor（例如"
                           "这个文件夹是从那台电脑复制或恢复过来的），请删除锁文件 %3，再运行 "
                           "quenlor-db %4。")
                .arg(QDir::toNativeSeparators(folder),
                     otherComputerText(lock->holder()),
                     QDir::toNativeSeparators(lock->lockFilePath()),
                     command));
        return false;
    }
    if (outcome != LocalDatabaseLock::HeldByAnother)
        return true;
    // A live process of this computer holds the lock file (the system says so): deleting the
    // file would not stop it, so the tool names it and the file, and asks for the end of it.
    const qint64 process = lock->holder().process;
    say(QStringLiteral("quenlor-db: 程序正在文件夹 %1 中运行（%2锁文件 %3），它的本地数据库 %4 "
                       "正在使用中，没有做任何更改。请先退出程序，再运行 quenlor-db %5。")
            .arg(QDir::toNativeSeparators(folder),
                 process > 0 ? QStringLiteral("进程 %1，").arg(process) : QString(),
                 QDir::toNativeSeparators(lock->lockFilePath()),
                 QDir::toNativeSeparators(local),
                 command));
    return false;
}

int upgradePostgres(const QCommandLineParser &parser, const ConnectionParams &params)
{
    const int status = upgradeOne(params, schema::Database::Business, serverName(params));
    if (status == Ok && parser.isSet(QStringLiteral("dir")))
        return upgradeFiles(parser.value(QStringLiteral("dir")), false);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init 或 upgrade"));
    parser.addOption(
        {QStringLiteral("dir"), QStringLiteral("程序文件夹"), QStringLiteral("FOLDER")});
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite 或 postgres"),
                      QStringLiteral("ENGINE"),
                      QStringLiteral("sqlite")});
    parser.addOptions(serverOptions());
    if (!parser.parse(application.arguments())) {
        // Qt's own words on what it could not read come last.
        refuse(QStringLiteral("命令行有误，没有做任何改动。\n") + usage
               + QStringLiteral("\n（%1）").arg(parser.errorText()));
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        tell(QStringLiteral(
                 "建立 Quenlor 的数据库，或为早先版本的数据库补上本版本需要的表、列、约束和索引"
                 "（程序启动时也会这样做）。\n")
             + usage
             + QStringLiteral(
                 "\n  --dir      程序文件夹（默认：本工具所在的文件夹），其中 dat/ 下是本地数据库\n"
                 "  --engine   sqlite（默认）或 postgres\n"
                 "  --host、--port、--database、--user  只用于 --engine postgres；"
                 "--port 默认 10053，--database 默认 tolvdb，--user 默认 sa\n"
                 "PostgreSQL 的密码取自 PGPASSWORD、~/.pgpass 或服务文件，本程序不保存密码。\n"
                 "退出码：0 完成；2 命令行有误；3 已经存在，原样保留；4 出错；"
                 "5 程序正在该文件夹中运行；6 不是 Quenlor 的数据库。"));
        return Ok;
    }
    const QStringList command = parser.positionalArguments();
    const bool upgrade = command == QStringList{QStringLiteral("upgrade")};
    if (command != QStringList{QStringLiteral("init")} && !upgrade) {
        refuse(QStringLiteral("命令须是 init 或 upgrade，没有做任何改动。\n") + usage);
        return Usage;
    }
    const QString engine = parser.value(QStringLiteral("engine"));
    const bool postgres = engine == QLatin1String("postgres");
    if (!postgres && engine != QLatin1String("sqlite")) {
        refuse(
            QStringLiteral("不认识的数据库引擎“%1”（只能是 sqlite 或 postgres），没有做任何改动。")
                .arg(engine));
        return Usage;
    }
    if (const QStringList unused = serverOptionsGiven(parser); !postgres && !unused.isEmpty()) {
        refuse(QStringLiteral("%1 只用于 --engine postgres（在数据库服务器上建立或补建），没有 "
                              "--engine postgres 时不会用到，没有做任何改动。要使用服务器请加上 "
                              "--engine postgres；只处理本机的数据库文件时请去掉这些选项。\n")
                   .arg(unused.join(QStringLiteral("、")))
               + usage);
        return Usage;
    }
    std::optional<ConnectionParams> server;
    if (postgres && !(server = serverParams(parser)))
        return Usage;
    try {
        std::optional<LocalDatabaseLock> lock;
        if (!lockLocalDatabase(parser, !postgres, command.first(), lock))
            return InUse;
        if (postgres)
            return upgrade ? upgradePostgres(parser, *server) : initPostgres(parser, *server);
        const QString folder = parser.isSet(QStringLiteral("dir"))
                                   ? parser.value(QStringLiteral("dir"))
                                   : QCoreApplication::applicationDirPath();
        return upgrade ? upgradeFiles(folder, true) : initSqlite(folder);
    } catch (const Error &e) {
        refuse(e.message());
        return Failed;
    }
}
