/*
 * Checks the account rules as tables of inputs and expected answers: which mobile numbers pass,
 * what a phone field accepts, how much a nickname weighs, the email, short-password and
 * small-screen tests, and how avatarJpeg brings a picture under kMaxAvatarBytes. Each table row
 * streams its input into the failure message, so a failing row names itself. The avatar is tried
 * first through the real JPEG encoder, then through an injected encoder whose output length
 * follows the quality, so the quality chosen and the number of encodes can be traced exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "account/AccountRules.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"

namespace {

// The rejected rows include a 10-digit and a 12-digit number, a leading 2, a trailing letter and a
// trailing newline, so the rule matches the whole string at exactly 11 digits; within the 15 and
// 18 ranges some third digits pass and others fail.
TEST(AccountRules, MobileNumbersOfTheAcceptedRanges) {
    const struct {
        const char* number;
        bool mobile;
    } cases[] = {
        {"13800138000", true},  {"13412345678", true},  {"13491234567", true},  {"13001234567", true},
        {"15012345678", true},  {"15312345678", true},  {"15512345678", true},  {"15912345678", true},
        {"18012345678", true},  {"18212345678", true},  {"18512345678", true},  {"18912345678", true},
        {"15412345678", false}, {"18112345678", false}, {"18312345678", false}, {"18412345678", false},
        {"14712345678", false}, {"17012345678", false}, {"19912345678", false}, {"1380013800", false},
        {"138001380001", false}, {"23800138000", false}, {"1380013800a", false}, {"13800138000\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountRules::isMobileNumber(c.number), c.mobile) << c.number;
}

// Each case is text that would replace part of the phone field: the empty string passes, so
// deleting is allowed, while a blank, a plus sign and the full-width digit one fail.
TEST(AccountRules, PhoneFieldsTakeOnlyDigits) {
    const struct {
        const char* replacement;
        bool allowed;
    } cases[] = {{"7", true}, {"", true}, {"13800138000", true}, {"a", false}, {" ", false},
                 {"138 0013", false}, {"１", false}, {"+86", false}};
    for (const auto& c : cases) EXPECT_EQ(AccountRules::validateNumber(c.replacement), c.allowed) << c.replacement;
}

// Digits and lowercase letters weigh 1, other ASCII symbols and the blank 2, each Chinese
// character 2, so eight of them weigh 16 and pass while nine weigh 18; counting goes per UTF-16
// unit, so "a😀b" is 1 + 2 + 1 = 4.
TEST(AccountRules, NicknameWeightAndPlus) {
    const struct {
        const char* nickname;
        int64_t weight;
    } cases[] = {
        {"0123456789", 10},
        {"abcdefghijklmnop", 16},
        {"abcdefghijklmnopq", 17},
        {"_^[]`\\", 6},          // between "Z" and "a": 1 each
        {"!-", 4},               // other ASCII symbols: 2 each
        {" ", 2},
        {"        ", 16},        // eight blanks pass
        {"漫画小新漫画小新", 16},  // eight Chinese characters pass
        {"漫画小新漫画小新漫", 18},
        {"\xd0\xb0", 1},         // U+0430: low byte 0x30
        {"\xc3\xa9", 2},         // U+00E9: low byte 0xE9
        {"😀", 2},               // a surrogate pair: 1 per half
        {"a😀b", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountRules::checkNickLength(c.nickname), c.weight) << c.nickname;
    // Only the ASCII plus counts as lawless; the full-width plus in "ab＋" does not.
    EXPECT_TRUE(AccountRules::checkContainLawless("a+b"));
    EXPECT_TRUE(AccountRules::checkContainLawless("+"));
    EXPECT_FALSE(AccountRules::checkContainLawless("ab＋"));
}

// The domain must end in a part of 2 to 4 letters, the part before "@" can't be empty, and any
// blank, even a trailing one, fails. Seven characters make a short password, eight do not; 480 is
// a small screen only with the second argument left at its default.
TEST(AccountRules, EmailAccountsPasswordsAndSmallScreens) {
    const struct {
        const char* account;
        bool email;
    } cases[] = {{"a@b.cn", true},          {"x.y_z%+-@mail-1.example.com", true}, {"a@b.c", false},
                 {"a@b.abcde", false},      {"@b.cn", false},                      {"a@b", false},
                 {"a b@c.cn", false},       {"a@b.cn ", false},                    {"", false}};
    for (const auto& c : cases) EXPECT_EQ(AccountRules::isEmailAddress(c.account), c.email) << c.account;
    EXPECT_TRUE(AccountRules::isShortPassword("1234567"));
    EXPECT_FALSE(AccountRules::isShortPassword("12345678"));
    EXPECT_FALSE(AccountRules::isShortPassword("密码密码密码密码"));
    EXPECT_TRUE(AccountRules::isSmallScreen(480));
    EXPECT_FALSE(AccountRules::isSmallScreen(568));
    EXPECT_FALSE(AccountRules::isSmallScreen(480, false));
}

TEST(AccountRules, AvatarPicturesComeUnderTheBound) {
    // Small enough at full quality: sent as it is, one encode.
    const gfx::Image flat = gfx::Image::filled(200, 200, gfx::Color::fromRGB255(40, 160, 90));
    const auto full = gfx::Jpeg::encode(flat, 1.0);
    ASSERT_LE(full.size(), AccountRules::kMaxAvatarBytes);
    EXPECT_EQ(AccountRules::avatarJpeg(flat), std::string(full.begin(), full.end()));

    // Noise, far over the bound at 1.0: stepped down until it fits, sizes logged in KB.
    auto bitmap = gfx::Bitmap::create(640, 640);
    std::mt19937 rng(3);
    for (int y = 0; y < 640; ++y) {
        // Opaque pixels of random colour leave the encoder little to compress, and the assertion
        // below confirms the 1.0 encoding is over the bound.
        for (int x = 0; x < 640; ++x) bitmap->row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    const gfx::Image noise(std::move(bitmap));
    ASSERT_GT(gfx::Jpeg::encode(noise, 1.0).size(), AccountRules::kMaxAvatarBytes);
    base::LogCapture log;
    const std::string data = AccountRules::avatarJpeg(noise);
    EXPECT_LE(data.size(), AccountRules::kMaxAvatarBytes);
    // Only the quality drops: the returned JPEG still decodes at the full 640 by 640.
    EXPECT_EQ(gfx::Jpeg::dimensions(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())),
              (std::pair<int, int>{640, 640}));
    EXPECT_TRUE(log.contains("头像原始:"));
    EXPECT_TRUE(log.contains("头像压缩中:"));
    EXPECT_TRUE(log.contains("头像最终大小:"));
}

TEST(AccountRules, AvatarSizeBoundaryAndFloorThroughTheEncoder) {
    // Encodings whose length follows the quality: at 1.0 `first` bytes, each 0.05 step lower
    // 1,000 bytes fewer; the first byte tells which quality made it.
    const gfx::Image picture = gfx::Image::filled(8, 8, gfx::Color::white());
    struct Case {
        std::size_t first;
        int quality;  // in hundredths, of the encoding that goes
    } cases[] = {
        {205823, 100},  // at the bound: kept as it is
        {205824, 95},   // one byte over: the next step
        {206823, 95},
        {206824, 90},
        {10'000'000, 5},  // never fits: the last quality above 0 goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        int calls = 0;
        auto encoder = [&](const gfx::Image&, float quality) {
            ++calls;
            // Rounding matters: 0.95f times 100 comes out just under 95, and truncating would give
            // 94 and a length off the 1,000-byte steps.
            const int q = static_cast<int>(std::lround(quality * 100));
            // Worked: first 206823 at quality 95 gives 206823 - 1 * 1000 = 205823 bytes, which
            // fits; first 206824 gives 205824, one over, so 90 follows at 204824.
            std::vector<std::uint8_t> bytes(c.first - static_cast<std::size_t>((100 - q) / 5) * 1000, 0);
            bytes[0] = static_cast<std::uint8_t>(q);
            return bytes;
        };
        const std::string data = AccountRules::avatarJpeg(picture, encoder);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(data[0])), c.quality);
        // One encode per quality tried from 1.0 down in 0.05 steps: 1 call at 100, 2 at 95, 3 at
        // 90 and 20 at 5, so encoding stops at the first size that fits and never reaches 0.
        EXPECT_EQ(calls, (100 - c.quality) / 5 + 1);
    }
}

}  // namespace
