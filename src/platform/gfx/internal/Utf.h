#pragma once
// UTF-8 walking for text ranges given in UTF-16 units. Texts reaching these helpers have been
// through sanitizeUtf8, so decoding can assume well-formed input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace gfx::detail {

// Length in bytes of the well-formed sequence at s[pos], or 0 when it is not one.
inline std::size_t utf8SequenceLength(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos);
    const std::size_t left = s.size() - pos;
    auto cont = [&](std::size_t i) { return i < left && (byte(pos + i) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        const unsigned char c1 = byte(pos + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;  // encoded surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const unsigned char c1 = byte(pos + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
        if (c == 0xF4 && c1 >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Whether the eight bytes at `pos` are there and all ASCII (long texts are checked at memory
// speed, eight plain letters at a time).
inline bool eightAsciiAt(std::string_view s, std::size_t pos) {
    if (s.size() - pos < 8) return false;
    std::uint64_t eight;
    std::memcpy(&eight, s.data() + pos, 8);
    return (eight & 0x8080808080808080ull) == 0;
}

// Whether `s` is well-formed UTF-8 (eight ASCII bytes at a time).
inline bool isValidUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        if (eightAsciiAt(s, pos)) {
            pos += 8;
            continue;
        }
        const std::size_t n = utf8SequenceLength(s, pos);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

// Invalid sequences become U+FFFD, so layout libraries only ever see valid text. Valid runs
// are copied whole (a text of a megabyte is one pass and one copy, not an append per character).
inline std::string sanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    std::size_t run = 0;  // where the valid bytes not copied yet start
    while (pos < s.size()) {
        if (eightAsciiAt(s, pos)) {
            pos += 8;
            continue;
        }
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t n = utf8SequenceLength(s, pos);
        if (n == 0) {
            out.append(s.substr(run, pos - run));
            out += "\xEF\xBF\xBD";
            run = ++pos;
        } else {
            pos += n;
        }
    }
    out.append(s.substr(run));
    return out;
}

// UTF-16 units of the (valid) sequence starting with lead byte c.
inline std::size_t utf16UnitsForLead(unsigned char c) { return c >= 0xF0 ? 2 : 1; }

inline std::size_t utf8LengthForLead(unsigned char c) {
    if (c < 0x80) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
}

inline std::size_t utf16LengthOf(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[pos]);
        n += utf16UnitsForLead(c);
        pos += utf8LengthForLead(c);
    }
    return n;
}

// Byte offset of UTF-16 index `index16` (clamped to the text). An index inside a surrogate
// pair moves to the start of the character, or past it when `roundUp`.
inline std::size_t byteOffsetForUtf16(std::string_view s, std::size_t index16, bool roundUp) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < s.size() && units < index16) {
        const unsigned char c = static_cast<unsigned char>(s[pos]);
        const std::size_t u = utf16UnitsForLead(c);
        if (units + u > index16) return roundUp ? pos + utf8LengthForLead(c) : pos;
        units += u;
        pos += utf8LengthForLead(c);
    }
    return std::min(pos, s.size());
}

inline char32_t decodeUtf8At(std::string_view s, std::size_t pos) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    const std::size_t n = utf8LengthForLead(c);
    if (n == 1) return c;
    char32_t cp = c & (0xFF >> (n + 1));
    for (std::size_t i = 1; i < n && pos + i < s.size(); ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
    }
    return cp;
}

}  // namespace gfx::detail
