#pragma once

#include "data/schemainstaller.h"
#include "platform/error.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVector>

// Brings a database made by an earlier version up to the shipped scripts: every table, column,
// named constraint and index that a script declares and the database lacks is added, so that a
// change to a script needs no upgrade code of its own. Nothing is ever dropped or altered, and no
// row is touched: a check that rows stored earlier would break binds only new writes.
namespace schema {

struct ShippedColumn
{
    QString name;        // as written in the script
    QString declaration; // the rest of its definition: type, collation, default, constraints
};

// A named constraint, written as the table would take it on its own: a column's CHECK as it
// stands, its REFERENCES as FOREIGN KEY (column) REFERENCES ..., its UNIQUE as UNIQUE (column).
struct ShippedConstraint
{
    QString name;
    QString definition;
    QString column; // the column that declares it; empty for one declared by the table
};

struct ShippedTable
{
    QString name;
    QString statement; // the CREATE TABLE statement as written
    QVector<ShippedColumn> columns;
    QVector<ShippedConstraint> constraints;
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

// What a database holds, every name in lower case: each table with its columns and the names of
// its constraints, and the names of its indexes.
struct LiveSchema
{
    QHash<QString, QSet<QString>> columns;
    QHash<QString, QSet<QString>> constraints;
    QSet<QString> indexes;
    // SQLite cannot add a constraint to a table that exists (its scripts declare none: it does
    // not enforce a VARCHAR length anyway).
    bool takesConstraints = true;
};

ShippedSchema parseSchema(const QStringList &statements);
// The tables (views excluded), constraints and indexes of the connection's own schema. Throws
// DatabaseError.
LiveSchema readSchema(Connection &connection);

// How the tables of a database stand to the shipped ones, each list sorted, names in lower case.
// A table under a shipped name counts as ours only while every column it holds is one the script
// declares: one name alone does not make another application's table ours.
struct TablesHeld
{
    QStringList ours;    // shipped tables it holds
    QStringList missing; // shipped tables it does not hold as ours
    QStringList others;  // every table that is not ours
    // Tables under a shipped name that are not ours, each with the columns the script does not
    // declare.
    QMap<QString, QStringList> foreign;
};
TablesHeld tablesHeld(const ShippedSchema &shipped, const LiveSchema &live);
// The same for the connection's database against its shipped script. Throws UpgradeError (the
// database's ordinary message) when the schema cannot be read.
TablesHeld tablesHeld(Connection &connection, Database database);

// A database is ours when it holds at least one shipped table as ours and no other application's
// table under a shipped name: the program would read and write that one as its own. Tables of
// other names beside ours are left alone.
bool isOurs(const TablesHeld &held);
// Why the database `name` is not ours, as the start of a sentence:
// "… 中没有本程序的任何表，它不是 Quenlor 的数据库".
QString notOursReason(const QString &name, const TablesHeld &held);

// Reads, before anything is written, whether the database of an open connection is ours; only
// then is an SQLite file put into WAL mode. Returns what it holds. Throws UpgradeError as
// tablesHeld does.
TablesHeld claim(Connection &connection, Database database);

// The statements that add what `live` lacks of `shipped`: tables, then columns, then
// constraints, then indexes. A missing column brings the constraints it declares; a check or a
// foreign key added to a table that exists is NOT VALID, so that rows stored before stay as they
// are. A database that is not ours (isOurs) gets nothing.
QStringList missingStatements(const ShippedSchema &shipped, const LiveSchema &live);

// What an upgrade did.
struct UpgradeResult
{
    QStringList statements; // as run, each whole
    // Per table, the rows stored earlier that a check added now would refuse. They stay as they
    // are and readable; a change to one of them must keep within the check to be saved.
    QMap<QString, qint64> rowsOutsideChecks;
};

// The upgrade could not be made; the message names the database and keeps the driver's text.
class UpgradeError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// The database is not ours (isOurs); nothing in it was written.
class NotOurDatabase : public UpgradeError
{
public:
    using UpgradeError::UpgradeError;
};

// claim() for the program: a database that is not ours is refused with NotOurDatabase, naming it,
// saying why and what to do, and the connection is closed.
void requireOurs(Connection &connection, Database database);

// Takes the upgrade's turn in the caller's transaction: every upgrade of one database waits for
// the one before it (PostgreSQL; SQLite's write transaction is turn enough).
void takeUpgradeTurn(Connection &connection);

// Adds what the database lacks, in one transaction that takes its turn with every other
// workstation starting at the same moment, and says what it did (nothing when nothing was
// missing). Throws UpgradeError: when the schema could not even be read, with the database's
// ordinary message; when adding failed, naming the database and saying that nothing changed.
UpgradeResult upgrade(Connection &connection, Database database);
// The same against the statements of a script other than the shipped one.
UpgradeResult upgrade(Connection &connection, Database database, const QStringList &script);

// What the operator is told of rows that a check added by `result` would refuse, or empty text
// when there are none.
QString rowsOutsideChecksNotice(const Connection &connection,
                                Database database,
                                const UpgradeResult &result);

} // namespace schema
