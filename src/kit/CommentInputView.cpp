/*
 * Sets up the post-detail comment bar as a GrowingCommentBar pinned to the bottom of the whole
 * screen. It forwards the bar's send and height events to a weakly held delegate. superVC is
 * stored weakly and plays no part in placement.
 */
#include "kit/CommentInputView.h"

#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"

namespace {

GrowingCommentBar::Style commentInputViewStyle() {
    GrowingCommentBar::Style style;
    style.borderColor = gfx::Color::withWhite(0.667f, 0.4f);
    style.defaultHint = CommentInputView::kDefaultHint;
    return style;
}

// Example: on a 375×667 screen the frame is (0, 617, 375, 50).
gfx::Rect commentInputViewFrame() {
    const gfx::Size screen = ui::Device::screenSize();
    return gfx::Rect(0, screen.height - GrowingCommentBar::kBarHeight, screen.width, GrowingCommentBar::kBarHeight);
}

}  // namespace

CommentInputView::CommentInputView(const std::shared_ptr<ui::ViewController>& superVC)
    : GrowingCommentBar(commentInputViewFrame(), commentInputViewStyle()), superVC_(superVC) {}

void CommentInputView::sendMessage(ui::TextView& textView, const std::string& text) {
    // Skipped silently when the delegate has gone, like the height change below.
    if (auto d = delegate_.lock()) d->CommentInputViewSendMessage(textView, text);
}

void CommentInputView::changedFrameHeight(float frameHeight, float prevFrameHeight) {
    if (auto d = delegate_.lock()) d->CommentInputViewChangedFrameHeight(*this, frameHeight, prevFrameHeight);
}
