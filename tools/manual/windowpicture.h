#pragma once

#include <QByteArray>
#include <QRect>
#include <QStringList>

class QWidget;

namespace manual {

// The controls of the window that `part` (in the window's coordinates) does not hold whole: its
// visible buttons, boxes, lists, grids, labels and menu commands, each named as its object name
// and text. Empty when the part holds them all, or when no part is given (the whole window).
QStringList controlsCutOff(QWidget *window, const QRect &part);

// The PNG picture of the window, or of the part of it that the text speaks of. Throws Error when
// the part cuts off a control, which the clerk would then look for in vain, or when the picture
// is wider than the manual prints readably (widestPicture): such a window needs a narrower
// layout, not a narrower picture.
QByteArray windowPicture(const QString &id, QWidget *window, const QRect &part = QRect());

} // namespace manual
