#include <gtest/gtest.h>

#include "platform/base/Regex.h"
#include "platform/base/Text.h"

namespace {

// "a😀中b": a = unit 0, 😀 = units 1-2 (a surrogate pair), 中 = unit 3, b = unit 4.
const std::string kMixed = "a\xF0\x9F\x98\x80\xE4\xB8\xAD" "b";

TEST(Text, LengthsCountUtf16Units) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {kMixed, 5}, {"e\xCC\x81", 2}, {"a\xFF" "b", 3}, {"\xE4\xB8", 2},
    };
    for (const auto& [text, units] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base::utf16Length(text), units);
        EXPECT_EQ(base::toU16(text).size(), units);
    }
}

TEST(Text, CutsRoundDownAndNeverSplitACharacter) {
    struct Case {
        size_t location, length;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, "a"},
        {0, 2, "a"},  // the cut after unit 2 falls inside the pair
        {0, 3, "a\xF0\x9F\x98\x80"},
        {1, 2, "\xF0\x9F\x98\x80"},
        {2, 2, "\xF0\x9F\x98\x80\xE4\xB8\xAD"},
        {3, 1, "\xE4\xB8\xAD"},
        {4, 10, "b"},
        {10, 1, ""},
        {0, base::kNotFound, kMixed.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "," + std::to_string(c.length));
        std::string cut = base::substringUtf16(kMixed, c.location, c.length);
        EXPECT_EQ(cut, c.expected);
        EXPECT_TRUE(base::isValidUtf8(cut));
        EXPECT_LE(base::utf16Length(cut), c.length == base::kNotFound ? 5 : c.length + 1);
    }
    // A cap never gives more units than asked for.
    for (size_t cap = 0; cap <= 6; ++cap) EXPECT_LE(base::utf16Length(base::prefixUtf16(kMixed, cap)), cap);

    EXPECT_EQ(base::utf16ToUtf8Offset(kMixed, 1), 1u);
    EXPECT_EQ(base::utf16ToUtf8Offset(kMixed, 2), 1u);
    EXPECT_EQ(base::utf16ToUtf8Offset(kMixed, 3), 5u);
    EXPECT_EQ(base::utf16ToUtf8Offset(kMixed, 99), kMixed.size());
    EXPECT_EQ(base::utf8ToUtf16Offset(kMixed, 3), 1u);  // inside the emoji's bytes
    EXPECT_EQ(base::utf8ToUtf16Offset(kMixed, 5), 3u);
    EXPECT_EQ(base::utf8ToUtf16Offset(kMixed, 6), 3u);
    EXPECT_EQ(base::utf8ToUtf16Offset(kMixed, 99), 5u);
}

TEST(Text, ReplacingARange) {
    EXPECT_EQ(base::replaceUtf16Range("a😀b", 2, 1, "X"), "aXb");  // starts inside the pair
    EXPECT_EQ(base::replaceUtf16Range("中文", 1, 0, "😀"), "中😀文");
    EXPECT_EQ(base::replaceUtf16Range("中文", 0, 2, ""), "");
    EXPECT_EQ(base::replaceUtf16Range("中文", 7, 3, "!"), "中文!");
    EXPECT_EQ(base::replaceUtf16Range("abc", 1, base::kNotFound, "Z"), "aZ");
}

TEST(Text, ConversionsAndInvalidInput) {
    EXPECT_EQ(base::fromU16(base::toU16(kMixed)), kMixed);
    EXPECT_EQ(base::fromU32(base::toU32(kMixed)), kMixed);
    EXPECT_EQ(base::fromU16(std::u16string{u'a', char16_t(0xD83D), u'b'}), "a\xEF\xBF\xBD" "b");  // lone surrogate

    // Invalid bytes count as one unit each, are cut like characters and never crash.
    const std::string broken = "a\xFF\xC3" "b\xED\xA0\x80";
    EXPECT_EQ(base::utf16Length(broken), 7u);
    EXPECT_EQ(base::substringUtf16(broken, 1, 1), "\xFF");
    EXPECT_EQ(base::sanitizeUtf8(broken), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(base::isValidUtf8(base::sanitizeUtf8(broken)));
    EXPECT_FALSE(base::isValidUtf8(broken));
    EXPECT_EQ(base::toU16("\xC0\xAF")[0], u'\uFFFD');  // overlong "/"
}

TEST(Text, TrimsUnicodeWhiteSpaceAndLineEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t\n\u3000 hi 你好 \u3000\r\n", "hi 你好"},
        {"\u00A0\u2028x\u2029", "x"},
        {" \n\t\u3000 ", ""},
        {"", ""},
        {"中 文", "中 文"},
        {"\xFF ", "\xFF"},
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base::trimWhitespace(text), trimmed);
    }
}

