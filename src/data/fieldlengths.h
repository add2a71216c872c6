#pragma once

#include "platform/grid/datagrid.h"
#include "platform/text/fieldlimit.h"
#include "platform/ui/boxwidth.h"

#include <QString>
#include <QVector>
#include <initializer_list>
#include <optional>
#include <utility>

class QTableView;
class QWidget;

// How much each value the operator types or imports can hold, by table and column: the one
// place the lengths are written. The editors' boxes, the grid's cell editors, the imports and
// the schema scripts all take them from here (a test holds the scripts to it). What a value is
// also says how wide a box or a grid column must be to show it whole.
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
    CompanyName,     // the report header printed at the top of the waybill and dispatch notes
    Host,            // the server's computer name or IP address
    // Shown, never typed as text: no limit of their own.
    DocumentNumber, // a number the program draws
    Date,           // a document's day
};

FieldLimit limitOf(Kind kind);
// What a box or column of the kind shows at once: Chinese text, letters and digits, digits, a
// number, a date or a document number, as long as the kind's limit. A remark shows no more than
// remarkShown characters: the rest scrolls in its box (a memo wraps it), or is elided in its cell.
constexpr int remarkShown = 20;
ui::BoxContent contentOf(Kind kind);

struct Column
{
    const char *table;
    const char *column;
    Kind kind;
};
// Every column the operator types or imports, and the document numbers and dates the lists
// show. A scratch table on the workstation takes the kinds of the table it copies for the
// columns they share (kindOf() looks there too). The table "judge" is the settings file's
// section of that name.
const QVector<Column> &columns();

// The kind of one column; nothing for a column the table does not name.
std::optional<Kind> kindOf(const QString &table, const QString &column);
// The limit of one column; the default limit (anything) for a column that has none.
FieldLimit limit(const QString &table, const QString &column);

// Limits the box to its column of the table (ui::limitBox) and makes it wide enough to show
// what the column holds (ui::fitBox). The box remembers its column (fieldOf); a column the table
// does not name leaves the box as it is.
void fitBox(QWidget *box, const QString &table, const QString &column);
void limitBoxes(const QString &table,
                std::initializer_list<std::pair<QWidget *, const char *>> boxes);
// "table.column" of the box's column; empty for a box fitBox never saw.
QString fieldOf(const QWidget *box);

// The grid's columns, each made as wide as what its field of the table holds; a column that
// already says what it holds, or whose field the table does not name, stays as it is.
QVector<GridColumn> fitColumns(const QString &table, QVector<GridColumn> columns);
// Widens each column of a table view over a query model (QueryModel) to show what its field of
// the table holds, and shows an elided cell's whole text in its tooltip.
void fitViewColumns(QTableView *view, const QString &table);

} // namespace fieldlengths
