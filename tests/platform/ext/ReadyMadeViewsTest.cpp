#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/ext/FlowCarouselView.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/ext/PageMenu.h"
#include "platform/ext/PagingHeaderView.h"
#include "platform/ext/StarRatingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/EventSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ext_views_test {

using gfx::Point;
using gfx::Rect;

struct Screen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    void SetUp() override { window->makeKeyAndVisible(); }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    void drag(Point from, Point to, int steps = 6) {
        window->touchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            base::RunLoop::main().advance(0.016);
            window->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        base::RunLoop::main().advance(0.016);
        window->touchEnded(to);
    }
};

// ---- star rating

TEST_F(Screen, StarsTakeWholeValuesFromWhereTheyAreTouched) {
    // 200 wide, five stars: 40 points a star.
    auto stars = std::make_shared<ext::StarRatingView>(Rect(105, 103, 200, 25));
    stars->setMaximumValue(5);
    stars->setMinimumValue(0);
    stars->setAllowsHalfStars(false);
    std::vector<double> sent;
    stars->addTarget(ui::ControlEventValueChanged, [&](ui::Control& c) { sent.push_back(static_cast<ext::StarRatingView&>(c).value()); });
    window->addSubview(stars);
    struct Case {
        double x;  // in the control
        double value;
    };
    const Case cases[] = {{1, 1}, {39.9, 1}, {40.5, 2}, {100, 3}, {159, 4}, {199, 5}, {0, 0}};
    for (const auto& c : cases) {
        tap({105 + c.x, 115});
        EXPECT_EQ(stars->value(), c.value) << "x " << c.x;
    }
    EXPECT_EQ(sent, (std::vector<double>{1, 2, 3, 4, 5, 0}));
    // A drag past either end stays within 0…5, sending as it goes; a tap on the same star sends nothing.
    sent.clear();
    drag({105 + 50, 115}, {105 + 400, 115});
    EXPECT_EQ(stars->value(), 5);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), 2);
    EXPECT_EQ(sent.back(), 5);
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    const size_t count = sent.size();
    tap({105 + 199, 115});
    EXPECT_EQ(sent.size(), count);

    stars->setEnabled(false);
    sent.clear();
    tap({105 + 10, 115});
    EXPECT_EQ(stars->value(), 5);
    EXPECT_TRUE(sent.empty());
    stars->setValue(3.7);
    EXPECT_EQ(stars->value(), 3.7);
    stars->setValue(9);
    EXPECT_EQ(stars->value(), 5);
    stars->setValue(NAN);
    EXPECT_EQ(stars->value(), 0);
    EXPECT_FALSE(window->snapshot(1).isNull());
}

// ---- gradient progress

TEST_F(Screen, GradientBarMovesToItsProgressOnTheClock) {
    auto bar = std::make_shared<ext::GradientProgressView>(Rect(0, 0, 200, 10));
    window->addSubview(bar);
    EXPECT_EQ(bar->startColor(), gfx::Color::fromRGB255(135, 169, 255));
    EXPECT_EQ(bar->endColor(), gfx::Color::fromRGB255(71, 255, 175));
    EXPECT_EQ(bar->emptyAlpha(), 0.85);
    bar->setAnimationDuration(1.2);
    bar->setProgress(0.75, true);
    EXPECT_EQ(bar->progress(), 0.75);
    EXPECT_EQ(bar->displayedProgress(), 0);
    base::RunLoop::main().advance(0.6);
    EXPECT_GT(bar->displayedProgress(), 0.2);
    EXPECT_LT(bar->displayedProgress(), 0.55);
    base::RunLoop::main().advance(0.61);
    EXPECT_EQ(bar->displayedProgress(), 0.75);
    EXPECT_FALSE(bar->isAnimating());

    // Counts over a zero target: nothing, or full.
    const std::pair<double, double> cases[] = {{NAN, 0}, {INFINITY, 1}, {-3, 0}, {0.25, 0.25}};
    for (auto [given, shown] : cases) {
        bar->setProgress(given, false);
        EXPECT_EQ(bar->displayedProgress(), shown) << given;
    }
    // The filled part shows the gradient, the empty part is veiled.
    bar->setProgress(0.5, false);
    const gfx::Image shot = window->snapshot(1);
    const gfx::Color filled = shot.colorAt(2, 5);
    const gfx::Color empty = shot.colorAt(190, 5);
    EXPECT_LT(filled.r, 0.7f);
    EXPECT_GT(empty.r, 0.85f);
}

