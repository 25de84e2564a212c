#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One comment of a comic group.
struct CartoonCommentList {
    int64_t comment_id = 0;  // the reply's "commment_id" (three m's)
    int64_t user_id = 0;
    std::optional<std::string> nickName;
    std::optional<std::string> content;
    std::optional<std::string> createTime;
    std::optional<std::string> path_square;
    int64_t to_user_id = 0;  // 0 for a plain comment
    std::optional<std::string> to_nickName;

    // From one element of "list_group_comment"'s "result".
    static std::shared_ptr<CartoonCommentList> fromReply(const nlohmann::json& element);
};
