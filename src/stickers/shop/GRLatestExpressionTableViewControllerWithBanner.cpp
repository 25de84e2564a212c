/*
 * Banner page: the base package list plus a horizontally paged scroll view as the table header,
 * filled from the banners of each pull-down reply. applyPullDownExtras replaces the banner items,
 * and loadBanner rebuilds the pictures, the indicator and the timer. Timer ticks move the banner
 * on, scroll callbacks move the indicator, and taps open the package detail. The header spinner
 * shows on the first appearance and after a failed request.
 */
#include "stickers/shop/GRLatestExpressionTableViewControllerWithBanner.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebImage.h"
#include "stickers/shop/GRBannerImageGestureRecognizer.h"

GRLatestExpressionTableViewControllerWithBanner::GRLatestExpressionTableViewControllerWithBanner() = default;

GRLatestExpressionTableViewControllerWithBanner::~GRLatestExpressionTableViewControllerWithBanner() {
    // The timer is stopped when the page goes, so it never ticks for a dead page.
    if (timer_) timer_->invalidate();
}

void GRLatestExpressionTableViewControllerWithBanner::viewDidLoad() {
    GRExpressionPageBase::viewDidLoad();
    const double width = ui::Device::screenBounds().width();
    // Heights scale from a 320-wide screen. Example: at width 375, scrollHeight is 185.16 and
    // bannerImgHeight is 167.66.
    scrollHeight = width * 158 / 320;
    bannerImgHeight = width * 143 / 320;
    bannerScrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, width, scrollHeight));
    bannerScrollView_->setPagingEnabled(true);
    bannerScrollView_->setShowsHorizontalScrollIndicator(false);
    // The page itself receives the banner's scroll callbacks.
    bannerScrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    tableView()->setTableHeaderView(bannerScrollView_);
    // The first request goes out on load, before any appearance.
    refreshPullDown();
}

void GRLatestExpressionTableViewControllerWithBanner::viewWillAppear(bool animated) {
    GRExpressionPageBase::viewWillAppear(animated);
    // The header is started only on the first appearance or after a failure; other appearances
    // return here.
    if (!firstFlag && !isNeedReloadDataFromOtherView) return;
    firstFlag = false;
    isNeedReloadDataFromOtherView = false;
    // Starting the header runs pullDown, and the spinner is ended 1.5 s later whether or not the
    // reply has come.
    if (header()) header()->beginRefreshing();
    base::RunLoop::main().after(kSpinnerStopDelay,
                                base::weakly(std::static_pointer_cast<GRLatestExpressionTableViewControllerWithBanner>(
                                                 shared_from_this()),
                                             [](GRLatestExpressionTableViewControllerWithBanner& page) {
                                                 if (page.header()) page.header()->endRefreshing();
                                             }));
}

void GRLatestExpressionTableViewControllerWithBanner::applyPullDownExtras(GRDataParser::ListPage& listed) {
    // Banners are cleared on each pull-down reply, and loadBanner runs only when the reply carries
    // a banner list.
    expBannerListArray.clear();
    if (listed.banners) {
        for (auto& item : *listed.banners) expBannerListArray.push_back(std::move(item));
        loadBanner();
    }
}

void GRLatestExpressionTableViewControllerWithBanner::listRequestFailed() {
    base::Log::line("Network Failure!");
    isNeedReloadDataFromOtherView = true;
}

