/*
 * Shows emoji text in a text view. A segment list or a plain code-form string becomes display text
 * with one character per emoji, and the code form is rebuilt from the display text when read back.
 * showSegments, setPlainText and showCodesAround each reset the stored looks (styled_), so
 * styledText never returns looks for characters that are gone. Sizing and drawing both go through
 * EmojiLayout::shared, using the styled text, the unknown glyphs and the width left after the
 * insets.
 */
#include "platform/ext/EmojiTextView.h"

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"

namespace ext {

// The inset is zeroed so the text starts at the top-left corner. layoutWidth, sizeThatFits and
// draw still read the inset, so a later nonzero inset is taken into account there.
EmojiTextView::EmojiTextView(const gfx::Rect& frame) : ui::TextView(frame) { setTextContainerInset({0, 0, 0, 0}); }

EmojiTextView::~EmojiTextView() = default;

void EmojiTextView::showSegments(const EmojiSegments& segments) {
    segments_ = segments;
    unknownGlyphs_.clear();
    styled_.reset();
    // emojiStyledText fills unknownGlyphs_ while it builds the text. Only the characters go into
    // the view, and styled_ stays empty until setStyledText supplies looks.
    const gfx::AttributedString styled = emojiStyledText(segments_, font(), textColor(), &unknownGlyphs_);
    setText(styled.text());
    setNeedsDisplay();
    setNeedsLayout();
}

void EmojiTextView::showSegments(const EmojiSegments& segments, std::function<void()> afterLayout) {
    showSegments(segments);
    if (!afterLayout) {
        return;
    }
    // The posted task holds the view weakly, so it does nothing if the view is gone by the next
    // run-loop turn. layoutIfNeeded runs before afterLayout, so the callback sees the laid-out
    // text.
    std::weak_ptr<ui::View> weak = weak_from_this();
    base::RunLoop::main().post([weak, afterLayout = std::move(afterLayout)] {
        if (auto self = weak.lock()) {
            self->layoutIfNeeded();
            afterLayout();
        }
    });
}

gfx::AttributedString EmojiTextView::styledText() const {
    // Stored looks are returned only while their characters still equal the laid-out part of the
    // text. Otherwise that part comes back in the view's font and colour.
    const std::string_view shown = gfx::laidOutSource(text());
    if (styled_ && styled_->text() == shown) {
        return *styled_;
    }
    return gfx::AttributedString(shown, font(), textColor());
}

bool EmojiTextView::setStyledText(const gfx::AttributedString& styled) {
    // Refusing any other text keeps styled_ in step with the shown characters; styledText checks
    // the same match again when it reads.
    if (styled.text() != gfx::laidOutSource(text())) {
        return false;
    }
    styled_ = styled;
    setNeedsDisplay();
    return true;
}

std::string EmojiTextView::plainText() const { return emojiPlainTextFromDisplay(text()); }

void EmojiTextView::setPlainText(std::string_view plain) {
    segments_.clear();
    unknownGlyphs_.clear();
    styled_.reset();
    setText(emojiDisplayText(plain));
    setNeedsDisplay();
}

std::string EmojiTextView::plainTextInRange(gfx::TextRange range) const {
    return emojiPlainTextFromDisplay(textInRange(range));
}

bool EmojiTextView::showCodesAround(gfx::TextRange range) {
    // A code and its brackets: at most 34 characters, each one unit.
    constexpr size_t kReach = 34;
    // With an edit at location 10 of length 2, from is 0 and the window spans 10+2+34 = 46 units.
    // At location 100, from is 66 and the length is 100−66+2+34 = 70. The window is then clamped
    // to the buffer.
    const size_t from = range.location > kReach ? range.location - kReach : 0;
    const gfx::TextRange window = buffer_.clamp({from, range.location - from + range.length + kReach});
    const std::string shown = buffer_.substring(window);
    // Passing the window through the plain form and back turns any complete code inside it into
    // its emoji. If the result is unchanged, nothing is touched and false is returned.
    const std::string redone = emojiDisplayText(emojiPlainTextFromDisplay(shown));
    if (redone == shown) {
        return false;
    }
    // The selection is saved before the quiet replacement and restored after it, so it keeps its
    // unit positions instead of following the replaced text.
    const gfx::TextRange selection = selectedRange();
    segments_.clear();
    unknownGlyphs_.clear();
    styled_.reset();
    replaceTextQuietly(window, redone);
    setSelectedRange(selection);
    return true;
}

double EmojiTextView::layoutWidth(double boundsWidth) const {
    const auto& inset = textContainerInset();
    // Clamped at zero, so a view narrower than its insets lays out at width 0.
    return std::max(0.0, boundsWidth - inset.left - inset.right);
}

EmojiLayout EmojiTextView::currentLayout() const {
    return *EmojiLayout::shared(styledText(), unknownGlyphs_, layoutWidth(bounds().width()));
}

gfx::Size EmojiTextView::sizeThatFits(const gfx::Size& size) const {
    // A zero or negative width means the view's current width. The height is the layout's height
    // plus the top and bottom insets.
    const double width = size.width > 0 ? size.width : bounds().width();
    const auto layout = EmojiLayout::shared(styledText(), unknownGlyphs_, layoutWidth(width));
    const auto& inset = textContainerInset();
    return {width, layout->size().height + inset.top + inset.bottom};
}

void EmojiTextView::draw(gfx::Context& context, const gfx::Rect& rect) {
    if (text().empty()) {
        ui::TextView::draw(context, rect);  // the placeholder
        return;
    }
    const auto& inset = textContainerInset();
    // The same shared layout that currentLayout and sizeThatFits use for this text, glyph list and
    // width, drawn offset by the inset.
    EmojiLayout::shared(styledText(), unknownGlyphs_, layoutWidth(bounds().width()))->draw(context, {inset.left, inset.top});
}

}  // namespace ext
