#include "KitTestSupport.h"
#include "kit/CycleScrollView.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/EventSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

namespace cycle_scroll_view_test {

using gfx::Point;
using gfx::Rect;

constexpr double W = 320;
constexpr double H = 150;

std::vector<std::string> titles(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("banner " + std::to_string(i));
    return out;
}

struct Carousel : kit_test::WindowFixture {
    std::vector<std::shared_ptr<ui::View>> pages;
    std::vector<int64_t> taps;
    std::shared_ptr<CycleScrollView> carousel;

    // The calling order of the screens: make, tap block, fetch block, page count, header.
    void make(int titleCount, int pageCount, double interval = 3, bool isOnlyOneData = false) {
        pages.clear();
        for (int i = 0; i < pageCount; ++i) {
            auto page = std::make_shared<ui::View>(Rect(0, 0, W, H));
            page->setTag(100 + i);
            pages.push_back(page);
        }
        carousel = std::make_shared<CycleScrollView>(Rect(0, 64, W, H), interval, titles(titleCount), isOnlyOneData);
        carousel->setTapActionBlock([this](int64_t index) { taps.push_back(index); });
        carousel->setFetchContentViewAtIndex([this](int64_t index) -> std::shared_ptr<ui::View> {
            return index >= 0 && index < static_cast<int64_t>(pages.size()) ? pages[static_cast<size_t>(index)] : nullptr;
        });
        carousel->setTotalPagesCount([this] { return static_cast<int64_t>(pages.size()); });
        window->addSubview(carousel);
        settle();
    }
    ui::ScrollView& scroll() { return *carousel->scrollView(); }
    std::string title() { return carousel->myBannerTitleLab()->text(); }
    int dot() { return carousel->myPageControl()->currentPage(); }
    std::vector<long> shownTags() {
        std::vector<long> tags;
        for (const auto& v : carousel->contentViews()) tags.push_back(v->tag());
        return tags;
    }
};

TEST_F(Carousel, ScriptedOffsetsWrapBothWays) {
    make(5, 5);
    EXPECT_EQ(shownTags(), (std::vector<long>{104, 100, 101}));
    struct Step {
        double offsetX;
        int64_t page;
        std::vector<long> views;
    } steps[] = {
        {2 * W, 1, {100, 101, 102}},  // right end: the next page
        {W + 10, 1, {100, 101, 102}},  // inside the middle page: no turn
        {0, 0, {104, 100, 101}},       // left end: back
        {0, 4, {103, 104, 100}},       // left from page 0 shows the last page
        {2 * W, 0, {104, 100, 101}},   // right from the last page wraps to the first
    };
    for (const auto& s : steps) {
        scroll().setContentOffset({s.offsetX, 0});
        EXPECT_EQ(carousel->currentPageIndex(), s.page) << s.offsetX;
        EXPECT_EQ(shownTags(), s.views) << s.offsetX;
        EXPECT_EQ(title(), "banner " + std::to_string(s.page));
        EXPECT_EQ(dot(), s.page);
        if (s.offsetX != W + 10) {
            EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
        }
    }
    // The three views sit side by side, the current one in the middle.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(carousel->contentViews()[i]->frame(), Rect(i * W, 0, W, H));
}

TEST_F(Carousel, RepeatedBannersShowOneOrTwoDots) {
    struct Case {
        int titles;
        int dots;
        bool timer;
        std::vector<int> dotsAsPagesTurn;
    } cases[] = {
        {3, 1, false, {0, 0, 0, 0}},
        {4, 2, true, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        make(c.titles, c.titles, 3, true);
        EXPECT_EQ(carousel->myPageControl()->numberOfPages(), c.dots) << c.titles;
        EXPECT_EQ(static_cast<bool>(carousel->animationTimer()), c.timer) << c.titles;
        EXPECT_EQ(title(), "banner 0") << "the first banner's title from the start";
        std::vector<int> seen;
        for (size_t i = 0; i < c.dotsAsPagesTurn.size(); ++i) {
            scroll().setContentOffset({2 * W, 0});  // swiping still wraps endlessly
            seen.push_back(dot());
        }
        EXPECT_EQ(seen, c.dotsAsPagesTurn) << c.titles;
        carousel->removeFromSuperview();
    }
}

TEST_F(Carousel, TheTimerTurnsOnePageAnIntervalAfterThePagesAreSet) {
    make(5, 5);
    EXPECT_EQ(title(), "~~欢迎使用Zingbo~~") << "no scroll event yet";
    advance(2.9);
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    advance(0.1);
    EXPECT_EQ(carousel->currentPageIndex(), 1);
    EXPECT_EQ(title(), "banner 1");
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
    advance(3);
    EXPECT_EQ(carousel->currentPageIndex(), 2);
}

TEST_F(Carousel, NoTimerForAnIntervalOfZeroOrLess) {
    for (double interval : {0.0, -1.0}) {
        make(5, 5, interval);
        EXPECT_FALSE(carousel->animationTimer()) << interval;
        advance(10);
        EXPECT_EQ(carousel->currentPageIndex(), 0) << interval;
        carousel->removeFromSuperview();
    }
}

TEST_F(Carousel, NoPagesBuildNothingAndNeverTurn) {
    make(4, 0);
    EXPECT_TRUE(carousel->contentViews().empty());
    EXPECT_TRUE(scroll().subviews().empty());
    EXPECT_EQ(title(), "~~欢迎使用Zingbo~~");
    EXPECT_EQ(carousel->myPageControl()->numberOfPages(), 4);
    advance(10);
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
    EXPECT_EQ(title(), "~~欢迎使用Zingbo~~");
}

TEST_F(Carousel, ADragPausesTheTimerUntilOneIntervalAfterItEnds) {
    make(5, 5);
    advance(2);
    // A short, slow drag that settles back on the same page, released at t = 2.2.
    drag({160, 120}, {{140, 120}, {130, 120}}, 0.1);
    advance(1);  // t = 3.2: the tick due at 3 did not come
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
    advance(1.9);  // t = 5.1
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    advance(0.2);  // t = 5.3
    EXPECT_EQ(carousel->currentPageIndex(), 1);
}

// A touchpad's sideways scroll over the banner: the turning waits as for a drag, and after the
// scroll's pause the banner settles on a whole page (not halfway, where the next turn would
// leave it) and turns again an interval later.
TEST_F(Carousel, ATouchpadsSidewaysScrollSettlesOnAWholePageAndPausesTheTurning) {
    make(5, 5);
    advance(2);
    ui::DesktopHost host({375, 667}, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {  // 200 points by t = 2.2
        if (i > 0) advance(0.05);
        host.handleEvent(ui::HostEvent::wheel({160, 120}, {40, 0}));
    }
    advance(1);  // t = 3.2: the scroll ended at 2.4, on the next page; the tick due at 3 did not come
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
    EXPECT_EQ(carousel->currentPageIndex(), 1);
    advance(2.1);  // t = 5.3
    EXPECT_EQ(carousel->currentPageIndex(), 1);
    advance(0.4);  // t = 5.7
    EXPECT_EQ(carousel->currentPageIndex(), 2);
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
}

TEST_F(Carousel, ASwipeTurnsOnePageEitherWay) {
    make(5, 5);
    drag({300, 120}, {{200, 120}, {60, 120}}, 0.05);  // a flick to the left: the next page
    advance(1);
    EXPECT_EQ(carousel->currentPageIndex(), 1);
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
    drag({20, 120}, {{120, 120}, {260, 120}}, 0.05);  // to the right: back
    advance(1);
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    drag({20, 120}, {{120, 120}, {260, 120}}, 0.05);  // and on to the last page
    advance(1);
    EXPECT_EQ(carousel->currentPageIndex(), 4);
    EXPECT_EQ(title(), "banner 4");
}

TEST_F(Carousel, ALongSlowDragPastAWholePageTurnsOnce) {
    make(5, 5);
    // Past the left end the carousel turns back and re-centres under the finger; the finger
    // moving on from there drags the new middle page, not the old offset again.
    drag({5, 120}, {{100, 120}, {200, 120}, {300, 120}, {330, 120}, {345, 120}, {360, 120}, {370, 120}}, 0.2);
    advance(1);
    EXPECT_EQ(carousel->currentPageIndex(), 4);
    EXPECT_EQ(scroll().contentOffset(), (Point{W, 0}));
}

TEST_F(Carousel, ATapReportsTheCurrentPage) {
    make(5, 5);
    advance(6);
    tap({160, 100});
    EXPECT_EQ(taps, (std::vector<int64_t>{2}));
    // Turning many times leaves one tap recogniser per page view.
    advance(60);
    for (const auto& page : pages) EXPECT_LE(page->gestureRecognizers().size(), 1u);
    tap({160, 100});
    EXPECT_EQ(taps.size(), 2u);
}

TEST_F(Carousel, FewerTitlesThanPagesShowNoTitle) {
    make(2, 4);
    scroll().setContentOffset({2 * W, 0});
    EXPECT_EQ(title(), "banner 1");
    scroll().setContentOffset({2 * W, 0});
    EXPECT_EQ(carousel->currentPageIndex(), 2);
    EXPECT_EQ(title(), "");
}

TEST_F(Carousel, TitlesFromRepliesArePlainText) {
    make(3, 3);
    carousel = std::make_shared<CycleScrollView>(Rect(0, 64, W, H), 3, std::vector<std::string>{"<b>粗体</b>&amp;"}, true);
    EXPECT_EQ(title(), "<b>粗体</b>&amp;");
    EXPECT_FALSE(carousel->myBannerTitleLab()->attributedText());
}

TEST_F(Carousel, OffScreenItRestsAndAFreedCarouselNeverTicks) {
    make(5, 5);
    carousel->removeFromSuperview();  // a screen pushed over the list
    advance(10);
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    window->addSubview(carousel);  // popped back
    advance(2.9);
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    advance(0.1);
    EXPECT_EQ(carousel->currentPageIndex(), 1);

    std::weak_ptr<CycleScrollView> weak = carousel;
    carousel->removeFromSuperview();
    carousel.reset();
    EXPECT_TRUE(weak.expired());
    advance(10);
    EXPECT_EQ(base::RunLoop::main().liveTimers(), 0u);
}

}  // namespace cycle_scroll_view_test
