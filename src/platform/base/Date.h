#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Dates are wall seconds since 1970-01-01 UTC (double), read and written in the local time
// zone (TZ is respected).
class Date {
public:
    // Base::Clock's wall time.
    static double now();

    // "yyyy-MM-dd HH:mm:ss" in local time, exactly (no trailing text, fields in range);
    // nullopt otherwise.
    static std::optional<double> parse(std::string_view text);

    // A small pattern formatter: yyyy, yy, MM, dd, HH, mm, ss and z/zzz; every other
    // character is copied. Covers "MM-dd", "yy-MM-dd", "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"
    // and "yyyy-MM-dd HH:mm:ss zzz". The zone is written as its offset from GMT: "GMT+8",
    // "GMT-3:30", "GMT" at zero offset (one form for every zone, never an ambiguous
    // abbreviation such as "CST").
    static std::string format(double wallSeconds, std::string_view pattern);

    // Same local calendar day (once-a-day gates).
    static bool isSameDay(double a, double b);
    // Local calendar day number (days since 1970-01-01 in local time); differences count days.
    static long long localDayNumber(double wallSeconds);
};

}  // namespace base
