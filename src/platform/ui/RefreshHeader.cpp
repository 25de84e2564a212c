/*
 * Drives the pull-down strip above a scroll view's content. The constructor sets the three state
 * titles and adds a centred time label under the state text. follow runs with the scroll view: it
 * pins the strip just above the content, switches between Idle and Pulling by how far the content
 * is pulled, and starts refreshing once a Pulling header is no longer pulled. refreshingStarted
 * adds the strip's height to the top inset and scrolls it into view; refreshingEnded removes that
 * inset and stamps the local time on the label.
 */
#include "platform/ui/RefreshHeader.h"

#include <algorithm>
#include <ctime>

#include "platform/base/Clock.h"
#include "platform/base/Strings.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

RefreshHeader::RefreshHeader(RefreshingBlock block) : RefreshControl(std::move(block), kHeight) {
    setTitle("下拉可以刷新", RefreshState::Idle);
    setTitle("松开立即刷新", RefreshState::Pulling);
    setTitle("正在刷新数据中...", RefreshState::Refreshing);
    timeLabel_ = std::make_shared<Label>();
    timeLabel_->setFont(gfx::Font::boldSystem(14));
    timeLabel_->setTextColor(gfx::Color::fromRGB255(90, 90, 90));
    timeLabel_->setTextAlignment(gfx::TextAlignment::Center);
    timeLabel_->setBackgroundColor(gfx::Color::clear());
    timeLabel_->setText("最后更新：无记录");
    addSubview(timeLabel_);
    setShowsArrow(true, true);
}

RefreshHeader::~RefreshHeader() = default;

// Returns the width of the widest visible text, which the caller can use to place the arrow and
// spinner beside it.
double RefreshHeader::layoutTexts() {
    const gfx::Rect b = bounds();
    // With no time label, the base class lays out the state text alone.
    if (timeLabel_->isHidden()) return RefreshControl::layoutTexts();
    // State on the upper half, time on the lower one.
    stateLabel()->setFrame(gfx::Rect(0, 0, b.width(), b.height() / 2));
    timeLabel_->setFrame(gfx::Rect(0, b.height() / 2, b.width(), b.height() / 2));
    // The state text counts only when it is shown and non-empty; otherwise the time label's width
    // alone is used.
    double w = timeLabel_->sizeThatFits({0, 0}).width;
    if (!stateLabel()->isHidden() && !stateLabel()->text().empty()) w = std::max(w, stateLabel()->sizeThatFits({0, 0}).width);
    return w;
}

void RefreshHeader::follow(ScrollView& sv) {
    // Reset on every call, so the strip keeps the scroll view's width and sits exactly one height
    // above the content.
    setFrame(gfx::Rect(0, -kHeight, sv.bounds().width(), kHeight));
    dragJustEnded(sv);
    if (isRefreshing() || isHidden()) return;
    // How far the content is pulled below its resting place.
    const double restingTop = sv.contentInset().top - addedTop();
    // For example, with a top inset of 64, nothing added and an offset of -130: restingTop is 64
    // and pulled is 66, which is past 54, so Idle turns into Pulling.
    const double pulled = -(sv.contentOffset().y + restingTop);
    if (isPulled(sv)) {
        if (state() == RefreshState::Idle && pulled > kHeight) {
            setState(RefreshState::Pulling);
        } else if (state() == RefreshState::Pulling && pulled <= kHeight) {
            setState(RefreshState::Idle);
        }
    } else if (state() == RefreshState::Pulling) {
        beginRefreshing();
    }
}

void RefreshHeader::refreshingStarted(ScrollView& sv) {
    // Only the top inset changes; whatever a footer added at the bottom is kept.
    setAddedInsets(sv, kHeight, addedBottom());
    // The strip comes into view above the content, wherever the list was.
    sv.setContentOffset({sv.contentOffset().x, -sv.contentInset().top}, true);
}

void RefreshHeader::refreshingEnded(ScrollView& sv) {
    setAddedInsets(sv, 0, addedBottom());
    settleOffset(sv);
    // The wall clock is turned into local hours and minutes; %02d pads them, so 9:05 shows as
    // 09:05.
    const std::time_t t = static_cast<std::time_t>(base::Clock::shared().wallNow());
    std::tm local{};
    localtime_r(&t, &local);
    timeLabel_->setText(base::stringf("最后更新：今天 %02d:%02d", local.tm_hour, local.tm_min));
    // The new text can change the widest text width that layoutTexts returns.
    setNeedsLayout();
}

}  // namespace ui