TEST(Text, BlankIsOnlyUnicodeWhiteSpace) {
    struct Case {
        const char* text;
        bool blank;
        const char* withoutWhiteSpace;
    } cases[] = {
        {"", true, ""},
        {" \t\r\n\v\f", true, ""},
        {"\u3000\u3000", true, ""},                  // full-width spaces of Chinese input
        {"\u00A0 \u2028\u2029\u0085", true, ""},     // no-break space, line and paragraph separators
        {"\u1680\u2000\u2007\u200A\u202F\u205F", true, ""},  // the other space separators
        {"\u3000好\u3000", false, "好"},
        {"a b\u3000c", false, "abc"},
        {"\u200B", false, "\u200B"},                  // a zero-width space is no white space
        {"\xFF", false, "\xFF"},                      // an invalid byte is a character
        {" \xE3\x80", false, "\xE3\x80"},            // a cut full-width space is not one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::isBlank(c.text), c.blank);
        EXPECT_EQ(base::removeWhitespace(c.text), c.withoutWhiteSpace);
        EXPECT_EQ(base::trimWhitespace(c.text).empty(), c.blank);
    }
}

TEST(Regex, FindsEveryMatchLeftToRightWithLazyGroups) {
    auto re = base::Regex::make(R"(\[([12]),(.*?)\])");
    ASSERT_TRUE(re);
    auto matches = re->findAll("😀[1,笑]中[2,图片][3,x][1,]");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0][1].text, "1");
    EXPECT_EQ(matches[0][2].text, "笑");
    EXPECT_EQ(matches[0][0].location, 2u);  // after the emoji's two units
    EXPECT_EQ(matches[0][0].length, 5u);
    EXPECT_EQ(matches[1][2].text, "图片");
    EXPECT_EQ(matches[1][0].location, 8u);
    // A group's place is counted back from its match's end: units, not bytes.
    EXPECT_EQ(matches[0][2].location, 5u);
    EXPECT_EQ(matches[1][2].location, 11u);
    EXPECT_EQ(matches[1][2].length, 2u);
    EXPECT_EQ(matches[2][0].location, 19u);
    EXPECT_EQ(matches[2][2].text, "");
    EXPECT_TRUE(matches[2][2].matched);

    // Empty matches step forward one character at a time, emoji included.
    EXPECT_EQ(base::Regex::make("x*")->findAll("😀x中").size(), 4u);

    auto optional = base::Regex::make("(a)|(b)");
    auto m = optional->firstMatch("b");
    ASSERT_TRUE(m);
    EXPECT_FALSE((*m)[1].matched);
    EXPECT_EQ((*m)[1].location, base::kNotFound);
    EXPECT_EQ((*m)[2].text, "b");
}

TEST(Regex, WholeTextMatches) {
    const char* email = R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})";
    const char* mobile = R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)";
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
    };
    const Case cases[] = {
        {email, "user.name@example.com", true},
        {email, "user@example.com trailing", false},
        {email, "用户@example.com", false},
        {mobile, "13812345678", true},
        {mobile, "1381234567", false},
        {mobile, "23812345678", false},
        {"[\\u4e00-\\u9fa5]{2}", "中文", true},  // one character each, not three bytes
        {".", "😀", true},
        {"(", "anything", false},  // a pattern that does not compile matches nothing
        {"a*?", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(base::Regex::matches(c.pattern, c.text), c.matches);
    }
    EXPECT_FALSE(base::Regex::make("(").has_value());
    EXPECT_TRUE(base::Regex::make("abc", true)->fullMatch("ABC"));
}

TEST(Regex, InvalidAndHugeTextsDoNotCrash) {
    auto re = base::Regex::make(R"(\[([12]),(.*?)\])");
    auto matches = re->findAll("[1,\xFF\xFE]");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0][2].text, "\xEF\xBF\xBD\xEF\xBF\xBD");

    // A long lazy scan, then one past the size limit.
    std::string longest = "[1," + std::string(base::Regex::kMaxInputBytes - 4, 'a') + "]";
    EXPECT_EQ(re->findAll(longest).size(), 1u);
    EXPECT_TRUE(re->findAll(longest + "b").empty());
    // Catastrophic backtracking ends as "no match", not as a hang or a crash.
    EXPECT_FALSE(base::Regex::matches("(a+)+$", std::string(5000, 'a') + "!"));
}

}  // namespace
