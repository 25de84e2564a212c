/*
 * Turns a server time text into a short relative phrase for comment rows. It parses the text with
 * a shared or a caller-given formatter and sorts the seconds before now into buckets.
 */
#include "kit/DatetimeInterval.h"

#include "platform/base/Date.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Strings.h"

std::string stringOfdatetimeIntervalSinceNow(std::string_view text) {
    // Made once: the comment lists call this for every row.
    static const base::DateFormatter formatter;
    return stringOfdatetimeIntervalSinceNowWithFormatter(text, formatter);
}

std::string stringOfdatetimeIntervalSinceNowWithFormatter(std::string_view text, const base::DateFormatter& formatter) {
    const auto date = formatter.dateFromString(text);
    const double a = date ? *date - base::Date::now() : 0;  // negative in the past
    if (a > -60) return "刚刚";
    // Whole units truncate: 150 seconds ago gives a = -150, and -a / 60 = 2.5 becomes "2分钟前".
    if (a > -3600) return base::stringf("%ld分钟前", static_cast<long>(-a / 60));
    if (a > -86400) return base::stringf("%ld小时前", static_cast<long>(-a / 3600));
    return base::stringf("%ld天前", static_cast<long>(-a / 86400));
}
