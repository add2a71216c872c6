#pragma once

#include "common/listscreen.h"

// The list screens of the accounts menu.
namespace accounts {

// "运输应收款管理" (Formysyskgl): waybills with their freight, amount received and amount owed,
// the receipts of the waybill clicked, and where receipts are added and deleted.
ListScreen::Description receivables();
// The waybill last clicked in a receivables list, empty until one is: the list returns to it
// after a receipt was added or deleted. The screen keeps it while it is open.
QString lastClickedWaybill(const ListScreen &screen);
// "车辆支出统计" (Formclzccx): the trip costs of stored dispatch notes by plate or telephone
// and date. It only reads.
ListScreen::Description vehicleExpenses();
// "运费查询统计(对账)" (Formkhysktj): the billed freight of the waybills summed per consignor.
ListScreen::Description freightPerConsignor();
// "运费收款明细查询" (Formkhhkmx): the receipts of one customer over a range of receipt dates,
// with their total in the status bar.
ListScreen::Description customerReceipts();

} // namespace accounts
