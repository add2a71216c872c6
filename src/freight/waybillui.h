#pragma once

#include "platform/sql/likepattern.h"

#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QWidget;

// Helpers the waybill editor and list share.
namespace waybillui {

// The search text of a contains match: "%" + text + "%", the text taken literally.
using likepattern::contains;

QLineEdit *newEdit(QWidget *parent, const QString &name);
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption);

enum class LookupResult { NoRows, Cancelled, Chosen };

// The unit lookup on the shared qwty: runs the statement (its lines in order) for units of one
// kind whose name contains `text`, then, when it found rows, lets the operator choose one in
// TFormdcdwxx. On Chosen the caller reads the current row of qwty.
LookupResult
lookupUnit(QWidget *owner, bool consignee, const QStringList &statement, const QString &text);

} // namespace waybillui
