#pragma once

#include "common/listscreen.h"

// "托运单管理" (Tformtydgl): finds waybills by consignee, date range and consignor with the sum
// of their freight, opens the editor for a new or the current waybill, deletes a waybill with its
// receipts, and exports the grid. The grid shows the screen's own qhchz, which it reads again
// whenever the editor it opened announces a stored waybill.
ListScreen::Description waybillList();
