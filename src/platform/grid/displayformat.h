#pragma once

#include <QString>

// A number shown through a display format: "0", "0.00", "#,##0", "#,##0.00", "0.##". '0' places
// are always shown, '#' places only when not zero, ',' in the integer part groups thousands.
// Text around the places is printed as it stands ("¥0.00", "0.00元"); a second section after
// ';' is what zero shows ("0.00;" shows zero blank). The value is first taken to 15 significant
// digits, the decimal text it is shown in everywhere, and a half is rounded up in that text, as
// on paper: 2.675 with "0.00" gives "2.68", 1.005 gives "1.01". An empty format gives the
// general form of floatToText. The grids, the prints and the exports all show numbers this way.
QString formatNumber(double value, const QString &format);

// The value times 10^decimals, rounded as formatNumber rounds it (half up on the 15-digit text),
// as a whole number: 2.675 at two places gives 268. |value| * 10^decimals must stay below 1e18.
qint64 scaledAsShown(double value, int decimals);
