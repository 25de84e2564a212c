#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/AdminTopicData.h"

// A topic page's header ("show_theme"). Picture addresses are complete as the service sends
// them.
struct ThemeHeaderDetial {
    std::optional<std::string> path2;        // the topic's picture
    std::optional<std::string> name;
    std::optional<std::string> path_square;  // the named user's square picture
    std::optional<std::string> header_description;  // "description"
    int64_t user_id = 0;  // the user the reply names with the topic
    int64_t cnt = 0;      // number of posts in the topic
    std::optional<std::string> nickName;  // "nickname"
    // The administrators as the reply's dictionaries, in reply order. A reply without a list
    // gives an empty one.
    std::shared_ptr<nlohmann::json> admin_list;
    // Their entries (AdminTopicData::entriesFromList), made with the record: on the worker that
    // read the reply, so the screen only takes them over.
    TopicAdmins admins;

    static std::shared_ptr<ThemeHeaderDetial> fromResult(const nlohmann::json& result);
};
