#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Another user's centre header.
struct OtherPersonInfoData {
    int64_t user_id = 0;  // the id the request was made for
    std::optional<std::string> user_nick;
    std::optional<std::string> user_portrait;  // avatar address as sent
    int64_t user_vidora_count = 0;
    int64_t user_fans_count = 0;
    int64_t user_follow_count = 0;
    int64_t user_gender = 0;
    // Not 0: the signed-in user follows this user (the follow toggle stores 1 or 0).
    int64_t is_friend = 0;
    // Not 0: this user is on the signed-in user's black list.
    int64_t is_in_blacklist = 0;
};
