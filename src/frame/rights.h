#pragma once

#include <QString>

class QMenuBar;

// Grants name main-menu items by component name (the actions' objectName).

// Every item of the menu back to its state in the menu table, as before any login.
void ResetOperatorRights(QMenuBar *menu);

// Resets the menu, then applies the operator's grant rows: with at least one row every
// sub-item ends disabled except those a grant names (top-level items are never disabled); with
// none the menu keeps its initial state. Names compare exactly. Throws DatabaseError.
void ApplyOperatorRights(QMenuBar *menu, const QString &operatorCode);

// The same on the main window's menu for the logged-in operator.
void ApplyOperatorRights();
