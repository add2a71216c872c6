#pragma once

#include <QString>

class TGlobal;

// What can be told before the first database is opened, so that it is not reported later as a
// failed connection. Each returns the message for the operator, or empty text when all is well.
namespace startup {

// Values of the settings file the program cannot use, each named with its line, key and value:
// those LoadSettings found, and an engine other than sqlite or postgres however it was set.
QString settingsProblem(const TGlobal &settings);

// A database folder (dat/ of the program folder; with SQLite also the business file's folder)
// that the program cannot write to: SQLite keeps its journal files beside the database.
QString readOnlyFolderProblem(const TGlobal &settings);

// An SQLite business file (sqlitefile= of [Database]) that is there but is another
// application's database. It is only read: the message names it, and it stays as it was. A file
// that cannot be read as a database is left to the login, which tells why.
QString foreignDatabaseProblem(const TGlobal &settings);

// The first of the above.
QString problem(const TGlobal &settings);

} // namespace startup
