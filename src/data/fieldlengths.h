#pragma once

#include "platform/text/fieldlimit.h"

#include <QString>
#include <QVector>
#include <initializer_list>
#include <utility>

class QWidget;

// How much each value the operator types or imports can hold, by table and column: the one
// place the lengths are written. The editors' boxes, the grid's cell editors, the imports and
// the schema scripts all take them from here (a test holds the scripts to it).
namespace fieldlengths {

// What a value is, and so how long it can be.
enum class Kind {
    Name,            // a person, unit, goods or station name
    Telephone,       // a number with area code and extension
    Plate,           // a vehicle plate
    Code,            // a goods number, hand-written document number, size or model
    Address,         // a postal address
    ListValue,       // a short list value: unit, packing, vehicle type, a method
    BillRemark,      // a logistics bill's or line's remark
    Remark,          // any other remark
    Summary,         // a receipt summary
    OperatorCode,    // the login code
    OperatorName,    // the name stamped on documents
    OperatorId,      // the two characters in every document number
    OperatorStation, // the operator's dispatch station (or 所有)
    Password,        // as typed; only its hash is stored
    Pieces,          // a number of pieces
    Weight,          // a weight or a volume
    Amount,          // money
};

FieldLimit limitOf(Kind kind);

struct Column
{
    const char *table;
    const char *column;
    Kind kind;
};
// Every column with a limit. A scratch table on the workstation takes the limits of the table
// it copies for the columns they share (limit() looks there too).
const QVector<Column> &columns();

// The limit of one column; the default limit (anything) for a column that has none.
FieldLimit limit(const QString &table, const QString &column);

// Limits each box to its column of the table (ui::limitBox).
void limitBoxes(const QString &table,
                std::initializer_list<std::pair<QWidget *, const char *>> boxes);

} // namespace fieldlengths
