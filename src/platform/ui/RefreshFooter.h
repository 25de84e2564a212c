#pragma once
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace ui {

// The strip below a list's content (44 pt high). Two kinds:
// - RefreshBackFooter sits under the last row and shows only while the content is pulled
//   up past its end (at rest it is not drawn: under a translucent bar it would show through);
//   pulled past its height and let go, it refreshes and stays in view.
// - RefreshAutoFooter always follows the last row (it adds its height to the bottom inset)
//   and starts refreshing by itself once it is wholly in view.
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
    void attached(ScrollView& scrollView) override;
    void hiddenChanged(ScrollView& scrollView) override;
    void updateTexts() override;

private:
    bool refreshingTitleHidden_ = false;
};

}  // namespace ui
