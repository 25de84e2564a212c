#pragma once
#include <cstdint>
#include <optional>
#include <string>

// An entry of the message centre.
struct PersonMessageCountData {
    int64_t message_id = 0;  // the centre pages by the last one it holds
    std::optional<std::string> nickname;
    int64_t user_id = 0;
    // The base address followed by the reply's path; nothing when the reply had none.
    std::optional<std::string> avatar_path;
    std::optional<std::string> content;
    std::optional<std::string> datetime;
    int64_t article_id = 0;
    std::optional<std::string> data_content;  // the text of the post
    int64_t author_gender = 0;
    // The base address alone when the post has no picture: the row then draws `data_content`.
    std::optional<std::string> path_t;
    // 3: "赞了您的作品"; 7: "推荐了您的作品"; otherwise the row shows `content`.
    int64_t type = 0;
};
