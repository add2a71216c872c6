#include "support/queries.h"

QStringList fieldTexts(const Query &query, const QString &field)
{
    QStringList texts;
    if (!query.isActive())
        return texts;
    const int column = query.fieldIndex(field);
    for (int row = 0; row < query.recordCount(); ++row)
        texts << Query::displayText(query.valueAt(row, column), query.fieldTypeAt(column));
    return texts;
}
