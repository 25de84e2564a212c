#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One topic of a tag group (the earlier home screens). The two addresses are the base address
// followed directly by the reply's "path" and "src".
struct TopicDataInfo {
    int64_t theme_id = 0;
    std::optional<std::string> thumb_path;
    int64_t thumb_width = 0;   // "featured_image_size"."width"
    int64_t thumb_height = 0;  // "featured_image_size"."height"
    int64_t user_cnt = 0;
    std::optional<std::string> theme_description;  // "description"
    std::optional<std::string> tag_name;           // the screens group the list by it
    int64_t icon_id = 0;                           // not filled
    std::optional<std::string> icon_path;
};
