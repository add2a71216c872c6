#pragma once

#include "data/schemainstaller.h"
#include "platform/error.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

// Brings a database made by an earlier version up to the shipped scripts: every table, column
// and index that a script declares and the database lacks is added, so that a change to a script
// needs no upgrade code of its own. Nothing is ever dropped or altered, and no row is touched.
namespace schema {

struct ShippedColumn
{
    QString name;        // as written in the script
    QString declaration; // the rest of its line: type, collation, default
};

struct ShippedTable
{
    QString name;
    QString statement; // the CREATE TABLE statement as written
    QVector<ShippedColumn> columns;
};

struct ShippedIndex
{
    QString name;
    QString statement;
};

// The tables and indexes a script declares; its other statements are of no concern here.
struct ShippedSchema
{
    QVector<ShippedTable> tables;
    QVector<ShippedIndex> indexes;
};

// What a database holds, every name in lower case: each table with its columns, and the names
// of its indexes.
struct LiveSchema
{
    QHash<QString, QSet<QString>> columns;
    QSet<QString> indexes;
};

ShippedSchema parseSchema(const QStringList &statements);
// The tables (views excluded) and indexes of the connection's own schema. Throws DatabaseError.
LiveSchema readSchema(Connection &connection);

// The statements that add what `live` lacks of `shipped`: tables, then columns, then indexes.
// A database that holds none of the shipped tables is no database of ours and gets nothing.
QStringList missingStatements(const ShippedSchema &shipped, const LiveSchema &live);

// The upgrade could not be made; the message names the database and keeps the driver's text.
class UpgradeError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Adds what the database lacks, in one transaction that takes its turn with every other
// workstation starting at the same moment, and returns the statements it ran (none when nothing
// was missing). Throws UpgradeError.
QStringList upgrade(Connection &connection, Database database);

} // namespace schema
