#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

// The signed-in user's login record, held by the app-wide state while someone is signed in.
// `avatar` n >= 0 is default avatar picture "avatar_%d.jpg" with n+1; -1 means the user's own
// picture (from `avatar_path` or `currentPortrait`). A record parsed from a reply holds
// `avatar_path` as the reply gives it; one made at start-up from the saved user holds the full
// address there.
struct ZPPersonLoginInfo {
    int32_t uid = 0;
    int32_t avatar = 0;
    int32_t finished_register = 0;
    int32_t privilege = 0;
    int32_t personClass = 0;
    int32_t gender = 0;
    std::optional<std::string> avatar_path;
    std::optional<std::string> email;
    std::optional<std::string> nickname;
    // Set by the profile editor: the picture chosen on the device and its JPEG bytes.
    std::shared_ptr<gfx::Image> currentPortrait;
    std::optional<std::string> currentPortraitData;
};
