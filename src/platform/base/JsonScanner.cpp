/*
 * Checks JSON texts and numbers in place for JsonScanner, handing each one out as a view that is
 * not yet decoded. A text token also carries its decoded length and whether it holds escapes.
 * jsonDecodeText and jsonDecodeTextPrefix later turn a checked text token into a string allocated
 * once at its final size; the prefix form cuts at a character start. jsonNumberValue maps a
 * checked number token to a signed integer, an unsigned integer, a double or out-of-range. The
 * decoders and the number reader expect tokens from a successful scan, so they repeat none of its
 * bounds or digit checks.
 */
#include "platform/base/JsonScanner.h"
#include "platform/base/Text.h"

#include <charconv>
#include <limits>

namespace base::json_detail {
namespace {

constexpr bool jsonScanIsDigit(char c) { return c >= '0' && c <= '9'; }

int jsonScanHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `p` (checked by the scan before any decode).
uint32_t jsonScanHex4(const char* p) {
    // Callers pass only digits the scan has already accepted; for example "00e9" gives 0xE9.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v * 16 + static_cast<uint32_t>(jsonScanHex(p[i]));
    return v;
}

// The number of bytes UTF-8 needs for a code point: up to 0x7F is 1, up to 0x7FF is 2, up to
// 0xFFFF is 3, and anything above is 4. The scan's decoded length and the prefix cut both rely on
// it.
size_t jsonScanUtf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Whether a number that no double holds was too large (rather than too small): the decimal
// exponent of its first significant digit is above zero.
bool jsonScanOverflows(std::string_view text) {
    // magnitude ends as the count of integer digits (or minus the fraction's leading zeros when
    // the integer part is a lone 0), plus the exponent. "1e999999" gives 1 + 999999 > 0, so it is
    // too large; "0.0001e-400" gives -3 - 400, so it is too small.
    size_t i = text[0] == '-' ? 1 : 0;
    int64_t magnitude = 0;
    size_t intDigits = 0;
    while (i < text.size() && jsonScanIsDigit(text[i])) {
        ++intDigits;
        ++i;
    }
    // A lone 0 adds no digits, so the first significant digit is looked for in the fraction
    // instead.
    const bool zeroInteger = intDigits == 1 && text[i - 1] == '0';
    if (!zeroInteger) magnitude = static_cast<int64_t>(intDigits);
    if (i < text.size() && text[i] == '.') {
        ++i;
        int64_t zeros = 0;
        while (i < text.size() && text[i] == '0') {
            ++zeros;
            ++i;
        }
        if (zeroInteger) magnitude = -zeros;
        while (i < text.size() && jsonScanIsDigit(text[i])) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        // The scan guarantees a digit after 'e' and after its sign, so text[i] exists here.
        if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
        int64_t exponent = 0;
        // The cap keeps a very long exponent from overflowing int64 while keeping its sign.
        for (; i < text.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t{1} << 40);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

}  // namespace

bool JsonScanner::failAt(const char* at) {
    // Only the first failure is kept. The position is 1-based, so failing at end_ of a 10-byte
    // text reports byte 11.
    if (error_.empty()) error_ = "invalid JSON at byte " + std::to_string(at - begin_ + 1);
    return false;
}

bool JsonScanner::scanWord(std::string_view word) {
    for (char c : word) {
        // A cut-off or misspelled word such as "tru" fails at the first byte that differs, or at
        // the end of the text.
        if (p_ >= end_ || *p_ != c) return failAt(p_);
        ++p_;
    }
    return true;
}

bool JsonScanner::scanText(JsonTextToken& token) {
    // length counts decoded bytes, so the decoders can allocate exactly once; escaped tells them
    // whether raw can be copied as it is.
    const char* start = ++p_;  // past the opening quote
    size_t length = 0;
    bool escaped = false;
    // Tells whether the byte i places past p_ exists and lies in [lo, hi], so continuation bytes
    // are checked without reading past end_.
    auto cont = [this](int i, unsigned lo, unsigned hi) {
        if (end_ - p_ <= i) return false;
        const auto c = static_cast<unsigned char>(p_[i]);
        return c >= lo && c <= hi;
    };
    for (;;) {
        // Plain characters in a run: the common case, a byte at a time without branches on kinds.
        const char* run = p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++p_;
        }
        length += static_cast<size_t>(p_ - run);
        // Reaching the end inside a text means its closing quote is missing.
        if (p_ >= end_) return failAt(p_);
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            // raw leaves out both quotes; p_ moves past the closing quote only after the view is
            // taken.
            token.raw = std::string_view(start, static_cast<size_t>(p_ - start));
            token.length = length;
            token.escaped = escaped;
            ++p_;
            return true;
        }
        // A control character is not allowed unescaped inside a JSON text.
        if (c < 0x20) return failAt(p_);
        if (c == '\\') {
            escaped = true;
            if (end_ - p_ < 2) return failAt(end_);
            switch (p_[1]) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    p_ += 2;
                    // Each two-byte simple escape decodes to one byte.
                    ++length;
                    continue;
                case 'u':
                    break;
                default:
                    return failAt(p_ + 1);
            }
            for (int i = 2; i < 6; ++i) {
                // The error points at the first bad hex digit, or at end_ when the text runs out.
                if (end_ - p_ <= i || jsonScanHex(p_[i]) < 0) return failAt(p_ + std::min<ptrdiff_t>(i, end_ - p_));
            }
            uint32_t cp = jsonScanHex4(p_ + 2);
            p_ += 6;
            // A low surrogate with no high one before it is refused.
            if (cp >= 0xDC00 && cp <= 0xDFFF) return failAt(p_ - 1);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate must be followed by an escaped low one.
                if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return failAt(p_);
                for (int i = 2; i < 6; ++i) {
                    if (jsonScanHex(p_[i]) < 0) return failAt(p_ + i);
                }
                const uint32_t low = jsonScanHex4(p_ + 2);
                if (low < 0xDC00 || low > 0xDFFF) return failAt(p_ + 5);
                p_ += 6;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            length += jsonScanUtf8Length(cp);
            continue;
        }
        // A UTF-8 sequence, well formed (RFC 3629): no overlong forms, surrogates or values past U+10FFFF.
        int size = 0;
        // The second byte's range is narrowed where needed: after E0 it must be A0 or above (no
        // overlong forms), after ED at most 9F (no surrogates), after F0 at least 90, and after F4
        // at most 8F (nothing past U+10FFFF).
        if (c >= 0xC2 && c <= 0xDF) {
            size = cont(1, 0x80, 0xBF) ? 2 : 0;
        } else if (c == 0xE0) {
            size = cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            size = cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        } else if (c == 0xED) {
            size = cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        } else if (c == 0xF0) {
            size = cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        } else if (c >= 0xF1 && c <= 0xF3) {
            size = cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        } else if (c == 0xF4) {
            size = cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        }
        // Lead bytes 0x80–0xC1 and 0xF5–0xFF match no branch, so size stays 0 and the text fails,
        // as it does when a continuation byte is missing or out of range.
        if (size == 0) return failAt(p_);
        p_ += size;
        length += static_cast<size_t>(size);
    }
}

