#pragma once

#include <QString>

class QLineEdit;
class Query;

// Money is exact to the cent: an amount is rounded to two places (a half up, on the decimal text
// the screens show, so 2.675 is 2.68) before it is stored, and sums and differences are taken in
// whole cents, so 100.7 less 0.1 less 100.6 is 0 and not a trace of binary fraction.

// The amount in whole cents.
qint64 toCents(double amount);
// Whole cents as an amount: the double nearest the two-place decimal.
double fromCents(qint64 cents);
// The amount rounded to the cent.
double roundToCent(double amount);

// The largest amount the capitals can spell has nine integer digits.
bool amountFits(double amount);
// Refuses an amount (a total, a sum) that has more than nine integer digits once rounded to the
// cent, with a message naming it: what is stored or printed must fit.
void requireAmountFits(double amount, const QString &caption);
// The amount typed into a box, converted (ConversionError on bad text) and rounded to the cent;
// an amount of more than nine integer digits is refused with the same message naming the box,
// which gets the focus.
double amountOfBox(QLineEdit *box, const QString &caption);

// Binds an amount rounded to the cent.
void setMoney(Query &q, const QString &name, double amount);
