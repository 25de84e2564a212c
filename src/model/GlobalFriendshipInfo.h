#pragma once
#include <cstdint>

// An entry of the follow change list: this run's latest follow state towards one user.
struct GlobalFriendshipInfo {
    int64_t user_id = 0;
    bool is_m_friend = false;
};
