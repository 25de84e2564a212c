#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One banner of the shop's newest-packages page, filled by that page.
struct ExpressionBannerListItem {
    std::optional<int64_t> expPackID;        // "exp_cat_id"
    std::optional<std::string> bannerPath;  // "banner_path"
};
