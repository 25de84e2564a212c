#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A followee or a fan of the user whose list it is.
struct FriendsInfoData {
    int64_t user_id = 0;
    std::optional<std::string> user_nick;
    std::optional<std::string> user_portrait;  // avatar address as sent
    int64_t user_gender = 0;
    std::optional<std::string> createTime;  // when the follow began, as sent
    std::shared_ptr<bool> fans_relation;    // declared only; nothing fills or reads it
    bool is_m_friend = false;  // the list's user follows this user
    bool is_friend_m = false;  // this user follows the list's user
};
