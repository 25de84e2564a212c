/*
 * Turns a comic-group list reply into ZPCartoonGroup records for the list page, skipping entries
 * whose group id cannot be opened. For each object the id filter runs first, then every other
 * field is read into the new group.
 */
#include "model/ZPModelParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"

namespace {

// A group id the list can send on: a whole number, or a text of digits.
bool cartoonListHasReadableId(const nlohmann::json& element) {
    // Numbers with a fraction are refused, and so are texts holding a sign, a blank or any other
    // non-digit; "007" passes.
    const auto& id = base::valueForKey(element, "group_id");
    if (id.is_number_integer()) return true;
    if (!id.is_string()) return false;
    const auto& text = id.get_ref<const std::string&>();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> ZPModelParser::parseCartoonListByDic(const nlohmann::json& reply,
                                                                                                 bool judgeRec) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    const auto& result = base::valueForKey(reply, "result");
    // A reply without a list of groups is no list, not an empty one.
    if (!result.is_array()) return std::nullopt;
    std::vector<std::shared_ptr<ZPCartoonGroup>> groups;
    model::forEachDictionary(result, [&](const nlohmann::json& element) {
        if (!cartoonListHasReadableId(element)) return;  // no group to open
        auto group = std::make_shared<ZPCartoonGroup>();
        // The id is read back through int32Value rather than copied, so the text and integer forms
        // of one id give the same group_id.
        group->group_id = base::stringf("%d", base::int32Value(element, "group_id"));
        group->title = model::replyText(element, "title");
        group->is_liked = base::boolValue(element, "is_liked");
        group->description2 = model::replyText(element, "description");
        group->cover_image = model::replyText(element, "cover_image");
        group->icon_image = model::replyText(element, "icon_image");
        group->order_index = base::int32Value(element, "order_index");
        group->read_count = base::int32Value(element, "read_count");
        group->like_count = base::int32Value(element, "like_count");
        // Every group from one call gets the same mark, so the recommended and normal lists come
        // from separate calls.
        if (judgeRec) group->isRecList = true;
        groups.push_back(std::move(group));
    });
    return groups;
}
