#include "model/ZPModelParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"

std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> ZPModelParser::parseCartoonListByDic(const nlohmann::json& reply,
                                                                                                 bool judgeRec) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    std::vector<std::shared_ptr<ZPCartoonGroup>> groups;
    model::forEachDictionary(base::valueForKey(reply, "result"), [&](const nlohmann::json& element) {
        auto group = std::make_shared<ZPCartoonGroup>();
        group->group_id = base::stringf("%d", base::int32Value(element, "group_id"));
        group->title = model::replyText(element, "title");
        group->is_liked = base::boolValue(element, "is_liked");
        group->description2 = model::replyText(element, "description");
        group->cover_image = model::replyText(element, "cover_image");
        group->icon_image = model::replyText(element, "icon_image");
        group->order_index = base::int32Value(element, "order_index");
        group->read_count = base::int32Value(element, "read_count");
        group->like_count = base::int32Value(element, "like_count");
        if (judgeRec) group->isRecList = true;
        groups.push_back(std::move(group));
    });
    return groups;
}
