#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {
class ImageView;
class ScrollView;
class TapGestureRecognizer;
}  // namespace ui

namespace ext {

class FlowCarouselView;

class FlowCarouselDataSource {
public:
    virtual ~FlowCarouselDataSource() = default;
    virtual int numberOfPagesInFlowView(FlowCarouselView& flowView) = 0;
    virtual gfx::Size sizeForPageInFlowView(FlowCarouselView& flowView) = 0;
    // The view of a page; may come from dequeueReusableCell.
    virtual std::shared_ptr<ui::View> cellForPageAtIndex(FlowCarouselView& flowView, int index) = 0;
};

class FlowCarouselDelegate {
public:
    virtual ~FlowCarouselDelegate() = default;
    // The centred page changed.
    virtual void didScrollToPage(int pageIndex, FlowCarouselView& flowView) {}
    // A tap inside the centred page.
    virtual void didSelectItemAtIndex(int index, FlowCarouselView& flowView) {}
    // A page view already on screen now shows `index` (after a reload).
    virtual void didReloadData(ui::View& cell, int index) {}
    // YES when a drag starts, NO when the carousel comes to rest after it.
    virtual void shouldHideShadowView(bool hide) {}
    // The answer to requestCurrentAndNextViews.
    virtual void getCurrentIV(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next) {}
};

// A horizontal strip of pages: the centred page at full size, its neighbours shrunk and faded
// towards the minimum scale and alpha as they move away. With two or more pages it wraps
// around both ways (three copies of the pages, re-centred on the middle copy whenever it comes
// to rest); one page does not scroll; no pages show the default picture. Every index it hands
// out is a page index 0…n−1.
class FlowCarouselView : public ui::View {
public:
    static constexpr double kScrollToNextDuration = 0.5;

    explicit FlowCarouselView(const gfx::Rect& frame = {});
    ~FlowCarouselView() override;

    void setDataSource(std::weak_ptr<FlowCarouselDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    void setDelegate(std::weak_ptr<FlowCarouselDelegate> delegate) { delegate_ = std::move(delegate); }
    double minimumPageAlpha() const { return minAlpha_; }
    void setMinimumPageAlpha(double alpha);
    double minimumPageScale() const { return minScale_; }
    void setMinimumPageScale(double scale);
    bool isCarousel() const { return carousel_; }
    void setCarousel(bool wraps) { carousel_ = wraps; }
    // Shown while there are no pages.
    void setDefaultImage(const gfx::Image& image);
    const std::shared_ptr<ui::ImageView>& defaultImageView() const { return defaultView_; }

    // Asks the data source again. The current page stays (the last one when fewer remain);
    // page views on screen are kept and told their index through didReloadData.
    void reloadData();
    int numberOfPages() const { return count_; }
    int currentPageIndex() const;
    std::shared_ptr<ui::View> dequeueReusableCell();
    // The view of the centred page, or nullptr.
    std::shared_ptr<ui::View> currentPageView() const;
    // Answers through the delegate's getCurrentIV with the centred page view and the next one.
    void requestCurrentAndNextViews();
    // The next page, animated over 0.5 s; from the last page it goes on to the first.
    void scrollToNextPage();
    void scrollToPage(int index, bool animated);

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

    void layoutSubviews() override;
    std::shared_ptr<ui::View> hitTest(const gfx::Point& point, const ui::Event* event) override;
    const char* typeName() const override { return "FlowCarouselView"; }

private:
    class ScrollObserver;
    friend class ScrollObserver;

    int slotCount() const;
    int rawCurrent() const;
    gfx::Rect slotFrame(int raw) const;
    void placeScrollView();
    void updateVisiblePages();
    void applyLooks();
    void recentre();
    void settled(bool afterDrag);
    void didScroll();
    void tapped();
    std::shared_ptr<ui::View> viewAtRaw(int raw) const;

    std::weak_ptr<FlowCarouselDataSource> dataSource_;
    std::weak_ptr<FlowCarouselDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ScrollObserver> observer_;
    std::shared_ptr<ui::ImageView> defaultView_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::map<int, std::shared_ptr<ui::View>> slots_;  // raw slot -> page view
    std::vector<std::shared_ptr<ui::View>> reusable_;
    std::shared_ptr<base::Timer> nextTimer_;
    double minAlpha_ = 1.0;
    double minScale_ = 1.0;
    bool carousel_ = true;
    int count_ = 0;
    gfx::Size pageSize_;
    int lastReported_ = -1;
    bool dragging_ = false;
    bool adjusting_ = false;
};

}  // namespace ext
