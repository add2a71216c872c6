#include "common/money.h"

#include "platform/grid/displayformat.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"

#include <QLineEdit>
#include <cmath>

namespace {

[[noreturn]] void refuseTooLarge(const QString &caption)
{
    ui::refuse(QStringLiteral("%1 的数值太大：金额的整数部分最多 9 位！").arg(caption));
}

} // namespace

Money Money::rounded(double amount)
{
    // Rounded as every grid, print and export shows it, so what is stored is what was shown.
    return Money(scaledAsShown(amount, 2));
}

Money Money::ofBox(QLineEdit *box, const QString &caption)
{
    const double amount = textToFloat(box->text());
    // Checked before rounding, which could not count past 1e16; rounding can still carry
    // 999999999.995 into a tenth digit.
    if (amountFits(amount)) {
        const Money money = rounded(amount);
        if (money.fits())
            return money;
    }
    box->setFocus();
    refuseTooLarge(caption);
}

QString Money::text() const
{
    const qint64 magnitude = m_cents < 0 ? -m_cents : m_cents;
    return (m_cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100)
           + QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

void Money::requireFits(const QString &caption) const
{
    if (!fits())
        refuseTooLarge(caption);
}

void setMoney(Query &q, const QString &name, Money amount)
{
    q.setFloat(name, amount.toDouble());
}

Money moneyOf(const Query &q, const QString &field)
{
    return Money::rounded(q.toFloat(field));
}

bool amountFits(double amount)
{
    // NaN fails the comparison and is refused with the rest.
    return std::fabs(amount) < 1e9;
}
