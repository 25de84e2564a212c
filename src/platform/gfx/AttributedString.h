#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified };

// The platform's line-break modes. With a line limit of 0 every mode wraps by words (as a
// multi-line label does); the truncating modes then only act on the last allowed line.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0;  // extra space between lines (not after the last)
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// A range in UTF-16 code units, the unit every text range of the system is counted in.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Length of UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts 2).
std::size_t utf16Length(std::string_view utf8);

// UTF-8 text with fonts, colours and background colours over UTF-16 ranges, and one
// paragraph style for the whole text.
//
// Ranges are clipped to the text. A range edge inside a surrogate pair widens to the whole
// character, so an attribute never splits a code point. Later attributes win over earlier
// ones where they overlap. Invalid UTF-8 becomes U+FFFD on the way in.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string_view text, const Font& font = Font::defaultAttributed(),
                              const Color& color = Color::black());

    // Bytes of text the constructor has taken in, in this process so far (every thread): what
    // copying text into attributed strings costs, counted rather than timed.
    static std::uint64_t bytesTaken();

    const std::string& text() const { return text_; }
    std::size_t length() const { return length16_; }  // UTF-16 units
    bool empty() const { return text_.empty(); }

    void addFont(const Font& font, TextRange range);
    void addColor(const Color& color, TextRange range);
    void addBackgroundColor(const Color& color, TextRange range);
    void setFont(const Font& font) { addFont(font, {0, length16_}); }
    void setColor(const Color& color) { addColor(color, {0, length16_}); }

    const ParagraphStyle& paragraphStyle() const { return paragraph_; }
    void setParagraphStyle(const ParagraphStyle& style) { paragraph_ = style; }

    // The first `length16` UTF-16 units (fewer where that would split a character), with their
    // attributes and the paragraph style.
    AttributedString prefix(std::size_t length16) const;
    // The bytes [begin, end) (character starts) with their attributes and the paragraph style.
    AttributedString slice(std::size_t byteBegin, std::size_t byteEnd) const;

    // Appends text with its own attributes (ranges of `other` move along).
    void append(const AttributedString& other);
    void append(std::string_view text, const Font& font, const Color& color);

    // The text cut into maximal stretches of equal attributes, in UTF-8 byte offsets.
    struct Run {
        std::size_t begin = 0;  // bytes
        std::size_t end = 0;
        Font font;
        Color color;
        std::optional<Color> background;
    };
    std::vector<Run> runs() const;

    // The resolved font / colour at a UTF-16 index (the base ones when out of range).
    Font fontAt(std::size_t index16) const;
    Color colorAt(std::size_t index16) const;

    // Everything that affects layout or drawing, as one text (cache keys).
    std::string key() const;

private:
    enum class Kind { Font, Color, Background };
    struct Span {
        Kind kind;
        std::size_t begin, end;  // bytes
        Font font;
        Color color;
    };
    void addSpan(Kind kind, TextRange range, const Font& font, const Color& color);
    std::pair<std::size_t, std::size_t> byteRange(TextRange range) const;

    std::string text_;
    std::size_t length16_ = 0;
    Font baseFont_ = Font::defaultAttributed();
    Color baseColor_ = Color::black();
    std::vector<Span> spans_;
    ParagraphStyle paragraph_;
};

}  // namespace gfx
