/*
 * Sizes a bottom comment bar by whole text rows. Text view events come through an owned forwarder.
 * Each change runs the member's hook, toggles the placeholder and measures the text at most five
 * rows deep. It then turns that height into rows and, only when the capped count differs from the
 * last one, animates the new frame and reports its height. The return key hands the trimmed text
 * to the send hook instead of inserting a newline.
 */
#include "kit/GrowingCommentBar.h"

#include <algorithm>
#include <cmath>

#include "kit/Helper.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

namespace {

// What a console line shows of the typed text: an excerpt, and its length when it is longer.
std::string growingBarLogText(const std::string& text) {
    std::string shown = base::textExcerpt(text);
    if (text.size() > base::kLogExcerptBytes) shown += " (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

}  // namespace

// The text view holds its delegate weakly and the bar cannot hand out a pointer to itself
// while it is being made: this object, owned by the bar, passes the calls on.
class GrowingCommentBar::TextForwarder : public ui::TextViewDelegate {
public:
    explicit TextForwarder(GrowingCommentBar* owner) : owner_(owner) {}
    void textViewDidBeginEditing(ui::TextView& t) override { owner_->textViewDidBeginEditing(t); }
    void textViewDidChange(ui::TextView& t) override { owner_->textViewDidChange(t); }
    void textViewDidEndEditing(ui::TextView& t) override { owner_->textViewDidEndEditing(t); }
    bool shouldChangeTextInRange(ui::TextView& t, gfx::TextRange range, const std::string& replacement) override {
        return owner_->shouldChangeTextInRange(t, range, replacement);
    }

private:
    GrowingCommentBar* owner_;  // owns this forwarder
};

GrowingCommentBar::GrowingCommentBar(const gfx::Rect& frame, Style style) : ui::View(frame), style_(std::move(style)) {
    const double S = frame.width();
    setBackgroundColor(gfx::Color::withWhite(0.86f));

    // At the 50 pt bar height the text view is 34 pt tall, inset 10 pt at the sides and 8 pt at
    // the top and bottom.
    textView_ = std::make_shared<ui::TextView>(gfx::Rect(10, 8, S - 20, kBarHeight - 16));
    textView_->layer()->setCornerRadius(4);
    textView_->layer()->setMasksToBounds(true);
    textView_->layer()->setBorderWidth(1);
    textView_->layer()->setBorderColor(style_.borderColor);
    textView_->setFont(gfx::Font::system(kFontSize));
    textView_->setReturnKeyType(ui::ReturnKeyType::Send);
    textView_->setScrollsToTop(false);
    // Kept in forwarder_ so it lives as long as the bar; a local alone would leave the text view's
    // weak delegate pointer empty.
    forwarder_ = std::make_shared<TextForwarder>(this);
    textView_->setDelegate(forwarder_);
    addSubview(textView_);

    placeHold_ = std::make_shared<ui::Label>(gfx::Rect(4, 2, 200, 30));
    placeHold_->setFont(gfx::Font::system(kFontSize));
    placeHold_->setTextColor(gfx::Color::lightGray().withAlpha(0.8f));
    placeHold_->setText(style_.defaultHint);
    textView_->addSubview(placeHold_);

    // One row's height, measured from a one-word sample at the text view's width; getRowCount
    // divides by it and measureRowsHeight caps at five times it.
    singleRowHeight_ = measureHeight("single");
    prevRowCount_ = 1;
    prevFrameHeight_ = kBarHeight;
}

GrowingCommentBar::~GrowingCommentBar() = default;

float GrowingCommentBar::measureHeight(const std::string& text) const {
    const gfx::Rect r = Helper::getTextOfMultiLineSize(text, textView_->font().name(), measuringFontSize(),
                                                         textView_->frame().width() - 10);
    return static_cast<float>(r.height());
}

float GrowingCommentBar::measureRowsHeight(const std::string& text) const {
    // Measured as getTextOfMultiLineSize does, down to the fifth row only: the bar is no taller
    // past it, so a long paste costs the bar five rows, not its whole text.
    gfx::AttributedString styled(gfx::laidOutSource(text), gfx::Font::named(textView_->font().name(), measuringFontSize()));
    gfx::ParagraphStyle style;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    styled.setParagraphStyle(style);
    // If one row measures 18 pt, the cap is 90 pt, and any longer text yields five rows.
    const double maxHeight = static_cast<double>(singleRowHeight_) * static_cast<double>(kMaxRows);
    const gfx::TextContainer container{textView_->frame().width() - 10, 0};
    return static_cast<float>(gfx::TextMeasurer::current()->measureWithin(styled, container, maxHeight).size.height);
}

void GrowingCommentBar::setHintText(const std::string& text) { placeHold_->setText(text); }

void GrowingCommentBar::setDefaultHintText() { placeHold_->setText(style_.defaultHint); }

void GrowingCommentBar::clearTextContent() {
    textView_->setText("");
    textViewDidChange(*textView_);
    placeHold_->setHidden(false);
}

std::string GrowingCommentBar::getInputText() const { return textView_->text(); }

void GrowingCommentBar::hideKeyboard() { textView_->resignFirstResponder(); }

void GrowingCommentBar::showKeyboard() { textView_->becomeFirstResponder(); }

void GrowingCommentBar::applyPlaceholderRule() { placeHold_->setHidden(!textView_->text().empty()); }

void GrowingCommentBar::textViewDidBeginEditing(ui::TextView& textView) {
    applyPlaceholderRule();
    base::Log::line("textViewDidBeginEditing: " + growingBarLogText(textView.text()));
}

void GrowingCommentBar::textViewDidEndEditing(ui::TextView& textView) {
    applyPlaceholderRule();
    base::Log::line("textViewDidEndEditing: " + growingBarLogText(textView.text()));
}

int64_t GrowingCommentBar::getRowCount(float height) const {
    // Without a usable row height, or with a non-finite height, any positive height (even
    // infinity) counts as one row and anything else, NaN included, counts as none.
    if (!(singleRowHeight_ > 0) || !std::isfinite(height)) return height > 0 ? 1 : 0;
    const float rows = std::ceil(height / singleRowHeight_);
    // Clamped before the cast so huge or negative quotients stay in range; for example, 40 pt over
    // 18 pt rows gives ceil(2.22) = 3.
    return static_cast<int64_t>(std::clamp(rows, -1.0f, 1.0e6f));
}

void GrowingCommentBar::textViewDidChange(ui::TextView& textView) {
    // Keeps the bar alive to the end of the call in case a member hook drops its last owner.
    auto keep = weak_from_this().lock();
    willApplyChangeRule(textView);
    applyPlaceholderRule();
    const float h = measureRowsHeight(textView.text());
    if (style_.logsChange) base::Log::linef("textViewDidChange: %f", static_cast<double>(h));
    const int64_t rows = getRowCount(h);
    // Zero rows, as from a zero measured height, leaves the height unchanged.
    if (rows < 1) return;
    const int64_t target = std::min(rows, kMaxRows);
    if (target == prevRowCount_) return;
    const gfx::Rect f = frame();
    // Passes the uncapped rows; the step is taken from prevRowCount_, which is why that field is
    // updated only afterwards.
    frameChangeAnimation(static_cast<float>(f.y()), static_cast<float>(f.height()),
                         static_cast<float>(textView_->frame().height()), rows);
    prevRowCount_ = target;
}

void GrowingCommentBar::frameChangeAnimation(float originY, float frameHeight, float textViewHeight, int64_t rowCount) {
    const double S = ui::Device::screenSize().width;
    // Example: going from 1 row to 3 gives d = 36, so the bar rises 36 pt and grows from 50 to 86
    // pt; going from 5 rows to 2 gives d = −54, and the bar shrinks from 122 to 68 pt.
    const float d = static_cast<float>(std::min(rowCount, kMaxRows) - prevRowCount_) * kRowStep;
    ui::View::beginAnimations("ViewFrameChange");
    ui::View::setAnimationDuration(0.3);
    // The bar is laid out at x 0 across the full screen width, not its own earlier width; moving
    // the origin up by d keeps its bottom edge fixed.
    setFrame(gfx::Rect(0, originY - d, S, frameHeight + d));
    textView_->setFrame(gfx::Rect(10, 8, S - 20, textViewHeight + d));
    ui::View::commitAnimations();
    const float newHeight = frameHeight + d;
    changedFrameHeight(newHeight, prevFrameHeight_);
    prevFrameHeight_ = newHeight;
    // Scrolls to the end of the text so the last line stays in view after resizing.
    textView_->scrollRangeToVisible({base::utf16Length(textView_->text()), 0});
}

bool GrowingCommentBar::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange, const std::string& replacement) {
    // Only a lone newline replacement counts as the return key; a pasted text that contains
    // newlines passes through unchanged.
    if (replacement != "\n") return true;
    auto keep = weak_from_this().lock();
    if (style_.resignsOnReturn) textView.resignFirstResponder();
    sendMessage(textView, base::trimWhitespace(textView.text()));
    return false;
}
