#include "model/ReplyList.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

namespace model {

void forEachDictionary(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body) {
    if (!list.is_array()) return;
    for (const auto& element : list)
        if (element.is_object()) body(element);
}

std::shared_ptr<nlohmann::json> replyList(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = base::valueForKey(object, key);
    if (!value.is_array()) return nullptr;
    return std::make_shared<nlohmann::json>(value);
}

}  // namespace model
