#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace model {

// A text field of a record filled from a reply: a text as it is, a number or flag in its
// written form ("3" for 3); nothing for null, a missing entry, a list or an object.
std::optional<std::string> replyText(const nlohmann::json& object, std::string_view key);

}  // namespace model
