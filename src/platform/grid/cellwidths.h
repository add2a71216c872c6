#pragma once

#include "platform/ui/boxwidth.h"

class QAbstractItemView;
class QTableView;

// The section width at which a cell of the view shows what the content holds whole, up to that
// of ui::widestColumn: the view keeps the grid line and a margin on either side of the text.
int columnWidthFor(const QTableView *view, const ui::BoxContent &content);

// Shows the whole text of a cell in its tooltip where the view elides it; a cell that shows its
// text whole keeps the tooltip it had (the model's, or the view's own).
void showElidedTextInTips(QAbstractItemView *view);
