#include "accounts/receipts.h"

#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "freight/waybillsave.h"
#include "platform/error.h"
#include "platform/sql/query.h"

namespace {

bool receiptNumberTaken(Connection &db, const QString &number)
{
    Query q(&db, QStringLiteral("receiptNumberTaken"));
    q.setSql(QStringLiteral("select count(*) as expr1001 from dd_hkb where zddh= :zddh "));
    q.setText(QStringLiteral("zddh"), number);
    q.open();
    const bool taken = q.toInt(QStringLiteral("expr1001")) > 0;
    q.close();
    return taken;
}

// Moves an amount from the waybill's debt to its received total (a negative amount moves it
// back), in whole cents against the stored figures so both stay exact to the cent; false when
// no waybill of that number is stored.
bool moveOnWaybill(Connection &db, const QString &waybill, Money amount)
{
    Query q(&db, QStringLiteral("moveOnWaybill"));
    q.setSql(QStringLiteral("update x_tyb set yfkje=(round(coalesce(yfkje,0)*100)+ :up)/100.0,"
                            "wfkje=(round(coalesce(wfkje,0)*100)- :down)/100.0 where djh= :djh "));
    q.setInt(QStringLiteral("up"), amount.cents());
    q.setInt(QStringLiteral("down"), amount.cents());
    q.setText(QStringLiteral("djh"), waybill);
    return q.execute() > 0;
}

QString storeReceiptInTurn(const SaveInputs &inputs, const ReceiptEntry &entry)
{
    Connection &db = inputs.business;
    // In the turn, a number another workstation stored meanwhile is seen, and a fresh one drawn.
    QString number = entry.number;
    if (receiptNumberTaken(db, number))
        number = NextReceiptNumber(inputs);

    Query q(&db, QStringLiteral("storeReceiptInTurn"));
    q.addSql(QStringLiteral("insert into dd_hkb(zddh,sgdh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz,"
                            "bzsm,khbh,skfs,yfcdf )"));
    q.addSql(QStringLiteral(" values(:zddh,:sgdh,:qkdh,:zy,:hkje,:djrq,:czy,:lxdh,:khmc,:bz,"
                            ":bzsm,:khbh,:skfs,:yfcdf)"));
    q.setText(QStringLiteral("zddh"), number);
    q.setText(QStringLiteral("sgdh"), QString());
    q.setText(QStringLiteral("qkdh"), entry.waybill);
    q.setText(QStringLiteral("zy"), entry.summary);
    setMoney(q, QStringLiteral("hkje"), entry.amount);
    q.setDate(QStringLiteral("djrq"), entry.date);
    q.setText(QStringLiteral("czy"), inputs.operatorName);
    q.setText(QStringLiteral("lxdh"), entry.phone);
    q.setText(QStringLiteral("khmc"), entry.payer);
    q.setText(QStringLiteral("bz"), QStringLiteral("应收款"));
    q.setText(QStringLiteral("bzsm"), QString());
    q.setText(QStringLiteral("khbh"), QString());
    q.setText(QStringLiteral("skfs"), entry.method);
    q.setText(QStringLiteral("yfcdf"), entry.bearer);
    q.execute();

    // A receipt for a waybill deleted meanwhile would count money nowhere.
    if (!moveOnWaybill(db, entry.waybill, entry.amount))
        throw Error(QStringLiteral("托运单号不存在：%1").arg(entry.waybill));
    return number;
}

bool deleteReceiptInTurn(Connection &db, qint64 iid)
{
    // The stored figures count, not the list's copy: the receipt may be gone already.
    Query q(&db, QStringLiteral("deleteReceiptInTurn"));
    q.setSql(QStringLiteral("select qkdh,hkje from dd_hkb where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return false;
    }
    const QString waybill = q.text(QStringLiteral("qkdh"));
    const Money amount = moneyOf(q, QStringLiteral("hkje"));
    q.close();

    Query del(&db, QStringLiteral("deleteReceiptInTurn"));
    del.setSql(QStringLiteral("delete from dd_hkb where iid= :iid "));
    del.setInt(QStringLiteral("iid"), iid);
    // The money moves back only for the one row this statement removed.
    if (del.execute() != 1)
        return false;
    moveOnWaybill(db, waybill, -amount);
    return true;
}

} // namespace

QString storeReceipt(const SaveInputs &inputs, const ReceiptEntry &entry)
{
    // The receipt moves its waybill's totals too: a failure there is still the receipt's save.
    const DatabaseActivity activity(QStringLiteral("保存收款记录"));
    return inWriteTurn(
        inputs.business, waybillTables(), [&] { return storeReceiptInTurn(inputs, entry); });
}

bool deleteReceipt(Connection &business, qint64 iid)
{
    const DatabaseActivity activity(QStringLiteral("删除收款记录"));
    return inWriteTurn(
        business, waybillTables(), [&business, iid] { return deleteReceiptInTurn(business, iid); });
}

void learnSummary(Connection &business, const QString &summary)
{
    if (summary.isEmpty())
        return;
    // Runs after the receipt is stored: a failure here must not make the operator save twice.
    try {
        Query q(&business, QStringLiteral("learnSummary"));
        q.setSql(QStringLiteral("select count(*) as expr1001 from x_zyb where zymc= :zymc "));
        q.setText(QStringLiteral("zymc"), summary);
        q.open();
        const bool known = q.toInt(QStringLiteral("expr1001")) > 0;
        q.close();
        if (known)
            return;
        Query ins(&business, QStringLiteral("ins"));
        ins.setSql(QStringLiteral("insert into x_zyb(zymc) values(:zymc)"));
        ins.setText(QStringLiteral("zymc"), summary);
        ins.execute();
    } catch (const Error &) {
    }
}
