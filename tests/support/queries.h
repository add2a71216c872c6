#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

// Named parameters of a test statement, bound as they are.
using Values = QVector<QPair<QString, QVariant>>;

// Runs a statement on the connection (test set-up); throws DatabaseError.
void execOn(Connection &connection, const QString &sql, const Values &values = {});

// Runs every statement of an SQL file (tests/fixtures) on the connection; throws DatabaseError.
void runScript(Connection &connection, const QString &path);

// The open result of a statement on the connection.
std::unique_ptr<Query>
rowsOn(Connection &connection, const QString &sql, const Values &values = {});

// A dataset of the test's own on the business database, for a grid or an editor that a test
// drives without a list screen; the data module keeps it under `name` until it goes.
Query *testDataset(const QString &name);

// One field of every row of a query, as a grid shows it, in the query's order.
QStringList fieldTexts(const Query &query, const QString &field);

// One field of every row of a query as text, walking it from its first row.
QStringList columnTexts(Query &query, const QString &field);
