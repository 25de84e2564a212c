#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A theme page's head data, from the first page (page 0) of "show_singlepic2_theme".
struct ThemeDetailNewData {
    int64_t theme_id = 0;
    std::optional<std::string> theme_name;  // "name"
    std::optional<std::string> theme_desc;  // "description"
    int64_t joined_count = 0;
    int64_t theme_exp_id = 0;    // "exp_cat_id": the theme's sticker package; below 1 none
    int64_t theme_act_type = 0;  // "act_type": 0 ordinary, 1 check-in running, -1 ended
    std::optional<std::string> theme_feature_image;  // "image2"
    std::optional<std::string> theme_share_word;     // "share_word"
    int64_t theme_version = 0;                       // "version"
    bool theme_has_faved = false;                    // "has_faved"
    int64_t theme_kind_id = 0;                       // "kind_id": the package's sticker kind

    static std::shared_ptr<ThemeDetailNewData> fromResult(const nlohmann::json& result);
};
