#pragma once
// Text helpers shared by the page limits and the document container: both must cut text into
// the same pieces (the container hands each piece to the engine as an object; the limits count
// them before the engine sees the page).
#include <cstddef>
#include <string>
#include <string_view>

namespace ui::html_detail {

// HTML's white space (not the form feed's cousins elsewhere in Unicode).
inline bool htmlIsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Longer words are measured and drawn in slices of at most this many bytes (a line may break
// between them): shaping one run costs more than its length, and no line shows that much.
inline constexpr size_t kHtmlMaxWordBytes = 256;

std::string htmlLower(std::string_view text);
// `word` (lower case) at `at` in `text`, ASCII case ignored.
bool htmlStartsWithNoCase(std::string_view text, size_t at, std::string_view word);
// Decodes the code point at `i` (advancing it); invalid bytes count as one character.
char32_t htmlNextCodePoint(std::string_view text, size_t& i);
// CJK and other full-width characters: a line may break before and after each.
inline bool htmlIsWide(char32_t cp) { return cp >= 0x2E80 && !(cp >= 0xD800 && cp <= 0xDFFF); }
// Punctuation that stays with the character before it ("，" never starts a line).
bool htmlIsClosingPunctuation(char32_t cp);
// Punctuation that stays with the character after it ("（" never ends a line).
bool htmlIsOpeningPunctuation(char32_t cp);
// Characters that show nothing of their own: direction marks and overrides, joiners, word
// joiners, variation selectors, the byte order mark.
bool htmlIsInvisibleFormat(char32_t cp);
// Whether `text` has anything to draw (a character that is neither white space nor invisible).
bool htmlShowsInk(std::string_view text);
// Text shown smaller than this many device pixels cannot be read: it is sketched, not shaped.
inline constexpr double kHtmlSketchPixels = 3.0;
// Pieces of plain text, counted as the container's split_text cuts it (without the slicing of
// long words).
size_t htmlCountPieces(std::string_view text);

}  // namespace ui::html_detail
