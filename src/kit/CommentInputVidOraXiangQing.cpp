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
    if (textView.textLength() > limit) textView.setText(base::prefixUtf16(textView.text(), limit));
}

bool CommentInputVidOraXiangQing::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range,
                                                          const std::string& replacement) {
    if (applyingCut_) return true;  // the cut edit itself (a kept "\n" is text, not the send key)
    if (replacement == "\n") return GrowingCommentBar::shouldChangeTextInRange(textView, range, replacement);
    const auto limit = static_cast<size_t>(std::max<int64_t>(0, maxTextLength()));
    const size_t length = textView.textLength();
    // Counted as far as the limit and a little more: past it the count makes no difference.
    const size_t added =
        base::utf16Length(std::string_view(replacement).substr(0, base::utf16ToUtf8Offset(replacement, limit + 2)));
    // An input method's composition is cut once it stands in the text, as it comes.
    if (length - std::min(range.length, length) + added <= limit || textView.markedTextRange()) return true;
    // The edited text's first `limit` units, from where the edit (or the cut) starts: the same
    // text as cutting the edited whole, never reading more than the limit of it.
    const std::string head = base::prefixUtf16(textView.textInRange({0, std::min(range.location, limit)}), limit);
    const size_t from = base::utf16Length(head);
    std::string kept;
    if (from == range.location) {
        kept = base::prefixUtf16(replacement, limit - from);
        const size_t keptUnits = base::utf16Length(kept);
        if (keptUnits == added && from + keptUnits < limit) {
            const size_t room = limit - from - keptUnits;
            kept += base::prefixUtf16(textView.textInRange({range.location + range.length, room}), room);
        }
    }
    auto keep = weak_from_this().lock();
    applyingCut_ = true;
    textView.setSelectedRange({from, length - from});
    if (kept.empty()) {
        if (from < length) textView.deleteBackward();
    } else {
        textView.insertText(kept);
    }
    applyingCut_ = false;
    return false;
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
