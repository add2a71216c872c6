#pragma once

#include "common/listscreen.h"

// "货物状态查询" (TFormhwztcx): waybills (over its own qhchz) with their goods status, "在库" or
// "已发货". It only reads.
ListScreen::Description goodsStatus();
