/*
 * Builds topic administrator entries and the "list_theme_admin" topic record. entriesFromList
 * walks a list with model::forEachDictionary and turns each dictionary into an entry through
 * fromDictionary. ThemeAdminData::fromResult reads the topic fields and then derives its admins
 * from its own admin_list, the same way ThemeHeaderDetial does.
 */
#include <nlohmann/json.hpp>

#include "model/AdminTopicData.h"
#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "model/ThemeAdminData.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<AdminTopicData> AdminTopicData::fromDictionary(const nlohmann::json& element) {
    auto admin = std::make_shared<AdminTopicData>();
    admin->user_id = base::integerValue(element, "user_id");
    admin->nickName = model::replyText(element, "nickname");
    admin->gender_id = base::integerValue(element, "gender_id");
    admin->path_square = model::replyText(element, "path_square");
    admin->privilege = base::integerValue(element, "privilege");
    admin->is_m_friend = base::integerValue(element, "is_m_friend");
    // The reply key here is "is_in_black", not "is_in_blacklist".
    admin->is_in_blacklist = base::integerValue(element, "is_in_black");
    return admin;
}

std::vector<std::shared_ptr<AdminTopicData>> AdminTopicData::entriesFromList(const nlohmann::json& adminList) {
    std::vector<std::shared_ptr<AdminTopicData>> entries;
    // One entry per dictionary that forEachDictionary visits, in the order it visits them. No row
    // limit is passed.
    model::forEachDictionary(adminList, [&](const nlohmann::json& element) { entries.push_back(fromDictionary(element)); });
    return entries;
}

std::shared_ptr<ThemeAdminData> ThemeAdminData::fromResult(const nlohmann::json& result) {
    auto theme = std::make_shared<ThemeAdminData>();
    theme->theme_id = base::integerValue(result, "theme_id");
    theme->name = model::replyText(result, "name");
    theme->theme_description = model::replyText(result, "description");
    theme->path2 = model::replyText(result, "path2");
    theme->admin_list = model::replyList(result, "admin_list");
    // A missing list becomes an empty array, so admin_list is never null and the following call
    // always has a list to walk.
    if (!theme->admin_list) theme->admin_list = std::make_shared<nlohmann::json>(nlohmann::json::array());
    // admins is a snapshot of admin_list taken now; editing admin_list later leaves admins
    // unchanged.
    theme->admins = AdminTopicData::entriesFromList(*theme->admin_list);
    return theme;
}
