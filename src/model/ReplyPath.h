#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace model {

// A picture address that a reply gives as a path below the service: the base address followed
// directly by the text under `key` (no separator added or removed; an empty path gives the base
// address alone). Nothing when the entry is missing, null or not a text, so a record never
// points at the bare base address by accident. The result always stays under the service host.
std::optional<std::string> baseAddressPlusPath(const nlohmann::json& object, std::string_view key);

}  // namespace model
