/*
 * Validates what the account pages take in and turns a picked picture into the avatar JPEG for
 * upload. Regular expressions are compiled once, into statics, on first use. A pattern that fails
 * to compile never matches, so a number or address it would have accepted is refused. The avatar
 * path runs from avatarOfPick through avatarPicture to an encoding, avatarJpeg by default. Its
 * bytes reach the image picker wrapped in std::any.
 */
#include "account/AccountRules.h"

#include "platform/base/Log.h"
#include "platform/base/Regex.h"
#include "platform/base/Text.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Device.h"

namespace {

// 130-139, 150-153 and 155-159, 180, 182, 185-189; and the same ranges again by carrier.
constexpr const char* kAccountMobilePatterns[] = {
    R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)",
    R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
    R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
    R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
};

constexpr const char* kAccountEmailPattern = R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})";

int accountKiB(size_t bytes) { return static_cast<int>(bytes / 1024); }

}  // namespace

bool AccountRules::validateNumber(std::string_view replacement) {
    // An empty replacement returns true. Any byte outside '0' to '9' fails, including each byte of
    // a multibyte UTF-8 character.
    for (char c : replacement) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool AccountRules::isMobileNumber(std::string_view text) {
    // Whole-text matches: "$" alone would also let a trailing line break through.
    static const std::vector<std::optional<base::Regex>> patterns = [] {
        std::vector<std::optional<base::Regex>> made;
        for (const char* pattern : kAccountMobilePatterns) made.push_back(base::Regex::make(pattern));
        return made;
    }();
    // The text is a mobile number when any one of the four patterns matches it whole. Patterns
    // that did not compile are skipped.
    for (const auto& pattern : patterns) {
        if (pattern && pattern->fullMatch(text)) return true;
    }
    return false;
}

int64_t AccountRules::checkNickLength(std::string_view nickname) {
    int64_t weight = 0;
    // Each surrogate weighs 1, so a character beyond U+FFFF weighs 2. Units from U+0800 up weigh
    // 2. Below U+0800, only the low byte decides. Example: "ab中" weighs 1+1+2 = 4, a space weighs
    // 2, and U+0141 weighs 1.
    for (char16_t unit : base::toU16(nickname)) {
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        if (surrogate) {
            weight += 1;
            continue;
        }
        if (unit >= 0x0800) {
            weight += 2;
            continue;
        }
        const unsigned low = unit & 0xFFu;
        weight += ((low >= 0x30 && low <= 0x39) || (low >= 0x41 && low <= 0x7A)) ? 1 : 2;
    }
    return weight;
}

bool AccountRules::checkContainLawless(std::string_view nickname) {
    // Only '+' counts. The log line prints the constant 1 whatever the nickname.
    const bool found = nickname.find('+') != std::string_view::npos;
    if (found) base::Log::linef("长度:%lu", 1ul);
    return found;
}

bool AccountRules::isEmailAddress(std::string_view text) {
    static const auto pattern = base::Regex::make(kAccountEmailPattern);
    return pattern && pattern->fullMatch(text);
}

// Counted in UTF-16 units, so an emoji counts 2 toward kMinPasswordLength.
bool AccountRules::isShortPassword(std::string_view password) { return base::utf16Length(password) < kMinPasswordLength; }

// Only phones can be small. A long side of exactly 568 is not small.
bool AccountRules::isSmallScreen(double longSide, bool isPhone) { return isPhone && longSide < 568; }

bool AccountRules::isSmallScreen() {
    return isSmallScreen(ui::Device::screenLongSide(), ui::Device::userInterfaceIdiom() == ui::Device::Idiom::Phone);
}

std::string AccountRules::avatarJpeg(const gfx::Image& picture, const AvatarEncoder& encoder) {
    // The loop every upload shares: steps of 0.05 from 1.0, here down to the last quality above
    // 0, after which the last (smallest) encoding goes.
    gfx::JpegFitOptions fit;
    fit.floorQuality = kLowestAvatarQuality;
    bool first = true;
    // The first size tried is logged as the original. A size is accepted when it is at or under
    // kMaxAvatarBytes.
    fit.fits = [&first](size_t bytes) {
        if (first) base::Log::linef("头像原始:%d", accountKiB(bytes));
        first = false;
        return bytes <= kMaxAvatarBytes;
    };
    fit.onStep = [](float, size_t bytes) { base::Log::linef("头像压缩中:%d", accountKiB(bytes)); };
    fit.encoder = encoder;
    auto result = gfx::Jpeg::encodeToFit(picture, fit);
    base::Log::linef("头像最终大小:%d", accountKiB(result.data.size()));
    return std::string(result.data.begin(), result.data.end());
}

media::ImagePicker::Preparation AccountRules::avatarOfPick(AvatarEncoding encode) {
    // An empty encoding falls back to avatarJpeg with its default encoder.
    if (!encode) encode = [](const gfx::Image& picture) { return avatarJpeg(picture); };
    return [encode = std::move(encode)](const media::PickedMedia& pick) -> std::any {
        return encode(avatarPicture(pick));
    };
}

const gfx::Image& AccountRules::avatarPicture(const media::PickedMedia& pick) {
    // The edited image wins whenever it is set, tested through its bool conversion.
    return pick.editedImage ? pick.editedImage : pick.originalImage;
}

std::string AccountRules::fullQualityJpeg(const gfx::Image& picture) {
    // A single encoding at quality 1.0 with no size loop, so the result can exceed
    // kMaxAvatarBytes.
    auto data = gfx::Jpeg::encode(picture, 1.0);
    return std::string(data.begin(), data.end());
}
