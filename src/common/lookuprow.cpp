/*
 * Copies a query's current row into parallel lists of field names, display texts and values, and
 * reads them back by field name, throwing DatabaseError for a field the row lacks.
 */
#include "common/lookuprow.h"

#include "platform/error.h"
#include "platform/sql/query.h"

LookupRow LookupRow::currentOf(const Query &query)
{
    LookupRow row;
    for (int column = 0; column < query.fieldCount(); ++column) {
        const QString field = query.fieldName(column);
        row.m_fields << field;
        row.m_texts << query.text(field);
        row.m_values << query.value(field);
    }
    return row;
}

QString LookupRow::text(const QString &field) const
{
    return m_texts.at(requireField(field));
}

QVariant LookupRow::value(const QString &field) const
{
    return m_values.at(requireField(field));
}

int LookupRow::requireField(const QString &field) const
{
    for (int column = 0; column < m_fields.size(); ++column) {
        // Names match without regard to case, so "CPHM" finds the field cphm; the first match
        // wins.
        if (m_fields[column].compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    throw DatabaseError(QStringLiteral("查询结果: 未找到字段 '%1'").arg(field));
}
