#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One comic entry of a group: from the group's entry list, or from the like-state reply
// (which fills article_id, group_id, article, is_liked and like_count only).
struct ZPCartoonGroupDetail {
    int64_t article_id = 0;
    int64_t group_id = 0;
    int64_t album_id = 0;
    std::shared_ptr<nlohmann::json> keyword_list;  // as the reply gives it
    std::optional<std::string> thumb_path;
    int64_t order_index = 0;
    // The comic as the like-state reply describes it, kept as the reply gives it.
    std::shared_ptr<nlohmann::json> article;
    bool is_liked = false;
    std::optional<std::string> like_count;  // as the reply gives it

    // From one entry object of "show_group" (the first six fields).
    static std::shared_ptr<ZPCartoonGroupDetail> fromEntry(const nlohmann::json& element);
    // From one element of the like-state reply.
    static std::shared_ptr<ZPCartoonGroupDetail> fromLikeState(const nlohmann::json& element);
};
