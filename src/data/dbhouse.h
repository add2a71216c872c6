#pragma once

#include "data/schemaupgrade.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/sql/tabledataset.h"

#include <QObject>

// The data module: both connections and the named datasets that lookups and editors show; every
// other statement runs on a query of the code that runs it. A list, query or master-data screen
// makes the datasets of its grids itself, so no two screens share rows. One instance, `dbhouse`,
// lives for the whole run.
class Tdbhouse : public QObject
{
    Q_OBJECT
public:
    explicit Tdbhouse(QObject *parent = nullptr);
    ~Tdbhouse() override;

    // The business database. With PostgreSQL the server text names the host; the embedded
    // engine remembers the text but opens the SQLite file of the settings. Both databases get
    // the tables, columns and constraints an earlier version did not have (schema::upgrade) as
    // they open; returns what the business database's upgrade did. Throws DatabaseError,
    // schema::UpgradeError when the upgrade failed.
    schema::UpgradeResult openServer(const QString &serverName);
    // The workstation's local database, dat/drelmdemo.db in the program folder; a missing,
    // unreadable or foreign file is an error. Throws DatabaseError.
    void openLocal();
    void openLocalFile(const QString &path);

    // Runs "SELECT 1" on the connection; never throws. Screens need not call it: every query
    // on the business database rebuilds a closed or lost connection once by itself.
    static bool ConnectionAlive(Connection &connection);
    // Rebuilds the server connection from the setting server_name; errors are swallowed and
    // leave the connection closed.
    void Reconnect();

    // Finds a named query or dataset; nullptr when there is none.
    Query *query(const QString &name) const;

    Connection adoacccon{QStringLiteral("adoacccon")};
    Connection bdado{QStringLiteral("bdado")};

    // Server queries.
    TableDataset *quserk;
    Query *funk;
    TableDataset *subfunk;
    Query *yhgrant, *qty, *qdcty, *qwty, *qdchw, *qdckh, *qzy;
    // Local queries. The print datasets the report templates read are registered with the
    // report engine by the areas that fill their tables.
    Query *qrkbd, *qfhmxbd;

private:
    Query *server(const char *name);
    Query *local(const char *name);
};

extern Tdbhouse *dbhouse;
