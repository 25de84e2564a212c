#pragma once
// The one JSON text reader under base/Json.h (internal to it): checks RFC 8259 text as
// nlohmann's parser does (UTF-8 checked in texts, a leading byte order mark skipped) and hands
// each token to a handler without keeping any buffer of its own, so reading costs what the
// handler makes and nothing that grows with a token: a 30 MB text is decoded once, straight
// into the string that keeps it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::json_detail {

// A text between its quotes, already checked; `length` is its length once decoded.
struct JsonTextToken {
    std::string_view raw;
    size_t length = 0;
    bool escaped = false;
};

// A number as written, already checked; `integral` without fraction or exponent.
struct JsonNumberToken {
    std::string_view text;
    bool integral = true;
};

// The decoded text, allocated once at its exact length.
std::string jsonDecodeText(const JsonTextToken& token);

// The decoded text's first characters, at most `limit` bytes of them, cut at a character start:
// its length, and with `out` the text itself, allocated once at that length. Work in the kept
// prefix, not in the whole text.
size_t jsonDecodeTextPrefix(const JsonTextToken& token, size_t limit, std::string* out);

// What a number reads as: a signed or unsigned 64-bit integer when it is integral and fits, else
// a double; a number too large for a double is nothing (`outOfRange`), one too small is 0.
struct JsonNumberValue {
    enum class Kind { Integer, Unsigned, Float, OutOfRange } kind = Kind::OutOfRange;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double floating = 0;
};
JsonNumberValue jsonNumberValue(const JsonNumberToken& token);

// The handler answers each event; false stops the scan (the handler keeps its own reason):
//   bool null(); bool boolean(bool); bool number(const JsonNumberToken&);
//   bool text(const JsonTextToken&); bool key(const JsonTextToken&);
//   bool open(bool list); bool close();
// `error` is set when the text itself is not JSON ("invalid JSON at byte N", 1-based, the end
// of the text being one past its last byte) or nests deeper than `maxDepth`.
class JsonScanner {
public:
    JsonScanner(std::string_view text, int maxDepth) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    template <class Handler>
    bool run(Handler& handler);

    const std::string& error() const { return error_; }

private:
    bool failAt(const char* at);
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool scanText(JsonTextToken& token);
    bool scanNumber(JsonNumberToken& token);
    bool scanWord(std::string_view word);

    template <class Handler>
    bool scanKey(Handler& handler);

    const char* const begin_;
    const char* p_;
    const char* const end_;
    const int maxDepth_;
    std::string error_;
};

template <class Handler>
bool JsonScanner::scanKey(Handler& handler) {
    skipSpace();
    if (p_ >= end_ || *p_ != '"') return failAt(p_);
    JsonTextToken key;
    if (!scanText(key)) return false;
    skipSpace();
    if (p_ >= end_ || *p_ != ':') return failAt(p_);
    ++p_;
    return handler.key(key);
}

template <class Handler>
bool JsonScanner::run(Handler& handler) {
    // A byte order mark may open the text; a broken one is not JSON.
    if (p_ < end_ && static_cast<unsigned char>(*p_) == 0xEF) {
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF) {
            p_ += 3;
        } else {
            return failAt(p_ + 1);
        }
    }
    std::vector<bool> lists;  // the open containers, innermost last: true for a list
    for (;;) {
        // A value is expected here.
        skipSpace();
        if (p_ >= end_) return failAt(p_);
        switch (*p_) {
            case '{':
            case '[': {
                const bool list = *p_ == '[';
                if (lists.size() >= static_cast<size_t>(maxDepth_)) {
                    error_ = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels";
                    return false;
                }
                ++p_;
                if (!handler.open(list)) return false;
                lists.push_back(list);
                skipSpace();
                if (p_ < end_ && *p_ == (list ? ']' : '}')) {
                    ++p_;
                    lists.pop_back();
                    if (!handler.close()) return false;
                    break;
                }
                if (list) continue;
                if (!scanKey(handler)) return false;
                continue;
            }
            case '"': {
                JsonTextToken token;
                if (!scanText(token) || !handler.text(token)) return false;
                break;
            }
            case 't':
                if (!scanWord("true") || !handler.boolean(true)) return false;
                break;
            case 'f':
                if (!scanWord("false") || !handler.boolean(false)) return false;
                break;
            case 'n':
                if (!scanWord("null") || !handler.null()) return false;
                break;
            default: {
                JsonNumberToken token;
                if (!scanNumber(token) || !handler.number(token)) return false;
                break;
            }
        }
        // A value ended: a separator, the end of its container or the end of the text follows.
        for (;;) {
            skipSpace();
            if (lists.empty()) {
                if (p_ != end_) return failAt(p_);
                return true;
            }
            if (p_ >= end_) return failAt(p_);
            if (*p_ == ',') {
                ++p_;
                if (!lists.back() && !scanKey(handler)) return false;
                break;
            }
            if (*p_ == (lists.back() ? ']' : '}')) {
                ++p_;
                lists.pop_back();
                if (!handler.close()) return false;
                continue;
            }
            return failAt(p_);
        }
    }
}

}  // namespace base::json_detail
