#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs `work` once, guarded, when the widget is shown for the first time: a form fills its
// defaults and runs its first query then, not when it is built (it may be built hidden, e.g. by
// a test or a benchmark, and never shown).
void onFirstShow(QWidget *widget, std::function<void()> work);

} // namespace ui
