/*
 * Shows a list of in-memory pictures full screen, one per page, in a horizontal pager over a
 * bottom strip that holds a "k/n" counter. viewDidLoad builds one zoom page per picture. The same
 * controller is delegate of the pager and of every zoom page, so each scroll callback first checks
 * which scroll view sent it. currentPage is the link between them: the pager's offset sets it, and
 * the counter, zoom and centring callbacks use it to find the shown picture.
 */
#include "publish/LocalAllScreenVC.h"

#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

LocalAllScreenVC::LocalAllScreenVC() = default;
LocalAllScreenVC::~LocalAllScreenVC() = default;

void LocalAllScreenVC::viewDidLoad() {
    auto self = std::static_pointer_cast<LocalAllScreenVC>(shared_from_this());
    auto root = view();
    root->setBackgroundColor(gfx::Color::black());
    setAutomaticallyAdjustsScrollViewInsets(false);
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    const auto n = static_cast<double>(photoArray.size());

    mainScrollView = std::make_shared<ui::ScrollView>(root->bounds());
    mainScrollView->setBackgroundColor(gfx::Color::black());
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setContentSize({n * W, H});
    mainScrollView->setBounces(false);
    mainScrollView->setDirectionalLockEnabled(true);
    mainScrollView->setScrollsToTop(false);
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    mainScrollView->setDelegate(self);
    root->addSubview(mainScrollView);
    // The pager goes behind everything so the bottom strip, added later, stays on top.
    root->sendSubviewToBack(mainScrollView.get());

    if (!photoArray.empty()) {
        // Starts on the given page, counted from 0: with W = 375 and currentPage 2 the offset is
        // 750 and the counter reads "3/n".
        mainScrollView->setContentOffset({W * static_cast<double>(currentPage), 0});
        for (size_t i = 0; i < photoArray.size(); ++i) {
            auto page = std::make_shared<ui::ScrollView>(gfx::Rect(static_cast<double>(i) * W, 0, W, H));
            page->setBackgroundColor(gfx::Color::black());
            page->setMinimumZoomScale(1.0);
            page->setMaximumZoomScale(kMaxZoom);
            page->setUserInteractionEnabled(true);
            page->setDelegate(self);
            page->setTag(100 + static_cast<long>(i));
            page->setContentSize({W, H});
            auto picture = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, H));
            picture->setImage(photoArray[i]);
            picture->setContentMode(ui::ContentMode::ScaleAspectFit);
            picture->setTag(static_cast<long>(i) + 1);
            picture->setUserInteractionEnabled(true);
            page->addSubview(picture);

            // Each page gets its own pair of recognizers, and recognizer.view() later tells
            // zoomInScrollview which page was tapped.
            auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(
                base::weakly(self, [](LocalAllScreenVC& s, ui::GestureRecognizer& r) { s.zoomInScrollview(r); }));
            doubleTap->numberOfTapsRequired = 2;
            doubleTap->setDelegate(self);
            page->addGestureRecognizer(doubleTap);
            auto singleTap = std::make_shared<ui::TapGestureRecognizer>(
                base::weakly(self, [](LocalAllScreenVC& s, ui::GestureRecognizer& r) { s.hideImage(r); }));
            // A single tap waits until the double tap has failed, so a double tap zooms without
            // also closing the screen.
            singleTap->requireGestureRecognizerToFail(doubleTap);
            page->addGestureRecognizer(singleTap);
            mainScrollView->addSubview(page);
        }
    }

    // The strip runs from 975/1124 of the screen height to the bottom: with H = 667 it starts near
    // y 578.6 and is about 88.4 high.
    bottomView = std::make_shared<ui::ImageView>(gfx::Rect(0, H * 975 / 1124, W, H * 149 / 1124));
    bottomView->setImage(gfx::Image::named("all_bottomBack.png"));
    bottomView->setUserInteractionEnabled(true);
    numLabel = std::make_shared<ui::Label>(gfx::Rect(20, 45, 100, 30));
    numLabel->setTextColor(gfx::Color::white());
    bottomView->addSubview(numLabel);
    root->addSubview(bottomView);
    root->bringSubviewToFront(bottomView.get());
    showCounter();
}

void LocalAllScreenVC::showCounter() {
    numLabel->setText(std::to_string(currentPage + 1) + "/" + std::to_string(photoArray.size()));
}

void LocalAllScreenVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Zoom pages scroll too; only the pager turns pages.
    if (&scrollView != mainScrollView.get() || !numLabel) return;
    const double W = ui::Device::screenSize().width;
    // Truncating keeps the old page until the offset reaches the next multiple of W: 560 / 375 =
    // 1.49 gives page 1, counter "2/n".
    currentPage = static_cast<int64_t>(scrollView.contentOffset().x / W);
    showCounter();
}

// Once paging settles, every page goes back to zoom 1.0, so a page the user returns to is
// unzoomed.
void LocalAllScreenVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != mainScrollView.get()) return;
    for (size_t i = 0; i < photoArray.size(); ++i) {
        if (auto page = std::dynamic_pointer_cast<ui::ScrollView>(mainScrollView->viewWithTag(100 + static_cast<long>(i)))) {
            page->setZoomScale(1.0, false);
        }
    }
}

std::shared_ptr<ui::View> LocalAllScreenVC::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    // The pager itself never zooms; only the zoom pages return their picture.
    if (&scrollView == mainScrollView.get()) return nullptr;
    return scrollView.viewWithTag(static_cast<long>(currentPage) + 1);
}

void LocalAllScreenVC::scrollViewDidZoom(ui::ScrollView& scrollView) {
    auto picture = scrollView.viewWithTag(static_cast<long>(currentPage) + 1);
    if (!picture) return;
    const gfx::Size content = scrollView.contentSize();
    const double x = content.width / 2;
    // x is half the content width. y is half the content height once the zoomed content is taller
    // than the page, else half the screen height. With W 375, H 667 and zoom 1.5 the content is
    // 562.5 × 1000.5 and the centre is (281.25, 500.25).
    const double y = content.height > scrollView.bounds().height() ? content.height / 2 : ui::Device::screenSize().height / 2;
    base::Log::linef("centre %f %f", x, y);
    picture->setCenter({x, y});
}

void LocalAllScreenVC::zoomInScrollview(ui::GestureRecognizer& recognizer) {
    base::Log::line("双击放大~~~~");
    auto* page = dynamic_cast<ui::ScrollView*>(recognizer.view());
    if (!page) return;
    // At full zoom a double tap zooms back out to 1.0.
    if (page->zoomScale() == kMaxZoom) {
        page->setZoomScale(1.0, true);
        return;
    }
    auto picture = mainScrollView->viewWithTag(static_cast<long>(currentPage) + 1);
    // A picture frame taller than 1.2 screen heights is not zoomed in further.
    if (picture && picture->frame().height() > 1.2 * ui::Device::screenSize().height) return;
    page->setZoomScale(kMaxZoom, true);
}

void LocalAllScreenVC::hideImage(ui::GestureRecognizer&) {
    // Only pops when this screen is on the navigation stack; without a navigation controller the
    // tap does nothing.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}
