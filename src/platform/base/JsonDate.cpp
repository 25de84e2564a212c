/*
 * Writes a date into JSON as the one-key object {"$date": seconds} and reads it back.
 */
#include "platform/base/JsonDate.h"

#include <nlohmann/json.hpp>

namespace base {

nlohmann::json dateToJson(double wallSeconds) { return nlohmann::json{{"$date", wallSeconds}}; }

std::optional<double> jsonToDate(const nlohmann::json& value) {
    // Only an object whose single key is "$date" holding a number reads as a date.
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto it = value.find("$date");
    if (it == value.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace base
