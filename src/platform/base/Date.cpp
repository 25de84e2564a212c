/*
 * Converts between wall seconds and local calendar text. parse checks the fixed server form field
 * by field and hands it to mktime. format walks a pattern in runs of equal characters and fills
 * each run from localtime_r. localDayNumber turns the local date into a day count used for day
 * comparisons. The date_detail helpers read digits, give month lengths and write the GMT offset
 * text.
 */
#include "platform/base/Date.h"

#include <cmath>
#include <ctime>

#include "platform/base/Clock.h"
#include "platform/base/Strings.h"

namespace base {
namespace date_detail {

bool dateLocal(double wallSeconds, std::tm& out) {
    // NaN and infinities are refused before the cast to time_t. Fractions are floored, so -0.5
    // falls on the second before the epoch.
    if (!std::isfinite(wallSeconds)) return false;
    time_t t = static_cast<time_t>(std::floor(wallSeconds));
    return localtime_r(&t, &out) != nullptr;
}

// Reads exactly `count` ASCII digits; the caller keeps from+count inside s. "07" gives 7, and "2a"
// fails.
bool dateDigits(std::string_view s, size_t from, size_t count, int& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int dateDaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years and 1900 is not, so February 1900 has 28 days.
    // month must be 1 to 12.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string dateZone(long offsetSeconds) {
    // 28800 gives "GMT+8". For -12600, a is 12600, giving 3 hours and 30 minutes, so the result is
    // "GMT-3:30".
    if (offsetSeconds == 0) return "GMT";
    char sign = offsetSeconds < 0 ? '-' : '+';
    long a = std::labs(offsetSeconds);
    long hours = a / 3600;
    long minutes = (a % 3600) / 60;
    if (minutes == 0) return stringf("GMT%c%ld", sign, hours);
    return stringf("GMT%c%ld:%02ld", sign, hours, minutes);
}

}  // namespace date_detail

double Date::now() { return Clock::shared().wallNow(); }

std::optional<double> Date::parse(std::string_view s) {
    // yyyy-MM-dd HH:mm:ss
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') {
        return std::nullopt;
    }
    int year, month, day, hour, minute, second;
    using date_detail::dateDigits;
    if (!dateDigits(s, 0, 4, year) || !dateDigits(s, 5, 2, month) || !dateDigits(s, 8, 2, day) ||
        !dateDigits(s, 11, 2, hour) || !dateDigits(s, 14, 2, minute) || !dateDigits(s, 17, 2, second)) {
        return std::nullopt;
    }
    // Rejects well-formed but impossible values, such as "2023-02-29 10:00:00" (February 2023 has
    // 28 days) or an hour of 24.
    if (month < 1 || month > 12 || day < 1 || day > date_detail::dateDaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    // Fields are in range and time_t is 64-bit, so mktime cannot fail here; a time that
    // falls in a daylight-saving gap is moved forward by it.
    return static_cast<double>(mktime(&tm));
}

std::string Date::format(double wallSeconds, std::string_view pattern) {
    std::tm tm{};
    if (!date_detail::dateLocal(wallSeconds, tm)) return {};
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
            case 'y':
                // Only exactly two y's give the two-digit year (2026 becomes "26"). Any other run
                // pads the full year to at least its width, so "y" also writes "2026".
                if (run == 2) {
                    out += stringf("%02d", (tm.tm_year + 1900) % 100);
                } else {
                    out += stringf("%0*d", static_cast<int>(run), tm.tm_year + 1900);
                }
                break;
            case 'M':
                // Case matters: M is month and m is minute. Width is a minimum, so "d" writes 5
                // and "dd" writes 05.
                out += stringf("%0*d", static_cast<int>(run), tm.tm_mon + 1);
                break;
            case 'd':
                out += stringf("%0*d", static_cast<int>(run), tm.tm_mday);
                break;
            case 'H':
                out += stringf("%0*d", static_cast<int>(run), tm.tm_hour);
                break;
            case 'm':
                out += stringf("%0*d", static_cast<int>(run), tm.tm_min);
                break;
            case 's':
                out += stringf("%0*d", static_cast<int>(run), tm.tm_sec);
                break;
            case 'z':
                // Any run of z, one or three letters alike, writes the zone once.
                out += date_detail::dateZone(tm.tm_gmtoff);
                break;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

long long Date::localDayNumber(double wallSeconds) {
    std::tm tm{};
    if (!date_detail::dateLocal(wallSeconds, tm)) return 0;
    // Days from civil (proleptic Gregorian) for the local date.
    long long y = tm.tm_year + 1900;
    long long m = tm.tm_mon + 1;
    long long d = tm.tm_mday;
    // Shifts the year to start in March so the leap day ends it. For 1970-01-01: y becomes 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Compares local day numbers, so 23:59 and 00:01 on the next local day count as different days
// although two minutes apart.
bool Date::isSameDay(double a, double b) { return localDayNumber(a) == localDayNumber(b); }

}  // namespace base
