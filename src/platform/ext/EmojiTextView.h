#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ext/EmojiLayout.h"
#include "platform/ext/EmojiText.h"
#include "platform/ui/TextView.h"

namespace ext {

// The emoji keyboard's text view: shows a segment list (text with small and big emoji), and,
// editable, holds typed text with one character per emoji so that editing moves emoji as
// whole characters. Its plain-text form writes each emoji as its code ("[code]"). The text
// sits at the view's top-left (no container inset), laid out as measureEmojiSegments measures.
class EmojiTextView : public ui::TextView {
public:
    explicit EmojiTextView(const gfx::Rect& frame = {});
    ~EmojiTextView() override;

    // ---- showing a segment list
    void showSegments(const EmojiSegments& segments);
    // …and runs `afterLayout` once the text has been laid out (on a later turn).
    void showSegments(const EmojiSegments& segments, std::function<void()> afterLayout);
    const EmojiSegments& segments() const { return segments_; }
    // The text as shown: one character per emoji, in the view's font and colour unless other
    // looks were set; of a long text the part that is laid out (gfx::laidOutSource).
    // setStyledText keeps the characters and takes the looks (colouring a range after layout);
    // a text with other characters is refused.
    gfx::AttributedString styledText() const;
    bool setStyledText(const gfx::AttributedString& styled);

    // ---- the plain-text form (the keyboard's code form)
    std::string plainText() const;
    void setPlainText(std::string_view plain);
    std::string plainTextInRange(gfx::TextRange range) const;
    // What setPlainText(plainText()) does, around an edit only: the codes standing within the
    // longest code's reach of `range` (UTF-16 units, say the text an edit put in) become emoji;
    // the rest of the text is not read. The selection keeps its units (clipped). False when
    // nothing changed.
    bool showCodesAround(gfx::TextRange range);

    // The layout drawn (kept: made again only for another text, look or width).
    EmojiLayout currentLayout() const;
    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "EmojiTextView"; }

private:
    double layoutWidth(double boundsWidth) const;

    EmojiSegments segments_;
    std::vector<EmojiGlyph> unknownGlyphs_;
    std::optional<gfx::AttributedString> styled_;
};

}  // namespace ext
