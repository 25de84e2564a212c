#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/AdminTopicData.h"

// A topic with its administrators as "list_theme_admin" returns them.
struct ThemeAdminData {
    int64_t theme_id = 0;
    std::optional<std::string> name;
    std::optional<std::string> theme_description;  // "description"
    std::optional<std::string> path2;              // the topic's picture
    // The administrators as the reply's objects, in reply order; empty when missing.
    std::shared_ptr<nlohmann::json> admin_list;
    // Their entries (AdminTopicData::entriesFromList), made with the record.
    TopicAdmins admins;

    // A missing result (a refused reply) gives an empty record.
    static std::shared_ptr<ThemeAdminData> fromResult(const nlohmann::json& result);
};