bool JsonScanner::scanNumber(JsonNumberToken& token) {
    const char* start = p_;
    bool integral = true;
    // Follows the JSON grammar: an optional minus, then 0 or a run starting with a nonzero digit.
    // So "-" fails here, and "01" stops after the 0 and fails at run's separator check.
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ >= end_) return failAt(p_);
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && jsonScanIsDigit(*p_)) ++p_;
    } else {
        return failAt(p_);
    }
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        // Any fraction or exponent makes the number non-integral, so "1.0" and "1e2" read as
        // doubles.
        integral = false;
        if (p_ >= end_ || !jsonScanIsDigit(*p_)) return failAt(p_);
        while (p_ < end_ && jsonScanIsDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        integral = false;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ >= end_ || !jsonScanIsDigit(*p_)) return failAt(p_);
        while (p_ < end_ && jsonScanIsDigit(*p_)) ++p_;
    }
    token.text = std::string_view(start, static_cast<size_t>(p_ - start));
    token.integral = integral;
    return true;
}

std::string jsonDecodeText(const JsonTextToken& token) {
    // Without escapes, the raw bytes already are the decoded text.
    if (!token.escaped) return std::string(token.raw);
    std::string out;
    // token.length is the exact decoded size, so out never has to grow again.
    out.reserve(token.length);
    const char* p = token.raw.data();
    const char* const end = p + token.raw.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\\') ++p;
        out.append(run, static_cast<size_t>(p - run));
        if (p >= end) break;
        // The scan accepted only complete escapes, so p[1] and any hex digits after it exist.
        const char e = p[1];
        p += 2;
        switch (e) {
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t cp = jsonScanHex4(p);
                p += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // The scan required an escaped low surrogate right after a high one, so p + 2
                    // holds its four digits.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (jsonScanHex4(p + 2) - 0xDC00);
                    p += 6;
                }
                appendUtf8(out, cp);
                break;
            }
            default: out.push_back(e); break;  // " \ /
        }
    }
    return out;
}

