#pragma once

#include "accounts/statisticsscreen.h"

// The six statistics screens of the menu "数据统计管理". Each is the common statistics screen
// with its own description; the main window opens them under their class names as commands.

// "车辆运输查询": the trips (w_ysmxb) with footer sums.
class TFormclyscx : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormclyscx(QWidget *parent = nullptr);
};

// "利润查询统计": profit per trip and per plate (w_ysmxb), on two tabs.
class TFormclllcx : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormclllcx(QWidget *parent = nullptr);
};

// "按车牌号查询工资": drivers' pay in detail and per plate (w_yshzb), on two tabs.
class TFormsjgzcx : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormsjgzcx(QWidget *parent = nullptr);
};

// "外调回车明细查询": outsourced return trips (w_hchzb) with the goods of the current trip
// (w_hcmxb).
class TFormwdhcmx : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormwdhcmx(QWidget *parent = nullptr);
};

// "车辆维修查询统计(按车牌号和维修厂)": repairs (w_wxhzb) by plate, date and repair shop.
class TFormclwxcx : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormclwxcx(QWidget *parent = nullptr);
};

// "车辆维修查询(按供应商查询)": repair parts (w_wxmxb) by plate, date and parts supplier.
class TFormclwxcxgys : public StatisticsScreen
{
    Q_OBJECT
public:
    explicit TFormclwxcxgys(QWidget *parent = nullptr);
};

// Registers the six screens in the frame's command registry under their class names.
void registerStatisticsScreens();
