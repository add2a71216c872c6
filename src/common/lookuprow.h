#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

class Query;

// The row an operator chose in a lookup, copied out of the dialog's query, so the caller keeps it
// whatever happens to the query afterwards. Reads behave as the query's: an unknown field throws,
// NULL reads as '' (text) or an invalid value.
class LookupRow
{
public:
    // The current row of the query; every field empty when it stands on no row.
    static LookupRow currentOf(const Query &query);

    // The value as the grid shows it: dates "yyyy-mm-dd", numbers in the general form.
    QString text(const QString &field) const;
    QVariant value(const QString &field) const;

private:
    int requireField(const QString &field) const;

    QStringList m_fields;
    QStringList m_texts;
    QVector<QVariant> m_values;
};
