// Fills a business database with generated logistics bills for the benchmarks.
//
//   quenlor-benchgen [--small | --bills N --lines N]
//       makes (or finds) the reusable SQLite file in QUENLOR_BENCH_DIR and prints its path
//   quenlor-benchgen [volume] --sqlite FILE
//       makes a new SQLite business file
//   quenlor-benchgen [volume] --pg-database NAME [--pg-host H] [--pg-port P] [--pg-user U]
//       fills an existing PostgreSQL database (the schema is installed when it is missing);
//       host, port and user default to QUENLOR_TEST_PGHOST, QUENLOR_TEST_PGPORT and
//       QUENLOR_TEST_PGUSER, the password comes from libpq's own sources

#include "benchdata.h"

#include "data/schemainstaller.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

using benchdata::print;

QString option(const QStringList &arguments, const QString &name)
{
    const int at = arguments.indexOf(name);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

void printSummary(const benchdata::Summary &summary, qint64 milliseconds)
{
    print(QStringLiteral("%1 bills, %2 lines, %3 to %4, %5 s")
              .arg(summary.bills)
              .arg(summary.lines)
              .arg(summary.firstDate.toString(Qt::ISODate), summary.lastDate.toString(Qt::ISODate))
              .arg(milliseconds / 1000.0, 0, 'f', 1));
}

void fillPostgres(const QStringList &arguments, const benchdata::Volume &volume)
{
    ConnectionParams params = benchdata::postgresServer();
    params.database = option(arguments, QStringLiteral("--pg-database"));
    if (const QString host = option(arguments, QStringLiteral("--pg-host")); !host.isEmpty())
        params.host = host;
    if (const QString port = option(arguments, QStringLiteral("--pg-port")); !port.isEmpty())
        params.port = port.toInt();
    if (const QString user = option(arguments, QStringLiteral("--pg-user")); !user.isEmpty())
        params.user = user;
    if (params.host.isEmpty())
        throw Error(QStringLiteral("no PostgreSQL host: give --pg-host or QUENLOR_TEST_PGHOST"));

    Connection connection(QStringLiteral("benchgen"));
    connection.open(params);
    QSqlQuery probe(connection.database());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM dd_ckhzb"))) {
        schema::install(connection, schema::Database::Business);
    } else if (probe.next() && probe.value(0).toLongLong() > 0) {
        throw Error(
            QStringLiteral("database %1 already holds logistics bills").arg(params.database));
    }
    probe.finish();
    QElapsedTimer timer;
    timer.start();
    benchdata::fillBusinessDatabase(connection, volume);
    printSummary(benchdata::summarise(connection), timer.elapsed());
}

void fillSqlite(const QString &path, const benchdata::Volume &volume)
{
    schema::createSqliteFile(path, schema::Database::Business);
    Connection connection(QStringLiteral("benchgen"));
    ConnectionParams params;
    params.file = path;
    connection.open(params);
    QElapsedTimer timer;
    timer.start();
    benchdata::fillBusinessDatabase(connection, volume);
    printSummary(benchdata::summarise(connection), timer.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    try {
        const benchdata::Volume volume = benchdata::volumeFromArguments(arguments);
        if (arguments.contains(QStringLiteral("--pg-database"))) {
            fillPostgres(arguments, volume);
        } else if (const QString path = option(arguments, QStringLiteral("--sqlite"));
                   !path.isEmpty()) {
            fillSqlite(path, volume);
        } else {
            QElapsedTimer timer;
            timer.start();
            bool made = false;
            const QString file
                = benchdata::sqliteBusinessDatabase(benchdata::workFolder(), volume, &made);
            print(file
                  + (made ? QStringLiteral(" (made in %1 s)").arg(timer.elapsed() / 1000.0)
                          : QStringLiteral(" (already there)")));
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "quenlor-benchgen: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
