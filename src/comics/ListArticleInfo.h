#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One card of the newest comics grid, every field a text as the reply writes it (numbers
// become their decimal text). Handed with the grid's whole list to the single-comic reader.
struct ListArticleInfo {
    std::string article_title;                   // "title"
    std::optional<std::string> feature_img_url;  // "featured_image_w" → "url"; none when null
    std::string article_id;                      // "id"
    std::string author_name;                     // "author"
    std::string author_img_url;                  // "author_avatar_path"
    std::string read_count;                      // "read_count"
    std::string datetime;                        // "online_datetime", "yyyy-MM-dd HH:mm:ss"
    std::string author_gender;                   // "author_gender": 1 male, 2 female

    // From one element of a "list_article" reply's "result".
    static std::shared_ptr<ListArticleInfo> fromReply(const nlohmann::json& element);
};

// The grid's cards: one list object, shared with the reader that walks it.
using ListArticleItems = std::vector<std::shared_ptr<ListArticleInfo>>;
