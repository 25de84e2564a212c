// The tab bar along the last screens of the editors and of a post's comments, in the app's own
// tab bar: hidden while they are shown (pushed with the bottom bar hidden, hidden by the screen,
// or covered by a flow presented over the tabs), and back for the tab's root when they go, with
// the root's list ending above it and every tab within reach.
#include "AppFixture.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "editor/CameraContainerVC.h"
#include "editor/CameraEditPictureVC.h"
#include "editor/CameraNavigationC.h"
#include "editor/JCameraVC.h"
#include "editor/JEditVC.h"
#include "home/JingXuanShouYeViewController.h"
#include "home/JianXuanTuiJianViewController.h"
#include "kit/PicAndNumButton.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/media/Camera.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "posts/VidOraCommentEditViewController.h"
#include "posts/VidOraXiangQingViewController.h"
#include "publish/CameraUploadVC.h"
#include "publish/EditPicVC.h"
#include "publish/JUploadViewController.h"
#include "model/PictureItem.h"
#include "platform/base/NotificationCenter.h"
#include "publish/PublishKit.h"
#include "publish/SharePicLibraryVC.h"
#include "publish/ShareUploadVC.h"
#include "stickers/shop/JDownloadVC.h"

namespace app_tab_bar_flows_test {

struct TabBarFlows : AppTest {
    std::shared_ptr<ZPTabBarController> tabs;

    void SetUp() override {
        AppTest::SetUp();
        service.reply("list_exp_cat_banner", test::FakeReply::json(R"({"result":[]})"));
        service.reply("get_exp_list", test::FakeReply::json(R"({"version":1,"result":[]})"));
    }
    void TearDown() override {
        media::CameraFrames::setInjectedFrames({});
        AppTest::TearDown();
    }
    void start() {
        signIn();
        tabs = launchToTabBar();
        ASSERT_TRUE(tabs);
        d.advance(1);
    }
    // Whether the bar is on the screen in front: shown, not left for a pushed screen, and no
    // screen presented over the tabs.
    bool barShows() const {
        const auto& bar = tabs->tabBar();
        return !bar->isHidden() && bar->superview() && !tabs->isTabBarHiddenByPushedScreen() &&
               !tabs->presentedViewController();
    }
    std::shared_ptr<ui::NavigationController> selectedNav() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    }
    // The screen in front and whether the bar shows with it.
    std::string now() const {
        std::shared_ptr<ui::ViewController> front = tabs;
        while (front->presentedViewController()) front = front->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(front)) front = nav->topViewController();
        if (front == tabs) {
            auto nav = selectedNav();
            front = nav ? nav->topViewController() : tabs->selectedViewController();
        }
        std::string name = front ? front->typeName() : "?";
        if (front && name == "ViewController") {
            int status = 0;
            char* plain = abi::__cxa_demangle(typeid(*front).name(), nullptr, nullptr, &status);
            if (plain) name = plain;
            std::free(plain);
        }
        return name + (barShows() ? " + bar" : "");
    }
    void settle(double seconds = 1) {
        d.advance(seconds);
        d.settle();
    }
    // Back at the featured tab's root: the bar shows, the feed ends above it, the other tabs
    // answer and give it back too.
    void expectTheTabsBack() {
        EXPECT_EQ(tabs->selectedIndex(), 0u);
        EXPECT_TRUE(barShows()) << now();
        auto home = std::dynamic_pointer_cast<JingXuanShouYeViewController>(selectedNav()->viewControllers().front());
        ASSERT_TRUE(home);
        // The root's content ends where the bar starts (less what a translucent bar covers).
        const auto bar = tabs->tabBar()->frame();
        EXPECT_EQ(bar.maxY(), tabs->view()->bounds().maxY());
        EXPECT_LE(selectedNav()->view()->frame().maxY() - tabs->bottomCoverFor(*selectedNav(), *home), bar.origin.y + 0.5);
        d.tapTab(1);
        settle();
        EXPECT_EQ(tabs->selectedIndex(), 1u);
        EXPECT_TRUE(barShows()) << now();
        d.tapTab(0);
        settle();
        EXPECT_TRUE(barShows()) << now();
    }
};

