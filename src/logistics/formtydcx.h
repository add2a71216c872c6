#pragma once

#include "common/listscreen.h"

// "物流单明细" (TFormtydcx): stored logistics-bill lines across bills, filtered by consignee,
// date, consignor, driver or plate and dispatch station, with their totals under the grid. It
// only reads.
ListScreen::Description logisticsLineQuery();
