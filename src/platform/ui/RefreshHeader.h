#pragma once
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace ui {

// The pull-down strip above a list's content: pulled further than its height (54 pt) and
// let go, it starts refreshing and holds the content below itself until endRefreshing.
// Shows the arrow (turned up past the threshold), the spinner while refreshing, the state
// text and under it the last update time; either text can be hidden. A hidden header does
// not react to pulls but still refreshes from code.
class RefreshHeader : public RefreshControl {
public:
    static constexpr double kHeight = 54;

    explicit RefreshHeader(RefreshingBlock block = nullptr);
    ~RefreshHeader() override;

    // "最后更新：今天 HH:mm" after a refresh ended, "最后更新：无记录" before.
    const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return timeLabel_; }

    const char* typeName() const override { return "RefreshHeader"; }

protected:
    void follow(ScrollView& scrollView) override;
    int pulledEdge() const override { return -1; }
    void refreshingStarted(ScrollView& scrollView) override;
    void refreshingEnded(ScrollView& scrollView) override;
    double layoutTexts() override;

private:
    std::shared_ptr<Label> timeLabel_;
};

}  // namespace ui
