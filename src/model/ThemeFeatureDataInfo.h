#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One featured theme of the earlier elite feed: a large picture over three small ones.
struct ThemeFeatureDataInfo {
    int64_t theme_id = 0;    // "id"
    int64_t joined_num = 0;  // "joined_count"
    std::optional<std::string> thumb_top;  // "image", as the reply gives it
    int64_t thumb_top_width = 0;           // "image_size"."width"
    int64_t thumb_top_height = 0;          // "image_size"."height"
    // The base address followed directly by "thumb1", "thumb2", "thumb3"; nothing when the
    // reply has no text there.
    std::optional<std::string> thumb_left;
    std::optional<std::string> thumb_middle;
    std::optional<std::string> thumb_right;
    int64_t theme_act_type = 0;  // 0 ordinary, otherwise a topic with a check-in activity
    std::optional<std::string> descriptionTheme;  // "description"
    std::optional<std::string> title;
    std::optional<std::string> tag_name;

    // The first three objects of the "result" list of "list_singlepic2_theme_in_singlepic2",
    // in reply order; an empty list when there are none.
    static std::vector<std::shared_ptr<ThemeFeatureDataInfo>> listFromResult(const nlohmann::json& result);
};
