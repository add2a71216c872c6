#pragma once

#include "common/listscreen.h"

// "装车发货管理" (TFormfhdgl): lists stored loading-and-dispatch notes (headers above over qfhhz,
// the clicked note's rows below over qfhmx), opens the editor for a new or the current note,
// deletes notes (their waybills go back in stock) and exports the header grid. After the editor
// of a stored note closes, the list moves back to the note clicked last (the screen's clicked
// number).
ListScreen::Description dispatchList();
