/*
 * Shows the introduction pages in a paging scroll view, one image view per picture name. A page
 * control is kept in step by scrollViewDidScroll, and a start button sits on the fourth page.
 * Pictures are decoded lazily: viewDidLoad decodes the first one at once, and every scroll asks
 * loadPagesAround for the visible pages and the next one. Each of those is decoded once on a
 * global queue and set on the main queue. clickStart stores the version key and replaces the
 * window's root with the tab bar, which ends this screen.
 */
#include "app/ZPWelcomeVC.h"

#include <algorithm>
#include <cmath>

#include "app/AppDelegate.h"
#include "app/ZPTabBarController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

namespace {

// Also moves the page indicator to 20 points from the bottom instead of 25.
bool welcomeSmallPhone() {
    return ui::Device::userInterfaceIdiom() == ui::Device::Idiom::Phone && ui::Device::screenLongSide() < 568;
}

}  // namespace

ZPWelcomeVC::ZPWelcomeVC() = default;
ZPWelcomeVC::~ZPWelcomeVC() = default;

std::vector<std::string> ZPWelcomeVC::pictureNames() {
    if (welcomeSmallPhone()) return {"welcome_screen_4_0", "welcome_screen_4_1", "welcome_screen_4_2", "welcome_screen_4_4"};
    return {"welcome_screen_0", "welcome_screen_1", "welcome_screen_2", "welcome_screen_4"};
}

void ZPWelcomeVC::decodeFirstPageAhead() {
    // The decoded picture is dropped; the task holds only its own copy of the name.
    base::DispatchQueue::global()->async([name = pictureNames().front()] { gfx::Image::named(name); });
}

void ZPWelcomeVC::viewDidLoad() {
    imageNames_ = pictureNames();
    const gfx::Rect bounds = view()->bounds();

    scrollView_ = std::make_shared<ui::ScrollView>(bounds);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    // The controller is passed to the scroll view as a weak delegate, which needs it held by a
    // shared pointer.
    scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(std::static_pointer_cast<ZPWelcomeVC>(shared_from_this())));
    const double w = scrollView_->bounds().width();
    const double h = scrollView_->bounds().height();
    pageViews_.clear();
    // One flag per name, set once a page's decode has started or finished, so loadPage starts each
    // page at most once.
    pageRequested_.assign(imageNames_.size(), false);
    for (size_t i = 0; i < imageNames_.size(); ++i) {
        // Page i sits at x = i × width: on a 320-point view the pages start at 0, 320, 640 and
        // 960, and the content width is 1280.
        auto page = std::make_shared<ui::ImageView>(gfx::Rect{static_cast<double>(i) * w, 0, w, h});
        scrollView_->addSubview(page);
        pageViews_.push_back(page);
    }
    // The first frame shows the first page: only its picture is decoded here.
    if (!pageViews_.empty()) {
        // Marked before loadPagesAround(0) runs, so the first picture is not decoded again on a
        // worker.
        pageRequested_[0] = true;
        pageViews_[0]->setImage(gfx::Image::named(imageNames_[0]));
    }
    scrollView_->setContentSize({static_cast<double>(imageNames_.size()) * w, h});
    view()->addSubview(scrollView_);

    const double indicatorBottom = welcomeSmallPhone() ? 20 : 25;
    auto pageControl = std::make_shared<ui::PageControl>(gfx::Rect(0, bounds.height() - indicatorBottom, bounds.width(), 20));
    pageControl->setNumberOfPages(static_cast<int>(imageNames_.size()));
    pageControl->setPageIndicatorTintColor(gfx::Color::fromRGB255(125, 125, 125));
    pageControl->setCurrentPageIndicatorTintColor(gfx::Color::fromRGB255(243, 121, 109));
    // A tap beside the current dot moves the dot a page; the pages follow it, so the dot never
    // names a page that is not shown.
    pageControl->addTarget(ui::ControlEventValueChanged,
                           [weakScroll = std::weak_ptr<ui::ScrollView>(scrollView_)](ui::Control& sender) {
                               auto scroll = weakScroll.lock();
                               if (!scroll) return;
                               // The animated offset change makes scrollViewDidScroll load pages
                               // and move the dot as the pages slide.
                               const int page = static_cast<ui::PageControl&>(sender).currentPage();
                               scroll->setContentOffset({page * scroll->bounds().width(), 0}, true);
                           });
    view()->addSubview(pageControl);
    pageControl_ = pageControl;

    // Three page widths plus centring put the 260-point button on the fourth page: 960 + 30 = 990
    // on a 320-point view, 94 points up from the bottom.
    startButton_ = std::make_shared<ui::Button>(
        ui::ButtonType::Custom,
        gfx::Rect(3 * w + (bounds.width() - kStartButtonWidth) / 2, bounds.height() - kStartButtonBottom, kStartButtonWidth,
                  kStartButtonHeight));
    startButton_->setBackgroundColor(gfx::Color::clear());
    startButton_->setImage(gfx::Image::named("startBtn"), ui::ControlStateNormal);
    // A weak handle, so the button does not keep its controller alive.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    startButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<ZPWelcomeVC>(weak.lock())) self->clickStart();
    });
    scrollView_->addSubview(startButton_);
    scrollView_->bringSubviewToFront(startButton_.get());
    loadPagesAround(0);
}

