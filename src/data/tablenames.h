#pragma once

#include <QHash>
#include <QString>

// The tables as the clerk knows them ("x_tyb" → "托运单"), for the messages that say what the
// database was doing when it failed without a word of its own. Tables no screen names are left
// out; the messages call them "数据".
const QHash<QString, QString> &tableNames();
