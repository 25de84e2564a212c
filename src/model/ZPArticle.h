#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPContentOfArticle.h"

// One single comic as the comic readers show it; the comic row that draws it holds the same
// record and changes its vote fields in place.
struct ZPArticle {
    // Made with empty keyword and emoticon lists and five "0" marks.
    ZPArticle();

    std::optional<std::string> article;  // reserved
    std::shared_ptr<ZPContentOfArticle> contentOfArticle;
    std::optional<std::string> title;
    bool liked = false;
    int64_t like_count = 0;
    int64_t read_count = 0;
    std::shared_ptr<nlohmann::json> keyword_list;
    std::optional<std::string> type;
    std::optional<std::string> author;
    int32_t author_image_id = 0;
    std::optional<std::string> author_image;  // relative to the base address
    int32_t author_gender = 0;                // 1 male, 2 female
    std::optional<std::string> internal_desc;
    std::optional<std::string> datetime;
    // The five emoticon vote counts in emoticon order, as the reply gives them.
    std::shared_ptr<nlohmann::json> emoticon_count_list;
    int32_t emoticon_id = 0;         // the viewer's own vote, 1-5; 0 or less: none
    int32_t totalOfClickUPTime = 0;  // the sum of emoticon_count_list
    float heightOfArticle = 0;       // the sum of the blocks' finalHeight
    int64_t author_user_id = 0;
    // "1" at the chosen emoticon's index, "0" elsewhere; always five.
    std::vector<std::string> markFiveArr;
    std::optional<std::string> myArticleID;

    // Marks emoticon `index` (0-4) as chosen; clears no other mark. An index outside 0-4
    // changes nothing.
    void markClickUpWithTag(int64_t index);
};
