/*
 * Text helpers for HTML pages: ASCII case folding, a lenient UTF-8 decoder, sets of CJK
 * punctuation and invisible format characters, a count of the pieces text breaks into, and a test
 * for whether text draws anything. Counting and the ink test read text through htmlNextCodePoint,
 * so bad bytes never stop them.
 */
#include "platform/ui/HtmlText.h"

#include <algorithm>
#include <cctype>

namespace ui::html_detail {

std::string htmlLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only the text side is lowered, so `word` must already be lower case; `at` must not exceed the
// size, or the unsigned subtraction wraps.
bool htmlStartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

char32_t htmlNextCodePoint(std::string_view text, size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // ASCII, or a lead byte whose sequence would run past the end, comes back as itself and moves
    // one byte.
    if (c < 0x80 || i + extra >= text.size() + (extra ? 0 : 1)) {
        ++i;
        return c;
    }
    // The lead byte keeps 5, 4 or 3 payload bits; for C3 A9 that is 0x03, then (0x03 << 6) | 0x29
    // gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) {
            // A byte that is not a continuation yields the lead byte alone, so the next call reads
            // that byte afresh.
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Views of literals, never destroyed: pages are cut on pool workers, which run on through the
// process's exit while static objects are destroyed.
bool htmlIsClosingPunctuation(char32_t cp) {
    constexpr std::u32string_view closing = U"，。、；：？！）》」』】〕〉”’…～·％";
    return closing.find(cp) != std::u32string_view::npos || cp == 0xFF0C || cp == 0xFF0E;
}

bool htmlIsOpeningPunctuation(char32_t cp) {
    constexpr std::u32string_view opening = U"（《「『【〔〈“‘";
    return opening.find(cp) != std::u32string_view::npos;
}

size_t htmlCountPieces(std::string_view text) {
    // A run of ' ' counts once, as does a run of other non-wide, non-space code points; each other
    // space or wide code point counts alone.
    size_t pieces = 0;
    bool inWord = false, inBlanks = false;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = htmlNextCodePoint(text, i);
        const bool blank = cp == ' ';
        const bool space = cp < 0x80 && htmlIsSpace(static_cast<unsigned char>(cp));
        if (blank) {
            pieces += !inBlanks;
        } else if (space || htmlIsWide(cp)) {
            ++pieces;
        } else {
            pieces += !inWord;
        }
        inBlanks = blank;
        inWord = !space && !htmlIsWide(cp);
    }
    return pieces;
}

bool htmlIsInvisibleFormat(char32_t cp) {
    return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool htmlShowsInk(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = htmlNextCodePoint(text, i);
        // Non-ASCII spaces are outside the invisible set, so they count as ink.
        if (cp < 0x80 ? !htmlIsSpace(static_cast<unsigned char>(cp)) : !htmlIsInvisibleFormat(cp)) return true;
    }
    return false;
}

}  // namespace ui::html_detail
