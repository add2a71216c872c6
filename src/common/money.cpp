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

namespace {

bool fitsToTheCent(double amount)
{
    // Rounding can carry 999999999.995 into a tenth digit.
    return amountFits(amount) && amountFits(roundToCent(amount));
}

[[noreturn]] void refuseTooLarge(const QString &caption)
{
    ui::refuse(QStringLiteral("%1 的数值太大：金额的整数部分最多 9 位！").arg(caption));
}

} // namespace

void requireAmountFits(double amount, const QString &caption)
{
    if (!fitsToTheCent(amount))
        refuseTooLarge(caption);
}

double amountOfBox(QLineEdit *box, const QString &caption)
{
    const double amount = textToFloat(box->text());
    if (!fitsToTheCent(amount)) {
        box->setFocus();
        refuseTooLarge(caption);
    }
    return roundToCent(amount);
}

void setMoney(Query &q, const QString &name, double amount)
{
    q.setFloat(name, roundToCent(amount));
}
