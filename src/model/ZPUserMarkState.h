#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A user's check-in state for a topic or sticker package, shared by reference between the
// request that fetched it and the screens, which change it in place. A new record holds zeros
// and no texts.
struct ZPUserMarkState {
    // The reply's "theme_id" in text form.
    std::optional<std::string> theme_id;
    std::optional<std::string> theme_name;
    int32_t join = 0;        // 1 when the user takes part
    int32_t continue_1 = 0;  // 1 while the run of daily check-ins is unbroken
    int32_t remain_times = 0;
    int32_t valid = 0;  // 1 when today's check-in counted
    int32_t user_times = 0;
    int32_t need_times = 0;
    int32_t status = 0;  // 0 under way, 1 completed with the reward to claim, 2 reward claimed
    int32_t reward = 0;
    std::optional<std::string> reward_name;
    // Set by the screens: the sentence under the progress bar, and user_times / need_times.
    std::optional<std::string> show_mark_tip;
    float cur_progress = 0;
    int32_t act_type = 0;  // 1 while the activity runs, -1 once it has ended
    int32_t type = 0;      // a sticker package's check-in kind
};
