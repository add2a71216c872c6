#pragma once

#include "platform/xls/xlsbytes.h"

#include <utility>
#include <vector>

namespace xls {

// The texts of one worksheet, as the reader hands them out.
struct SheetTexts
{
    // (row << 16 | column, trimmed text), sorted by key; no empty texts.
    std::vector<std::pair<quint32, QString>> cells;
    int rows = 0;    // up to the last row that holds a value
    int columns = 0; // up to the last column that has a cell record
};

// Reads the worksheet the clerk sees first from a BIFF2-8 stream: the one sheet of a BIFF2-4 file,
// or the first visible worksheet of the "Workbook" or "Book" stream of a compound file. Throws
// WorkbookRefusal for anything it cannot read whole.
SheetTexts readVisibleSheet(Bytes stream);

} // namespace xls
