#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A user who liked a post, as the post rows show it.
struct VidOraArticleLikeUserInfo {
    int64_t like_user_id = 0;
    // The base address followed by the reply's "avatar_path"; nothing when the reply had none.
    std::optional<std::string> like_portrait;
};
