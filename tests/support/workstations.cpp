/*
 * Builds a second workstation's data module on a fresh local SQLite file and the environment's
 * server, and switches the global dbhouse between it and the first.
 */
#include "support/workstations.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "support/testenv.h"

TwoWorkstations::TwoWorkstations(TestEnvironment &env)
    : first(dbhouse)
{
    const QString local = env.programFolder() + QStringLiteral("/dat/second.db");
    schema::createSqliteFile(local, schema::Database::Local);
    m_second = std::make_unique<Tdbhouse>();
    m_second->openLocalFile(local);
    m_second->openServer(env.serverName());
    // Setup ends with the environment's own module current.
    dbhouse = first;
}

TwoWorkstations::~TwoWorkstations()
{
    dbhouse = first;
}

void TwoWorkstations::use(int which) const
{
    dbhouse = workstation(which);
}
