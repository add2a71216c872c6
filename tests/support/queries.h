#pragma once

#include "platform/sql/query.h"

#include <QStringList>

// One field of every row of a query, as a grid shows it, in the query's order.
QStringList fieldTexts(const Query &query, const QString &field);
