#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One administrator of a topic, made from an element of a reply's "admin_list" ("show_theme"
// and "list_theme_admin"). The administrators list changes `is_m_friend` in place after a
// follow or unfollow.
struct AdminTopicData {
    int64_t user_id = 0;
    std::optional<std::string> nickName;  // "nickname"
    int64_t gender_id = 0;
    std::optional<std::string> path_square;  // square avatar, a complete address
    int64_t privilege = 0;  // 2 senior administrator, 3 administrator, 5 topic administrator
    int64_t is_m_friend = 0;
    int64_t is_in_blacklist = 0;  // from "is_in_black"

    static std::shared_ptr<AdminTopicData> fromDictionary(const nlohmann::json& element);
    // One entry per object of the list, in list order; nothing sorted or merged. Anything that
    // is not a list gives none, an element that is not an object is skipped.
    static std::vector<std::shared_ptr<AdminTopicData>> entriesFromList(const nlohmann::json& adminList);
};

// A topic's administrators in reply order.
using TopicAdmins = std::vector<std::shared_ptr<AdminTopicData>>;
