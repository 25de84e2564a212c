/*
 * Converts between UTF-8 storage and UTF-16 offsets, lengths and strings, all through one strict
 * decoder. Every operation walks the text from its start character by character with textDecode,
 * so offsets cost time in proportion to the text. An invalid byte decodes as a valid: false U+FFFD
 * of one byte and one unit, which keeps the walks in step with one another. Encoding goes through
 * appendUtf8, guarded by textAppendUtf8.
 */
#include "platform/base/Text.h"

#include <algorithm>

namespace base {
namespace text_detail {

// One decoded character: its code point (U+FFFD for an invalid byte) and byte length.
struct Char {
    char32_t cp;
    size_t bytes;
    // False only for the one-byte bad result, whose cp is U+FFFD.
    bool valid;
};

// Continuation bytes have the form 10xxxxxx.
inline bool textIsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character at `i` (i < text.size()); strict UTF-8 (no overlongs, no
// surrogates, nothing past U+10FFFF). An invalid byte is a one-byte character.
Char textDecode(std::string_view text, size_t i) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    unsigned char c = s[i];
    if (c < 0x80) return {c, 1, true};
    Char bad{0xFFFD, 1, false};
    // Leads C0 and C1 could only encode overlong forms of ASCII, so two-byte sequences start at
    // C2. Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    if (c >= 0xC2 && c <= 0xDF) {
        if (i + 1 < n && textIsCont(s[i + 1])) return {char32_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F)), 2, true};
        return bad;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (i + 2 >= n || !textIsCont(s[i + 1]) || !textIsCont(s[i + 2])) return bad;
        // E0 followed by 80..9F would encode a code point below U+0800.
        if (c == 0xE0 && s[i + 1] < 0xA0) return bad;   // overlong
        // ED A0..BF would encode U+D800..U+DFFF.
        if (c == 0xED && s[i + 1] >= 0xA0) return bad;  // surrogate
        return {char32_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)), 3, true};
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (i + 3 >= n || !textIsCont(s[i + 1]) || !textIsCont(s[i + 2]) || !textIsCont(s[i + 3])) return bad;
        // F0 followed by 80..8F would encode a code point below U+10000.
        if (c == 0xF0 && s[i + 1] < 0x90) return bad;   // overlong
        if (c == 0xF4 && s[i + 1] >= 0x90) return bad;  // past U+10FFFF
        return {char32_t((c & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F)), 4,
                true};
    }
    // A lone continuation byte, C0, C1 or F5..FF.
    return bad;
}

// Code points from U+10000 take a surrogate pair; an invalid byte, decoded as U+FFFD, counts one
// unit.
inline size_t textUnits(const Char& ch) { return ch.cp >= 0x10000 ? 2 : 1; }

// appendUtf8 encodes whatever it is given, so surrogates and values past U+10FFFF are replaced
// here first.
void textAppendUtf8(std::string& out, char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    if (cp > 0x10FFFF) cp = 0xFFFD;
    appendUtf8(out, cp);
}

}  // namespace text_detail

using text_detail::textDecode;
using text_detail::textUnits;

// "a" followed by U+1F600 gives 1 + 2 = 3 units for 5 bytes.
size_t utf16Length(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        units += textUnits(ch);
        i += ch.bytes;
    }
    return units;
}

size_t utf16ToUtf8Offset(std::string_view text, size_t utf16Offset) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto ch = textDecode(text, i);
        // Stops at the first character whose units would pass the offset. In "a" plus U+1F600,
        // offset 2 falls inside the pair and returns byte 1, while offset 3 returns byte 5.
        if (units + textUnits(ch) > utf16Offset) return i;
        units += textUnits(ch);
        i += ch.bytes;
    }
    return text.size();
}

size_t utf8ToUtf16Offset(std::string_view text, size_t byteOffset) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto ch = textDecode(text, i);
        // A byte offset inside a character rounds down: in "é" (two bytes), byte offset 1 gives
        // unit 0.
        if (i + ch.bytes > byteOffset) return units;
        units += textUnits(ch);
        i += ch.bytes;
    }
    return units;
}

