#pragma once

// Registers the receipt-return, goods-status, vehicle-expense, receivables, statement and
// receipt-list screens with the frame's command registry.
void registerAccountsScreens();
