// quenlor-db: creates the databases the program expects. Not part of the program itself.
#include "data/schemainstaller.h"
#include "platform/error.h"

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

int initSqlite(const QString &folder)
{
    const QDir dir(folder);
    const QString business = dir.absoluteFilePath(QStringLiteral("dat/tolvdb.db"));
    const QString local = dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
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
        say(QStringLiteral("quenlor-db: --engine postgres needs --host, --port, --database and --user"));
        return Usage;
    }
    Connection connection(QStringLiteral("setup"));
    connection.open(params);
    schema::install(connection, schema::Database::Business);
    std::printf("created the business tables in database %s on %s:%d\n",
                qPrintable(params.database), qPrintable(params.host), params.port);
    return Ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the Quenlor databases.\n"
        "  quenlor-db init [--dir FOLDER]\n"
        "  quenlor-db init --engine postgres --host H --port P --database D --user U\n"
        "The PostgreSQL password comes from PGPASSWORD, ~/.pgpass or a service file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init"));
    parser.addOption({QStringLiteral("dir"), QStringLiteral("program folder (default: this tool's folder)"), QStringLiteral("FOLDER")});
    parser.addOption({QStringLiteral("engine"), QStringLiteral("sqlite (default) or postgres"), QStringLiteral("ENGINE"), QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("host"), QStringLiteral("PostgreSQL host"), QStringLiteral("H")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("PostgreSQL port"), QStringLiteral("P"), QStringLiteral("10053")});
    parser.addOption({QStringLiteral("database"), QStringLiteral("PostgreSQL database"), QStringLiteral("D"), QStringLiteral("tolvdb")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("PostgreSQL user"), QStringLiteral("U"), QStringLiteral("sa")});
    if (!parser.parse(application.arguments())) {
        say(QStringLiteral("quenlor-db: ") + parser.errorText());
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return Ok;
    }
    if (parser.positionalArguments() != QStringList{QStringLiteral("init")}) {
        say(QStringLiteral("quenlor-db: usage: quenlor-db init [--dir FOLDER] | init --engine postgres --host H --port P --database D --user U"));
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
