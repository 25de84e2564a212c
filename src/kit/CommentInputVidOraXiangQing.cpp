#include "kit/CommentInputVidOraXiangQing.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/Device.h"

namespace {

GrowingCommentBar::Style xiangQingStyle() {
    GrowingCommentBar::Style style;
    style.borderColor = gfx::Color(169 / 255.0f, 169 / 255.0f, 169 / 255.0f, 0.4f);
    style.defaultHint = CommentInputVidOraXiangQing::kDefaultHint;
    style.logsChange = false;
    style.resignsOnReturn = false;
    return style;
}

}  // namespace

CommentInputVidOraXiangQing::CommentInputVidOraXiangQing(const gfx::Point& origin)
    : GrowingCommentBar(gfx::Rect(origin.x, origin.y, ui::Device::screenSize().width, kBarHeight), xiangQingStyle()) {}

int64_t CommentInputVidOraXiangQing::maxTextLength() {
    if (maxTextLength_ == 0) maxTextLength_ = kDefaultMaxTextLength;
    return maxTextLength_;
}

void CommentInputVidOraXiangQing::willApplyChangeRule(ui::TextView& textView) {
    const auto limit = static_cast<size_t>(std::max<int64_t>(0, maxTextLength()));
    // The cut never splits a character: a pair of UTF-16 units across the limit goes whole,
    // so no lone surrogate is ever sent.
    if (base::utf16Length(textView.text()) > limit) textView.setText(base::prefixUtf16(textView.text(), limit));
}

double CommentInputVidOraXiangQing::measuringFontSize() const { return textView().font().size(); }

void CommentInputVidOraXiangQing::sendMessage(ui::TextView& textView, const std::string& text) {
    auto keep = delegate_.lock();
    if (auto* answer = dynamic_cast<CommentInputVidOraXiangQingSendMessage*>(keep.get())) {
        answer->commentInputViewSendMessage(textView, text);
    }
}

void CommentInputVidOraXiangQing::changedFrameHeight(float frameHeight, float prevFrameHeight) {
    auto keep = delegate_.lock();
    if (auto* answer = dynamic_cast<CommentInputVidOraXiangQingChangedFrameHeight*>(keep.get())) {
        answer->commentInputViewChangedFrameHeight(*this, frameHeight, prevFrameHeight);
    }
}