std::string substringUtf16(std::string_view text, size_t location, size_t length) {
    // Saturates rather than wrapping, so a length of kNotFound reaches the end of the text.
    size_t end = length > kNotFound - location ? kNotFound : location + length;
    size_t from = utf16ToUtf8Offset(text, location);
    size_t to = utf16ToUtf8Offset(text, end);
    // Empty when the length is 0 or the location lies at or past the end, since both cuts then
    // clamp to the same byte.
    if (to <= from) return {};
    return std::string(text.substr(from, to - from));
}

std::string prefixUtf16(std::string_view text, size_t length) { return substringUtf16(text, 0, length); }

std::string replaceUtf16Range(std::string_view text, size_t location, size_t length, std::string_view replacement) {
    size_t end = length > kNotFound - location ? kNotFound : location + length;
    size_t from = utf16ToUtf8Offset(text, location);
    // Keeps the removed span from being negative, so the reserve below and substr(to) stay in
    // range.
    size_t to = std::max(from, utf16ToUtf8Offset(text, end));
    std::string out;
    out.reserve(text.size() - (to - from) + replacement.size());
    out.append(text.substr(0, from));
    out.append(replacement);
    out.append(text.substr(to));
    return out;
}

std::u16string toU16(std::string_view text) {
    std::u16string out;
    // UTF-16 units never outnumber UTF-8 bytes: 1 to 3 bytes give one unit and 4 bytes give two.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        if (ch.cp >= 0x10000) {
            char32_t v = ch.cp - 0x10000;
            // U+1F600 gives v = 0xF600, high 0xD800 + 0x3D = D83D and low 0xDC00 + 0x200 = DE00.
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(ch.cp));
        }
        i += ch.bytes;
    }
    return out;
}

std::string fromU16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one is joined. A lone surrogate reaches
        // textAppendUtf8 unchanged and becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        text_detail::textAppendUtf8(out, c);
    }
    return out;
}

std::u32string toU32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        // Invalid bytes arrive as U+FFFD, one per byte.
        out.push_back(ch.cp);
        i += ch.bytes;
    }
    return out;
}

std::string fromU32(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t c : text) text_detail::textAppendUtf8(out, c);
    return out;
}

std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        // Valid sequences are copied byte for byte; each invalid byte becomes the three bytes of
        // U+FFFD, so the output can grow.
        if (ch.valid) {
            out.append(text.substr(i, ch.bytes));
        } else {
            text_detail::textAppendUtf8(out, 0xFFFD);
        }
        i += ch.bytes;
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        if (!ch.valid) return false;
        i += ch.bytes;
    }
    return true;
}

bool isUnicodeWhitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

size_t leadingWhitespaceBytes(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto ch = textDecode(text, i);
        // An invalid byte ends the leading run, as any non-white character does.
        if (!ch.valid || !isUnicodeWhitespace(ch.cp)) break;
        i += ch.bytes;
    }
    return i;
}

// An empty text is blank.
bool isBlank(std::string_view text) { return leadingWhitespaceBytes(text) == text.size(); }

std::string removeWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto ch = textDecode(text, i);
        if (!ch.valid || !isUnicodeWhitespace(ch.cp)) out.append(text.substr(i, ch.bytes));
        i += ch.bytes;
    }
    return out;
}

std::string trimWhitespace(std::string_view text) {
    size_t from = leadingWhitespaceBytes(text);
    size_t to = from;
    for (size_t i = from; i < text.size();) {
        auto ch = textDecode(text, i);
        i += ch.bytes;
        // `to` tracks the end of the last non-white character. "  a b  " gives from 2 and to 5, so
        // "a b"; an all-white text gives to equal to from, so an empty result.
        if (!ch.valid || !isUnicodeWhitespace(ch.cp)) to = i;
    }
    return std::string(text.substr(from, to - from));
}

void appendUtf8(std::string& out, char32_t cp) {
    // One to four bytes by range. U+20AC gives E2 82 AC.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace base
