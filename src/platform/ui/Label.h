#pragma once
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

// Read-only text: plain text in one font and colour, or attributed text whose ranges are in
// UTF-16 units. Lines wrap at the bounds' width up to numberOfLines (0: no limit), the last
// one cut as lineBreakMode says; the text block is centred vertically. Measuring goes
// through gfx::TextMeasurer::current(), drawing through gfx::Context::drawText. What is laid
// out is bounded by the label: the caps' part of its text (kept, not copied, from one frame to
// the next), no lines below its bounds, and of a long one-line label (sized to fit a long word)
// no more of its line than reaches the drawing's clip; the text itself is kept whole.
class Label : public View {
public:
    explicit Label(const gfx::Rect& frame = {});
    ~Label() override;

    const std::string& text() const { return text_; }
    // Plain text; drops any attributed text.
    void setText(std::string_view text);
    // The attributed text, or nullopt for a plain label.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributed_; }
    // Sets the text too (its characters); nullopt returns to a plain label.
    void setAttributedText(std::optional<gfx::AttributedString> text);

    // Font and colour apply to the whole text, attributed text included (as on the phone).
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // Width multi-line labels wrap at when sized to fit with no width of their own.
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

    // What is measured and drawn: the attributed text, or the plain text with the label's
    // font, colour (the highlighted one when highlighted), alignment and break mode.
    gfx::AttributedString displayedText() const;

    // A one-line label measures its whole line whatever the width; a multi-line one wraps at
    // size.width (no limit when it is not positive). Rounded up to whole points.
    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    gfx::Size intrinsicContentSize() const override;
    // Where the text goes inside `bounds` for at most `lines` lines (0: no limit).
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds, int lines) const;

    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "Label"; }

private:
    void changed();
    // laidOutPart(displayedText()), kept until the next change.
    const gfx::AttributedString& shownText() const;
    // The measure of the last sizing (sizeThatFits), kept until the next change: its text
    // rectangle in bounds at least as wide as its widest line (and no wider than it was measured
    // at, so the lines break the same) answers from it instead of laying the text out again.
    struct Sized {
        double width = 0;  // wrapped at (infinite: one line)
        int lines = 0;
        gfx::TextMetrics metrics;
    };
    mutable std::optional<Sized> sized_;
    // The sizing's measure when it holds for `bounds` and `lines`.
    const gfx::TextMetrics* sizedFor(const gfx::Rect& bounds, int lines) const;

    std::string text_;
    std::optional<gfx::AttributedString> attributed_;
    gfx::Font font_ = gfx::Font::system(17);
    gfx::Color textColor_ = gfx::Color::black();
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    double preferredMaxLayoutWidth_ = 0;
    mutable std::optional<gfx::AttributedString> shown_;
    // The last textRectForBounds answer, kept until the next change: a label drawn again (at
    // every frame that shows it) is not laid out again to be placed.
    struct TextRectMemo {
        gfx::Rect bounds;
        int lines = 0;
        const void* measurer = nullptr;
        gfx::Rect rect;
        // The measure it was placed by (down to the bounds' height, or the sizing's).
        gfx::TextMetrics metrics;
    };
    mutable std::optional<TextRectMemo> textRect_;
    // The memo for `bounds` and `lines`, made when missing.
    const TextRectMemo& placed(const gfx::Rect& bounds, int lines) const;
};

}  // namespace ui
