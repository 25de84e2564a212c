#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The signed-in user's own centre header. The own centre starts from an empty record
// (`user_id` 0) until the reply arrives.
struct PersonInfoData {
    int64_t user_id = 0;
    std::optional<std::string> user_nick;
    std::optional<std::string> user_portrait;  // avatar address as sent
    int64_t user_vidora_count = 0;
    int64_t user_fans_count = 0;
    int64_t user_follow_count = 0;
    int64_t user_gender = 0;  // 1 male, 2 female, other values not stated
    int64_t privilege = 0;    // 2 senior administrator, 3 administrator, 5 topic administrator
    bool finished_register = false;
    std::optional<std::string> user_cookie;  // no builder fills it
};
