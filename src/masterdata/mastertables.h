#pragma once

#include "masterdata/masterwrites.h"

// The statements that keep one row per key in each master table, shared by the add dialogs and
// the workbook imports.
namespace mastertables {

KeyedStatements dispatchStations();  // x_bzfsb by bzfs
KeyedStatements stations();          // w_jsaddrb by jsaddr and bz
KeyedStatements vehicles();          // w_clxxb by cphm
KeyedStatements units();             // x_dwmcb by bz and dwmc
KeyedStatements goodsNames();        // x_hwmcb by hwmc and xhgg
KeyedStatements settlementMethods(); // x_jsfsb by jsfs
KeyedStatements handoverMethods();   // x_jjfsb by jjfs
KeyedStatements vehicleTypes();      // x_cxmcb by cxmc
KeyedStatements employees();         // jf_ygb by ygxm

} // namespace mastertables
