/*
 * Builds a description input: a text view filling the frame except a 22-point strip at the bottom,
 * a placeholder label laid inside the text view, and a theme label in that strip. Use
 * initWithFrame rather than the bare constructor, since only it makes the box the text view's
 * delegate. Through that delegate the callbacks keep the placeholder in step with the text and
 * turn a typed line break into closing the keyboard.
 */
#include "publish/CameraDescriptionTextView.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "publish/PublishKit.h"

std::shared_ptr<CameraDescriptionTextView> CameraDescriptionTextView::initWithFrame(const gfx::Rect& frame) {
    auto box = std::make_shared<CameraDescriptionTextView>(frame);
    // The delegate can only be set after make_shared, when a shared pointer to the box exists; a
    // box built by the constructor alone gets no callbacks, so its placeholder is never updated.
    box->textViewInput->setDelegate(box);
    return box;
}

CameraDescriptionTextView::CameraDescriptionTextView(const gfx::Rect& frame) : ui::View(frame), viewFrame(frame) {
    const double w = frame.width(), h = frame.height();
    textViewInput = std::make_shared<ui::TextView>(gfx::Rect(0, 0, w, h - 22));
    textViewInput->setFont(gfx::Font::system(15));
    textViewInput->setReturnKeyType(ui::ReturnKeyType::Done);
    textViewInput->setScrollsToTop(false);
    addSubview(textViewInput);

    placeHold = std::make_shared<ui::Label>(gfx::Rect(4, 2, w - 8, 30));
    placeHold->setFont(gfx::Font::system(15));
    placeHold->setTextColor(gfx::Color::lightGray().withAlpha(0.8f));
    placeHold->setText("给你的作品来个描述吧~");
    textViewInput->addSubview(placeHold);

    themeLabel = std::make_shared<ui::Label>(gfx::Rect(4, h - 20, w - 8, 22));
    themeLabel->setFont(gfx::Font::system(15));
    themeLabel->setTextAlignment(gfx::TextAlignment::Right);
    themeLabel->setTextColor(gfx::Color::fromRGB255(245, 123, 110));
    addSubview(themeLabel);
}

void CameraDescriptionTextView::setThemeName(const std::string& name) {
    themeLabel->setText("#" + name + "#");
}

std::string CameraDescriptionTextView::getDescriptionContent() const {
    return publish::trimmedDescription(textViewInput->text());
}

void CameraDescriptionTextView::updatePlaceholder() {
    placeHold->setHidden(!textViewInput->text().empty());
}

void CameraDescriptionTextView::textViewDidBeginEditing(ui::TextView&) {
    updatePlaceholder();
}

void CameraDescriptionTextView::textViewDidEndEditing(ui::TextView&) {
    updatePlaceholder();
}

void CameraDescriptionTextView::textViewDidChange(ui::TextView&) {
    updatePlaceholder();
}

bool CameraDescriptionTextView::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange, const std::string& replacement) {
    // Only a replacement that is exactly one line break is refused; pasted text that contains line
    // breaks passes.
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}
