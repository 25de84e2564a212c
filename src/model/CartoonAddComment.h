#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The comment just added to a comic group. The two id texts stay as the reply gives them.
struct CartoonAddComment {
    int64_t group_id = 0;  // not filled by the request
    std::optional<std::string> content;
    int64_t to_user_id = 0;
    int64_t to_comment_id = 0;
    bool isAdded = false;
    std::optional<std::string> to_nickName;
    std::optional<std::string> comment_id;  // "comment_id" (two m's)
    std::optional<std::string> nickName;
    std::optional<std::string> path_square;
    std::optional<std::string> user_id;
    std::optional<std::string> createTime;

    // From the "result" of "add_group_comment".
    static std::shared_ptr<CartoonAddComment> fromReply(const nlohmann::json& result);
};
