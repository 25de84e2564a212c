#pragma once
#include <string>
#include <string_view>

namespace base {
class DateFormatter;
}

// The NSString(DatetimeInterval) category: the comment cells' simpler relative time of a
// server time text. Less than a minute ago, any future time and an unreadable text give
// "刚刚"; then "%ld分钟前", "%ld小时前" and "%ld天前" however old (no date form).
// Reads "yyyy-MM-dd HH:mm:ss" with one formatter kept for the whole run.
std::string stringOfdatetimeIntervalSinceNow(std::string_view text);
// The same, reading the text with the caller's formatter.
std::string stringOfdatetimeIntervalSinceNowWithFormatter(std::string_view text, const base::DateFormatter& formatter);
