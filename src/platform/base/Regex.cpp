#include "platform/base/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace base {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() { pcre2_code_free(code); }
};

namespace regex_detail {

// Bounds one match's backtracking memory; a text that needs more simply does not match.
pcre2_match_context* regexContext() {
    static pcre2_match_context* context = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_heap_limit(c, 64 * 1024);  // KiB
        return c;
    }();
    return context;
}

struct RegexMatchData {
    explicit RegexMatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~RegexMatchData() { pcre2_match_data_free(data); }
    RegexMatchData(const RegexMatchData&) = delete;
    RegexMatchData& operator=(const RegexMatchData&) = delete;
    pcre2_match_data* data;
};

// UTF-16 offsets of byte positions near one another (the matches of one text, left to right,
// a group a little behind its match's end): counted from the last answer forward or back, so
// finding every match stays linear.
class RegexUnits {
public:
    explicit RegexUnits(const std::string& subject) : subject_(subject) {}
    size_t at(size_t byte) {
        const std::string_view all(subject_);
        if (byte < byte_) {
            units_ -= utf8ToUtf16Offset(all.substr(byte, byte_ - byte), kNotFound);
        } else {
            units_ += utf8ToUtf16Offset(all.substr(byte_, byte - byte_), kNotFound);
        }
        byte_ = byte;
        return units_;
    }

private:
    const std::string& subject_;
    size_t byte_ = 0;
    size_t units_ = 0;
};

// Runs one match at byte `start`; fills `out` and the match's byte range.
bool regexMatchAt(const pcre2_code* code, const std::string& subject, size_t start, uint32_t options,
                  Regex::Match& out, size_t& matchFrom, size_t& matchTo, RegexUnits& units) {
    RegexMatchData md(code);
    if (!md.data) return false;
    // The subject is sanitized UTF-8 and `start` a character start: PCRE2's own check would
    // read the rest of the subject at every call (each match of a long text again).
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                         options | PCRE2_NO_UTF_CHECK, md.data, regexContext());
    // No match, or a matcher limit reached on a pathological text: either way, no (more) match.
    if (rc <= 0) return false;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.data);
    uint32_t pairs = pcre2_get_ovector_count(md.data);
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    out.groups.assign(groups + 1, Regex::Group{});
    for (uint32_t g = 0; g <= groups && g < pairs; ++g) {
        PCRE2_SIZE from = ovector[2 * g];
        PCRE2_SIZE to = ovector[2 * g + 1];
        if (from == PCRE2_UNSET || to < from) continue;
        auto& group = out.groups[g];
        group.matched = true;
        group.text = subject.substr(from, to - from);
        group.location = units.at(from);
        group.length = units.at(to) - group.location;
    }
    matchFrom = ovector[0];
    matchTo = ovector[1];
    return true;
}

}  // namespace regex_detail

std::optional<Regex> Regex::make(std::string_view pattern, bool caseInsensitive) {
    std::string clean = sanitizeUtf8(pattern);
    uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX;
    if (caseInsensitive) options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(clean.data()), clean.size(), options, &errorCode,
                                     &errorOffset, nullptr);
    if (!code) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->code = code;
    return Regex(std::move(impl));
}

bool Regex::fullMatch(std::string_view text) const {
    std::string subject = sanitizeUtf8(text);
    if (subject.size() > kMaxInputBytes) return false;
    Match m;
    size_t from = 0, to = 0;
    regex_detail::RegexUnits units(subject);
    return regex_detail::regexMatchAt(impl_->code, subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED, m, from, to, units);
}

std::vector<Regex::Match> Regex::findAll(std::string_view text) const {
    std::vector<Match> out;
    std::string subject = sanitizeUtf8(text);
    if (subject.size() > kMaxInputBytes) return out;
    size_t start = 0;
    uint32_t options = 0;
    regex_detail::RegexUnits units(subject);
    while (start <= subject.size()) {
        Match m;
        size_t from = 0, to = 0;
        if (!regex_detail::regexMatchAt(impl_->code, subject, start, options, m, from, to, units)) {
            if (options == 0) break;
            // An empty match was found here before: step over one character and go on.
            options = 0;
            if (start >= subject.size()) break;
            ++start;
            while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
            continue;
        }
        out.push_back(std::move(m));
        start = to;
        // After an empty match, the next one must not be empty at the same place.
        options = from == to ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    return out;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    std::string subject = sanitizeUtf8(text);
    if (subject.size() > kMaxInputBytes) return std::nullopt;
    Match m;
    size_t from = 0, to = 0;
    regex_detail::RegexUnits units(subject);
    if (!regex_detail::regexMatchAt(impl_->code, subject, 0, 0, m, from, to, units)) return std::nullopt;
    return m;
}

bool Regex::matches(std::string_view pattern, std::string_view text) {
    auto re = make(pattern);
    return re && re->fullMatch(text);
}

}  // namespace base
