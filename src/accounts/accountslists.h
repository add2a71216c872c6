#pragma once

#include "common/listscreen.h"

// The list screens of the accounts menu.
namespace accounts {

// "运输应收款管理" (Formysyskgl): waybills with their freight, amount received and amount owed,
// the receipts of the waybill clicked, and where receipts are added and deleted. The list
// returns to the waybill clicked last (the screen's clicked number) after a receipt was added or
// deleted.
ListScreen::Description receivables();
// "车辆支出统计" (Formclzccx): the trip costs of stored dispatch notes by plate or telephone
// and date. It only reads.
ListScreen::Description vehicleExpenses();
// "运费查询统计(对账)" (Formkhysktj): the billed freight of the waybills summed per consignor.
ListScreen::Description freightPerConsignor();
// "运费收款明细查询" (Formkhhkmx): the receipts of one customer over a range of receipt dates,
// with their total in the status bar.
ListScreen::Description customerReceipts();

} // namespace accounts
