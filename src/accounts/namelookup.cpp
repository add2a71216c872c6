/*
 * Builds the LookupDialog description for a name lookup from a form's Description: qty as the
 * data, one 260-wide column for the given field, and fixed button captions and object names.
 */
#include "accounts/namelookup.h"

#include "data/dbhouse.h"

NameLookup::NameLookup(const Description &description, QWidget *owner)
    : LookupDialog({description.formName,
                    description.caption,
                    dbhouse->qty,
                    description.prompt,
                    {{description.field, description.title, 260}},
                    description.search,
                    QStringLiteral("选择"),
                    QStringLiteral("取消"),
                    QStringLiteral("BitBtn2"),
                    QStringLiteral("BitBtn3"),
                    QStringLiteral("BitBtn1")},
                   owner)
{
}
