/*
 * Tests the portrait chooser and the user agreement page. ChooserOpener is a titled root screen
 * that acts as the chooser's delegate and records every number it is told. The fixture registers
 * the user-centre screens and shows the opener in navigation; openChooser pushes a chooser with a
 * preset marked item. markedItems checks every portrait index but only sees cells the grid
 * currently holds, so off-screen items never appear marked.
 */
#include <gtest/gtest.h>

#include "model/AppState.h"
#include "platform/base/Settings.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebView.h"
#include "support/UiDriver.h"
#include "usercenter/ProtocolViewController.h"
#include "usercenter/UserCenterScreens.h"
#include "usercenter/ZPChoosePortraitCVC.h"
#include "usercenter/ZPChoosePortraitCell.h"

namespace {

class ChooserOpener : public ui::ViewController, public ZPChoosePortraitProtocol {
public:
    ChooserOpener() { setTitle("资料"); }
    // Numbers are appended in call order, so a test can check each tap and that backing out adds
    // nothing.
    void changeCurrentPortrait(int64_t number) override { chosen.push_back(number); }
    std::vector<int64_t> chosen;
};

class UserCenterScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        usercenter::registerUserCenterScreens();
        nav = d.showInNavigation(opener);
    }
    std::shared_ptr<ZPChoosePortraitCVC> openChooser(int64_t marked) {
        auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(
            ui::ScreenRegistry::shared().make("Main", "ZPChoosePortraitCVC"));
        // The marked item is given by index, while the delegate receives index plus one: tapping
        // item 0 reports 1, and item 29 reports 30.
        chooser->currentPortraitNum = marked;
        chooser->setMyDelegate(opener);
        nav->pushViewController(chooser, true);
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
        return chooser;
    }
    std::vector<long> markedItems(ZPChoosePortraitCVC& chooser) {
        std::vector<long> out;
        for (long i = 0; i < ZPChoosePortraitCVC::kPortraitCount; ++i) {
            auto cell = std::dynamic_pointer_cast<ZPChoosePortraitCell>(
                chooser.collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
            if (cell && cell->checkMark()) out.push_back(i);
        }
        return out;
    }

    test::UiDriver d;
    std::shared_ptr<ChooserOpener> opener = std::make_shared<ChooserOpener>();
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(UserCenterScreensTest, TheChooserReportsTheTappedPictureByItsNumber) {
    auto chooser = openChooser(0);
    EXPECT_EQ(d.stackTitles().back(), "头像选择");
    ASSERT_EQ(chooser->imgStrArr().size(), 30u);
    // The thirtieth entry names avatar_30.jpg, so picture names count from 1 while items count
    // from 0.
    EXPECT_NE(chooser->imgStrArr()[29].find("avatar_30.jpg"), std::string::npos);
    EXPECT_EQ(markedItems(*chooser), std::vector<long>{0});
    auto first = std::dynamic_pointer_cast<ZPChoosePortraitCell>(
        chooser->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    EXPECT_TRUE(first->portraitIV()->image());
    d.tap(*first);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(opener->chosen, std::vector<int64_t>{1});
    // Choosing a picture pops the chooser back to the opener.
    EXPECT_EQ(d.topScreen(), opener);
    EXPECT_TRUE(ui::NavigationBar::backButtonsShowOnlyArrow());

    chooser = openChooser(29);
    auto& grid = *chooser->collectionView();
    // Scrolling to the bottom brings item 29 on screen so it can be checked and tapped.
    d.scroll(grid, {0, grid.contentSize().height});
    EXPECT_EQ(markedItems(*chooser), std::vector<long>{29});  // reused cells carry no stale mark
    d.tap(*grid.cellForItemAtIndexPath(ui::IndexPath::forItem(29, 0)));
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(opener->chosen, (std::vector<int64_t>{1, 30}));

    openChooser(3);
    // Backing out without tapping reports no number.
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(opener->chosen, (std::vector<int64_t>{1, 30}));
}

TEST_F(UserCenterScreensTest, TheAgreementShowsTheServicePageAndHidesTheBarWhenLeaving) {
    base::Settings::shared().setString("serviceBaseAddress", "http://127.0.0.1:9/app/");
    auto page = std::dynamic_pointer_cast<ProtocolViewController>(
        ui::ScreenRegistry::shared().make("Main", "ProtocolViewController"));
    nav->pushViewController(page, true);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles().back(), "用户协议");
    // The base address ends in /app/, yet the page is read from the host root, so the agreement
    // path does not resolve under the base's folder.
    EXPECT_EQ(page->protocolWeb()->request().url, "http://127.0.0.1:9/agreement.html");
    EXPECT_TRUE(page->protocolWeb()->scalesPageToFit());
    // The bar is opaque while the agreement shows; leaving hides it and makes it translucent
    // again.
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isTranslucent());
}

}  // namespace

namespace {

TEST_F(UserCenterScreensTest, TheMarkStaysOnTheEditedPictureThroughReuse) {
    auto chooser = openChooser(2);
    auto& grid = *chooser->collectionView();
    EXPECT_EQ(markedItems(*chooser), std::vector<long>{2});
    d.scroll(grid, {0, grid.contentSize().height});
    EXPECT_TRUE(markedItems(*chooser).empty());  // item 2 is off screen, no reused cell marked
    d.scroll(grid, {0, -grid.contentSize().height});
    // Scrolling back gives item 2 a cell again, and that cell carries the mark.
    EXPECT_EQ(markedItems(*chooser), std::vector<long>{2});
}

}  // namespace
