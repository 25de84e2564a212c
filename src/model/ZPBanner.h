#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A banner of a featured comic group or comic. Addresses stay as the reply gives them.
struct ZPBanner {
    int32_t article_id = 0;                   // the comic the banner opens
    std::optional<std::string> group_id;      // the group it opens, as the reply gives it
    std::optional<std::string> title;
    std::optional<std::string> featured_image;
    std::optional<std::string> featured_image_hd;  // empty in the comic-group list's own banners
    std::optional<std::string> order;         // as the reply gives it

    // From one banner object; `withHd` also reads "featured_image_hd".
    static std::shared_ptr<ZPBanner> fromReply(const nlohmann::json& element, bool withHd);
};
