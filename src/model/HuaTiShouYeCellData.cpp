/*
 * Builds topic values from topic-list replies and keeps every field as text. fromDictionary reads
 * one element, and listFromElements maps a whole array through it. HuaTiShouYePage::fromResult
 * applies that to the three lists of a topic home result. withID and topicId convert between the
 * text id and an integer.
 */
#include "model/HuaTiShouYeCellData.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

namespace {

std::optional<std::string> huaTiText(const nlohmann::json& element, std::string_view key) {
    const auto& value = base::valueForKey(element, key);
    // Null and missing keys stay absent, so hasTopic sees no id; any other value is turned into
    // text by stringValue.
    if (value.is_null()) return std::nullopt;
    return base::stringValue(value);
}

}  // namespace

std::shared_ptr<HuaTiShouYeCellData> HuaTiShouYeCellData::fromDictionary(const nlohmann::json& element) {
    auto topic = std::make_shared<HuaTiShouYeCellData>();
    topic->strCount = huaTiText(element, "article_count");
    topic->strName = huaTiText(element, "name");
    topic->strImagePath = huaTiText(element, "path2");
    topic->strID = huaTiText(element, "theme_id");
    return topic;
}

std::vector<std::shared_ptr<HuaTiShouYeCellData>> HuaTiShouYeCellData::listFromElements(const nlohmann::json& list) {
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics;
    if (!list.is_array()) return topics;
    // Every element, object or not, yields one topic, so the result has the list's length and
    // order.
    for (const auto& element : list) topics.push_back(fromDictionary(element));
    return topics;
}

HuaTiShouYePage HuaTiShouYePage::fromResult(const nlohmann::json& result) {
    HuaTiShouYePage page;
    page.top_theme_list = HuaTiShouYeCellData::listFromElements(base::valueForKey(result, "top_theme_list"));
    page.admin_theme_list = HuaTiShouYeCellData::listFromElements(base::valueForKey(result, "admin_theme_list"));
    page.theme_list = HuaTiShouYeCellData::listFromElements(base::valueForKey(result, "theme_list"));
    return page;
}

std::shared_ptr<HuaTiShouYeCellData> HuaTiShouYeCellData::withID(int64_t themeId) {
    auto topic = std::make_shared<HuaTiShouYeCellData>();
    topic->strID = std::to_string(themeId);
    return topic;
}

int64_t HuaTiShouYeCellData::topicId() const {
    // The text is wrapped in a JSON string so integerValue reads it the same way as a reply value:
    // "42" gives 42.
    return strID ? base::integerValue(nlohmann::json(*strID)) : 0;
}
