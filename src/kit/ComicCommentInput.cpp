/*
 * Sets up the comic reader's comment bar as a GrowingCommentBar with this screen's style and
 * frame. It passes the bar's send and height events on to a weakly held delegate. The height of
 * the given screen's view places the bar at its bottom.
 */
#include "kit/ComicCommentInput.h"

#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"

namespace {

GrowingCommentBar::Style comicCommentInputStyle() {
    GrowingCommentBar::Style style;
    style.borderColor = gfx::Color::withWhite(0.667f, 0.4f);
    style.defaultHint = ComicCommentInput::kDefaultHint;
    return style;
}

gfx::Rect comicCommentInputFrame(const std::shared_ptr<ui::ViewController>& superVC) {
    // With no screen given, the bar falls back to the bottom of the whole screen.
    const double viewHeight = superVC ? superVC->view()->frame().height() : ui::Device::screenSize().height;
    return gfx::Rect(0, viewHeight - GrowingCommentBar::kBarHeight, ui::Device::screenSize().width,
                     GrowingCommentBar::kBarHeight);
}

}  // namespace

ComicCommentInput::ComicCommentInput(const std::shared_ptr<ui::ViewController>& superVC)
    : GrowingCommentBar(comicCommentInputFrame(superVC), comicCommentInputStyle()), superVC_(superVC) {}

void ComicCommentInput::sendMessage(ui::TextView& textView, const std::string& text) {
    // If the delegate has gone, sending does nothing here, and neither do height changes below.
    if (auto d = delegate_.lock()) d->CommentInputViewSendMessage(textView, text);
}

void ComicCommentInput::changedFrameHeight(float frameHeight, float prevFrameHeight) {
    if (auto d = delegate_.lock()) d->CommentInputViewChangedFrameHeight(*this, frameHeight, prevFrameHeight);
}
