#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A banner of the recommended feed.
struct JingXuanTuiJianBannerData {
    // The post (types 4 and 6) or topic (type 5) a tap opens.
    int64_t iArticle_id = 0;
    // 4 or 6 the post detail, 5 the topic page, 7 an in-app web page; other values open nothing.
    int64_t itype = 0;
    std::optional<std::string> strImgURL;  // loaded directly
    std::optional<std::string> strH5PageDirect;
    std::optional<std::string> strShare_title;
    std::optional<std::string> strShare_word;
    std::optional<std::string> strShare_path;
    std::optional<std::string> strBanner_id;
};
