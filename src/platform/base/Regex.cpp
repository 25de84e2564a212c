#include "platform/base/Regex.h"

#include <regex>

namespace base {

struct Regex::Impl {
    std::wregex re;
};

namespace regex_detail {

static_assert(sizeof(wchar_t) == 4, "matching runs on code points");

std::wstring regexWide(std::string_view text) {
    std::u32string u = toU32(text);
    return std::wstring(u.begin(), u.end());
}

std::string regexNarrow(std::wstring::const_iterator from, std::wstring::const_iterator to) {
    std::u32string u(from, to);
    return fromU32(u);
}

// UTF-16 offset of every code point index (one extra entry for the end).
std::vector<size_t> regexUnitOffsets(const std::wstring& wide) {
    std::vector<size_t> offsets(wide.size() + 1);
    size_t units = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        offsets[i] = units;
        units += static_cast<char32_t>(wide[i]) >= 0x10000 ? 2 : 1;
    }
    offsets[wide.size()] = units;
    return offsets;
}

Regex::Match regexConvert(const std::wsmatch& m, const std::wstring& wide, const std::vector<size_t>& offsets) {
    Regex::Match out;
    out.groups.resize(m.size());
    for (size_t g = 0; g < m.size(); ++g) {
        if (!m[g].matched) continue;
        auto& group = out.groups[g];
        group.matched = true;
        size_t from = static_cast<size_t>(m[g].first - wide.begin());
        size_t to = static_cast<size_t>(m[g].second - wide.begin());
        group.text = regexNarrow(m[g].first, m[g].second);
        group.location = offsets[from];
        group.length = offsets[to] - offsets[from];
    }
    return out;
}

}  // namespace regex_detail

std::optional<Regex> Regex::make(std::string_view pattern, bool caseInsensitive) {
    auto flags = std::regex_constants::ECMAScript;
    if (caseInsensitive) flags |= std::regex_constants::icase;
    try {
        auto impl = std::make_shared<Impl>();
        impl->re = std::wregex(regex_detail::regexWide(pattern), flags);
        return Regex(std::move(impl));
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

bool Regex::fullMatch(std::string_view text) const {
    std::wstring wide = regex_detail::regexWide(text);
    if (wide.size() > kRegexMaxInput) return false;
    try {
        return std::regex_match(wide, impl_->re);
    } catch (const std::regex_error&) {
        return false;
    }
}

std::vector<Regex::Match> Regex::findAll(std::string_view text) const {
    std::vector<Match> out;
    std::wstring wide = regex_detail::regexWide(text);
    if (wide.size() > kRegexMaxInput) return out;
    auto offsets = regex_detail::regexUnitOffsets(wide);
    try {
        for (auto it = std::wsregex_iterator(wide.begin(), wide.end(), impl_->re); it != std::wsregex_iterator();
             ++it) {
            out.push_back(regex_detail::regexConvert(*it, wide, offsets));
        }
    } catch (const std::regex_error&) {
        // Too complex for the matcher: report what was found so far.
    }
    return out;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    std::wstring wide = regex_detail::regexWide(text);
    if (wide.size() > kRegexMaxInput) return std::nullopt;
    auto offsets = regex_detail::regexUnitOffsets(wide);
    try {
        std::wsmatch m;
        if (std::regex_search(wide, m, impl_->re)) return regex_detail::regexConvert(m, wide, offsets);
    } catch (const std::regex_error&) {
    }
    return std::nullopt;
}

bool Regex::matches(std::string_view pattern, std::string_view text) {
    auto re = make(pattern);
    return re && re->fullMatch(text);
}

}  // namespace base