// ---- flow carousel

struct Carousel : Screen, ext::FlowCarouselDataSource, ext::FlowCarouselDelegate {
    int pages = 4;
    std::shared_ptr<ext::FlowCarouselView> carousel = std::make_shared<ext::FlowCarouselView>(Rect(0, 0, 375, 281.25));
    std::shared_ptr<Carousel> self{this, [](Carousel*) {}};
    std::vector<std::string> heard;
    std::shared_ptr<ui::View> current, next;

    int numberOfPagesInFlowView(ext::FlowCarouselView&) override { return pages; }
    gfx::Size sizeForPageInFlowView(ext::FlowCarouselView&) override { return {281.25, 281.25}; }
    std::shared_ptr<ui::View> cellForPageAtIndex(ext::FlowCarouselView& flow, int index) override {
        EXPECT_LT(index, pages);
        auto view = flow.dequeueReusableCell();
        if (!view) {
            view = std::make_shared<ui::View>();
        }
        view->setTag(index);
        return view;
    }
    void didScrollToPage(int page, ext::FlowCarouselView&) override { heard.push_back("page " + std::to_string(page)); }
    void didSelectItemAtIndex(int index, ext::FlowCarouselView&) override { heard.push_back("tap " + std::to_string(index)); }
    void didReloadData(ui::View& cell, int index) override { cell.setTag(index); }
    void shouldHideShadowView(bool hide) override { heard.push_back(hide ? "hide" : "show"); }
    void getCurrentIV(const std::shared_ptr<ui::View>& c, const std::shared_ptr<ui::View>& n) override {
        current = c;
        next = n;
    }

    void SetUp() override {
        Screen::SetUp();
        carousel->setDataSource(self);
        carousel->setDelegate(self);
        carousel->setMinimumPageAlpha(0.55);
        carousel->setMinimumPageScale(0.93);
        window->addSubview(carousel);
        carousel->reloadData();
        window->layoutIfNeeded();
    }
};

TEST_F(Carousel, ScrollingToTheNextPageWrapsAroundAndNeighboursShrinkAndFade) {
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    EXPECT_EQ(carousel->currentPageView()->tag(), 0);
    EXPECT_EQ(carousel->currentPageView()->alpha(), 1);
    carousel->requestCurrentAndNextViews();
    ASSERT_TRUE(current && next);
    EXPECT_EQ(next->tag(), 1);
    EXPECT_NEAR(next->alpha(), 0.55, 1e-9);
    EXPECT_NEAR(next->frame().width(), 281.25 * 0.93, 1e-9);

    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        carousel->scrollToNextPage();
        base::RunLoop::main().advance(ext::FlowCarouselView::kScrollToNextDuration);
        seen.push_back(carousel->currentPageIndex());
        EXPECT_EQ(carousel->currentPageView()->tag(), carousel->currentPageIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(heard, (std::vector<std::string>{"page 1", "page 2", "page 3", "page 0", "page 1", "page 2"}));
    // The page on show is always in the middle copy after it comes to rest.
    const double offset = carousel->scrollView()->contentOffset().x;
    EXPECT_GE(offset, 4 * 281.25);
    EXPECT_LT(offset, 8 * 281.25);
}

TEST_F(Carousel, DraggingBackFromTheFirstPageReachesTheLastAndTapsSelectTheCentre) {
    drag({200, 140}, {340, 140});
    base::RunLoop::main().advance(2);
    EXPECT_EQ(carousel->currentPageIndex(), 3);
    EXPECT_EQ(heard.front(), "hide");
    EXPECT_EQ(heard.back(), "show");
    heard.clear();
    tap({187, 140});
    tap({10, 140});  // a neighbour, outside the centred page
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, std::vector<std::string>{"tap 3"});
}

