#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "home_earlier/second_generation/HomeTopicTableVC.h"
#include "model/PersonVidOraData.h"
#include "platform/ext/FlowCarouselView.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class View;
}  // namespace ui

// The earlier hot page (page 0 of Home1stContainerVC): a carousel of interesting posts judged
// with a like and a dislike button above the topics of tag list 1, and once per version a mask
// pointing at a tab-bar item after the first drag of the table.
class HomeHotTableVC : public HomeTopicTableVC,
                       public ext::FlowCarouselDataSource,
                       public ext::FlowCarouselDelegate {
public:
    static constexpr const char* kIdentifier = "homeHotTableVC";
    static constexpr const char* kMaskEntry = "homeMaskShow";

    HomeHotTableVC();
    ~HomeHotTableVC() override;

    std::weak_ptr<ui::View> bannerHeaderView;
    std::vector<std::shared_ptr<PersonVidOraData>> listInterestingVidOra;
    std::shared_ptr<ext::FlowCarouselView> bannerPage;
    std::shared_ptr<ui::Button> likeBtn;
    std::shared_ptr<ui::Button> dislikeBtn;
    std::shared_ptr<ui::View> bannerCurrentView;
    std::shared_ptr<ui::View> bannerNextView;
    bool isBannerRefreshing = false;
    std::shared_ptr<ui::ActivityIndicatorView> bannerRefreshFlag;

    void viewDidLoad() override;
    void initBannerView();
    void refreshPullDown() override;
    void getBannerData();

    void likeThisVidOra(ui::Button& sender);
    void dislikeThisVidOra(ui::Button& sender);
    // The judgement of the centred post: 1 like, 0 dislike.
    void removeBannerImage(int index, int type);

    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void showMaskAfterDelay();
    void showMask();
    void tapRemoveMaskViewEvent(ui::GestureRecognizer& recognizer);

    // Carousel data source and delegate.
    int numberOfPagesInFlowView(ext::FlowCarouselView& flowView) override;
    gfx::Size sizeForPageInFlowView(ext::FlowCarouselView& flowView) override;
    std::shared_ptr<ui::View> cellForPageAtIndex(ext::FlowCarouselView& flowView, int index) override;
    void didSelectItemAtIndex(int index, ext::FlowCarouselView& flowView) override;
    void didReloadData(ui::View& cell, int index) override;
    void shouldHideShadowView(bool hide) override;
    void getCurrentIV(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next) override;

    const char* typeName() const override { return "HomeHotTableVC"; }

protected:
    int64_t topicListType() const override { return 1; }
    void topicFetchFailed() override;
    bool reusedRowPictureFades() const override { return true; }

private:
    std::shared_ptr<HomeHotTableVC> hotSelf();
    void loadBannerPicture(ui::View& page, int index);
    void setJudgeButtonsHidden(bool hidden);
    std::shared_ptr<ui::View> header_view_;
};
