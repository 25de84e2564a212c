#pragma once
#include <cstdint>
#include <memory>

#include "comics/ListArticleInfo.h"
#include "comics/ZPCarttonListTableVC.h"
#include "comics/ZPCollectionViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The comics screen: the comic group list ("ListVC", page 0) and the newest comics grid
// ("NewestVC", page 1) side by side in a paging scroll view, a two-button choice in the
// navigation bar with an underline that follows the pages, and a refresh button for the page
// shown. Both pages are child screens, so the list's own segue pushes on this screen's stack;
// the grid asks this screen to open the single-comic reader ("segueArticleVC").
class ZPComicVC : public ui::ViewController,
                  public ui::ScrollViewDelegate,
                  public ZPCarttonListTableVCProtocol,
                  public ZPCollectionViewControllerProtocol {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPComicVC";
    static constexpr double kChooseViewWidth = 200;

    ZPComicVC();
    ~ZPComicVC() override;

    std::shared_ptr<ui::ScrollView> myScroll;
    std::shared_ptr<ZPCarttonListTableVC> myListVC;
    std::shared_ptr<ZPCollectionViewController> myCollection;
    std::shared_ptr<ui::View> myHeaderChooseView;
    std::shared_ptr<ui::Label> myBtnBottomLab;
    std::shared_ptr<ui::View> headerHiddenView;
    float heightOfStateAndNavi = 0;
    bool isIOS8 = true;
    int32_t jumpFromPageNO = 0;
    bool isJumpToListDetail = false;
    std::shared_ptr<ListArticleItems> needTransDataArr = std::make_shared<ListArticleItems>();

    // ---- the pages' requests
    void jumpArticleWithListArticleInfo(const std::shared_ptr<ListArticleInfo>& info,
                                        const std::shared_ptr<ListArticleItems>& arr) override;
    void jumpArticleWithBanner(const std::shared_ptr<ZPBanner>& banner) override;
    void jumpListDetailWithCartoonGroup(const std::shared_ptr<ZPCartoonGroup>& group) override;
    void jumpListDetailWithBanner(const std::shared_ptr<ZPBanner>& banner) override;

    // ---- navigation area
    void clickListBtn();
    void clickNewestBtn();
    void clickRefresh();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    const char* typeName() const override { return "ZPComicVC"; }

private:
    std::shared_ptr<ZPComicVC> self();
    void buildChooseView();
    void placeUnderline();
    double restingOffsetY() const;
    void openPushedIds();
    std::shared_ptr<ui::Button> listBtn_;
    std::shared_ptr<ui::Button> newestBtn_;
};
