#pragma once
#include <cstdint>
#include <memory>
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
    // The same, kept: rows measure and draw the same texts again and again (every fill, every
    // height asked, every frame), so the last layouts made are kept by their text, looks,
    // glyphs and width (64 of them, at most 4 MiB of texts). Safe from any thread.
    static std::shared_ptr<const EmojiLayout> shared(const gfx::AttributedString& text,
                                                     const std::vector<EmojiGlyph>& unknownGlyphs, double width);
    // Layouts made by make() in this process so far (kept ones count once).
    static std::uint64_t made();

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
// appended to `unknownGlyphs`). Segments of other kinds show nothing. Only what can be laid out
// is made (gfx::laidOutSource of the whole): a list of a megabyte costs what it shows.
gfx::AttributedString emojiStyledText(const EmojiSegments& segments, const gfx::Font& font, const gfx::Color& color,
                                      std::vector<EmojiGlyph>* unknownGlyphs);

// The size of a segment list drawn in `font` within `maxWidth`; no list measures 0 × 0.
gfx::Size measureEmojiSegments(const EmojiSegments* segments, const gfx::Font& font, double maxWidth);

}  // namespace ext
