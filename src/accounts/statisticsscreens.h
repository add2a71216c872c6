#pragma once

#include "common/listscreen.h"

// The six statistics screens of the menu "数据统计管理", read-only lists.
namespace statistics {

// "车辆运输查询": the trips (w_ysmxb) with footer sums.
ListScreen::Description trips();
// "利润查询统计": profit per trip and per plate (w_ysmxb), on two tabs.
ListScreen::Description profit();
// "按车牌号查询工资": drivers' pay in detail and per plate (w_yshzb), on two tabs.
ListScreen::Description pay();
// "外调回车明细查询": outsourced return trips (w_hchzb) with the goods of the current trip
// (w_hcmxb).
ListScreen::Description returnTrips();
// "车辆维修查询统计(按车牌号和维修厂)": repairs (w_wxhzb) by plate, date and repair shop.
ListScreen::Description repairsByShop();
// "车辆维修查询(按供应商查询)": repair parts (w_wxmxb) by plate, date and parts supplier.
ListScreen::Description repairsBySupplier();

} // namespace statistics
