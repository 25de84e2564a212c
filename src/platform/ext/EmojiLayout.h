#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ext/EmojiText.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Geometry.h"

namespace gfx {
class Context;
}

namespace ext {

// An emoji standing in a text as one character: a table character, or the unknown-code
// character, which takes the next of the extra glyphs in order.
struct EmojiGlyph {
    std::string code;
    int kind = 0;
};

// Text and emoji boxes laid out in lines: text wraps after spaces and around CJK characters
// (a word longer than the line breaks between characters), "\n" ends a line, a small emoji
// takes a 20 × 20 box and a big one 60 × 60. A line is as high as its tallest piece; pieces
// sit on the line's bottom. Text is measured with the current gfx::TextMeasurer. Like any
// text, only what is within the shared caps is laid out (gfx::laidOutPart), every line of it.
class EmojiLayout {
public:
    struct Piece {
        gfx::Rect frame;
        bool isEmoji = false;
        std::string text;  // a text piece
        gfx::Font font;
        gfx::Color color;
        std::optional<gfx::Color> background;
        std::string code;  // an emoji piece
        int kind = 0;
    };

    static EmojiLayout make(const gfx::AttributedString& text, const std::vector<EmojiGlyph>& unknownGlyphs,
                            double width);

    const std::vector<Piece>& pieces() const { return pieces_; }
    const gfx::Size& size() const { return size_; }
    int lineCount() const { return lines_; }

    void draw(gfx::Context& context, gfx::Point origin) const;

private:
    std::vector<Piece> pieces_;
    gfx::Size size_;
    int lines_ = 0;
};

// A segment list as a text view shows it: kind 0 text in the font and colour, each table emoji
// as its character, each other kind 1 or 2 code as the unknown-code character (its glyph
// appended to `unknownGlyphs`). Segments of other kinds show nothing.
gfx::AttributedString emojiStyledText(const EmojiSegments& segments, const gfx::Font& font, const gfx::Color& color,
                                      std::vector<EmojiGlyph>* unknownGlyphs);

// The size of a segment list drawn in `font` within `maxWidth`; no list measures 0 × 0.
gfx::Size measureEmojiSegments(const EmojiSegments* segments, const gfx::Font& font, double maxWidth);

}  // namespace ext
