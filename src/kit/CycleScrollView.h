#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}
namespace ui {
class GestureRecognizer;
class Label;
class PageControl;
}  // namespace ui

// The banner carousel of the topic list, the comic-group list and the newest-comics grid: an
// endless horizontal pager that holds only the previous, current and next page views, turns
// to the next page on a timer, wraps both ways under the finger, and shows the current
// banner's title on a dark strip with page dots at its right end.
//
// The screens hand in the page views, the titles and the page count, and hear taps with the
// page index. The timer holds the carousel weakly and rests while the carousel is out of
// every window (a screen pushed over it), so a carousel that has gone never ticks again.
class CycleScrollView : public ui::View, public ui::ScrollViewDelegate {
public:
    using FetchContentViewAtIndex = std::function<std::shared_ptr<ui::View>(int64_t pageIndex)>;
    using TapActionBlock = std::function<void(int64_t pageIndex)>;
    using TotalPagesCount = std::function<int64_t()>;

    static constexpr const char* kDefaultTitle = "~~欢迎使用Zingbo~~";
    static constexpr double kStripHeight = 30;

    // initWithFrame:
    explicit CycleScrollView(const gfx::Rect& frame);
    // initWithFrame:animationDuration:dataArr:isOnlyOneData: — the way screens make one.
    // `dataArr` holds one title per page; `isOnlyOneData` says one or two banners were
    // repeated to fill three or four pages.
    CycleScrollView(const gfx::Rect& frame, double animationDuration, std::vector<std::string> dataArr,
                    bool isOnlyOneData);
    ~CycleScrollView() override;

    // Set after the fetch block: asks the page count once and builds the pages.
    void setTotalPagesCount(const TotalPagesCount& totalPagesCount);
    void setFetchContentViewAtIndex(FetchContentViewAtIndex block) { fetchContentViewAtIndex_ = std::move(block); }
    void setTapActionBlock(TapActionBlock block) { TapActionBlock_ = std::move(block); }
    // Resumes the timer after one interval.
    void starScroll();

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    int64_t totalPageCount() const { return totalPageCount_; }
    int64_t currentPageIndex() const { return currentPageIndex_; }
    const std::vector<std::shared_ptr<ui::View>>& contentViews() const { return contentViews_; }
    // Nothing when the carousel turns only by hand.
    const std::shared_ptr<base::Timer>& animationTimer() const { return animationTimer_; }
    double animationDuration() const { return animationDuration_; }
    const std::vector<std::string>& dataArr() const { return dataArr_; }
    bool isOnlyOneData() const { return isOnlyOneData_; }
    const std::shared_ptr<ui::View>& myShadowView() const { return myShadowView_; }
    const std::shared_ptr<ui::Label>& myBannerTitleLab() const { return myBannerTitleLab_; }
    const std::shared_ptr<ui::PageControl>& myPageControl() const { return myPageControl_; }

    // ---- the scroll view's delegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // ---- targets
    void animationTimerDidFired();
    void contentViewTapAction(ui::GestureRecognizer& recognizer);

    void willMoveToWindow(ui::Window* newWindow) override;
    void didMoveToWindow() override;
    const char* typeName() const override { return "CycleScrollView"; }

private:
    class ScrollForwarder;

    void configContentViews();
    void setScrollViewContentDataSource();
    int64_t getValidNextPageIndexWithPageIndex(int64_t pageIndex) const;
    void showCurrentTitleAndDot();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ScrollForwarder> forwarder_;
    FetchContentViewAtIndex fetchContentViewAtIndex_;
    TapActionBlock TapActionBlock_;
    int64_t totalPageCount_ = 0;
    int64_t currentPageIndex_ = 0;
    std::vector<std::shared_ptr<ui::View>> contentViews_;
    std::shared_ptr<base::Timer> animationTimer_;
    double animationDuration_ = 0;
    std::vector<std::string> dataArr_;
    bool isOnlyOneData_ = false;
    std::shared_ptr<ui::View> myShadowView_;
    std::shared_ptr<ui::Label> myBannerTitleLab_;
    std::shared_ptr<ui::PageControl> myPageControl_;
    // The timer was paused because the carousel left its window (or ticked outside one).
    bool restingOffscreen_ = false;
};
