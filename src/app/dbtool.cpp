// quenlor-db: creates the databases the program expects. Not part of the program itself.
#include "data/schemainstaller.h"
#include "platform/error.h"
#include "platform/sql/query.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

enum ExitCode { Ok = 0, Usage = 2, Exists = 3, Failed = 4 };

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString localDatabasePath(const QString &folder)
{
    return QDir(folder).absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
}

int initSqlite(const QString &folder)
{
    const QDir dir(folder);
    const QString business = dir.absoluteFilePath(QStringLiteral("dat/tolvdb.db"));
    const QString local = localDatabasePath(folder);
    for (const QString &path : {business, local}) {
        if (QFileInfo::exists(path)) {
            say(QStringLiteral("quenlor-db: %1 already exists; nothing was changed").arg(path));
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

// With --dir the workstation's local database is made in the same call. A server that already
// holds the tables is left as it is, so the same call sets up every further workstation.
int initPostgres(const QCommandLineParser &parser)
{
    ConnectionParams params;
    params.engine = Engine::PostgreSQL;
    params.host = parser.value(QStringLiteral("host"));
    bool portOk = false;
    params.port = parser.value(QStringLiteral("port")).toInt(&portOk);
    params.database = parser.value(QStringLiteral("database"));
    params.user = parser.value(QStringLiteral("user"));
    if (!portOk || params.port <= 0 || params.database.isEmpty() || params.user.isEmpty()) {
        say(QStringLiteral(
            "quenlor-db: --engine postgres needs --host, --port, --database and --user"));
        return Usage;
    }
    const bool withLocal = parser.isSet(QStringLiteral("dir"));
    const QString local
        = withLocal ? localDatabasePath(parser.value(QStringLiteral("dir"))) : QString();
    const QString server
        = QStringLiteral("database %1 on %2:%3").arg(params.database, params.host).arg(params.port);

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the Quenlor databases.\n"
        "  quenlor-db init [--dir FOLDER]\n"
        "  quenlor-db init --engine postgres --host H --port P --database D --user U [--dir "
        "FOLDER]\n"
        "The PostgreSQL password comes from PGPASSWORD, ~/.pgpass or a service file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init"));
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
    if (parser.positionalArguments() != QStringList{QStringLiteral("init")}) {
        say(QStringLiteral("quenlor-db: usage: quenlor-db init [--dir FOLDER] | init --engine "
                           "postgres --host H --port P --database D --user U [--dir FOLDER]"));
        return Usage;
    }
    try {
        const QString engine = parser.value(QStringLiteral("engine"));
        if (engine == QLatin1String("postgres"))
            return initPostgres(parser);
        if (engine != QLatin1String("sqlite")) {
            say(QStringLiteral("quenlor-db: unknown engine '%1' (sqlite or postgres)").arg(engine));
            return Usage;
        }
        const QString folder = parser.isSet(QStringLiteral("dir"))
                                   ? parser.value(QStringLiteral("dir"))
                                   : QCoreApplication::applicationDirPath();
        return initSqlite(folder);
    } catch (const Error &e) {
        say(QStringLiteral("quenlor-db: ") + e.message());
        return Failed;
    }
}
