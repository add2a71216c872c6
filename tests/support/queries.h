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

// The open result of a statement on the connection.
std::unique_ptr<Query>
rowsOn(Connection &connection, const QString &sql, const Values &values = {});

// One field of every row of a query, as a grid shows it, in the query's order.
QStringList fieldTexts(const Query &query, const QString &field);

// One field of every row of a query as text, walking it from its first row.
QStringList columnTexts(Query &query, const QString &field);
