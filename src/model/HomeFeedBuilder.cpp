/*
 * Turns the "result" lists of home-feed replies into topic, picture and comic-group records built
 * from object elements. Topic and picture addresses are built by baseAddressPlusPath from the
 * element's path keys. Comic-group ids and icons are kept exactly as sent. The elite list is read
 * by index and stops at the sixth position, so it never returns more than five groups.
 */
#include "model/HomeFeedBuilder.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyPath.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::vector<std::shared_ptr<TopicDataInfo>> HomeFeedBuilder::topicsWithTag(const nlohmann::json& result) {
    std::vector<std::shared_ptr<TopicDataInfo>> topics;
    model::forEachDictionary(result, [&](const nlohmann::json& element) {
        auto topic = std::make_shared<TopicDataInfo>();
        topic->theme_id = base::integerValue(element, "theme_id");
        topic->theme_description = model::replyText(element, "description");
        topic->tag_name = model::replyText(element, "tag_name");
        topic->user_cnt = base::integerValue(element, "user_cnt");
        topic->thumb_path = model::baseAddressPlusPath(element, "path");
        topic->icon_path = model::baseAddressPlusPath(element, "src");
        // Both dimensions come from the nested featured_image_size object, not from the element
        // itself.
        const auto& size = base::valueForKey(element, "featured_image_size");
        topic->thumb_width = base::integerValue(size, "width");
        topic->thumb_height = base::integerValue(size, "height");
        topics.push_back(std::move(topic));
    });
    return topics;
}

std::vector<std::shared_ptr<PersonVidOraData>> HomeFeedBuilder::interestingPictures(const nlohmann::json& result) {
    std::vector<std::shared_ptr<PersonVidOraData>> pictures;
    model::forEachDictionary(result, [&](const nlohmann::json& element) {
        auto picture = std::make_shared<PersonVidOraData>();
        picture->article_id = base::integerValue(element, "article_id");
        picture->vidOra_path = model::baseAddressPlusPath(element, "path");
        pictures.push_back(std::move(picture));
    });
    return pictures;
}

std::vector<std::shared_ptr<ZPCartoonGroup>> HomeFeedBuilder::eliteCartoonGroups(const nlohmann::json& result) {
    std::vector<std::shared_ptr<ZPCartoonGroup>> groups;
    if (!result.is_array()) return groups;
    // The cap counts positions, not groups: if the element at index 2 is not an object, only four
    // groups come back, because i still stops at 5.
    for (size_t i = 0; i < result.size() && i < 5; ++i) {
        const nlohmann::json& element = result[i];
        if (!element.is_object()) continue;
        auto group = std::make_shared<ZPCartoonGroup>();
        group->group_id = model::replyText(element, "group_id");
        group->like_count = base::int32Value(element, "like_count");
        group->read_count = base::int32Value(element, "read_count");
        group->title = model::replyText(element, "title");
        group->description2 = model::replyText(element, "description");
        group->icon_image = model::replyText(element, "icon_image");
        // is_liked is taken from the reply key "liked".
        group->is_liked = base::boolValue(element, "liked");
        groups.push_back(std::move(group));
    }
    return groups;
}
