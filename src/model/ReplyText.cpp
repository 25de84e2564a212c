/*
 * Reads one reply entry as optional text. Only a real text is counted as copied; numbers and flags
 * are written through base::stringValue.
 */
#include "model/ReplyText.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

namespace model {

std::optional<std::string> replyText(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = base::valueForKey(object, key);
    if (value.is_string()) {
        base::countReplyTextCopied(value.get_ref<const std::string&>().size());
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) return base::stringValue(value);
    return std::nullopt;
}

}  // namespace model
