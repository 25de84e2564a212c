#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The earlier registration form's values as one record. The form itself reads its fields
// directly when it registers.
struct ZPRegisterInfo {
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> nickname;
    int32_t avatar = 0;
    int32_t gender = 0;
    int32_t career = 0;
};