void ZPWelcomeVC::loadPage(size_t index) {
    // Out-of-range indices are ignored, such as the page after the last one that loadPagesAround
    // asks for.
    if (index >= pageViews_.size() || pageRequested_[index]) return;
    pageRequested_[index] = true;
    std::weak_ptr<ui::ImageView> weakPage = pageViews_[index];
    // Decoding runs on a global queue, and only the image assignment returns to the main queue; a
    // page released by then drops the picture.
    base::DispatchQueue::global()->async([weakPage, name = imageNames_[index]] {
        gfx::Image picture = gfx::Image::named(name);
        base::DispatchQueue::mainQueue()->async([weakPage, picture = std::move(picture)] {
            if (auto page = weakPage.lock()) page->setImage(picture);
        });
    });
}

void ZPWelcomeVC::loadPagesAround(double offsetX) {
    const double w = scrollView_ ? scrollView_->bounds().width() : 0;
    if (w <= 0 || pageViews_.empty()) return;
    const double last = static_cast<double>(pageViews_.size() - 1);
    // Floor and ceil of offset/width give the one or two pages on screen. Offset 480 on 320-point
    // pages is 1.5, so pages 1 and 2 load, plus page 3 ahead. Clamping keeps overscroll in range.
    const auto first = static_cast<size_t>(std::clamp(std::floor(offsetX / w), 0.0, last));
    const auto through = static_cast<size_t>(std::clamp(std::ceil(offsetX / w), 0.0, last));
    for (size_t i = first; i <= through; ++i) loadPage(i);
    // The page ahead, so a swipe finds it decoded.
    loadPage(through + 1);
}

void ZPWelcomeVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    double x = scrollView.contentOffset().x;
    // Negative offsets are reset to zero and x counts as zero from here on, so a bounce at the
    // left edge loads and shows the first page.
    if (x <= 0) {
        // The first page cannot be pulled to the right.
        if (scrollView.contentOffset() != gfx::Point{0, 0}) scrollView.setContentOffset({0, 0});
        x = 0;
    }
    const double w = scrollView.bounds().width();
    if (w <= 0) return;
    loadPagesAround(x);
    // Rounding offset/width picks the page covering most of the view: 1.5 rounds to page 2.
    if (auto control = pageControl_.lock()) control->setCurrentPage(static_cast<int>(std::floor(x / w + 0.5)));
}

void ZPWelcomeVC::clickStart() {
    base::Log::line("结束欢迎页面...");
    auto& defaults = base::UserDefaults::standard();
    // Flushed before the root is replaced.
    defaults.setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
    defaults.synchronize();
    // The welcome screen goes away with the old root: keep it alive until this returns.
    auto keep = shared_from_this();
    ui::Window* window = view()->window();
    // Without a window nothing is replaced, although the version is already stored.
    if (!window) return;
    auto tabs = ui::ScreenRegistry::shared().make(ZPTabBarController::kStoryboard, ZPTabBarController::kIdentifier);
    // The registry's tab bar is preferred; otherwise one is built from the main interface.
    if (!tabs) tabs = ZPTabBarController::makeFromMainInterface();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
}