void GRLatestExpressionTableViewControllerWithBanner::loadBanner() {
    if (expBannerListArray.empty() || !bannerScrollView_) return;
    // Iterating a copy lets views be removed during the loop. Only image views go, so any other
    // subviews stay.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(bannerScrollView_->subviews())) {
        if (std::dynamic_pointer_cast<ui::ImageView>(sub)) sub->removeFromSuperview();
    }
    const double W = bannerScrollView_->frame().width();
    const double H = bannerScrollView_->frame().height();
    auto self = std::static_pointer_cast<GRLatestExpressionTableViewControllerWithBanner>(shared_from_this());
    const gfx::Image placeholder = gfx::Image::named("gr_void");
    for (size_t i = 0; i < expBannerListArray.size(); ++i) {
        const auto& item = *expBannerListArray[i];
        auto picture = std::make_shared<ui::ImageView>(
            gfx::Rect(static_cast<double>(i) * W, (H - bannerImgHeight) / 2, W, bannerImgHeight));
        picture->setImage(placeholder);
        // The placeholder stays when the path is missing or empty.
        if (item.bannerPath && !item.bannerPath->empty()) ui::setImageWithURL(*picture, *item.bannerPath, placeholder);
        picture->layer()->setCornerRadius(5);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        auto tap = std::make_shared<GRBannerImageGestureRecognizer>(base::weakly(
            self, [](GRLatestExpressionTableViewControllerWithBanner& page, ui::GestureRecognizer& recognizer) {
                page.handleImageTap(recognizer);
            }));
        // A banner without a package id carries 0.
        tap->expPackID = item.expPackID.value_or(0);
        picture->addGestureRecognizer(tap);
        bannerScrollView_->addSubview(picture);
    }
    // One indicator for the banner, however often it is rebuilt.
    if (!pageCrtl_) {
        pageCrtl_ = std::make_shared<ui::PageControl>();
        tableView()->addSubview(pageCrtl_);
    }
    // The indicator lies in table coordinates near the banner's bottom. Example: with H 185.16, it
    // starts at y 155.16 and is 36 high.
    pageCrtl_->setFrame({0, H - 30, W, 36});
    pageCrtl_->setNumberOfPages(static_cast<int>(expBannerListArray.size()));
    // Example: three banners at width 375 give a content width of 1125.
    bannerScrollView_->setContentSize({W * static_cast<double>(expBannerListArray.size()), H});
    // One timer: the one of an earlier banner stops here.
    if (timer_) timer_->invalidate();
    // The repeating timer holds the page weakly and calls autoScrollTimer every 5 s.
    timer_ = base::Timer::scheduled(kBannerInterval, true,
                                    base::weakly(self, [](GRLatestExpressionTableViewControllerWithBanner& page,
                                                          base::Timer&) { page.autoScrollTimer(); }));
}

void GRLatestExpressionTableViewControllerWithBanner::autoScrollTimer() {
    if (!bannerScrollView_) return;
    const double W = bannerScrollView_->frame().width();
    const double H = bannerScrollView_->frame().height();
    // A zero width would divide by zero below, so the tick does nothing then.
    if (!(W > 0)) return;
    contentOffset = bannerScrollView_->contentOffset().x;
    // Example: offset 750 with W 375 gives nextPage 3. With three banners, that equals the count
    // and the banner returns to the first picture.
    nextPage = static_cast<int64_t>(contentOffset / W) + 1;
    if (nextPage == static_cast<int64_t>(expBannerListArray.size())) {
        bannerScrollView_->scrollRectToVisible({0, 0, W, H}, true);
    } else {
        bannerScrollView_->scrollRectToVisible({static_cast<double>(nextPage) * W, 0, W, H}, true);
    }
}

void GRLatestExpressionTableViewControllerWithBanner::handleImageTap(ui::GestureRecognizer& recognizer) {
    // Only banner recognizers carry a package id; other recognizers open nothing.
    if (auto* banner = dynamic_cast<GRBannerImageGestureRecognizer*>(&recognizer)) openPackageDetail(banner->expPackID);
}

void GRLatestExpressionTableViewControllerWithBanner::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The indicator follows the banner only, not the list's vertical scrolling.
    if (&scrollView != bannerScrollView_.get() || !pageCrtl_) return;
    const double w = scrollView.frame().width();
    if (!(w > 0)) return;
    // The page changes once more than half of the next picture shows. Example: with w 375, offset
    // 200 gives floor(12.5/375)+1 = 1, and offset 100 gives floor(-87.5/375)+1 = 0.
    pageCrtl_->setCurrentPage(static_cast<int>(std::floor((scrollView.contentOffset().x - w / 2) / w) + 1));
}
