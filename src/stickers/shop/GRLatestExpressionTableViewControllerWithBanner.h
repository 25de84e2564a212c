#pragma once
#include <memory>
#include <vector>

#include "model/ExpressionBannerListItem.h"
#include "stickers/shop/GRExpressionPageBase.h"

namespace base {
class Timer;
}
namespace ui {
class GestureRecognizer;
class PageControl;
class ScrollView;
}  // namespace ui

// The shop page of the newest packages (kind -2): a banner of package pictures that moves on
// by itself every 5 s above the package list. One page indicator and one timer serve the
// banner however often it is rebuilt; the timer stops with the page.
class GRLatestExpressionTableViewControllerWithBanner : public GRExpressionPageBase {
public:
    static constexpr const char* kIdentifier = "grLatestExpressionTableViewControllerWithBanner";
    static constexpr const char* kCellIdentifier = "expListWithBannerCell";
    static constexpr double kBannerInterval = 5.0;
    static constexpr double kSpinnerStopDelay = 1.5;

    GRLatestExpressionTableViewControllerWithBanner();
    ~GRLatestExpressionTableViewControllerWithBanner() override;

    std::vector<std::shared_ptr<ExpressionBannerListItem>> expBannerListArray;
    int64_t nextPage = 0;
    double contentOffset = 0;
    double scrollHeight = 0;
    double bannerImgHeight = 0;
    bool firstFlag = true;
    bool isNeedReloadDataFromOtherView = true;

    void refreshPullDown() { pullDown(); }
    void refreshPullUp() { pullUp(); }
    void loadBanner();
    void autoScrollTimer();
    void handleImageTap(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<ui::ScrollView>& bannerScrollView() const { return bannerScrollView_; }
    const std::shared_ptr<ui::PageControl>& pageCrtl() const { return pageCrtl_; }
    const std::shared_ptr<base::Timer>& bannerTimer() const { return timer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    const char* typeName() const override { return "GRLatestExpressionTableViewControllerWithBanner"; }

protected:
    const char* cellIdentifier() const override { return kCellIdentifier; }
    bool drawsTopLine() const override { return true; }
    void applyPullDownExtras(GRDataParser::ListPage& listed) override;
    void listRequestFailed() override;

private:
    std::shared_ptr<ui::ScrollView> bannerScrollView_;
    std::shared_ptr<ui::PageControl> pageCrtl_;
    std::shared_ptr<base::Timer> timer_;
};
