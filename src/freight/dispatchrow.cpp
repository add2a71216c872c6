/*
 * Shared helpers for moving a dispatch note's header and rows between structs and query parameters
 * or fields. They also hold the test that tells a picked-waybill row from a blank or hand-typed
 * one. The header helpers walk two column tables, so binding and reading stay in step: a new text
 * or amount column added once to a table is picked up in both directions.
 */
#include "freight/dispatchrow.h"

#include "common/money.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"

QString inStockStatus()
{
    return QStringLiteral("在库");
}

QString dispatchedStatus()
{
    return QStringLiteral("已发货");
}

void setStatement(Query &q, const QString &statement)
{
    q.close();
    q.setSql(statement);
}

bool carriesWaybill(const QString &tydjh, const QString &djh)
{
    // Example: tydjh FH01 on note fh01 is not a waybill row, because the comparison ignores case;
    // an empty tydjh never is one.
    return !tydjh.isEmpty() && tydjh.compare(djh, Qt::CaseInsensitive) != 0;
}

bool carriesWaybill(const DispatchRow &row)
{
    return carriesWaybill(row.tydjh, row.djh);
}

void bindRowGoods(Query &q, const DispatchRow &row)
{
    q.setText(QStringLiteral("hwbh"), row.hwbh);
    q.setText(QStringLiteral("hwmc"), row.hwmc);
    q.setFloat(QStringLiteral("js"), row.js);
    q.setFloat(QStringLiteral("zl"), row.zl);
    q.setFloat(QStringLiteral("tj"), row.tj);
    setMoney(q, QStringLiteral("yfje"), row.yfje);
    q.setText(QStringLiteral("bzsm"), row.bzsm);
    q.setText(QStringLiteral("sfxhd"), row.sfxhd);
    q.setText(QStringLiteral("yfcdf"), row.yfcdf);
}

DispatchRow rowGoods(const Query &q)
{
    DispatchRow row;
    row.hwbh = q.text(QStringLiteral("hwbh"));
    row.hwmc = q.text(QStringLiteral("hwmc"));
    row.bzsm = q.text(QStringLiteral("bzsm"));
    row.sfxhd = q.text(QStringLiteral("sfxhd"));
    row.yfcdf = q.text(QStringLiteral("yfcdf"));
    row.js = valueToFloat(q.value(QStringLiteral("js")));
    row.zl = valueToFloat(q.value(QStringLiteral("zl")));
    row.tj = valueToFloat(q.value(QStringLiteral("tj")));
    row.yfje = moneyOf(q, QStringLiteral("yfje"));
    return row;
}

DispatchRow dispatchRowOf(const Query &q)
{
    DispatchRow row = rowGoods(q);
    // iid and shf are read only when the query has them, so a query without those columns still
    // yields a row, with iid 0 and shf empty.
    if (q.hasField(QStringLiteral("iid")))
        row.iid = q.toInt(QStringLiteral("iid"));
    row.djh = q.text(QStringLiteral("djh"));
    row.tydjh = q.text(QStringLiteral("tydjh"));
    if (q.hasField(QStringLiteral("shf")))
        row.shf = q.text(QStringLiteral("shf"));
    return row;
}

namespace {

// The header's columns and the fields that hold them, for the binds and the reads alike.
const std::pair<const char *, QString DispatchNoteHeader::*> headerTexts[] = {
    {"djh", &DispatchNoteHeader::djh},
    {"toaddr", &DispatchNoteHeader::toaddr},
    {"cphm", &DispatchNoteHeader::cphm},
    {"czxm", &DispatchNoteHeader::czxm},
    {"lxdh", &DispatchNoteHeader::lxdh},
    {"bzsm", &DispatchNoteHeader::bzsm},
};
// Amounts go through setMoney and moneyOf rather than the float binds.
const std::pair<const char *, Money DispatchNoteHeader::*> headerAmounts[] = {
    {"zxje", &DispatchNoteHeader::zxje},
    {"thje", &DispatchNoteHeader::thje},
    {"glje", &DispatchNoteHeader::glje},
    {"qtje", &DispatchNoteHeader::qtje},
    {"kzhjje", &DispatchNoteHeader::kzhjje},
};

} // namespace

void bindNoteHeader(Query &q, const DispatchNoteHeader &header)
{
    // Each pair gives the parameter name and a member pointer, which .* applies to this header.
    for (const auto &[column, text] : headerTexts)
        q.setText(QLatin1String(column), header.*text);
    q.setDate(QStringLiteral("drq"), header.drq);
    for (const auto &[column, amount] : headerAmounts)
        setMoney(q, QLatin1String(column), header.*amount);
}

DispatchNoteHeader noteHeaderOf(const Query &q)
{
    DispatchNoteHeader header;
    for (const auto &[column, text] : headerTexts)
        header.*text = q.text(QLatin1String(column));
    // drq is bound and read on its own because it is a date, not text or money.
    header.drq = q.toDate(QStringLiteral("drq"));
    for (const auto &[column, amount] : headerAmounts)
        header.*amount = moneyOf(q, QLatin1String(column));
    return header;
}
