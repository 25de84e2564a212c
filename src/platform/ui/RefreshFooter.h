#pragma once
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace ui {

// The strip below a list's content (44 pt high). Two kinds:
// - RefreshBackFooter sits under the last row and shows only while the content is pulled
//   up past its end (at rest it is not drawn: under a translucent bar it would show through);
//   pulled past its height and let go, it refreshes and stays in view.
// - RefreshAutoFooter always follows the last row (it adds its height to the bottom inset)
//   and starts refreshing by itself when a person's scroll (a drag, a throw, the wheel) brings
//   it wholly into view, moving towards the end: once a scroll, or once more after it has left
//   the view (a page came in below it). What code does to the list (a reload, an offset set,
//   a refresh settling) starts nothing, so a page that brought no rows leaves the footer idle
//   in view until the person scrolls again. When the rows do not fill the view it starts when
//   a push upwards is let go (a finger's, or the wheel's pull past the end).
// Hiding a footer stops it reacting (an auto footer also gives its inset back and stops
// refreshing); showing it brings it back.
class RefreshFooter : public RefreshControl {
public:
    static constexpr double kHeight = 44;

    using RefreshControl::RefreshControl;
    ~RefreshFooter() override;
    const char* typeName() const override { return "RefreshFooter"; }
};

class RefreshBackFooter : public RefreshFooter {
public:
    explicit RefreshBackFooter(RefreshingBlock block = nullptr);
    ~RefreshBackFooter() override;
    const char* typeName() const override { return "RefreshBackFooter"; }

protected:
    void follow(ScrollView& scrollView) override;
    int pulledEdge() const override { return 1; }
    void refreshingStarted(ScrollView& scrollView) override;
    void refreshingEnded(ScrollView& scrollView) override;

private:
    // The content height that passes the visible area (negative when it fits).
    double overflow(const ScrollView& scrollView) const;
};

class RefreshAutoFooter : public RefreshFooter {
public:
    explicit RefreshAutoFooter(RefreshingBlock block = nullptr);
    ~RefreshAutoFooter() override;

    // Shows no text while refreshing (only the spinner).
    bool isRefreshingTitleHidden() const { return refreshingTitleHidden_; }
    void setRefreshingTitleHidden(bool hidden);

    const char* typeName() const override { return "RefreshAutoFooter"; }

protected:
    void follow(ScrollView& scrollView) override;
    int pulledEdge() const override { return 1; }
    void attached(ScrollView& scrollView) override;
    void hiddenChanged(ScrollView& scrollView) override;
    void updateTexts() override;

private:
    bool refreshingTitleHidden_ = false;
    // The offset at the last follow, to tell a scroll towards the end from one away from it.
    double lastOffsetY_ = 0;
    // The person's scroll (ScrollView::scrollsBegun) the footer last started in, and whether it
    // has been out of view since: it starts again in a later scroll, or after leaving the view.
    uint64_t startedInScroll_ = 0;
    bool leftViewSinceStart_ = true;
};

}  // namespace ui