namespace {

// Walks the escaped text `raw` decoding at most `limit` bytes (appending to `out` when given);
// returns the bytes kept. Stops before a character that would not fit whole.
size_t jsonDecodeEscapedPrefix(std::string_view raw, size_t limit, std::string* out) {
    const char* p = raw.data();
    const char* const end = p + raw.size();
    size_t kept = 0;
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\\') ++p;
        const size_t n = static_cast<size_t>(p - run);
        // kept never exceeds limit, so limit - kept cannot wrap around.
        if (n > limit - kept) {
            size_t cut = limit - kept;  // < n: run[cut] is in the run
            while (cut > 0 && (static_cast<unsigned char>(run[cut]) & 0xC0) == 0x80) --cut;
            if (out) out->append(run, cut);
            return kept + cut;
        }
        if (out) out->append(run, n);
        kept += n;
        if (p >= end) break;
        const char e = p[1];
        p += 2;
        uint32_t cp = static_cast<unsigned char>(e);
        switch (e) {
            case 'b': cp = '\b'; break;
            case 'f': cp = '\f'; break;
            case 'n': cp = '\n'; break;
            case 'r': cp = '\r'; break;
            case 't': cp = '\t'; break;
            case 'u':
                cp = jsonScanHex4(p);
                p += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (jsonScanHex4(p + 2) - 0xDC00);
                    p += 6;
                }
                break;
            default: break;  // " \ /
        }
        const size_t size = jsonScanUtf8Length(cp);
        // An escaped character that would go past limit is dropped whole, and the prefix ends
        // there.
        if (size > limit - kept) return kept;
        if (out) appendUtf8(*out, cp);
        kept += size;
    }
    return kept;
}

}  // namespace

size_t jsonDecodeTextPrefix(const JsonTextToken& token, size_t limit, std::string* out) {
    // A text that fits within limit is decoded whole.
    if (token.length <= limit) {
        if (out) *out = jsonDecodeText(token);
        return token.length;
    }
    if (!token.escaped) {
        // raw is the decoded text (checked UTF-8) and longer than `limit`: raw[limit] exists.
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(token.raw[cut]) & 0xC0) == 0x80) --cut;
        if (out) out->assign(token.raw.data(), cut);
        return cut;
    }
    // The first walk only measures; the second writes into a string reserved at that length, so
    // out is allocated once.
    const size_t kept = jsonDecodeEscapedPrefix(token.raw, limit, nullptr);
    if (out) {
        out->clear();
        out->reserve(kept);
        jsonDecodeEscapedPrefix(token.raw, limit, out);
    }
    return kept;
}

JsonNumberValue jsonNumberValue(const JsonNumberToken& token) {
    JsonNumberValue v;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    if (token.integral) {
        // Negative integral numbers try int64 and the others uint64. "-0" reads as Integer 0, and
        // "18446744073709551616" fails uint64 and falls through to the double read.
        if (*first == '-') {
            int64_t n = 0;
            if (auto r = std::from_chars(first, last, n); r.ec == std::errc{} && r.ptr == last) {
                v.kind = JsonNumberValue::Kind::Integer;
                v.integer = n;
                return v;
            }
        } else {
            uint64_t n = 0;
            if (auto r = std::from_chars(first, last, n); r.ec == std::errc{} && r.ptr == last) {
                v.kind = JsonNumberValue::Kind::Unsigned;
                v.unsignedInteger = n;
                return v;
            }
        }
    }
    double d = 0;
    const auto r = std::from_chars(first, last, d);
    // On a range error, kind stays OutOfRange unless jsonScanOverflows finds the number too small.
    // A too-small number reads as a zero that keeps its sign, so "-1e-400" gives -0.0.
    if (r.ec == std::errc{}) {
        v.kind = JsonNumberValue::Kind::Float;
        v.floating = d;
    } else if (!jsonScanOverflows(token.text)) {
        v.kind = JsonNumberValue::Kind::Float;
        v.floating = *first == '-' ? -0.0 : 0.0;
    }
    return v;
}

}  // namespace base::json_detail
