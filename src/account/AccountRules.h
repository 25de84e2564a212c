#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/ImagePicker.h"

namespace gfx {
class Image;
}

// The form rules the account pages share: the phone number's typing filter and form, the
// nickname's weight and the plus test, the e-mail pattern, the small-screen test and the
// avatar picture's JPEG. Each exists here once.
class AccountRules {
public:
    // A phone field takes an edit only when every character of the replacement is one of
    // "0123456789"; a deletion (empty replacement) passes. No length limit.
    static bool validateNumber(std::string_view replacement);
    // The whole text is an 11-digit mobile number of the accepted ranges (130-139, 150-153,
    // 155-159, 180, 182, 185-189).
    static bool isMobileNumber(std::string_view text);
    // The number steps ask for more than 10 characters first.
    static constexpr size_t kMinPhoneLength = 11;

    // Sum over the UTF-16 units: 2 for a unit that is a three-byte UTF-8 character by itself
    // (U+0800-U+FFFF outside the surrogates: Chinese characters); else 1 when its low byte is
    // 0x30-0x39 or 0x41-0x7A (digits, letters and "[\]^_`"); else 2. Each half of a surrogate
    // pair weighs 1, so an emoji weighs 2 like a Chinese character.
    static int64_t checkNickLength(std::string_view nickname);
    static constexpr int64_t kMaxNickWeight = 16;
    // "+" anywhere in the nickname.
    static bool checkContainLawless(std::string_view nickname);
    // The earlier registration's account: the whole text is an e-mail address.
    static bool isEmailAddress(std::string_view text);
    // Passwords need 8 UTF-16 units.
    static constexpr size_t kMinPasswordLength = 8;
    static bool isShortPassword(std::string_view password);

    // A phone (or a device that does not say) whose screen's longer side is below 568 points.
    static bool isSmallScreen(double longSide, bool isPhone = true);
    static bool isSmallScreen();

    // An own avatar picture as JPEG for upload: at most 205,823 bytes where the quality loop
    // (gfx::Jpeg::encodeToFit, 1.0 down in steps of 0.05) can reach it, else the encoding at
    // the last quality above 0; sizes logged in KB.
    static constexpr size_t kMaxAvatarBytes = 205823;
    static constexpr float kLowestAvatarQuality = 0.05f;
    // `encoder` stands in for Jpeg::encode (tests reach exact sizes with it).
    using AvatarEncoder = std::function<std::vector<std::uint8_t>(const gfx::Image& image, float quality)>;
    static std::string avatarJpeg(const gfx::Image& picture, const AvatarEncoder& encoder = {});
    // What an avatar picker prepares on its worker: the avatar JPEG (`encode`, by default
    // avatarJpeg) of the pick's square when editing, else of its picture, as a std::string in
    // PickedMedia::prepared. A whole photo is never encoded on the main thread.
    using AvatarEncoding = std::function<std::string(const gfx::Image& picture)>;
    static media::ImagePicker::Preparation avatarOfPick(AvatarEncoding encode = {});
    // The pick's picture the avatar is made of.
    static const gfx::Image& avatarPicture(const media::PickedMedia& pick);
    // A default avatar goes at full quality whatever its size.
    static std::string fullQualityJpeg(const gfx::Image& picture);
};
