#pragma once

#include "platform/sql/connection.h"

#include <QStringList>

// Creates the shipped tables and seed rows. Only the setup tool and the tests call this: the
// program itself never creates a database, it only adds what an earlier version's database lacks
// (schemaupgrade.h).
namespace schema {

enum class Database { Business, Local };

// The statements of a script, split at each semicolon that ends one (not one in a string, a
// quoted name, a comment or a trigger's body), each without its comments.
QStringList splitStatements(const QString &script);
// Runs each statement as written, in the caller's transaction. Throws DatabaseError that keeps the
// driver's code and names the statement that failed.
void executeStatements(Connection &connection, const QStringList &statements);
// The statements of one shipped script.
QStringList statements(Engine engine, Database database);
QStringList seedStatements(Database database);

// The operator every new business database starts with, and its password until changed.
inline const QString initialOperator = QStringLiteral("admin");
inline const QString initialPassword = QStringLiteral("1");

// Runs the creation script and the seed rows in one transaction, and stores the initial
// operator's password hash with a fresh salt.
void install(Connection &connection, Database database);

// Creates a new SQLite file and installs the schema into it; refuses an existing file.
void createSqliteFile(const QString &path, Database database);

} // namespace schema
