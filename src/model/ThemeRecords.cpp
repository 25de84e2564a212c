/*
 * Builds topic records from reply objects: check-in progress, a theme page's head, a topic header
 * with its administrators, a publishable topic and the featured themes. Each builder makes a new
 * shared record and copies one reply key into each field. Only the header's administrator list and
 * the featured themes' thumbnails get more than a plain copy. Administrator entries come from
 * AdminTopicData::entriesFromList as soon as the list is read. The three featured thumbnails go
 * through a local helper that puts the service's base address in front of them.
 */
#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "model/ServiceAddress.h"
#include "model/ThemeCheckInData.h"
#include "model/ThemeDetailNewData.h"
#include "model/ThemeFeatureDataInfo.h"
#include "model/AdminTopicData.h"
#include "model/ThemeHeaderDetial.h"
#include "model/ThemeList.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ThemeCheckInData> ThemeCheckInData::fromResult(const nlohmann::json& result) {
    auto data = std::make_shared<ThemeCheckInData>();
    data->theme_id = base::integerValue(result, "theme_id");
    data->theme_name = model::replyText(result, "theme_name");
    data->join = base::boolValue(result, "join");
    data->valid = base::boolValue(result, "valid");
    data->need_times = base::integerValue(result, "need_times");
    data->user_times = base::integerValue(result, "user_times");
    data->status = base::integerValue(result, "status");
    data->remain_times = base::integerValue(result, "remain_times");
    data->reward = base::integerValue(result, "reward");
    data->reward_name = model::replyText(result, "reward_name");
    data->act_type = base::integerValue(result, "act_type");
    // The reply key is "continue", but the value is stored in act_continue.
    data->act_continue = base::boolValue(result, "continue");
    return data;
}

std::shared_ptr<ThemeDetailNewData> ThemeDetailNewData::fromResult(const nlohmann::json& result) {
    auto data = std::make_shared<ThemeDetailNewData>();
    data->theme_id = base::integerValue(result, "theme_id");
    data->theme_name = model::replyText(result, "name");
    data->theme_desc = model::replyText(result, "description");
    data->joined_count = base::integerValue(result, "joined_count");
    data->theme_exp_id = base::integerValue(result, "exp_cat_id");
    data->theme_act_type = base::integerValue(result, "act_type");
    data->theme_feature_image = model::replyText(result, "image2");
    data->theme_share_word = model::replyText(result, "share_word");
    data->theme_version = base::integerValue(result, "version");
    data->theme_has_faved = base::boolValue(result, "has_faved");
    data->theme_kind_id = base::integerValue(result, "kind_id");
    return data;
}

std::shared_ptr<ThemeHeaderDetial> ThemeHeaderDetial::fromResult(const nlohmann::json& result) {
    auto header = std::make_shared<ThemeHeaderDetial>();
    header->path2 = model::replyText(result, "path2");
    header->name = model::replyText(result, "name");
    header->path_square = model::replyText(result, "path_square");
    header->header_description = model::replyText(result, "description");
    header->user_id = base::integerValue(result, "user_id");
    header->cnt = base::integerValue(result, "cnt");
    header->nickName = model::replyText(result, "nickname");
    // When replyList gives no list, it is replaced by an empty JSON array. That way admin_list is
    // never null after this builder, and entriesFromList always receives something to walk.
    header->admin_list = model::replyList(result, "admin_list");
    if (!header->admin_list) header->admin_list = std::make_shared<nlohmann::json>(nlohmann::json::array());
    // admins is computed once from admin_list at build time, so a later change to admin_list does
    // not update admins.
    header->admins = AdminTopicData::entriesFromList(*header->admin_list);
    return header;
}

std::shared_ptr<ThemeList> ThemeList::fromDictionary(const nlohmann::json& element) {
    auto theme = std::make_shared<ThemeList>();
    theme->theme_id = base::integerValue(element, "theme_id");
    theme->theme_name = model::replyText(element, "name");
    return theme;
}

namespace {

// Gives nothing when the key has no text, so a missing thumbnail stays empty rather than becoming
// the bare base address. Otherwise the path is appended straight after the base address, with no
// separator added between them.
std::optional<std::string> themeFeatureAddress(const nlohmann::json& element, std::string_view key) {
    auto path = model::replyText(element, key);
    if (!path) return std::nullopt;
    return ServiceAddress::baseAddress() + *path;
}

}  // namespace

std::vector<std::shared_ptr<ThemeFeatureDataInfo>> ThemeFeatureDataInfo::listFromResult(const nlohmann::json& result) {
    std::vector<std::shared_ptr<ThemeFeatureDataInfo>> themes;
    // Anything that is not an array, such as null or an object, yields an empty vector.
    if (!result.is_array()) return themes;
    // Only the first three positions are examined, and a non-object among them is skipped but
    // still uses up a position. For example, [1, {a}, {b}, {c}] gives two records, from {a} and
    // {b}, not three.
    for (size_t i = 0; i < result.size() && i < 3; ++i) {
        const nlohmann::json& element = result[i];
        if (!element.is_object()) continue;
        auto theme = std::make_shared<ThemeFeatureDataInfo>();
        theme->theme_id = base::integerValue(element, "id");
        theme->joined_num = base::integerValue(element, "joined_count");
        // The large picture is kept as the reply gives it, unlike the three thumbnails, which get
        // the base address in front.
        theme->thumb_top = model::replyText(element, "image");
        theme->thumb_left = themeFeatureAddress(element, "thumb1");
        theme->thumb_middle = themeFeatureAddress(element, "thumb2");
        theme->thumb_right = themeFeatureAddress(element, "thumb3");
        theme->theme_act_type = base::integerValue(element, "act_type");
        theme->descriptionTheme = model::replyText(element, "description");
        theme->title = model::replyText(element, "title");
        theme->tag_name = model::replyText(element, "tag_name");
        // Width and height come from the nested "image_size" object, not from the element itself.
        const nlohmann::json& size = base::valueForKey(element, "image_size");
        theme->thumb_top_width = base::integerValue(size, "width");
        theme->thumb_top_height = base::integerValue(size, "height");
        themes.push_back(std::move(theme));
    }
    return themes;
}
