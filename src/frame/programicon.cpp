#include "frame/programicon.h"

#include <QApplication>
#include <QIcon>

QIcon programIcon()
{
    // The resource lives in a static library: register it before the first use.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/quenlor-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setProgramIcon()
{
    QApplication::setWindowIcon(programIcon());
}
