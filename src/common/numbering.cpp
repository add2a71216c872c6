/*
 * Draws the next document number for one kind without storing anything. The prefix is the kind
 * code, the day as yyMMdd and the operator id. nextNumber asks the kind's table for the largest
 * number starting with that prefix and adds one to the serial after it. Each public function pairs
 * one NumberKind entry with the caller's SaveInputs and runs the query on the caller's connection.
 */
#include "common/numbering.h"

#include "common/saveinputs.h"
#include "platform/error.h"
#include "platform/sql/likepattern.h"
#include "platform/sql/query.h"

namespace {

// One entry per document kind. `sql` must name `parameter` as its bind and return the maximum as
// expr1000; `serialWidth` fixes both the padding and the daily ceiling.
struct NumberKind
{
    const char *kind;
    const char *sql; // max of the kind's column among the numbers LIKE the one parameter
    const char *parameter;
    int serialWidth;
    const char *documentName; // for the message when the day's serials are used up
};

// Logistics bills and waybills share the "TY" code but count in different tables, so each draws
// its serials from its own rows.
const NumberKind logisticsBills{
    "TY",
    "select max(ddbh) as expr1000 from dd_ckhzb where ddbh like :ddbh escape '\\'",
    "ddbh",
    4,
    "物流单号"};
const NumberKind waybills{"TY",
                          "select max(djh) as expr1000 from x_tyb where djh like :djh escape '\\'",
                          "djh",
                          4,
                          "托运单号"};
const NumberKind dispatchNotes{
    "FH",
    "select max(djh) as expr1000 from x_fhhzb where djh like :djh escape '\\'",
    "djh",
    4,
    "发货单号"};
const NumberKind receipts{
    "CW",
    "select max(zddh) as expr1000 from dd_hkb where zddh like :zddh escape '\\'",
    "zddh",
    5,
    "收款单号"};

// True only for a non-empty run of ASCII 0 to 9, so a sign, a space or a short tail in the
// serial's place is refused rather than read as a number.
bool isDecimalDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString nextNumber(Connection &business,
                   const NumberKind &kind,
                   const QDate &day,
                   const QString &operatorId)
{
    if (!day.isValid())
        throw Error(QStringLiteral("无效的日期，无法生成单号！"));
    // With kind "FH" and operator "07", the prefix is "FH", six day digits, then "07"; a longer or
    // shorter operator id shifts where the serial starts.
    const QString prefix
        = QLatin1String(kind.kind) + day.toString(QStringLiteral("yyMMdd")) + operatorId;

    Query q(&business, QStringLiteral("nextNumber"));
    q.setSql(QString::fromUtf8(kind.sql));
    // Binds a pattern for numbers beginning with the prefix, through the parameter name the kind's
    // SQL uses.
    q.setText(QString::fromUtf8(kind.parameter), likepattern::startsWith(prefix));
    q.open();
    // An empty text means no number of this prefix is stored yet. The maximum is a text
    // comparison, which orders serials correctly only because they share the prefix and are
    // zero-padded to one width.
    const QString largest = q.text(QStringLiteral("expr1000"));
    q.close();

    int serial = 1;
    if (!largest.isEmpty()) {
        // Only serialWidth characters after the prefix are read: a stored "…0041" gives "0041",
        // serial 42.
        const QString digits = largest.mid(prefix.size(), kind.serialWidth);
        if (!isDecimalDigits(digits))
            throw ConversionError(QStringLiteral("'%1' 不是有效的整数").arg(digits));
        serial = digits.toInt() + 1;
    }
    // A wider serial would sort below the narrow ones, so every later draw would repeat it.
    int limit = 1;
    // limit is 10 to the serialWidth: 10000 for four digits, so 9999 serials per operator per day,
    // and 100000 for the five-digit receipts.
    for (int i = 0; i < kind.serialWidth; ++i)
        limit *= 10;
    if (serial >= limit) {
        throw Error(
            QStringLiteral("操作员%1在%2的%3已用完（每天最多%4个），无法再生成新单号！")
                .arg(operatorId, day.toString(QStringLiteral("yyyy-MM-dd")), kind.documentName)
                .arg(limit - 1));
    }
    // Pads to the kind's width: serial 42 becomes "0042", or "00042" for a receipt.
    return prefix + QString::number(serial).rightJustified(kind.serialWidth, QLatin1Char('0'));
}

} // namespace

// The four entry points differ only in the kind entry passed.
QString NextLogisticsBillNumber(const SaveInputs &inputs)
{
    return nextNumber(inputs.business, logisticsBills, inputs.day, inputs.operatorId);
}

QString NextWaybillNumber(const SaveInputs &inputs)
{
    return nextNumber(inputs.business, waybills, inputs.day, inputs.operatorId);
}

QString NextDispatchNumber(const SaveInputs &inputs)
{
    return nextNumber(inputs.business, dispatchNotes, inputs.day, inputs.operatorId);
}

QString NextReceiptNumber(const SaveInputs &inputs)
{
    return nextNumber(inputs.business, receipts, inputs.day, inputs.operatorId);
}
