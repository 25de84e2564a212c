#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Text is stored as UTF-8; every length, index and range the app states is in UTF-16 code
// units, as people's text fields count them. Cuts never split a code point: an offset that
// falls inside a character (the second unit of a surrogate pair, or a byte inside a UTF-8
// sequence) rounds down to that character's start, and offsets past the end clamp to it.
//
// Invalid UTF-8 never crashes: each byte that does not start a well-formed sequence counts
// as one character of one UTF-16 unit and is copied as it is by the cutting operations;
// toU16 and sanitizeUtf8 turn it into U+FFFD.

inline constexpr size_t kNotFound = static_cast<size_t>(-1);

size_t utf16Length(std::string_view text);
// UTF-16 offset -> byte offset (rounded down to a character start, clamped to the end).
size_t utf16ToUtf8Offset(std::string_view text, size_t utf16Offset);
// Byte offset -> UTF-16 offset (rounded down to a character start, clamped to the end).
size_t utf8ToUtf16Offset(std::string_view text, size_t byteOffset);

// The text between the cuts at `location` and `location + length` (both rounded down).
std::string substringUtf16(std::string_view text, size_t location, size_t length);
// The first `length` units, never more; same as substringUtf16(text, 0, length).
std::string prefixUtf16(std::string_view text, size_t length);
// Replaces the units between the two cuts by `replacement`.
std::string replaceUtf16Range(std::string_view text, size_t location, size_t length, std::string_view replacement);

std::u16string toU16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string fromU16(std::u16string_view text);
std::u32string toU32(std::string_view text);
std::string fromU32(std::u32string_view text);
std::string sanitizeUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);
// Appends one code point's UTF-8 bytes, as given (callers check for surrogates and range).
void appendUtf8(std::string& out, char32_t cp);

// White space and line ends in the Unicode sense (tab..carriage return, space, U+0085,
// no-break space, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000): every
// space separator (Zs) and every line or paragraph separator.
//
// The one rule for typed text: a text is blank when it holds nothing but such characters
// (full-width spaces from Chinese input and no-break spaces included), and a blank text
// counts as empty wherever a screen refuses empty input. Trimming uses the same set. An
// invalid UTF-8 byte is a character, never white space.
bool isUnicodeWhitespace(char32_t c);
bool isBlank(std::string_view text);
std::string trimWhitespace(std::string_view text);
// The text with every white-space character taken out, wherever it stands.
std::string removeWhitespace(std::string_view text);
// Byte length of the leading white space.
size_t leadingWhitespaceBytes(std::string_view text);

}  // namespace base
