/*
 * Wraps Date with a stored pattern: writing uses any pattern, but reading works only with the
 * server pattern.
 */
#include "platform/base/DateFormatter.h"

#include "platform/base/Date.h"

namespace base {

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
    if (dateFormat_ != kServerFormat) return std::nullopt;
    return Date::parse(text);
}

std::string DateFormatter::stringFromDate(double wallSeconds) const { return Date::format(wallSeconds, dateFormat_); }

}  // namespace base
