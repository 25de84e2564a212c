#pragma once
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace base {

// JSON has no date type. Where a stored dictionary holds a date (a cookie's "Expires" inside
// the user defaults, say), it is written as {"$date": <seconds since 1970 UTC>}.
nlohmann::json dateToJson(double wallSeconds);
std::optional<double> jsonToDate(const nlohmann::json& value);

}  // namespace base
