#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/Utf.h"

namespace ui {

Label::Label(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::~Label() = default;

void Label::changed() {
    shown_.reset();
    sized_.reset();
    textRect_.reset();
    setNeedsDisplay();
    markDisplayChanged();
    // Parents place labels by their size (button titles, cells): let them lay out again.
    if (auto super = superview()) super->setNeedsLayout();
}

void Label::setText(std::string_view text) {
    // A cell filled again with its record's text changes nothing: a text of a megabyte is
    // compared, not repaired and copied again at every fill.
    if (!attributed_ && text == text_) return;
    // Broken UTF-8 is repaired the same way everywhere (as AttributedString does); a sound text
    // goes straight into the label's own buffer (a cell's label given another long text keeps
    // its memory).
    if (gfx::detail::isValidUtf8(text)) {
        text_.assign(text);
    } else {
        text_ = gfx::detail::sanitizeUtf8(text);
    }
    attributed_.reset();
    changed();
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->text() : std::string();
    if (attributed_) {
        alignment_ = attributed_->paragraphStyle().alignment;
    }
    changed();
}

void Label::setFont(const gfx::Font& font) {
    font_ = font;
    if (attributed_) attributed_->setFont(font);
    changed();
}

void Label::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    if (attributed_) attributed_->setColor(color);
    changed();
}

void Label::setHighlightedTextColor(std::optional<gfx::Color> color) {
    highlightedTextColor_ = std::move(color);
    changed();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    changed();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    if (attributed_) {
        auto style = attributed_->paragraphStyle();
        style.alignment = alignment;
        attributed_->setParagraphStyle(style);
    }
    changed();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    lineBreakMode_ = mode;
    if (attributed_) {
        auto style = attributed_->paragraphStyle();
        style.lineBreakMode = mode;
        attributed_->setParagraphStyle(style);
    }
    changed();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    changed();
}

gfx::AttributedString Label::displayedText() const {
    const bool useHighlight = highlighted_ && highlightedTextColor_;
    if (attributed_) {
        if (!useHighlight) return *attributed_;
        gfx::AttributedString s = *attributed_;
        s.setColor(*highlightedTextColor_);
        return s;
    }
    // Only the start that laying out reads: a 1 MiB text costs a label what its first 10,000
    // units do at each change, not a pass over all of it.
    gfx::AttributedString s(gfx::laidOutSource(text_), font_, useHighlight ? *highlightedTextColor_ : textColor_);
    gfx::ParagraphStyle style;
    style.alignment = alignment_;
    style.lineBreakMode = lineBreakMode_;
    s.setParagraphStyle(style);
    return s;
}

const gfx::AttributedString& Label::shownText() const {
    // Made once per change: a label keeps its whole text, but every measure and frame works on
    // the part that can be laid out, not on a copy of all of it.
    if (!shown_) shown_ = gfx::laidOutPart(displayedText());
    return *shown_;
}

gfx::Size Label::sizeThatFits(const gfx::Size& size) const {
    if (text_.empty()) return {0, 0};
    double width = std::numeric_limits<double>::infinity();
    if (numberOfLines_ != 1 && size.width > 0) width = size.width;
    const auto metrics = gfx::TextMeasurer::current()->measure(shownText(), gfx::TextContainer{width, numberOfLines_});
    sized_ = Sized{width, numberOfLines_, metrics};
    return {std::ceil(metrics.size.width - 1e-9), std::ceil(metrics.size.height - 1e-9)};
}

gfx::Size Label::intrinsicContentSize() const {
    const double width = numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0;
    return sizeThatFits({width, 0});
}

const gfx::TextMetrics* Label::sizedFor(const gfx::Rect& b, int lines) const {
    // Wrapping at any width from the widest line up to the one measured at breaks the same lines.
    if (!sized_ || sized_->lines != lines) return nullptr;
    if (sized_->metrics.size.width > b.width() + 1e-9 || b.width() > sized_->width + 1e-9) return nullptr;
    return &sized_->metrics;
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& b, int lines) const {
    if (text_.empty()) return {b.x(), b.y(), 0, 0};
    return placed(b, lines).rect;
}

const Label::TextRectMemo& Label::placed(const gfx::Rect& b, int lines) const {
    const auto measurer = gfx::TextMeasurer::current();
    if (textRect_ && textRect_->bounds == b && textRect_->lines == lines && textRect_->measurer == measurer.get()) {
        return *textRect_;
    }
    // Only what the bounds can show is laid out: a long text in a short label costs the label.
    // A label sized to fit has its lines measured already (its frame rounded up is another
    // width to the measurer).
    const gfx::TextMetrics* sized = sizedFor(b, lines);
    const auto metrics =
        sized ? *sized : measurer->measureWithin(shownText(), gfx::TextContainer{b.width(), lines}, b.height());
    const double h = std::min(metrics.size.height, b.height());
    const gfx::Rect rect{b.x(), b.y() + (b.height() - h) / 2, b.width(), h};
    textRect_ = TextRectMemo{b, lines, measurer.get(), rect, metrics};
    return *textRect_;
}

namespace {

// A long one-line label lays out the start of its line in windows doubling from this many
// units, until the start reaches past what is drawn of the label.
constexpr std::size_t kLabelFirstWindow = 128;
constexpr std::size_t kLabelLongLineBytes = 1024;

// The start of `text` (whole characters, windows doubling) that is wider than `reach` points on
// one line and as tall as the whole line (`lineHeight`: its baseline where the whole line has
// it), or all of it.
gfx::AttributedString labelLineStart(const gfx::AttributedString& text, double reach, double lineHeight,
                                     std::size_t firstWindow) {
    auto measurer = gfx::TextMeasurer::current();
    const std::string& s = text.text();
    for (std::size_t units = firstWindow;; units *= 2) {
        std::size_t end = 0;
        for (std::size_t n = 0; end < s.size() && n < units; ++n) {
            do {
                ++end;
            } while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80);
        }
        if (end >= s.size()) return text;
        gfx::AttributedString part = text.slice(0, end);
        const gfx::Size size = measurer->measure(part, gfx::TextContainer{}).size;
        if (size.width > reach && size.height == lineHeight) return part;
    }
}

}  // namespace

