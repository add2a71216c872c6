#include "common/money.h"

#include "common/capitals.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"

#include <QLineEdit>
#include <cmath>

qint64 toCents(double amount)
{
    // RoundDecimals gives the double nearest the two-place decimal; times 100 it lies within a
    // hair of the whole number of cents.
    return std::llround(RoundDecimals(2, amount) * 100.0);
}

double fromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

double roundToCent(double amount)
{
    return fromCents(toCents(amount));
}

bool amountFits(double amount)
{
    // NaN fails the comparison and is refused with the rest.
    return std::fabs(amount) < 1e9;
}

double amountOfBox(QLineEdit *box, const QString &caption)
{
    const double amount = textToFloat(box->text());
    // Rounding can carry 999999999.995 into a tenth digit.
    if (!amountFits(amount) || !amountFits(roundToCent(amount))) {
        box->setFocus();
        ui::refuse(QStringLiteral("%1 的数值太大：金额的整数部分最多 9 位！").arg(caption));
    }
    return roundToCent(amount);
}

void setMoney(Query &q, const QString &name, double amount)
{
    q.setFloat(name, roundToCent(amount));
}
