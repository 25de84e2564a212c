#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One topic of the first-generation featured list, with the heights its cells need.
struct ZPNewEliteModel {
    // Four blanks followed by "description"; empty when the topic has none.
    std::string description2;
    int32_t theme_id = 0;  // 0: none
    std::optional<std::string> tag_name;  // topics are grouped under it
    int32_t icon_id = 0;                  // index of the tag colour
    std::optional<std::string> path;      // the topic picture's path under the base address
    int32_t width = 0;                    // "featured_image_size"."width"
    int32_t height = 0;                   // "featured_image_size"."height"
    int32_t user_cnt = 0;                 // participants
    int32_t heightOfImage = 0;            // the picture's height at the screen width
    int32_t heightOfDescription = 0;      // measured height of description2 plus 20; 0 without one
    bool isNeedShowTag = false;           // the first topic of a run under one tag
    std::optional<std::string> order;
    std::optional<std::string> banner;  // the picture address used when path is absent
    std::optional<std::string> url;
};
