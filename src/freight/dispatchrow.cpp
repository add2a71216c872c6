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
    if (q.hasField(QStringLiteral("iid")))
        row.iid = q.toInt(QStringLiteral("iid"));
    row.djh = q.text(QStringLiteral("djh"));
    row.tydjh = q.text(QStringLiteral("tydjh"));
    if (q.hasField(QStringLiteral("shf")))
        row.shf = q.text(QStringLiteral("shf"));
    return row;
}

void bindNoteHeader(Query &q, const DispatchNoteHeader &header)
{
    q.setText(QStringLiteral("djh"), header.djh);
    q.setDate(QStringLiteral("drq"), header.drq);
    q.setText(QStringLiteral("toaddr"), header.toaddr);
    q.setText(QStringLiteral("cphm"), header.cphm);
    q.setText(QStringLiteral("czxm"), header.czxm);
    q.setText(QStringLiteral("lxdh"), header.lxdh);
    setMoney(q, QStringLiteral("zxje"), header.zxje);
    setMoney(q, QStringLiteral("thje"), header.thje);
    setMoney(q, QStringLiteral("glje"), header.glje);
    setMoney(q, QStringLiteral("qtje"), header.qtje);
    setMoney(q, QStringLiteral("kzhjje"), header.kzhjje);
    q.setText(QStringLiteral("bzsm"), header.bzsm);
}

DispatchNoteHeader noteHeaderOf(const Query &q)
{
    DispatchNoteHeader header;
    header.djh = q.text(QStringLiteral("djh"));
    header.drq = q.toDate(QStringLiteral("drq"));
    header.toaddr = q.text(QStringLiteral("toaddr"));
    header.cphm = q.text(QStringLiteral("cphm"));
    header.czxm = q.text(QStringLiteral("czxm"));
    header.lxdh = q.text(QStringLiteral("lxdh"));
    header.zxje = moneyOf(q, QStringLiteral("zxje"));
    header.thje = moneyOf(q, QStringLiteral("thje"));
    header.glje = moneyOf(q, QStringLiteral("glje"));
    header.qtje = moneyOf(q, QStringLiteral("qtje"));
    header.kzhjje = moneyOf(q, QStringLiteral("kzhjje"));
    header.bzsm = q.text(QStringLiteral("bzsm"));
    return header;
}
