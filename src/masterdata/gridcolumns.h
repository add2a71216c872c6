#pragma once

#include "platform/grid/datagrid.h"

namespace masterdata {

// A column of the field under its title; the screen's table says how wide it is.
inline GridColumn column(const char *field, const char *title)
{
    return GridColumn{QString::fromUtf8(field), QString::fromUtf8(title)};
}

} // namespace masterdata
