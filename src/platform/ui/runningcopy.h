#pragma once

#include <QString>
#include <functional>

class QObject;

// A later start of the program from the same folder knocks at the copy that runs there, which
// then brings its window forward and tells why. The meeting point is named from the folder, so
// copies in other folders never meet.
namespace ui {

// Answers knocks for as long as owner lives; onKnock runs in the user-interface thread.
void listenForLaterStarts(const QString &programFolder,
                          QObject *owner,
                          std::function<void()> onKnock);

// Knocks at the copy running from programFolder, waiting up to two seconds for it to answer;
// false when none answered.
bool knockAtRunningCopy(const QString &programFolder);

} // namespace ui
