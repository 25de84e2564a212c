#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One picture of the first-generation featured banner.
struct ZPNewEliteSVImgModel {
    int32_t article_id = 0;                 // the post the picture shows
    std::optional<std::string> url_server;  // "path_t" as sent
    std::optional<std::string> url_real;    // the base address followed directly by url_server
    std::optional<std::string> featured_image;  // not filled
};
