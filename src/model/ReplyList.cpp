/*
 * Applies the row cap to reply lists. replyListRows decides how many leading elements count and
 * logs once what is left out. forEachListElement and forEachDictionary run a callback over those
 * rows. replyList copies them into a new array and, on the main thread only, counts the copied
 * texts.
 */
#include "model/ReplyList.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"

namespace model {
namespace {

// The elements records are made of; what is past them is named once in the log.
// The texts (keys and values) a copy of `value` holds.
size_t replyListTextBytes(const nlohmann::json& value) {
    // Adds up the byte lengths of every text and object key, recursively; numbers, flags and null
    // add 0. For example, {"ab":"cde"} gives 5.
    if (value.is_string()) return value.get_ref<const std::string&>().size();
    size_t bytes = 0;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) bytes += key.size() + replyListTextBytes(member);
    } else if (value.is_array()) {
        for (const auto& element : value) bytes += replyListTextBytes(element);
    }
    return bytes;
}

size_t replyListRows(const nlohmann::json& list, size_t maxRows = kMaxListRows) {
    // A list of 1,500 elements with the default cap gives 1,000 and logs that 500 were left out; a
    // list within the cap logs nothing.
    if (list.size() <= maxRows) return list.size();
    base::Log::linef("reply list of %zu elements: %zu left out (records are made of the first %zu)", list.size(),
                     list.size() - maxRows, maxRows);
    return maxRows;
}

}  // namespace

void forEachListElement(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body,
                        size_t maxRows) {
    if (!list.is_array()) return;
    const size_t rows = replyListRows(list, maxRows);
    // rows is never above the list's size, so list[i] stays inside the array.
    for (size_t i = 0; i < rows; ++i) body(list[i]);
}

void forEachDictionary(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& body,
                       size_t maxRows) {
    forEachListElement(
        list,
        [&body](const nlohmann::json& element) {
            // The cap is applied before this filter, so non-object elements still use up rows.
            if (element.is_object()) body(element);
        },
        maxRows);
}

std::shared_ptr<nlohmann::json> replyList(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = base::valueForKey(object, key);
    if (!value.is_array()) return nullptr;
    const size_t rows = replyListRows(value);
    auto list = std::make_shared<nlohmann::json>(nlohmann::json::array());
    // Only the first rows elements are copied into the new array.
    list->get_ref<nlohmann::json::array_t&>().assign(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(rows));
    // Copies made off the main thread are not counted.
    if (base::RunLoop::isMainThread()) base::countReplyTextCopied(replyListTextBytes(*list));
    return list;
}

}  // namespace model
