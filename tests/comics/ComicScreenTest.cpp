#include "ComicPagesTestSupport.h"

#include "platform/base/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"

namespace comics_test {
namespace {

class ComicScreenTest : public ComicPagesTest {
protected:
    void SetUp() override {
        ComicPagesTest::SetUp();
        service.reply("list_rec_group", ok(json::array({groupJson(3, "三")})));
        service.reply("list_group", ok(json::array({groupJson(1, "一")})));
        service.reply("list_featured_group", ok(json::array()));
        service.reply("list_featured_article", ok(json::array()));
        service.reply("list_article", ok(json::array({card(7001, "第1话"), card(7002, "第2话")})));
        for (const char* segue : {"segueArticleVC", "segueListDetailVC"}) {
            ui::ScreenRegistry::shared().registerSegue("ZPComicVC", segue, [this, segue] {
                auto reader = std::make_shared<StandInScreen>(segue);
                readers.push_back(reader);
                return reader;
            });
        }
    }
    std::shared_ptr<ZPComicVC> showComics() {
        auto comics = std::dynamic_pointer_cast<ZPComicVC>(ui::ScreenRegistry::shared().make("Main", "ZPComicVC"));
        EXPECT_TRUE(comics);
        push(comics);
        // Only the recommended and plain group replies carry a group, one each, hence two.
        driver.waitFor([&] { return comics->myListVC && comics->myListVC->cartoonGroupArr.size() == 2; });
        driver.settle();
        return comics;
    }
    std::vector<std::shared_ptr<StandInScreen>> readers;
};

// The content is 640 wide, two 320-point pages. Showing the screen clears the backFromCamera flag.
// The hidden header sits at 568 - 64 - 44 = 460, and the grid page reports to the comics screen as
// its delegate.
TEST_F(ComicScreenTest, HostsBothPagesAsChildren) {
    base::UserDefaults::standard().setBool("backFromCamera", true);
    auto comics = showComics();
    ASSERT_TRUE(comics->myListVC);
    ASSERT_TRUE(comics->myCollection);
    EXPECT_EQ(comics->myListVC->parentViewController().get(), comics.get());
    EXPECT_EQ(comics->myCollection->parentViewController().get(), comics.get());
    EXPECT_EQ(comics->myScroll->contentSize(), (gfx::Size{640, 0}));
    EXPECT_TRUE(comics->myScroll->isPagingEnabled());
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("backFromCamera"));
    EXPECT_EQ(comics->headerHiddenView->frame(), (gfx::Rect{0, 568 - 64 - 44, 640, 44}));
    EXPECT_EQ(comics->myCollection->myDelegate.lock().get(), static_cast<ZPCollectionViewControllerProtocol*>(comics.get()));
}

// With a 200-wide header the underline sits at 102 at offset 320 and at 2 on the first page, so
// one page of scrolling moves it half the header. Under the translucent bar, returning to the list
// page sets the offset to (0, -64).
TEST_F(ComicScreenTest, TheUnderlineFollowsThePages) {
    auto comics = showComics();
    comics->myHeaderChooseView->setFrame({0, 0, 200, 44});
    comics->myScroll->setContentOffset({320, comics->myScroll->contentOffset().y});
    EXPECT_DOUBLE_EQ(comics->myBtnBottomLab->frame().x(), 102);
    comics->clickListBtn();
    driver.advance(0.3);
    EXPECT_DOUBLE_EQ(comics->myBtnBottomLab->frame().x(), 2);
    EXPECT_EQ(comics->myScroll->contentOffset(), (gfx::Point{0, -64}));
}

// Under an opaque bar the offsets use y 0 instead of -64, and each page's top still lands at 64 in
// the window.
TEST_F(ComicScreenTest, UnderAnOpaqueBarThePageButtonsKeepThePagesBelowIt) {
    auto comics = std::dynamic_pointer_cast<ZPComicVC>(ui::ScreenRegistry::shared().make("Main", "ZPComicVC"));
    ASSERT_TRUE(comics);
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    driver.navigation()->navigationBar()->setTranslucent(false);
    driver.settle();
    driver.navigation()->pushViewController(comics, true);
    driver.advance(ui::ViewController::kPushDuration);
    driver.waitFor([&] { return comics->myListVC && comics->myListVC->cartoonGroupArr.size() == 2; });
    driver.settle();
    // Converting to nullptr gives the page's top in window coordinates.
    auto topOfPage = [&](const std::shared_ptr<ui::ViewController>& page) {
        auto v = page->view();
        return v->superview()->convertRectToView(v->frame(), nullptr).y();
    };
    const double listTop = topOfPage(comics->myListVC);
    EXPECT_DOUBLE_EQ(listTop, 64);
    comics->clickNewestBtn();
    driver.advance(0.3);
    EXPECT_EQ(comics->myScroll->contentOffset(), (gfx::Point{320, 0}));
    EXPECT_DOUBLE_EQ(topOfPage(comics->myCollection), 64);
    comics->clickListBtn();
    driver.advance(0.3);
    EXPECT_EQ(comics->myScroll->contentOffset(), (gfx::Point{0, 0}));
    EXPECT_DOUBLE_EQ(topOfPage(comics->myListVC), 64);
}

// The underline is hidden while the single reader is on top and stays hidden during the pop
// animation. Once the pop ends it shows again at 102, the grid page's place.
TEST_F(ComicScreenTest, AfterTheSingleReaderTheUnderlineReturnsOnceShown) {
    auto comics = showComics();
    comics->myHeaderChooseView->setFrame({0, 0, 200, 44});
    comics->clickNewestBtn();
    driver.advance(0.3);
    comics->jumpArticleWithListArticleInfo(std::make_shared<ListArticleInfo>(), comics->myCollection->listArticleItems);
    driver.advance(ui::ViewController::kPushDuration);
    driver.navigation()->popViewControllerAnimated(true);
    EXPECT_TRUE(comics->myBtnBottomLab->isHidden());
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_FALSE(comics->myBtnBottomLab->isHidden());
    EXPECT_DOUBLE_EQ(comics->myBtnBottomLab->frame().x(), 102);
}

// On the list page a refresh reloads only the groups. On the grid page it loads articles and sends
// no further group request.
TEST_F(ComicScreenTest, RefreshGoesToThePageShown) {
    auto comics = showComics();
    const size_t groups = requestsFor("list_rec_group").size();
    comics->clickRefresh();
    waitForAction("list_rec_group", groups + 1);
    EXPECT_TRUE(requestsFor("list_article").empty());
    comics->clickNewestBtn();
    driver.advance(0.3);
    comics->clickRefresh();
    waitForAction("list_article", 1);
    driver.waitFor([&] { return comics->myCollection->listArticleItems->size() == 2; });
    driver.settle();
    EXPECT_EQ(requestsFor("list_rec_group").size(), groups + 1);
}

// Each jump picks a segue and the inputs that reader gets. Group jumps and banners to the group
// reader leave jumpFromPageNO at 0. Cards, banners to the single reader and any other value set it
// to 2, and isJumpToListDetail stays false throughout.
TEST_F(ComicScreenTest, WhatEachReaderIsGiven) {
    auto comics = showComics();
    auto group = std::make_shared<ZPCartoonGroup>();
    group->group_id = "5";
    auto info = std::make_shared<ListArticleInfo>();
    info->article_id = "7001";
    auto cardsShown = std::make_shared<ListArticleItems>(ListArticleItems{info});
    auto banner = std::make_shared<ZPBanner>();
    banner->article_id = 7001;
    const struct {
        const char* name;
        std::function<void()> act;
        const char* reader;
        std::vector<std::string> keys;
        int32_t pageNo;
    } cases[] = {
        {"group", [&] { comics->jumpListDetailWithCartoonGroup(group); }, "segueListDetailVC", {"cartoonGroup"}, 0},
        {"banner to the group reader", [&] { comics->jumpListDetailWithBanner(banner); }, "segueListDetailVC", {"banner"}, 0},
        {"card", [&] { comics->jumpArticleWithListArticleInfo(info, cardsShown); }, "segueArticleVC",
         {"inputArrOfArticle", "listArticleInfo"}, 2},
        {"banner to the single reader", [&] { comics->jumpArticleWithBanner(banner); }, "segueArticleVC", {"banner"}, 2},
        {"anything else", [&] { comics->performSegueWithIdentifier("segueArticleVC", std::any{42}); }, "segueArticleVC", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        driver.advance(ui::ViewController::kPushDuration);
        ASSERT_FALSE(readers.empty());
        EXPECT_EQ(readers.back()->title(), c.reader);
        std::vector<std::string> keys;
        for (auto& [key, value] : readers.back()->inputs) keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(comics->jumpFromPageNO, c.pageNo);
        EXPECT_FALSE(comics->isJumpToListDetail);
        // Popping without animation returns to the comics screen before the next case.
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
    // readers[2] is the reader opened by the card case, the third one. It got the same list
    // pointer the comics screen keeps in needTransDataArr.
    auto given = std::any_cast<std::shared_ptr<ListArticleItems>>(readers[2]->inputs.at("inputArrOfArticle"));
    EXPECT_EQ(given, cardsShown);
    EXPECT_EQ(comics->needTransDataArr, cardsShown);
}

// The list page's group segue pushes onto the comics navigation stack, giving root, comics and
// group: three screens.
TEST_F(ComicScreenTest, TheListsSeguePushesOnTheComicsStack) {
    ui::ScreenRegistry::shared().registerSegue("ListVC", "segueCartoonDetail", [] { return std::make_shared<StandInScreen>("群组"); });
    auto comics = showComics();
    driver.tapRow(*comics->myListVC->tableView(), ui::IndexPath::forRow(0, 0));
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stackTitles().size(), 3u);
    EXPECT_EQ(driver.topScreen()->title(), "群组");
}

// The real single reader is used here. Tapping the second card gives it the grid's own list and
// index 1, and it then loads that chapter from show_article.
TEST_F(ComicScreenTest, AGridCardOpensTheSingleReaderWithTheGridsList) {
    ui::ScreenRegistry::shared().registerSegue("ZPComicVC", "segueArticleVC", [] { return std::make_shared<ZPShowArticleTVC>(); });
    service.reply("show_article", ok(comic(7002, "第2话", {0, 0, 0, 0, 0})));
    auto comics = showComics();
    comics->clickNewestBtn();
    driver.advance(0.3);
    comics->clickRefresh();
    driver.waitFor([&] { return comics->myCollection->listArticleItems->size() == 2; });
    driver.settle();
    auto items = driver.items(*comics->myCollection->collectionView());
    ASSERT_EQ(items.size(), 2u);
    driver.tap(*items[1].cell);
    driver.advance(ui::ViewController::kPushDuration);
    auto reader = std::dynamic_pointer_cast<ZPShowArticleTVC>(driver.topScreen());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->inputArrOfArticle, comics->myCollection->listArticleItems);
    EXPECT_EQ(reader->currentArticleNoInDataArr, 1);
    driver.waitFor([&] { return static_cast<bool>(reader->article); });
    EXPECT_EQ(comics->jumpFromPageNO, 2);
}

}  // namespace
}  // namespace comics_test
