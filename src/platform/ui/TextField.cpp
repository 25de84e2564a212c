/*
 * Draws and edits one line of text held in the inherited TextBuffer, and asks a weak delegate
 * before editing begins, ends, changes or returns. After the delegate, it sends control events and
 * notifications. Each setter stores its value and then calls changed() to redraw; setters that
 * move the text area also request layout. Gaining focus sets editing_, puts the caret at the end
 * and tells the shared Keyboard; losing focus drops any marking and tells the Keyboard again.
 * Drawing never lays out the whole text: textFieldPartFrom grows windows from the start or from
 * the caret until a part is wider than the line, and draw picks which part to show.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/Utf.h"
#include "platform/ui/Keyboard.h"

namespace ui {
namespace {

// Room the drawn borders keep between the edge and the text.
double textFieldBorderInset(TextBorderStyle style) {
    // The inset applies to each side: textRectForBounds takes it off both edges, and sizeThatFits
    // adds it twice, so RoundedRect adds 14 points of width and 14 of height.
    switch (style) {
    case TextBorderStyle::None: return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel: return 2;
    case TextBorderStyle::RoundedRect: return 7;
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return 0;
}

const gfx::Color& textFieldPlaceholderColor() {
    // A function-local static, built on the first call and then shared by every field.
    static const gfx::Color c = gfx::Color::withWhite(0.7f);
    return c;
}

// One bullet per character (count the lead bytes).
std::string textFieldBullets(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each byte that is not a continuation byte (10xxxxxx) starts a character. So "é" (2
        // bytes) gives one bullet, and so does a 4-byte emoji, even though it is two UTF-16 units.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += "\u2022";
    }
    return out;
}

// The byte `units` UTF-16 units after (or before) `at` in valid UTF-8, never splitting a
// character; stops at the text's end (or start).
std::size_t textFieldStepForward(std::string_view text, std::size_t at, std::size_t units) {
    // A 4-byte lead counts 2 units and any other lead counts 1. So a step can overshoot `units` by
    // one when a pair straddles the limit, which keeps the character whole; min() clamps a
    // character cut short at the end of the text.
    for (std::size_t n = 0; at < text.size() && n < units;) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        n += gfx::detail::utf16UnitsForLead(lead);
        at = std::min(text.size(), at + gfx::detail::utf8LengthForLead(lead));
    }
    return at;
}

std::size_t textFieldStepBack(std::string_view text, std::size_t at, std::size_t units) {
    // Steps back over continuation bytes to the lead byte, then counts that character's units. In
    // "a😀" (5 bytes), at = 5 with units = 1 goes back to byte 1, the emoji's lead; n becomes 2 and
    // the result is 1.
    for (std::size_t n = 0; at > 0 && n < units;) {
        do {
            --at;
        } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
        n += gfx::detail::utf16UnitsForLead(static_cast<unsigned char>(text[at]));
    }
    return at;
}

// A one-line field lays out only what can show of its text: from a place in it forward (or
// back), windows doubling from kTextFieldFirstWindow units until the part is wider than the
// line, reaches the text's end (start) or holds what laying out would read of a text anyway.
constexpr std::size_t kTextFieldFirstWindow = 64;

// A byte range of the text and its width as displayed (bullets for secure entry).
struct TextFieldPart {
    std::size_t begin = 0, end = 0;  // bytes of the field's text
    double width = 0;
};

// Generic in the width function, so draw can pass a lambda that measures the displayed form of a
// part.
template <class Width>
TextFieldPart textFieldPartFrom(std::string_view text, std::size_t at, bool forward, double lineWidth,
                                const Width& widthOf) {
    // Windows are 64, 128, 256 … units, and each round measures afresh from `at`. For a 1000-unit
    // text whose line holds about 100 units, 64 units fit, 128 are wider, and that 128-unit part
    // is returned.
    for (std::size_t units = kTextFieldFirstWindow;; units *= 2) {
        TextFieldPart part;
        part.begin = forward ? at : textFieldStepBack(text, at, units);
        part.end = forward ? textFieldStepForward(text, at, units) : at;
        // An empty part gets width 0 without calling the measurer.
        part.width = part.begin == part.end ? 0 : widthOf(text.substr(part.begin, part.end - part.begin));
        const bool reachedEnd = forward ? part.end == text.size() : part.begin == 0;
        if (reachedEnd || part.width > lineWidth || units >= gfx::kMaxLaidOutUnits) return part;
    }
}

}  // namespace

// Has no opaque background; Control's vertical alignment is set to centre.
TextField::TextField(const gfx::Rect& frame) : Control(frame) {
    setOpaque(false);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

// Tells the shared keyboard that this input is being destroyed.
TextField::~TextField() { Keyboard::shared().inputDestroyed(this); }

// Every visible property change ends here: it asks for a redraw and calls markDisplayChanged.
void TextField::changed() {
    setNeedsDisplay();
    markDisplayChanged();
}

void TextField::setText(std::string_view text) {
    buffer_.setText(text);
    changed();
}

void TextField::setPlaceholder(std::string_view placeholder) {
    // The plain placeholder passes through AttributedString to take its text, and any attributed
    // placeholder is dropped, so only one of the two is in effect.
    placeholder_ = gfx::AttributedString(placeholder).text();
    attributedPlaceholder_.reset();
    changed();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    // Keeps placeholder_ as the attributed placeholder's plain text (empty when cleared), so
    // sizeThatFits can measure it.
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->text() : std::string();
    changed();
}

void TextField::setFont(const gfx::Font& font) {
    font_ = font;
    changed();
}

void TextField::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    changed();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    changed();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    // The border inset changes the text rect, so layout is needed as well as a redraw.
    setNeedsLayout();
    changed();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    changed();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    // The old side view leaves the hierarchy before it is replaced; passing null just clears it.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

// Secure entry shows one bullet per character instead of the text.
std::string TextField::displayedText() const { return secure_ ? textFieldBullets(buffer_.text()) : buffer_.text(); }

std::string TextField::displayedPart(std::string_view part) const {
    return secure_ ? textFieldBullets(part) : std::string(part);
}

// ---- first responder

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::canResignFirstResponder() const {
    // With no delegate, or an expired one, resigning is allowed. The const_cast is there because
    // the delegate takes a non-const reference.
    auto d = delegate_.lock();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

bool TextField::becomeFirstResponder() {
    // A field that is already focused answers true without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Holds a strong reference, so the field stays alive while delegate calls run, even if one of
    // them drops the other references.
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // Focus moving here from another input keeps the keyboard up.
    Keyboard::FocusChange focusChange;
    return Responder::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    editing_ = true;
    // The caret goes to the end of the text, with an empty selection.
    buffer_.setSelectedRange({buffer_.length(), 0});
    setNeedsLayout();
    changed();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    base::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, this);
    // Checked again because a delegate, an action or an observer above may already have moved the
    // focus away.
    if (isFirstResponder()) Keyboard::shared().inputDidBegin(this);
}

void TextField::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    editing_ = false;
    // An unfinished composition stays in the text as ordinary characters; only its marking is
    // dropped.
    buffer_.setMarkedRange(std::nullopt);
    setNeedsLayout();
    changed();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    base::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, this);
    Keyboard::shared().inputDidEnd(this);
}

// ---- editing

bool TextField::textShouldChange(gfx::TextRange range, const std::string& replacement) {
    // A disabled field refuses every edit before the delegate is asked.
    if (!isEnabled()) return false;
    auto d = delegate_.lock();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textDidChange() {
    auto keep = weak_from_this().lock();
    changed();
    sendActionsForControlEvents(ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

void TextField::selectionDidChange() { changed(); }

bool TextField::returnKeyPressed() {
    auto keep = weak_from_this().lock();
    // Even when the delegate refuses, true is returned, so "\n" is consumed and never typed. With
    // no exit actions, the field stays focused.
    if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return true;
    // Recorded before sending, because the resign below depends on whether any action existed.
    const bool hasExitActions = hasActionsForControlEvents(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    // An action that moved the focus to the next field already ended this one.
    if (hasExitActions && isFirstResponder()) resignFirstResponder();
    return true;
}

void TextField::endTrackingWithTouch(const Touch* touch, const Event*) {
    // A touch that ends outside the bounds, for example one dragged off the field, does not focus
    // it.
    if (touch && bounds().contains(touch->locationInView(this))) becomeFirstResponder();
}

// ---- layout and drawing

bool TextField::showsSideView(const std::shared_ptr<View>& view, TextFieldViewMode mode) const {
    // Without a view, no mode shows anything.
    if (!view) return false;
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

gfx::Rect TextField::leftViewRectForBounds(const gfx::Rect& b) const {
    if (!leftView_) return {};
    const gfx::Size s = leftView_->bounds().size;
    // Keeps the view's own size at the left edge and centres it vertically; the right view mirrors
    // this at the right edge.
    return {b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

gfx::Rect TextField::rightViewRectForBounds(const gfx::Rect& b) const {
    if (!rightView_) return {};
    const gfx::Size s = rightView_->bounds().size;
    return {b.x() + b.width() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

gfx::Rect TextField::textRectForBounds(const gfx::Rect& b) const {
    const double inset = textFieldBorderInset(borderStyle_);
    double left = b.x() + inset, right = b.x() + b.width() - inset;
    // The text starts after the left view's right edge unless the border inset already leaves more
    // room. The width is clamped to 0 when the side views overlap.
    if (showsSideView(leftView_, leftViewMode_)) left = std::max(left, leftViewRectForBounds(b).origin.x + leftView_->bounds().width());
    if (showsSideView(rightView_, rightViewMode_)) right = std::min(right, rightViewRectForBounds(b).origin.x);
    return {left, b.y(), std::max(0.0, right - left), b.height()};
}

void TextField::layoutSubviews() {
    const gfx::Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!showsSideView(leftView_, leftViewMode_));
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    if (rightView_) {
        rightView_->setHidden(!showsSideView(rightView_, rightViewMode_));
        rightView_->setFrame(rightViewRectForBounds(b));
    }
}

gfx::Size TextField::sizeThatFits(const gfx::Size&) const {
    auto measurer = gfx::TextMeasurer::current();
    // Laying out reads no more than the start of a text (gfx::laidOutSource).
    const std::string shown = buffer_.length() > 0 ? displayedPart(gfx::laidOutSource(buffer_.text())) : placeholder_;
    const gfx::Size text = measurer->singleLineSize(shown, font_);
    const double inset = textFieldBorderInset(borderStyle_) * 2;
    // Height is one line plus the inset above and below; both sizes are rounded up to whole
    // points.
    double w = text.width + inset, h = measurer->lineHeight(font_) + inset;
    if (showsSideView(leftView_, leftViewMode_)) w += leftView_->bounds().width();
    if (showsSideView(rightView_, rightViewMode_)) w += rightView_->bounds().width();
    return {std::ceil(w), std::ceil(h)};
}

void TextField::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: context.drawBorder(b, 1, gfx::Color::black()); break;
    case TextBorderStyle::Bezel: context.drawBorder(b, 1, gfx::Color::gray()); break;
    case TextBorderStyle::RoundedRect:
        context.setFillColor(gfx::Color::white());
        context.fillPath(gfx::Path::roundedRect(b, 5));
        context.drawBorder(b, 0.5, gfx::Color::withWhite(0.8f), 5);
        break;
    }
    // While editing, editingRectForBounds is used, which subclasses may change.
    const gfx::Rect area = editing_ ? editingRectForBounds(b) : textRectForBounds(b);
    auto measurer = gfx::TextMeasurer::current();
    const double lineH = measurer->lineHeight(font_);
    // A strip one line high, centred vertically in the area; all text and the caret are drawn in
    // it.
    const gfx::Rect line{area.x(), area.y() + (area.height() - lineH) / 2, area.width(), lineH};
    gfx::TextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    style.maxLines = 1;

    // The placeholder shows only when the field is empty, and an attributed one wins over the
    // plain one. Drawing goes on afterwards, so an empty editing field still gets its caret.
    if (buffer_.length() == 0) {
        if (attributedPlaceholder_) {
            context.drawText(*attributedPlaceholder_, placeholderRectForBounds(line), 1);
        } else if (!placeholder_.empty()) {
            style.color = textFieldPlaceholderColor();
            context.drawText(placeholder_, placeholderRectForBounds(line), style);
        }
    }
    const std::string& text = buffer_.text();
    style.color = textColor_;
    // Measures the displayed form, so widths under secure entry are bullet widths.
    auto widthOf = [&](std::string_view part) {
        return part.empty() ? 0.0 : measurer->singleLineSize(displayedPart(part), font_).width;
    };
    // Clips to the line so a part wider than it is cut at the edges. It draws at a point and
    // ignores alignment and truncation.
    const auto drawPart = [&](const TextFieldPart& part, double x) {
        context.save();
        context.clipToRect(line);
        context.drawText(displayedPart(std::string_view(text).substr(part.begin, part.end - part.begin)),
                         gfx::Point{x, line.y()}, font_, textColor_);
        context.restore();
    };
    // Only the part of the text that can show is laid out, never the whole: a field holding
    // megabytes costs its width.
    if (!editing_) {
        // From the start; what does not fit is cut at the tail as the whole text would be.
        if (text.empty()) return;
        // When not editing, only the part from byte 0 until it is wider than the line is drawn,
        // with tail truncation.
        const TextFieldPart part = textFieldPartFrom(text, 0, true, line.width(), widthOf);
        context.drawText(displayedPart(std::string_view(text).substr(0, part.end)), line, style);
        return;
    }
    // The caret is the selection's start, turned into a byte offset by the buffer.
    const std::size_t caret = buffer_.byteOffset(buffer_.selectedRange().location);
    // `before` ends at the caret and `after` starts there; each stops once it is wider than the
    // line.
    const TextFieldPart before = textFieldPartFrom(text, caret, false, line.width(), widthOf);
    const TextFieldPart after = textFieldPartFrom(text, caret, true, line.width(), widthOf);
    // True only when both windows reached the text's ends, that is, for a short text.
    const bool whole = before.begin == 0 && after.end == text.size();
    const double wholeWidth = whole ? widthOf(text) : 0;
    double caretX = line.x();
    // With Center alignment, a width of 200 and text 80 wide, x = line.x + 60. drawText aligns the
    // text itself; x only places the caret, which sits before.width to its right.
    if (whole && wholeWidth <= line.width()) {
        // All of it fits: placed as the alignment says.
        double x = line.x();
        if (alignment_ == gfx::TextAlignment::Center) x += (line.width() - wholeWidth) / 2;
        if (alignment_ == gfx::TextAlignment::Right) x += line.width() - wholeWidth;
        if (!text.empty()) context.drawText(displayedPart(text), line, style);
        caretX = x + before.width;
    } else if (after.end == text.size() && after.width <= line.width()) {
        // While typing the end of a long text stays in sight, the caret with it.
        const TextFieldPart part{before.begin, after.end, widthOf(std::string_view(text).substr(before.begin))};
        // Covers the text from before.begin to the end, right-aligned. If the part is 250 wide in
        // a 200 line, x = line.x − 50 and the first 50 points are clipped. Otherwise the caret
        // stays at line.x.
        const double x = line.x() + line.width() - part.width;
        drawPart(part, x);
        caretX = x + before.width;
    } else {
        // A caret far from the end stands at the left edge, what follows it beside it.
        drawPart(after, line.x());
    }
    // The caret is the screen's, never part of a picture of the field.
    if (context.isDrawingToScreen()) {
        context.setFillColor(tintColor());
        // A 2-point bar in the tint colour, one line high, held inside the line's right edge.
        context.fillRect({std::min(caretX, line.x() + line.width()), line.y(), 2, lineH});
    }
}

}  // namespace ui
