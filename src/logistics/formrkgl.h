#pragma once

#include "common/listscreen.h"

// "物流单管理" (TFormrkgl): finds, opens, changes, re-prints, deletes and exports logistics
// bills. The bill grid dbgrid3 shows the headers that match the filters, the line grid DBGrid2
// the lines of one bill, where the operator ticks lines for the freight joint forms. After the
// editor closes, the list moves back to the bill clicked last (the screen's clicked number).
ListScreen::Description logisticsBillList();