void Label::draw(gfx::Context& context, const gfx::Rect&) {
    if (text_.empty()) return;
    const gfx::Rect b = bounds();
    // Lines that do not fit the height are left out (the last shown one truncated); the
    // shown block sits in the middle.
    const TextRectMemo& place = placed(b, numberOfLines_);
    const gfx::Rect r = place.rect;
    const gfx::AttributedString& shown = shownText();
    // A label whose text is one line that fits it (sized to fit a long word, or given the width
    // of its line) may be far wider than the screen. Its line is drawn unwrapped where its
    // alignment puts it (no line breaking to find that it is one line), and of a left-aligned
    // one only the start that reaches the clip's right edge is laid out (the line is not cut,
    // and the rest is not drawn, so the picture is the same).
    const gfx::TextMetrics& m = place.metrics;
    const bool oneWholeLine = m.lineCount == 1 && !m.truncated && m.size.width <= b.width() + 1e-9;
    if (oneWholeLine && shown.text().size() > kLabelLongLineBytes) {
        double offset = 0;
        const auto alignment = shown.paragraphStyle().alignment;
        if (alignment == gfx::TextAlignment::Center) offset = (r.width() - m.size.width) / 2;
        if (alignment == gfx::TextAlignment::Right) offset = r.width() - m.size.width;
        const gfx::Rect line{r.x() + offset, r.y(), std::numeric_limits<double>::infinity(), r.height()};
        const double reach = context.clipBoundingBox().maxX() - line.x();
        // The start is measured and then drawn: worth it while it is well short of the line (its
        // first window as much of the text as the reach is of the line, and a quarter more).
        const double part = std::max(0.0, reach) / m.size.width;
        const auto units = static_cast<double>(shown.length());
        if (alignment != gfx::TextAlignment::Left || part >= 0.5) {
            context.drawText(shown, line, numberOfLines_);
        } else {
            const auto first = std::max<std::size_t>(kLabelFirstWindow, static_cast<std::size_t>(units * part * 1.25));
            context.drawText(labelLineStart(shown, std::max(0.0, reach), m.size.height, first), line, numberOfLines_);
        }
        return;
    }
    context.drawText(shown, r, numberOfLines_);
}

}  // namespace ui