// The first-generation flow on the centre tab: camera, editor, its package list, its sticker
// panel and its publish form, then out through the camera.
TEST_F(TabBarFlows, TheFirstGenerationEditorsScreensKeepTheBarAwayAndTheTabsGetItBack) {
    start();
    media::CameraFrames::setInjectedFrames({gfx::Image::filled(306, 408, gfx::Color::red())});
    std::vector<std::string> seen{now()};
    tabs->jumpToBeforeVCWith(2);
    settle();
    auto nav = selectedNav();
    ASSERT_TRUE(nav);
    auto camera = nav->firstViewControllerOfType<JCameraVC>();
    ASSERT_TRUE(camera);
    d.waitFor([&] { return camera->presentedViewController() || tabs->presentedViewController(); });
    d.settle();
    camera->cameraBtnPressed();
    d.waitFor([&] { return std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) != nullptr; });
    settle();
    auto editor = std::dynamic_pointer_cast<JEditVC>(nav->topViewController());
    seen.push_back(now());
    editor->didPressDownloadBtn();
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    // The sticker panel slides up inside the editor.
    editor->showCollectionVC();
    settle();
    seen.push_back(now());
    editor->nextBtnPressed();
    settle();
    seen.push_back(now());
    nav->popToViewController(camera.get(), true);
    settle();
    camera->backBtnPressed();
    settle(2);
    seen.push_back(now());
    EXPECT_EQ(seen, (std::vector<std::string>{"JingXuanShouYeViewController + bar", "JEditVC", "JDownloadVC", "JEditVC",
                                              "JEditVC", "JUploadViewController", "JingXuanShouYeViewController + bar"}));
    expectTheTabsBack();
}

// The camera flow's editor over the tabs: its sticker picker, its frame panel and the publish
// form, then the flow closed.
TEST_F(TabBarFlows, TheCameraFlowsEditorAndItsPanelsLeaveTheBarForTheTabsRoot) {
    start();
    std::vector<std::string> seen{now()};
    tabs->showCamera();
    settle();
    auto flow = std::dynamic_pointer_cast<CameraNavigationC>(tabs->presentedViewController());
    ASSERT_TRUE(flow);
    auto container = std::dynamic_pointer_cast<CameraContainerVC>(flow->viewControllers().front());
    ASSERT_TRUE(container);
    auto editor = std::make_shared<CameraEditPictureVC>();
    editor->setPictureImage(gfx::Image::filled(300, 300, gfx::Color::blue()));
    editor->setHuaTiData(std::make_shared<HuaTiShouYeCellData>());
    flow->pushViewController(editor, true);
    settle();
    seen.push_back(now());
    editor->enterExpression();
    settle();
    seen.push_back(now());
    editor->dismissViewControllerAnimated(true);
    settle();
    editor->showRahmenEvent();
    settle();
    seen.push_back(now());
    editor->editPictureNextStepEvent();
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<CameraUploadVC>(flow->topViewController()));
    seen.push_back(now());
    container->finish();
    settle();
    seen.push_back(now());
    EXPECT_EQ(seen, (std::vector<std::string>{"JingXuanShouYeViewController + bar", "CameraEditPictureVC", "ExpressionVC",
                                              "CameraEditPictureVC", "CameraUploadVC", "JingXuanShouYeViewController + bar"}));
    expectTheTabsBack();
}

