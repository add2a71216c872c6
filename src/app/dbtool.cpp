// quenlor-db: creates the databases the program expects, or brings those of an earlier version
// up to date as the program's start does. Not part of the program itself.
#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "data/schemaupgrade.h"
#include "platform/error.h"
#include "platform/sql/query.h"
#include "settings/globalsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

enum ExitCode { Ok = 0, Usage = 2, Exists = 3, Failed = 4, InUse = 5 };

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The embedded business database the tool makes and upgrades, where the settings' default puts it.
QString businessDatabasePath(const QString &folder)
{
    return QDir(folder).absoluteFilePath(DatabaseSettings().sqliteFile);
}

int initSqlite(const QString &folder)
{
    const QString business = businessDatabasePath(folder);
    const QString local = localDatabasePath(folder);
    for (const QString &path : {business, local}) {
        if (QFileInfo::exists(path)) {
            say(QStringLiteral("quenlor-db: %1 already exists; nothing was changed (quenlor-db "
                               "upgrade adds what an earlier version lacks)")
                    .arg(path));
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
    std::printf("created %s\ncreated %s\n", qPrintable(business), qPrintable(local));
    return Ok;
}

bool holdsBusinessTables(Connection &connection)
{
    Query q(&connection, QStringLiteral("check"));
    q.setSql(QStringLiteral("SELECT count(*) AS n FROM information_schema.tables"
                            " WHERE table_schema = current_schema() AND table_name = :name"));
    q.setText(QStringLiteral("name"), QStringLiteral("userk"));
    q.open();
    return q.toInt(QStringLiteral("n")) > 0;
}

// The server the options name; false (and said why) when they do not name one.
bool serverParams(const QCommandLineParser &parser, ConnectionParams &params)
{
    params.engine = Engine::PostgreSQL;
    params.host = parser.value(QStringLiteral("host"));
    bool portOk = false;
    params.port = parser.value(QStringLiteral("port")).toInt(&portOk);
    params.database = parser.value(QStringLiteral("database"));
    params.user = parser.value(QStringLiteral("user"));
    if (!portOk || params.port <= 0 || params.database.isEmpty() || params.user.isEmpty()) {
        say(QStringLiteral(
            "quenlor-db: --engine postgres needs --host, --port, --database and --user"));
        return false;
    }
    return true;
}

QString serverName(const ConnectionParams &params)
{
    return QStringLiteral("database %1 on %2:%3")
        .arg(params.database, params.host)
        .arg(params.port);
}

// With --dir the workstation's local database is made in the same call. A server that already
// holds the tables is left as it is, so the same call sets up every further workstation.
int initPostgres(const QCommandLineParser &parser)
{
    ConnectionParams params;
    if (!serverParams(parser, params))
        return Usage;
    const bool withLocal = parser.isSet(QStringLiteral("dir"));
    const QString local
        = withLocal ? localDatabasePath(parser.value(QStringLiteral("dir"))) : QString();
    const QString server = serverName(params);

    bool created = false;
    Connection connection(QStringLiteral("setup"));
    connection.open(params);
    if (holdsBusinessTables(connection)) {
        say(QStringLiteral("quenlor-db: %1 already holds the business tables; they were left as "
                           "they are")
                .arg(server));
    } else {
        schema::install(connection, schema::Database::Business);
        std::printf("created the business tables in %s\n", qPrintable(server));
        created = true;
    }
    connection.close();

    if (withLocal) {
        if (QFileInfo::exists(local)) {
            say(QStringLiteral("quenlor-db: %1 already exists; it was left as it is").arg(local));
        } else {
            schema::createSqliteFile(local, schema::Database::Local);
            std::printf("created %s\n", qPrintable(local));
            created = true;
        }
    }
    return created ? Ok : Exists;
}

// Adds what an earlier version's database lacks, as the program does when it opens it, and says
// what was added.
void upgradeOne(const ConnectionParams &params, schema::Database database, const QString &name)
{
    Connection connection(QStringLiteral("upgrade"));
    connection.open(params);
    const schema::UpgradeResult added = schema::upgrade(connection, database);
    connection.close();
    if (added.statements.isEmpty()) {
        std::printf("%s is up to date\n", qPrintable(name));
        return;
    }
    std::printf("upgraded %s:\n", qPrintable(name));
    // Each statement whole, as it ran: a new table with every one of its columns.
    for (const QString &statement : added.statements) {
        const QStringList lines = statement.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool inner = i > 0 && !lines.at(i).startsWith(QLatin1Char(')'));
            std::printf("%s%s%s\n",
                        inner ? "      " : "  ",
                        qPrintable(lines.at(i)),
                        i + 1 == lines.size() ? ";" : "");
        }
    }
    for (auto it = added.rowsOutsideChecks.constBegin(); it != added.rowsOutsideChecks.constEnd();
         ++it)
        std::printf("  %s: %lld row(s) stored earlier break a check added now; they were kept as "
                    "they are and stay readable, a change to one must keep within the check\n",
                    qPrintable(it.key()),
                    static_cast<long long>(it.value()));
}

ConnectionParams sqliteFile(const QString &path)
{
    ConnectionParams params;
    params.engine = Engine::SQLite;
    params.file = path;
    return params;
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
    for (const auto &[path, database] : files) {
        if (!QFileInfo::exists(path)) {
            say(QStringLiteral("quenlor-db: %1 does not exist; quenlor-db init creates it")
                    .arg(path));
            continue;
        }
        upgradeOne(sqliteFile(path), database, path);
        found = true;
    }
    return found ? Ok : Failed;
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
        say(QStringLiteral(
                "quenlor-db: 程序文件夹 %1 被另一台电脑“%2”上的 Quenlor 占用（锁文件 %3），"
                "没有做任何更改。如果那台电脑已经不再运行这个文件夹中的 Quenlor（例如"
                "这个文件夹是从那台电脑复制或恢复过来的），请删除锁文件 %3，再运行 "
                "quenlor-db %4。")
                .arg(QDir::toNativeSeparators(folder),
                     lock->holderComputer(),
                     QDir::toNativeSeparators(lock->lockFilePath()),
                     command));
        return false;
    }
    if (outcome != LocalDatabaseLock::HeldByAnother)
        return true;
    say(QStringLiteral("quenlor-db: 程序正在文件夹 %1 中运行（进程 %2），它的本地数据库 %3 正在"
                       "使用中，没有做任何更改。请先退出程序，再运行 quenlor-db %4。")
            .arg(QDir::toNativeSeparators(folder))
            .arg(lock->holderProcess())
            .arg(QDir::toNativeSeparators(local), command));
    return false;
}

