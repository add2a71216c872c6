#pragma once

#include "platform/xls/xlsbytes.h"

#include <QStringList>

namespace xls {

bool isCompoundFile(Bytes file);

// Reads whole the first stream of the root storage named one of `names` (tried in that order)
// into *stream; false when the file holds none. A damaged container throws Refusal.
bool compoundStream(Bytes file, const QStringList &names, QByteArray *stream);

} // namespace xls
