#pragma once

#include "masterdata/masterlist.h"

// The nine master-data lists. Each is the common list pattern with its own description; the
// main window opens them as child windows under their class names as commands.

// Dispatch stations (x_bzfsb), caption "包装方式设置".
class TFormksaddrgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormksaddrgl(QWidget *parent = nullptr);
};

// Departure, arrival and transfer stations (w_jsaddrb).
class TFormjsaddrgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormjsaddrgl(QWidget *parent = nullptr);
};

// Vehicles and drivers (w_clxxb).
class TFormclxxgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormclxxgl(QWidget *parent = nullptr);
};

// Consignor and consignee units (x_dwmcb).
class TFormwdclgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormwdclgl(QWidget *parent = nullptr);
};

// Goods names (x_hwmcb).
class TFormhwmcgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormhwmcgl(QWidget *parent = nullptr);
};

// Settlement methods (x_jsfsb).
class TFormsfxmgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormsfxmgl(QWidget *parent = nullptr);
};

// Handover methods (x_jjfsb).
class TFormjjgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormjjgl(QWidget *parent = nullptr);
};

// Vehicle types (x_cxmcb).
class TFormcxgl : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormcxgl(QWidget *parent = nullptr);
};

// Employees (jf_ygb), with a plain grid and the record count in its status bar.
class TFormygcx : public MasterListScreen
{
    Q_OBJECT
public:
    explicit TFormygcx(QWidget *parent = nullptr);

protected:
    // Moves its window to the program-wide child-window position before the query runs.
    void showEvent(QShowEvent *event) override;
};