// The multi-picture editor (one per-picture editor per picture) over the tabs, its sticker
// picker, then the flow closed.
TEST_F(TabBarFlows, TheMultiPictureEditorAndItsStickerPickerLeaveTheBarForTheTabsRoot) {
    start();
    std::vector<std::string> seen{now()};
    auto editor = std::make_shared<EditPicVC>();
    auto item = std::make_shared<PictureItem>();
    item->image = gfx::Image::filled(300, 300, gfx::Color::green());
    item->bSelected = true;
    editor->choseArray = std::make_shared<PictureItemList>(PictureItemList{item});
    editor->huaTiData = std::make_shared<HuaTiShouYeCellData>();
    tabs->presentViewController(std::make_shared<ui::NavigationController>(editor), true);
    settle();
    seen.push_back(now());
    editor->vidoraAction();
    settle();
    seen.push_back(now());
    editor->dismissViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    tabs->dismissViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    EXPECT_EQ(seen, (std::vector<std::string>{"JingXuanShouYeViewController + bar", "EditPicVC", "ExpressionVC", "EditPicVC",
                                              "JingXuanShouYeViewController + bar"}));
    expectTheTabsBack();
}

// The text-only form over the tabs and the topic chooser it pushes, then the form closed.
TEST_F(TabBarFlows, TheTextOnlyFormsTopicChooserLeavesTheBarForTheTabsRoot) {
    start();
    std::vector<std::string> seen{now()};
    auto form = std::make_shared<ShareUploadVC>();
    form->isOnlyText = true;
    tabs->presentViewController(std::make_shared<ui::NavigationController>(form), false);
    settle();
    seen.push_back(now());
    publish::pushTopicChooser(*form, nullptr);
    settle();
    seen.push_back(now());
    tabs->dismissViewControllerAnimated(false);
    settle();
    seen.push_back(now());
    EXPECT_EQ(seen, (std::vector<std::string>{"JingXuanShouYeViewController + bar", "ShareUploadVC",
                                              "SearchHuaTiFromShareViewController", "JingXuanShouYeViewController + bar"}));
    expectTheTabsBack();
}

// A post opened from the featured feed, its comment and reply editors, then back; the
// second-generation detail (which hides the bar itself) and its likers, then back.
TEST_F(TabBarFlows, APostsCommentScreensKeepTheBarAwayAndItComesBackAtTheRoot) {
    start();
    auto nav = selectedNav();
    auto home = std::dynamic_pointer_cast<JingXuanShouYeViewController>(nav->viewControllers().front());
    ASSERT_TRUE(home);
    auto feed = home->vcTuiJian;
    ASSERT_TRUE(feed);
    std::vector<std::string> seen{now()};
    feed->openPostDetail(502);
    settle();
    auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    seen.push_back(now());
    auto button = std::make_shared<PicAndNumButton>();
    detail->commentTopicDetail(*button);
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    // A tap on a comment's text: the reply editor.
    base::NotificationCenter::defaultCenter().post(
        VidOraXiangQingViewController::kLabelHitNotice, detail->tabView.get(),
        nlohmann::json{{"LOCAL_COMMENT_ID", 1}, {"LOCAL_USRE_ID", 10009}, {"LOCAL_USER_NAME", "阿狸"}});
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    seen.push_back(now());

    service.reply("show_article", test::FakeReply::json(R"({"status":true,"result":{"article_id":502,"user_id":10002,"like_count":0}})"));
    auto second = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    ASSERT_TRUE(second);
    ui::setValueForKey(second.get(), "vidOra_id", int64_t{502});
    second->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(second, true);
    settle();
    seen.push_back(now());
    auto likers = ui::ScreenRegistry::shared().make("Main", "allVidOraLikedUserVC");
    ASSERT_TRUE(likers);
    ui::setValueForKey(likers.get(), "vidOra_id", int64_t{502});
    likers->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(likers, true);
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    nav->popViewControllerAnimated(true);
    settle();
    seen.push_back(now());
    EXPECT_EQ(seen, (std::vector<std::string>{"JingXuanShouYeViewController + bar", "VidOraXiangQingViewController",
                                              "VidOraCommentEditViewController", "VidOraCommentEditViewController",
                                              "VidOraXiangQingViewController", "JingXuanShouYeViewController + bar",
                                              "ZpVidOraDetailNewVC", "AllVidOraLikedUserVC", "ZpVidOraDetailNewVC",
                                              "JingXuanShouYeViewController + bar"}));
    expectTheTabsBack();
}

}  // namespace app_tab_bar_flows_test
