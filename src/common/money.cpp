#include "common/money.h"

#include "platform/grid/displayformat.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"

#include <QLineEdit>
#include <cmath>

qint64 toCents(double amount)
{
    // Rounded as every grid, print and export shows it, so what is stored is what was shown.
    return scaledAsShown(amount, 2);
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
