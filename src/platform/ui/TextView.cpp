/*
 * Implements a scrolling multi-line text view. A text buffer holds the text, the selection and a
 * version number. Two cached styled strings, shown_ and measured_, are rebuilt only when that
 * version changes or the look is restyled. Changes to text, look or editing state go through
 * changed(), which recomputes the content height from the measured text and asks for a redraw.
 * Editing follows the responder calls: the delegate is asked first, then editing_ is set, the
 * delegate and notification observers are told, and keyboard input starts; edits are vetted by
 * textShouldChange and reported by textDidChange.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"

namespace ui {

TextView::TextView(const gfx::Rect& frame) : ScrollView(frame) {
    setBackgroundColor(gfx::Color::white());
    // Sizes the content at once, so a new, empty view is already one line tall plus its insets.
    updateContentSize();
}

// Lets the keyboard drop this input before the view's members are gone.
TextView::~TextView() { Keyboard::shared().inputDestroyed(this); }

// Every change of text, look or inset goes through here: the content height is recomputed first,
// so the redraw that follows uses the new content size.
void TextView::changed() {
    updateContentSize();
    setNeedsDisplay();
    markDisplayChanged();
}

void TextView::setText(std::string_view text) {
    // Bypasses textShouldChange and textDidChange, so no delegate question, change callback,
    // notification or scroll-to-caret happens.
    buffer_.setText(text);
    changed();
}

void TextView::replaceTextQuietly(gfx::TextRange range, std::string_view text) {
    buffer_.replace(range, text);
    changed();
}

void TextView::setFont(const gfx::Font& font) {
    font_ = font;
    // The caches are checked only against the buffer's version, which a new font does not change.
    // Without this reset the old font would stay in shown_ and measured_. The same holds for color
    // and alignment below.
    restyled();
    changed();
}

void TextView::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    restyled();
    changed();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    restyled();
    changed();
}

void TextView::setPlaceholder(std::string_view text) {
    // The placeholder is not cached; draw styles it anew each time, so no restyled() is needed
    // here or for its color.
    placeholder_ = gfx::AttributedString(text).text();
    changed();
}

void TextView::setPlaceholderColor(const gfx::Color& color) {
    placeholderColor_ = color;
    changed();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // Turning editing off while this view has focus ends editing, which runs
    // didResignFirstResponder and its delegate and notification calls.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const gfx::Insets& insets) {
    containerInset_ = insets;
    changed();
}

// The delegate shares the scroll view's slot. textViewDelegate() downcasts it, so a plain
// ScrollViewDelegate reads as no text delegate, and every "should" question is then answered yes.
void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) { ScrollView::setDelegate(std::move(delegate)); }

std::shared_ptr<TextViewDelegate> TextView::textViewDelegate() const {
    return std::dynamic_pointer_cast<TextViewDelegate>(delegate());
}

// ---- measuring

gfx::AttributedString TextView::styled(std::string_view text) const {
    // Word wrapping is always set; the alignment comes from the view, and the font and color from
    // its fields.
    gfx::AttributedString s(text, font_, textColor_);
    gfx::ParagraphStyle style;
    style.alignment = alignment_;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    s.setParagraphStyle(style);
    return s;
}

double TextView::textWidth(double boundsWidth) const {
    // Example: bounds 320 wide, insets left 10 and right 10 give 300 - 2 * kLineFragmentPadding.
    // Bounds narrower than the insets and padding give 0, never a negative width.
    return std::max(0.0, boundsWidth - containerInset_.left - containerInset_.right - 2 * gfx::kLineFragmentPadding);
}

void TextView::restyled() {
    // Both caches go together, because measured_ is built from shown_.
    shown_.reset();
    measured_.reset();
}

const gfx::AttributedString& TextView::shownText() const {
    // A cache hit needs both a built string and an unchanged buffer version. The first call always
    // rebuilds, because shown_ starts empty.
    if (shown_ && shownVersion_ == buffer_.version()) return *shown_;
    shown_ = styled(gfx::laidOutSource(buffer_.text()));
    // measured_ was derived from the old shown text, so it must be rebuilt from the new one.
    measured_.reset();
    shownVersion_ = buffer_.version();
    return *shown_;
}

const gfx::AttributedString& TextView::measuredText() const {
    const gfx::AttributedString& shown = shownText();
    // An empty text view is still one line tall, as is the line after a final line break.
    const std::string& text = buffer_.text();
    // The shown text is returned as is when it is shorter than the buffer (only a part was laid
    // out), or when the text is non-empty and does not end in a line break.
    if (shown.text().size() < text.size() || !(text.empty() || text.back() == '\n')) return shown;
    // Example: "ab\n" is measured as "ab\nx" and "" as "x", so the empty last line, or the empty
    // view, counts one line of height.
    if (!measured_) measured_ = styled(shown.text() + "x");
    return *measured_;
}

double TextView::textHeight() const {
    auto measurer = gfx::TextMeasurer::current();
    const double h = measurer->measure(measuredText(), gfx::TextContainer{textWidth(bounds().width()), 0}).size.height;
    // The small epsilon stops floating noise from adding a point: 40.0000000001 + 8 + 8 rounds up
    // to 56, not 57.
    return std::ceil(h + containerInset_.top + containerInset_.bottom - 1e-9);
}

gfx::Rect TextView::caretRect() const {
    auto measurer = gfx::TextMeasurer::current();
    const double w = textWidth(bounds().width());
    // Where the drawn text has it: wrapped and aligned as the text is.
    const gfx::Rect at = measurer->caretRect(shownText(), gfx::TextContainer{w, 0}, buffer_.selectedRange().location);
    // A zero-height caret rect from the measurer falls back to the font's line height, so the
    // caret stays visible.
    const double lineH = at.height() > 0 ? at.height() : measurer->lineHeight(font_);
    // x is clamped into [0, w], so a caret after trailing spaces or a wide line never leaves the
    // text column. Insets and padding turn text coordinates into content coordinates.
    return {containerInset_.left + gfx::kLineFragmentPadding + std::clamp(at.x(), 0.0, w), containerInset_.top + at.y(), 2,
            lineH};
}

std::size_t TextView::closestPositionToPoint(gfx::Point point) const {
    // Undoes the offsets caretRect adds, so the measurer gets a point in text coordinates.
    const gfx::Point inText{point.x - containerInset_.left - gfx::kLineFragmentPadding, point.y - containerInset_.top};
    const gfx::AttributedString& shown = shownText();
    const std::size_t at = gfx::TextMeasurer::current()->caretIndexAtPoint(
        shown, gfx::TextContainer{textWidth(bounds().width()), 0}, inText);
    // Past the cut is the text's end.
    if (shown.text().size() < buffer_.text().size() && at >= shown.length()) return buffer_.length();
    return at;
}

void TextView::scrollRangeToVisible(gfx::TextRange range) {
    // Moves the selection to the range's end, reuses caretRect to find that spot, then restores
    // the selection, so the caller's selection is left as it was.
    const gfx::TextRange keep = buffer_.selectedRange();
    buffer_.setSelectedRange({range.location + range.length, 0});
    gfx::Rect caret = caretRect();
    buffer_.setSelectedRange(keep);
    // Stretching the rect by the bottom inset brings the padding under the last line into view
    // along with it.
    caret.size.height += containerInset_.bottom;
    scrollRectToVisible(caret, false);
}

void TextView::updateContentSize() { setContentSize({bounds().width(), textHeight()}); }

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A new width rewraps the text, so the content height is recomputed after the base layout.
    updateContentSize();
}

gfx::Size TextView::sizeThatFits(const gfx::Size& size) const {
    // A zero or negative proposed width means "as wide as now". The height is rounded the same way
    // as in textHeight.
    const double width = size.width > 0 ? size.width : bounds().width();
    auto measurer = gfx::TextMeasurer::current();
    const double h = measurer->measure(measuredText(), gfx::TextContainer{textWidth(width), 0}).size.height;
    return {width, std::ceil(h + containerInset_.top + containerInset_.bottom - 1e-9)};
}

// ---- first responder

bool TextView::canBecomeFirstResponder() const { return editable_; }

bool TextView::canResignFirstResponder() const {
    auto d = textViewDelegate();
    // With no text delegate, resigning is always allowed. const_cast is needed because the
    // delegate takes a non-const view.
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Keeps this view alive in case the delegate releases it during the call below.
    auto keep = weak_from_this().lock();
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    // The focus change object lives across the base call and ends when the function returns.
    Keyboard::FocusChange focusChange;
    return Responder::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    // editing_ is set before changed(), so the redraw already draws the caret.
    editing_ = true;
    changed();
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, this);
    // Delegate or observers may have resigned focus meanwhile, so keyboard input starts only if
    // this view still has it.
    if (isFirstResponder()) Keyboard::shared().inputDidBegin(this);
}

void TextView::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    editing_ = false;
    // An unfinished composition is dropped when focus leaves.
    buffer_.setMarkedRange(std::nullopt);
    changed();
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, this);
    Keyboard::shared().inputDidEnd(this);
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event) {
    // An editable view swallows its touches so the scroll view does not act on them; a read-only
    // one scrolls normally.
    if (!editable_) ScrollView::touchesBegan(touches, event);
}

void TextView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!editable_) ScrollView::touchesMoved(touches, event);
}

void TextView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!editable_) ScrollView::touchesCancelled(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    // Only a touch that lifts inside the bounds counts as a tap; a finger that slid out is passed
    // on to the scroll view.
    if (editable_ && !touches.empty() && bounds().contains(touches.front()->locationInView(this))) {
        const gfx::Point at = touches.front()->locationInView(this);
        auto keep = weak_from_this().lock();
        // The caret goes where the tap was, in the text as it stands once editing began.
        if (becomeFirstResponder()) setSelectedRange({closestPositionToPoint(at), 0});
        return;
    }
    ScrollView::touchesEnded(touches, event);
}

bool TextView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // Recognizers on this view, with no view, or any recognizer at all when the view is read-only,
    // proceed.
    if (!editable_ || recognizer.view() == this || !recognizer.view()) return true;
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    if (!tap || tap->numberOfTapsRequired != 1 || tap->numberOfTouchesRequired != 1) return true;
    // Only a single-tap, single-finger tap recognizer on an ancestor is held back, so it cannot
    // take the tap that places the caret. Other recognizers, such as double taps or pans, and
    // those on unrelated views, proceed.
    return !isDescendantOfView(recognizer.view());
}

// ---- editing

bool TextView::textShouldChange(gfx::TextRange range, const std::string& replacement) {
    // A read-only view refuses every edit, whatever the delegate would say.
    if (!editable_) return false;
    auto d = textViewDelegate();
    return !d || d->shouldChangeTextInRange(*this, range, replacement);
}

void TextView::textDidChange() {
    auto keep = weak_from_this().lock();
    changed();
    // After each edit the caret's position is scrolled into view before the delegate and observers
    // hear of it.
    scrollRangeToVisible(buffer_.selectedRange());
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

void TextView::selectionDidChange() {
    // Redraws for the new caret place; unlike a text change, the selection change does not scroll.
    changed();
    if (auto d = textViewDelegate()) d->textViewDidChangeSelection(*this);
}

// ---- drawing

void TextView::draw(gfx::Context& context, const gfx::Rect& rect) {
    const double w = textWidth(bounds().width());
    const double x = containerInset_.left + gfx::kLineFragmentPadding;
    const double y = containerInset_.top;
    // The drawing height is the content height without the insets, floored at 0 before the one
    // point is added.
    const double h = std::max(0.0, contentSize().height - containerInset_.top - containerInset_.bottom) + 1;
    if (buffer_.length() == 0 && !placeholder_.empty()) {
        gfx::AttributedString p = styled(placeholder_);
        p.setColor(placeholderColor_);
        // The placeholder rect is at least as tall as the view, so a short content size does not
        // clip the placeholder.
        context.drawText(p, {x, y, w, std::max(h, bounds().height())});
    } else if (buffer_.length() > 0) {
        // From the first line that shows: a long text being edited is laid out from there, not
        // from its start, at every keystroke.
        const gfx::AttributedString& shown = shownText();
        const auto from =
            gfx::TextMeasurer::current()->lineStartAbove(shown, gfx::TextContainer{w, 0}, rect.minY() - y);
        // When the visible rect starts within the first line, the whole shown text is drawn from
        // its top.
        if (from.byte == 0) {
            context.drawText(shown, {x, y, w, h});
        } else {
            gfx::AttributedString storage;
            bool cut = false;
            const gfx::AttributedString& part = gfx::laidOutPart(shown, storage, cut);
            // From the byte where the first visible line starts, the rest of the laid-out part is
            // drawn, shifted down by that line's top so it lands where full layout would put it.
            context.drawText(part.slice(from.byte, part.text().size()), {x, y + from.top, w, h - from.top});
        }
    }
    // The caret is the screen's, never part of a picture of the text.
    if (editing_ && context.isDrawingToScreen()) {
        // The caret takes the inherited tint color and the rect from caretRect, in the same
        // coordinates as the text.
        context.setFillColor(tintColor());
        context.fillRect(caretRect());
    }
}

}  // namespace ui
