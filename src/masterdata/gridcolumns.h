#pragma once

#include "platform/grid/datagrid.h"

namespace masterdata {

// A column made wide enough for what it holds.
inline GridColumn column(const char *field, const char *title, ui::BoxContent holds)
{
    return GridColumn{QString::fromUtf8(field), QString::fromUtf8(title)}.holding(holds);
}

} // namespace masterdata
