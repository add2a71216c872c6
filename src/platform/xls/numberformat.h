#pragma once

#include <QString>

namespace xls {

// What a cell's number format makes of its number: a date, a time of day, an elapsed time or
// just the number.
class NumberFormat
{
public:
    NumberFormat() = default;
    // One of the formats every workbook knows without storing them (index below 164).
    static NumberFormat builtIn(int index);
    // A format string a workbook stores ("yyyy-mm-dd", "[h]:mm:ss", "0.00").
    static NumberFormat custom(const QString &format);

    // The number as the reader hands it out: "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss",
    // an elapsed time as its format lays it out ("30:00:00"), or else the number in the general
    // format, also for a date no calendar has.
    QString text(double value, bool from1904) const;

private:
    enum class Kind { Plain, Date, DateTime, Time, Duration };
    explicit NumberFormat(Kind kind, const QString &duration = QString())
        : m_kind(kind)
        , m_duration(duration)
    {
    }

    Kind m_kind = Kind::Plain;
    QString m_duration; // Duration: the format's first section
};

} // namespace xls
