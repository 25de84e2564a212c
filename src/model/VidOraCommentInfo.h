#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A comment on a post, or an answer to another comment (`to_id` not 0).
struct VidOraCommentInfo {
    int64_t comment_id = 0;
    std::optional<std::string> nickname;
    int64_t gender = 0;
    std::optional<std::string> datetime;
    // May hold emoji codes of the emoji keyboard.
    std::optional<std::string> content;
    int64_t author_id = 0;
    int64_t to_id = 0;  // the comment this one answers
    int64_t to_user_id = 0;
    std::optional<std::string> to_user_name;
    // The commenter's name as the comment rows show it.
    std::optional<std::string> author;
    // The base address followed by the reply's "avatar_path"; nothing when the reply had none.
    std::optional<std::string> author_portrait;
};
