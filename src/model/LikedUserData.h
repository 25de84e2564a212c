#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A user who liked a post, as the likers list shows it.
struct LikedUserData {
    int64_t user_id = 0;
    // The likers screen sends the last one it holds to ask for the next page.
    int64_t like_id = 0;
    std::optional<std::string> user_nick;
    // The base address followed by the reply's "path_square"; nothing when the reply had none.
    std::optional<std::string> user_portrait;
    int64_t user_gender = 0;
    int64_t relationship = 0;  // declared only
    std::optional<std::string> createTime;
    bool is_m_friend = false;  // the signed-in user follows the liker
    bool is_friend_m = false;  // the liker follows the signed-in user
};
