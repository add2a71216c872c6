#pragma once

#include <QString>

// A number shown through a display format of the kind the grids use: "0", "0.00", "#,##0",
// "#,##0.00", "0.##". '0' places are always shown, '#' places only when not zero, ',' in the
// integer part groups thousands. The value is first taken to 15 significant digits, as it is
// shown elsewhere, and halves are rounded away from zero (2.675 with "0.00" gives "2.68"). An
// empty format gives the general form of floatToText.
QString formatNumber(double value, const QString &format);
