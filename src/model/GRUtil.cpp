/*
 * Both checks return the matched subtree by value, so the caller's copy is independent of the
 * reply; any other shape gives nullopt.
 */
#include "model/GRUtil.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

std::optional<nlohmann::json> GRUtil::checkResultDictionary(const nlohmann::json& reply) {
    const auto& result = base::valueForKey(reply, "result");
    if (!result.is_object()) return std::nullopt;
    return result;
}

std::optional<nlohmann::json> GRUtil::checkDictionary(const nlohmann::json& reply, std::string_view argName) {
    const auto& value = base::valueForKey(base::valueForKey(reply, "result"), argName);
    if (!value.is_array()) return std::nullopt;
    return value;
}
