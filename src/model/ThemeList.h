#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A topic a post can be published into ("get_theme_list").
struct ThemeList {
    int64_t theme_id = 0;
    std::optional<std::string> theme_name;  // "name"

    static std::shared_ptr<ThemeList> fromDictionary(const nlohmann::json& element);
};
