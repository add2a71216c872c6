#pragma once

#include <QString>
#include <type_traits>

class QLineEdit;
class Query;

// Money is exact to the cent: an amount is rounded to two places (a half up, on the decimal text
// the screens show, so 2.675 is 2.68) before it is stored, and sums and differences are taken in
// whole cents, so 100.7 less 0.1 less 100.6 is 0 and not a trace of binary fraction.
//
// A Money holds whole cents. It comes from a double only through rounded() (or a box through
// ofBox()), and it turns into one only through toDouble(): there is no implicit conversion either
// way, so a count added to an amount, or an unrounded double stored as one, does not compile.
class Money
{
public:
    constexpr Money() = default;

    // Whole cents, as counted: Money::fromCents(268) is 2.68. Only whole numbers are cents.
    template<typename Whole, std::enable_if_t<std::is_integral_v<Whole>, int> = 0>
    static constexpr Money fromCents(Whole cents)
    {
        return Money(qint64(cents));
    }
    // The amount rounded to the cent, half up on its two-place decimal text, as every grid,
    // print and export shows it: 2.675 is 2.68, 1.005 is 1.01, -2.675 is -2.68. |amount| must
    // stay below 1e16; an amount that may not (typed, imported) is checked with fits() first.
    static Money rounded(double amount);
    // The amount typed into a box, converted (ConversionError on bad text) and rounded to the
    // cent; an amount of more than nine integer digits is refused with the message naming the
    // box (see requireFits), which gets the focus.
    static Money ofBox(QLineEdit *box, const QString &caption);

    constexpr qint64 cents() const { return m_cents; }
    // The double nearest the two-place decimal, for a grid, a print field or a text conversion.
    double toDouble() const { return double(m_cents) / 100.0; }
    // Two places, a minus sign before a negative amount, no grouping: "1234.50", "-0.05".
    QString text() const;

    // The largest amount the capitals can spell has nine integer digits.
    constexpr bool fits() const { return -limitCents < m_cents && m_cents < limitCents; }
    // Refuses an amount (a total, a sum) of more than nine integer digits, with a message naming
    // it: what is stored or printed must fit.
    void requireFits(const QString &caption) const;

    constexpr Money operator-() const { return Money(-m_cents); }
    constexpr Money &operator+=(Money other)
    {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_cents -= other.m_cents;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr bool operator==(Money a, Money b) { return a.m_cents == b.m_cents; }
    friend constexpr bool operator!=(Money a, Money b) { return a.m_cents != b.m_cents; }
    friend constexpr bool operator<(Money a, Money b) { return a.m_cents < b.m_cents; }
    friend constexpr bool operator<=(Money a, Money b) { return a.m_cents <= b.m_cents; }
    friend constexpr bool operator>(Money a, Money b) { return a.m_cents > b.m_cents; }
    friend constexpr bool operator>=(Money a, Money b) { return a.m_cents >= b.m_cents; }

private:
    // 1000000000.00, the first amount with ten integer digits.
    static constexpr qint64 limitCents = 100'000'000'000;

    constexpr explicit Money(qint64 cents)
        : m_cents(cents)
    {
    }

    qint64 m_cents = 0;
};

// Binds an amount as the double nearest its two places.
void setMoney(Query &q, const QString &name, Money amount);
// A stored amount of the current row (NULL reads as 0), rounded to the cent.
Money moneyOf(const Query &q, const QString &field);

// A number typed but not yet taken as money has at most nine integer digits (NaN has not): a
// box that holds more is no amount yet, and rounding could not count it.
bool amountFits(double amount);