int upgradePostgres(const QCommandLineParser &parser)
{
    ConnectionParams params;
    if (!serverParams(parser, params))
        return Usage;
    upgradeOne(params, schema::Database::Business, serverName(params));
    if (parser.isSet(QStringLiteral("dir")))
        return upgradeFiles(parser.value(QStringLiteral("dir")), false);
    return Ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the Quenlor databases, or adds to those of an earlier version the tables and\n"
        "columns this version needs (the program does the same when it starts).\n"
        "  quenlor-db init|upgrade [--dir FOLDER]\n"
        "  quenlor-db init|upgrade --engine postgres --host H --port P --database D --user U "
        "[--dir FOLDER]\n"
        "The PostgreSQL password comes from PGPASSWORD, ~/.pgpass or a service file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init or upgrade"));
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("program folder (default: this tool's folder)"),
                      QStringLiteral("FOLDER")});
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite (default) or postgres"),
                      QStringLiteral("ENGINE"),
                      QStringLiteral("sqlite")});
    parser.addOption(
        {QStringLiteral("host"), QStringLiteral("PostgreSQL host"), QStringLiteral("H")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("PostgreSQL port"),
                      QStringLiteral("P"),
                      QStringLiteral("10053")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("PostgreSQL database"),
                      QStringLiteral("D"),
                      QStringLiteral("tolvdb")});
    parser.addOption({QStringLiteral("user"),
                      QStringLiteral("PostgreSQL user"),
                      QStringLiteral("U"),
                      QStringLiteral("sa")});
    if (!parser.parse(application.arguments())) {
        say(QStringLiteral("quenlor-db: ") + parser.errorText());
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return Ok;
    }
    const QStringList command = parser.positionalArguments();
    const bool upgrade = command == QStringList{QStringLiteral("upgrade")};
    if (command != QStringList{QStringLiteral("init")} && !upgrade) {
        say(QStringLiteral("quenlor-db: usage: quenlor-db init|upgrade [--dir FOLDER] | "
                           "init|upgrade --engine postgres --host H --port P --database D "
                           "--user U [--dir FOLDER]"));
        return Usage;
    }
    try {
        const QString engine = parser.value(QStringLiteral("engine"));
        std::optional<LocalDatabaseLock> lock;
        if ((engine == QLatin1String("postgres") || engine == QLatin1String("sqlite"))
            && !lockLocalDatabase(parser, engine == QLatin1String("sqlite"), command.first(), lock))
            return InUse;
        if (engine == QLatin1String("postgres"))
            return upgrade ? upgradePostgres(parser) : initPostgres(parser);
        if (engine != QLatin1String("sqlite")) {
            say(QStringLiteral("quenlor-db: unknown engine '%1' (sqlite or postgres)").arg(engine));
            return Usage;
        }
        const QString folder = parser.isSet(QStringLiteral("dir"))
                                   ? parser.value(QStringLiteral("dir"))
                                   : QCoreApplication::applicationDirPath();
        return upgrade ? upgradeFiles(folder, true) : initSqlite(folder);
    } catch (const Error &e) {
        say(QStringLiteral("quenlor-db: ") + e.message());
        return Failed;
    }
}
