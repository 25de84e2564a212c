#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ZPNewEliteModel.h"
#include "model/ZPNewEliteSVImgModel.h"
#include "platform/ext/FlowCarouselView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableViewController.h"

namespace base {
class DispatchGroup;
}
namespace ui {
class Button;
class PageControl;
}  // namespace ui

// What the featured list asks of its container: open a topic, open a banner's post.
class ZPNewEliteTVCProtocol {
public:
    virtual ~ZPNewEliteTVCProtocol() = default;
    virtual void jumpTopicDetail(int64_t themeId) = 0;
    virtual void jumpVidOraDetail(int64_t vidOraId) = 0;
};

// Optional: a container with a cover view over the banner band's right edge.
class ZPNewEliteTVCHideCoverView {
public:
    virtual ~ZPNewEliteTVCHideCoverView() = default;
    virtual void hideCoverView(bool hide) = 0;
};

// The first-generation featured list: topics grouped by tag (title, picture with participants,
// description), and, with isNeedHeader, a banner carousel of interesting posts with a like and
// a no-feeling vote under the centre picture. Set param, isNeedHeader and myDelegate before the
// view loads ("param" text and "isNeedHeader" flag as named inputs too).
class ZPNewEliteTVC : public ui::TableViewController,
                      public ext::FlowCarouselDataSource,
                      public ext::FlowCarouselDelegate,
                      public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "sbNewEliteTVC";
    static constexpr int kLikeTag = 101;
    static constexpr int kNoFeelingTag = 202;
    static constexpr double kVoteAnimationDuration = 0.4;
    static constexpr double kButtonsBackDelay = 0.5;
    static constexpr double kFailureMessageDuration = 1.5;

    ZPNewEliteTVC();
    ~ZPNewEliteTVC() override;

    bool isNeedHeader = false;
    std::weak_ptr<ZPNewEliteTVCProtocol> myDelegate;
    std::shared_ptr<ui::View> myHeaderView;
    std::shared_ptr<ui::Button> myLeftBtn;
    std::shared_ptr<ui::Button> myRightBtn;
    std::string param;
    std::vector<std::string> ld_imageArray;
    std::shared_ptr<ext::FlowCarouselView> ld_flowView;
    // The banner records; svModelArr is the same list.
    std::shared_ptr<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>> ld_vidOraArray;
    int64_t ld_currentPage = 0;
    std::vector<std::shared_ptr<ZPNewEliteModel>> eliteArr;
    std::shared_ptr<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>> svModelArr;
    std::weak_ptr<base::DispatchGroup> gl_group;
    std::shared_ptr<ui::PageControl> mySMPageControl;
    std::shared_ptr<ui::View> currentCenterIV;
    std::shared_ptr<ui::View> currentNextIV;

    // A new pull-down header, refreshing at once.
    void setupRefresh();
    void headerRefreshing();
    void networkFailed();
    void clickDisappearViewWithTag(int tag);
    void showDoubleBtnAfterClick();
    // The vote buttons' size for a screen height.
    static gfx::Size voteButtonSize(double screenHeight);

    // ui::ViewController
    void viewDidLoad() override;
    // table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // carousel
    int numberOfPagesInFlowView(ext::FlowCarouselView& flowView) override;
    gfx::Size sizeForPageInFlowView(ext::FlowCarouselView& flowView) override;
    std::shared_ptr<ui::View> cellForPageAtIndex(ext::FlowCarouselView& flowView, int index) override;
    void didScrollToPage(int pageIndex, ext::FlowCarouselView& flowView) override;
    void didSelectItemAtIndex(int index, ext::FlowCarouselView& flowView) override;
    void didReloadData(ui::View& cell, int index) override;
    void shouldHideShadowView(bool hide) override;
    void getCurrentIV(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next) override;
    // inputs
    bool setValueForKey(const std::string& key, const std::any& value) override;

    const char* typeName() const override { return "ZPNewEliteTVC"; }

private:
    // Rows of a section: 3 with a tag title, else 2.
    long getSectionSubviews(long section) const;
    void bannerReply(std::optional<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>> pictures);
    void addDoubleClickBtn();
    void addPageControl();
    void voteAnimationEnded();
    std::shared_ptr<ZPNewEliteTVC> self();
};
