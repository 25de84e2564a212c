#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A comic group (a serial). Picture addresses stay as the reply gives them.
struct ZPCartoonGroup {
    int64_t article_id = 0;
    std::optional<std::string> group_id;
    std::optional<std::string> title;
    std::optional<std::string> description2;  // "description"
    std::optional<std::string> cover_image;
    std::optional<std::string> icon_image;
    int32_t order_index = 0;
    int32_t read_count = 0;
    int32_t like_count = 0;
    bool isRecList = false;  // shown with the recommended mark
    bool is_liked = false;

    // Height of the group readers' header text "    简介: <description2>" at the screen width
    // less 16 points in the 14-point system font (no line limit), plus 1.
    float getDescriptionHeight() const;
};
