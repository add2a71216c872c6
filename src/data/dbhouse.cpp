#include "data/dbhouse.h"

#include "data/localdatabaselock.h"
#include "data/schemaupgrade.h"
#include "data/startupcheck.h"
#include "data/tablenames.h"
#include "platform/error.h"
#include "settings/globalsettings.h"

#include <QDir>

Tdbhouse *dbhouse = nullptr;

Query *Tdbhouse::server(const char *name)
{
    return new Query(&adoacccon, QLatin1String(name), this);
}

Query *Tdbhouse::local(const char *name)
{
    return new Query(&bdado, QLatin1String(name), this);
}

Tdbhouse::Tdbhouse(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dbhouse"));
    // Every statement on the business database that finds it closed or lost (a server restart)
    // rebuilds it once from the settings and goes on, whichever screen runs it.
    adoacccon.setReconnect([this] { openServer(GlobalSettings->server_name); });
    // A failure the database gives no reason for names the table it was working on.
    nameTablesInMessages(&tableNames());
    quserk = new TableDataset(&adoacccon, QStringLiteral("quserk"), QStringLiteral("userk"), this);
    funk = server("funk");
    subfunk = new TableDataset(&adoacccon, QStringLiteral("subfunk"), QStringLiteral("scd"), this);
    yhgrant = server("yhgrant");
    qty = server("qty");
    qdcty = server("qdcty");
    qwty = server("qwty");
    qdchw = server("qdchw");
    qdckh = server("qdckh");
    qzy = server("qzy");

    qrkbd = local("qrkbd");
    qfhmxbd = local("qfhmxbd");
}

Tdbhouse::~Tdbhouse()
{
    if (dbhouse == this)
        dbhouse = nullptr;
    // The queries keep prepared statements: they go before the connections they run on.
    qDeleteAll(findChildren<Query *>(Qt::FindDirectChildrenOnly));
}

Query *Tdbhouse::query(const QString &name) const
{
    return findChild<Query *>(name, Qt::FindDirectChildrenOnly);
}

namespace {

// A database of an earlier version gets what it lacks before any screen uses it; one that cannot
// be brought up to date, or is another application's, is not used at all.
schema::UpgradeResult bringUpToDate(Connection &connection, schema::Database database)
{
    try {
        schema::requireOurs(connection, database);
        return schema::upgrade(connection, database);
    } catch (...) {
        connection.close();
        throw;
    }
}

} // namespace

schema::UpgradeResult Tdbhouse::openServer(const QString &serverName)
{
    // Never a silent fall-back to SQLite: that would show another database than the one meant.
    if (const QString problem = startup::settingsProblem(*GlobalSettings); !problem.isEmpty())
        throw Error(problem);
    const DatabaseSettings &settings = GlobalSettings->database;
    ConnectionParams params;
    if (settings.engine.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0) {
        params.engine = Engine::PostgreSQL;
        params.host = serverName.trimmed();
        params.port = settings.port;
        params.database = settings.database;
        params.user = settings.user;
    } else {
        params.engine = Engine::SQLite;
        params.file = QDir(GlobalSettings->programFolder()).absoluteFilePath(settings.sqliteFile);
    }
    adoacccon.open(params);
    return bringUpToDate(adoacccon, schema::Database::Business);
}

void Tdbhouse::openLocal()
{
    openLocalFile(localDatabasePath(GlobalSettings->programFolder()));
}

void Tdbhouse::openLocalFile(const QString &path)
{
    ConnectionParams params;
    params.engine = Engine::SQLite;
    params.file = path;
    bdado.open(params);
    // SQLite adds no check to a table it holds, so its upgrade has no stored rows to tell of.
    bringUpToDate(bdado, schema::Database::Local);
}

bool Tdbhouse::ConnectionAlive(Connection &connection)
{
    return !connection.isLost();
}

void Tdbhouse::Reconnect()
{
    try {
        adoacccon.close();
        openServer(GlobalSettings->server_name);
    } catch (...) {
        adoacccon.close();
    }
}
