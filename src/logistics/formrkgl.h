#pragma once

#include "common/listscreen.h"

// "物流单管理" (TFormrkgl): finds, opens, changes, re-prints, deletes and exports logistics
// bills. The bill grid dbgrid3 shows the headers that match the filters, the line grid DBGrid2
// the lines of one bill, where the operator ticks lines for the freight joint forms.
ListScreen::Description logisticsBillList();

// The number (ddbh) of the bill last clicked in the list's bill grid, empty until one is: after
// the editor closes, the list moves back to that bill. The screen keeps it while it is open.
QString clickedBillNumber(const ListScreen &screen);
