#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class Query;

// One statement on a borrowed query of the data module: close it, set the text and the named
// parameters (text values bound as text, '' for empty), then execute or open. Both throw
// DatabaseError.
using QueryParameters = QVector<QPair<QString, QVariant>>;
int executeStatement(Query *query, const QString &sql, const QueryParameters &parameters = {});
void openStatement(Query *query, const QString &sql, const QueryParameters &parameters = {});
