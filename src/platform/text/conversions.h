#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Date and number text as the program shows and reads it everywhere. None of these depend on
// the desktop locale: dates are always yyyy-MM-dd and numbers always use '.' without grouping.

// "2026-01-05"; an invalid date gives empty text.
QString dateToText(const QDate &d);
// Year (four digits), month and day separated by '-'; blanks around are ignored.
// Throws ConversionError("'X' 不是有效的日期").
QDate textToDate(const QString &s);
std::optional<QDate> tryTextToDate(const QString &s);

// "2026-01-05 08:30:00"; exactly midnight gives the date alone, an invalid value empty text.
QString dateTimeToText(const QDateTime &dt);

// The general form with up to 15 significant digits: "12.5", "200", "0.3", "1E20".
QString floatToText(double v);

// Optional sign and decimal digits within 32 bits. Throws ConversionError("'X' 不是有效的整数").
int textToInt(const QString &s);
std::optional<int> tryTextToInt(const QString &s);

// Optional sign, digits with at most one point, optional exponent.
// Throws ConversionError("'X' 不是有效的数值").
double textToFloat(const QString &s);
std::optional<double> tryTextToFloat(const QString &s);

// A number read back from a database column, which may hold a number or its text: NULL and
// empty text count as 0 (nothing stored); other text is read as textToFloat reads it and throws
// ConversionError when it is no number. Text typed into a box is read with textToFloat, where
// an empty box is refused.
double valueToFloat(const QVariant &value);
