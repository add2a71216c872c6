#pragma once

#include <QString>
#include <functional>

namespace ui {

// Opens a file or folder with the desktop's program for it, without waiting for that program.
// whenKnown gets true once the desktop has opened it, false when it could not; on Linux that is
// only known when xdg-open has finished, so it may run later, from the event loop.
void openWithDesktop(const QString &path, std::function<void(bool opened)> whenKnown);

} // namespace ui
