/*
 * Converts between reply JSON and the variant a LegacyValue holds. fromJson picks the alternative
 * from the JSON type. The integer, double and flag readers rebuild a JSON value from what is held,
 * so the shared base reply-value readers answer for it.
 */
#include "model/LegacyValue.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

namespace {

nlohmann::json legacyAsJson(const std::variant<std::monostate, bool, int64_t, double, std::string>& value) {
    return std::visit(
        [](const auto& held) -> nlohmann::json {
            // The empty alternative becomes JSON null; a held flag, integer, double or text
            // becomes the matching JSON type.
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
                return nullptr;
            } else {
                return held;
            }
        },
        value);
}

}  // namespace

LegacyValue LegacyValue::fromJson(const nlohmann::json& value) {
    LegacyValue out;
    if (value.is_boolean()) {
        out.value_ = value.get<bool>();
    } else if (value.is_number_integer()) {
        out.value_ = base::integerValue(value);
    } else if (value.is_number()) {
        out.value_ = value.get<double>();
    } else if (value.is_string()) {
        // The text's byte length is counted as copied reply text before the copy is made.
        base::countReplyTextCopied(value.get_ref<const std::string&>().size());
        out.value_ = value.get<std::string>();
    }
    return out;
}

int64_t LegacyValue::integerValue() const { return base::integerValue(legacyAsJson(value_)); }
double LegacyValue::doubleValue() const { return base::doubleValue(legacyAsJson(value_)); }
bool LegacyValue::boolValue() const { return base::boolValue(legacyAsJson(value_)); }

std::string LegacyValue::stringValue() const {
    // An empty value gives "" directly, without building a JSON null.
    if (isNothing()) return {};
    // A text is the record's own: handed out as it is, not through a reply value.
    if (const auto* held = std::get_if<std::string>(&value_)) return *held;
    return base::stringValue(legacyAsJson(value_));
}

std::optional<std::string> LegacyValue::text() const {
    // Unlike stringValue, a held number or flag gives nothing here.
    if (const auto* held = std::get_if<std::string>(&value_)) return *held;
    return std::nullopt;
}
