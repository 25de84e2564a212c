#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"

namespace base {

// Regular expressions over UTF-8 text, ECMAScript syntax (std::regex), lazy quantifiers
// included. Matching runs on code points, so "." is one character, CJK or emoji alike, and
// "\\u4e00"-style classes work. Ranges in the results are in UTF-16 units like every other
// range the app states.
//
// Invalid UTF-8 in the text never crashes: each invalid byte is matched as U+FFFD, and a
// group's text holds U+FFFD in its place. Texts longer than kRegexMaxInput characters are
// not searched (no match): the library's matcher recurses per character and a huge reply
// text would otherwise exhaust the stack.
class Regex {
public:
    struct Group {
        bool matched = false;
        std::string text;
        size_t location = kNotFound;  // UTF-16 units
        size_t length = 0;
    };
    struct Match {
        std::vector<Group> groups;  // [0] is the whole match
        const Group& operator[](size_t i) const { return groups.at(i); }
        size_t size() const { return groups.size(); }
    };

    static constexpr size_t kRegexMaxInput = 20000;

    // nullopt when the pattern does not compile.
    static std::optional<Regex> make(std::string_view pattern, bool caseInsensitive = false);

    // The whole text matches.
    bool fullMatch(std::string_view text) const;
    // Every non-overlapping match, left to right.
    std::vector<Match> findAll(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;

    // One-shot helpers; an invalid pattern matches nothing.
    static bool matches(std::string_view pattern, std::string_view text);

private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace base
