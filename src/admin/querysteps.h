#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class Query;

// One statement on a query: close it, set the text and the named parameters (text values bound
// as text, '' for empty), then execute or open. All throw DatabaseError.
using QueryParameters = QVector<QPair<QString, QVariant>>;
int executeStatement(Query &query, const QString &sql, const QueryParameters &parameters = {});
void openStatement(Query &query, const QString &sql, const QueryParameters &parameters = {});
// A single write on a query of its own.
int executeStatement(Connection &connection,
                     const QString &sql,
                     const QueryParameters &parameters = {});