// A touchpad's sideways scroll back from the first page: after its pause the carousel settles
// on the last page, back in its middle copy, and the shadow hidden at its start shows again.
TEST_F(Carousel, ATouchpadsSidewaysScrollSettlesOnAPageAndShowsTheShadowAgain) {
    ui::DesktopHost host({375, 667}, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {  // 160 points back: past half a page of 281.25
        if (i > 0) base::RunLoop::main().advance(0.05);
        host.handleEvent(ui::HostEvent::wheel({187, 140}, {-40, 0}));
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "hide");
    EXPECT_NE(heard.back(), "show");
    base::RunLoop::main().advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(carousel->currentPageIndex(), 3);
    EXPECT_EQ(carousel->currentPageView()->tag(), 3);
    EXPECT_EQ(heard.back(), "show");
    const double offset = carousel->scrollView()->contentOffset().x;
    EXPECT_EQ(offset, 7 * 281.25);
}

TEST_F(Carousel, ReloadKeepsTheIndexOnePageDoesNotScrollNoneShowsTheDefault) {
    carousel->scrollToPage(2, false);
    pages = 3;
    carousel->reloadData();
    EXPECT_EQ(carousel->currentPageIndex(), 2);
    EXPECT_EQ(carousel->currentPageView()->tag(), 2);
    pages = 2;
    carousel->reloadData();
    EXPECT_EQ(carousel->currentPageIndex(), 1) << "the last one when fewer remain";
    carousel->scrollToNextPage();
    EXPECT_EQ(carousel->currentPageIndex(), 0);

    pages = 1;
    carousel->reloadData();
    EXPECT_FALSE(carousel->scrollView()->isScrollEnabled());
    carousel->scrollToNextPage();
    EXPECT_EQ(carousel->currentPageIndex(), 0);
    carousel->requestCurrentAndNextViews();
    EXPECT_TRUE(current);
    EXPECT_FALSE(next);

    pages = 0;
    carousel->setDefaultImage(gfx::Image::filled(10, 10, gfx::Color::gray()));
    carousel->reloadData();
    EXPECT_FALSE(carousel->defaultImageView()->isHidden());
    EXPECT_TRUE(carousel->scrollView()->isHidden());
    EXPECT_EQ(carousel->currentPageView(), nullptr);
}

// ---- paging header and page menu

TEST_F(Screen, PagingHeaderFollowsTheListAndStretchesThePicture) {
    const double W = 375;
    auto header = std::make_shared<ui::View>();
    auto picture = std::make_shared<ui::View>(Rect(0, 0, W, W));
    header->addSubview(picture);
    auto hot = std::make_shared<ui::ScrollView>();
    auto fresh = std::make_shared<ui::ScrollView>();
    auto hotTab = std::make_shared<ui::Button>();
    auto newTab = std::make_shared<ui::Button>();
    auto paging = std::make_shared<ext::PagingHeaderView>(Rect(0, 0, W, 667), header, W,
                                                          std::vector<std::shared_ptr<ui::Button>>{hotTab, newTab}, 45,
                                                          std::vector<std::shared_ptr<ui::ScrollView>>{hot, fresh});
    paging->setStretchView(picture);
    window->addSubview(paging);
    window->layoutIfNeeded();
    hot->setContentSize({W, 3000});
    fresh->setContentSize({W, 3000});
    EXPECT_EQ(hot->contentOffset().y, -(W + 45));

    hot->setContentOffset({0, -(W + 45) + 100});
    paging->syncHeader();
    EXPECT_EQ(paging->headerContainer()->frame().y(), -100);
    hot->setContentOffset({0, 1000});
    paging->syncHeader();
    EXPECT_EQ(paging->headerContainer()->frame().y(), -W) << "the tab bar stays";
    hot->setContentOffset({0, -(W + 45) - 30});
    paging->syncHeader();
    EXPECT_EQ(picture->frame(), Rect(0, -30, W, W + 30));

    hot->setContentOffset({0, -(W + 45) + 100});
    tap(newTab->convertRectToView(newTab->bounds(), nullptr).center());
    EXPECT_EQ(paging->currentPage(), 1);
    EXPECT_TRUE(newTab->isSelected());
    EXPECT_FALSE(hotTab->isSelected());
    EXPECT_EQ(fresh->contentOffset().y, -(W + 45) + 100) << "the header stays where it was";
}

TEST_F(Screen, PageMenuSelectsByTitleAndMakesPagesWhenNeeded) {
    int made = 0;
    std::vector<ext::PageMenuPage> pages;
    for (const char* title : {"最新", "热门", "可爱", "搞笑"}) {
        pages.push_back({title, nullptr, [&made] {
                             ++made;
                             return std::make_shared<ui::View>();
                         }});
    }
    auto menu = std::make_shared<ext::PageMenu>(Rect(0, 64, 375, 603), std::move(pages));
    std::vector<int> moved;
    menu->setDidMoveToPage([&](int i) { moved.push_back(i); });
    window->addSubview(menu);
    window->layoutIfNeeded();
    EXPECT_EQ(made, 2) << "the first page and its neighbour";
    EXPECT_EQ(menu->pageView(3), nullptr);
    auto item = menu->menuItem(3);
    tap(item->convertRectToView(item->bounds(), nullptr).center());
    window->layoutIfNeeded();
    EXPECT_EQ(menu->currentPageIndex(), 3);
    EXPECT_TRUE(menu->menuItem(3)->isSelected());
    EXPECT_FALSE(menu->menuItem(0)->isSelected());
    EXPECT_EQ(menu->selectionIndicator()->frame().x(), item->frame().x());
    EXPECT_NE(menu->pageView(3), nullptr);
    EXPECT_EQ(moved, std::vector<int>{3});
}

// A touchpad's sideways scroll over the pages: after its pause the pages settle on the nearer
// one, and the menu selects it with its indicator under the title, as after a swipe.
TEST_F(Screen, PageMenuFollowsATouchpadsSidewaysScroll) {
    std::vector<ext::PageMenuPage> pages;
    for (const char* title : {"最新", "热门", "可爱"}) pages.push_back({title, std::make_shared<ui::View>(), nullptr});
    auto menu = std::make_shared<ext::PageMenu>(Rect(0, 64, 375, 603), std::move(pages));
    std::vector<int> moved;
    menu->setDidMoveToPage([&](int i) { moved.push_back(i); });
    window->addSubview(menu);
    window->layoutIfNeeded();
    ui::DesktopHost host({375, 667}, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) {  // 240 points: past half a page
        if (i > 0) base::RunLoop::main().advance(0.05);
        host.handleEvent(ui::HostEvent::wheel({187, 400}, {40, 0}));
    }
    EXPECT_EQ(menu->currentPageIndex(), 0);
    base::RunLoop::main().advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(menu->currentPageIndex(), 1);
    EXPECT_TRUE(menu->menuItem(1)->isSelected());
    EXPECT_EQ(menu->selectionIndicator()->frame().x(), menu->menuItem(1)->frame().x());
    EXPECT_EQ(moved, std::vector<int>{1});
}

TEST_F(Screen, PageMenuPagesMayKeepTheirOwnHeight) {
    for (bool keep : {false, true}) {
        auto page = std::make_shared<ui::View>(Rect(0, 0, 10, 200));
        ext::PageMenuOptions options;
        options.pagesKeepTheirHeight = keep;
        auto menu = std::make_shared<ext::PageMenu>(Rect(0, 64, 375, 603),
                                                    std::vector<ext::PageMenuPage>{{"最新", page, nullptr}}, options);
        window->addSubview(menu);
        window->layoutIfNeeded();
        EXPECT_EQ(page->frame(), Rect(0, 0, 375, keep ? 200 : 603 - 40)) << keep;
        menu->removeFromSuperview();
    }
}

}  // namespace ext_views_test
