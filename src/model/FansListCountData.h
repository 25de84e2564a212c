#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A new-fan notice.
struct FansListCountData {
    int64_t message_id = 0;  // the new-fans screen pages by the last one it holds
    std::optional<std::string> datetime;
    std::optional<std::string> nickname;
    // The base address followed by the reply's "avatar_path"; nothing when the reply had none.
    std::optional<std::string> avatar_path;
    int64_t user_id = 0;
    std::optional<std::string> content;
    int64_t author_gender = 0;
    // The signed-in user follows this fan back; the screen's follow button flips it.
    bool status = false;
};
