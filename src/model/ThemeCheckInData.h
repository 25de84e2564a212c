#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A topic's check-in progress for the signed-in user ("check_progress").
struct ThemeCheckInData {
    int64_t theme_id = 0;
    std::optional<std::string> theme_name;
    bool join = false;   // the user has joined the check-in
    bool valid = false;  // the service's "valid" flag
    int64_t user_times = 0;
    int64_t need_times = 0;
    int64_t status = 0;  // 0 not completed, 1 completed (reward to fetch), 2 reward received
    int64_t remain_times = 0;
    int64_t reward = 0;  // the reward's id
    std::optional<std::string> reward_name;
    int64_t act_type = 0;
    bool act_continue = false;  // "continue": check-ins must be on consecutive days

    // From the reply's "result"; anything but an object gives a record of zeros.
    static std::shared_ptr<ThemeCheckInData> fromResult(const nlohmann::json& result);
};
