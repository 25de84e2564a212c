/*
 * Builds a picture address by joining the configured base address with a path text from a reply,
 * counting the copied path text first.
 */
#include "model/ReplyPath.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/ReplyValue.h"

namespace model {

std::optional<std::string> baseAddressPlusPath(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& path = base::valueForKey(object, key);
    if (!path.is_string()) return std::nullopt;
    base::countReplyTextCopied(path.get_ref<const std::string&>().size());
    return ServiceAddress::baseAddress() + path.get<std::string>();
}

}  // namespace model
