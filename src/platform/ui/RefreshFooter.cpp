#include "platform/ui/RefreshFooter.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

RefreshFooter::~RefreshFooter() = default;

// ---- back footer

RefreshBackFooter::RefreshBackFooter(RefreshingBlock block) : RefreshFooter(std::move(block), kHeight) {
    setTitle("上拉可以加载更多", RefreshState::Idle);
    setTitle("松开立即加载更多", RefreshState::Pulling);
    setTitle("正在加载更多的数据...", RefreshState::Refreshing);
    setShowsArrow(true, false);
}

RefreshBackFooter::~RefreshBackFooter() = default;

double RefreshBackFooter::overflow(const ScrollView& sv) const {
    const gfx::Insets in = sv.contentInset();
    const double visible = sv.bounds().height() - in.top - (in.bottom - addedBottom());
    return sv.contentSize().height - visible;
}

void RefreshBackFooter::follow(ScrollView& sv) {
    const gfx::Insets in = sv.contentInset();
    const double visible = sv.bounds().height() - in.top - (in.bottom - addedBottom());
    // Right under the last row, or at the bottom of the view when the rows do not fill it.
    setFrame(gfx::Rect(0, std::max(sv.contentSize().height, visible), sv.bounds().width(), kHeight));
    dragJustEnded(sv);
    const double over = overflow(sv);
    // The offset at which the strip starts to show, and the one that arms it.
    const double showsAt = over > 0 ? over - in.top : -in.top;
    const double armsAt = showsAt + kHeight;
    const double y = sv.contentOffset().y;
    // At rest the strip lies in the bottom inset, under a translucent bar where its text would
    // show through: it is drawn only while pulled into view or refreshing.
    setAlpha(isRefreshing() || y > showsAt + 1e-9 ? 1 : 0);
    if (isRefreshing() || isHidden()) return;
    if (isPulled(sv)) {
        if (state() == RefreshState::Idle && y > armsAt) {
            setState(RefreshState::Pulling);
        } else if (state() == RefreshState::Pulling && y <= armsAt) {
            setState(RefreshState::Idle);
        }
    } else if (state() == RefreshState::Pulling) {
        beginRefreshing();
    }
}

void RefreshBackFooter::refreshingStarted(ScrollView& sv) {
    const double over = overflow(sv);
    // Room for the strip, plus the gap when the rows do not fill the view.
    const double add = kHeight + (over < 0 ? -over : 0);
    setAddedInsets(sv, addedTop(), add);
    const double showsAt = over > 0 ? over - sv.contentInset().top : -sv.contentInset().top;
    sv.setContentOffset({sv.contentOffset().x, showsAt + kHeight}, true);
}

void RefreshBackFooter::refreshingEnded(ScrollView& sv) {
    setAddedInsets(sv, addedTop(), 0);
    settleOffset(sv);
}

// ---- auto footer

RefreshAutoFooter::RefreshAutoFooter(RefreshingBlock block) : RefreshFooter(std::move(block), kHeight) {
    setTitle("上拉加载更多", RefreshState::Idle);
    setTitle("正在加载更多的数据...", RefreshState::Refreshing);
}

RefreshAutoFooter::~RefreshAutoFooter() = default;

void RefreshAutoFooter::setRefreshingTitleHidden(bool hidden) {
    refreshingTitleHidden_ = hidden;
    updateTexts();
    setNeedsLayout();
}

void RefreshAutoFooter::updateTexts() {
    if (refreshingTitleHidden_ && state() == RefreshState::Refreshing) {
        stateLabel()->setText("");
    } else {
        RefreshFooter::updateTexts();
    }
}

void RefreshAutoFooter::attached(ScrollView& sv) {
    if (!isHidden()) setAddedInsets(sv, addedTop(), kHeight);
}

void RefreshAutoFooter::hiddenChanged(ScrollView& sv) {
    if (isHidden()) {
        // A hidden footer stops, without running anything, and gives its room back.
        if (isRefreshing()) endRefreshing();
        setAddedInsets(sv, addedTop(), 0);
    } else {
        setAddedInsets(sv, addedTop(), kHeight);
        follow(sv);
    }
}

void RefreshAutoFooter::follow(ScrollView& sv) {
    const double contentHeight = sv.contentSize().height;
    setFrame(gfx::Rect(0, contentHeight, sv.bounds().width(), kHeight));
    const bool released = dragJustEnded(sv);
    const double y = sv.contentOffset().y;
    const bool towardsTheEnd = y > lastOffsetY_ + 1e-9;
    lastOffsetY_ = y;
    // Nothing to follow in an empty list.
    if (isHidden() || contentHeight <= 0) return;
    const gfx::Insets in = sv.contentInset();
    const double h = sv.bounds().height();
    if (in.top + contentHeight > h) {
        // The strip is wholly in view.
        const bool inView = y >= contentHeight - h + in.bottom - 1e-9;
        if (!inView) {
            leftViewSinceStart_ = true;
            return;
        }
        // Only a person's scroll towards the end starts it, once: a page that added no rows
        // leaves it in view, and it waits for the next scroll.
        if (state() != RefreshState::Idle || !towardsTheEnd || !sv.isScrolledByPerson()) return;
        if (!leftViewSinceStart_ && sv.scrollsBegun() == startedInScroll_) return;
    } else if (state() != RefreshState::Idle || !released || y < -in.top) {
        // A short list: a push upwards, let go, asks for more.
        return;
    }
    startedInScroll_ = sv.scrollsBegun();
    leftViewSinceStart_ = false;
    beginRefreshing();
}

}  // namespace ui
