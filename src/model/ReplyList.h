#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace model {

// Rows that records are made of from one reply list: the first 1,000, as a reply's lists are
// read (net::JsonReplyLimits) but for those the service sends whole. A list that reached a builder by other means (a reply a screen read
// itself, a stored value) is held to the same cap here, with one log line for what is left out.
inline constexpr size_t kMaxListRows = 1000;
// Rows of a list the service sends whole, read whole (net::JsonReplyLimits::wholeLists): every
// element a reply can keep (it keeps at most 200,000 values, each element at least one).
inline constexpr size_t kMaxWholeListRows = 200000;

// Runs `body` for each of the first `maxRows` elements of a reply list, in order; a value that
// is not a list runs nothing.
void forEachListElement(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body,
                        size_t maxRows = kMaxListRows);

// Runs `body` for every element of a reply list that is an object, in order (among the first
// `maxRows` elements). Anything else in the list (null, a number, a text, a nested list) is
// skipped, and a value that is not a list at all runs nothing: a hostile reply gives fewer
// records, never a broken one.
void forEachDictionary(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body,
                       size_t maxRows = kMaxListRows);

// A copy of a reply list as it comes (its first kMaxListRows elements), for records that keep
// one for the screens to read; nothing when the value is not a list.
std::shared_ptr<nlohmann::json> replyList(const nlohmann::json& object, std::string_view key);

}  // namespace model
