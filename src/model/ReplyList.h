#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace model {

// Runs `body` for every element of a reply list that is an object, in order. Anything else in
// the list (null, a number, a text, a nested list) is skipped, and a value that is not a list
// at all runs nothing: a hostile reply gives fewer records, never a broken one.
void forEachDictionary(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body);

// A copy of a reply list as it comes, for records that keep one for the screens to read;
// nothing when the value is not a list.
std::shared_ptr<nlohmann::json> replyList(const nlohmann::json& object, std::string_view key);

}  // namespace model
