#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"

namespace base {

// Regular expressions over UTF-8 text: Perl-compatible syntax (PCRE2), lazy quantifiers
// included, with "\\uXXXX" accepted as in JavaScript. Matching runs on code points, so "."
// is one character, CJK or emoji alike; "\\d" and "\\w" stay ASCII. Ranges in the results are
// in UTF-16 units like every other range the app states.
//
// Outside text never crashes the matcher: it backtracks on the heap (bounded at 64 MiB per
// match), not the stack. Invalid UTF-8 is matched with U+FFFD in place of each invalid byte,
// and a group's text holds U+FFFD there (one UTF-16 unit, so ranges still fit the original).
// Texts over kMaxInputBytes, and matches that exceed the matcher's limits, give no match.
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

    static constexpr size_t kMaxInputBytes = size_t(1) << 20;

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
