#include <any>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/second_generation/HomeHotTableVC.h"
#include "home_earlier/second_generation/SecondGenerationScreens.h"
#include "home_earlier/second_generation/HomeTopicTableVC.h"
#include "home_earlier/second_generation/TopicListCells.h"
#include "home_earlier/second_generation/UITapGestureRecognizerForTopicDetail.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

using EarlierStandIn = test::StandInScreen;

// Builds one topic record. user_cnt is ten times the id, so topic 1 shows a count of 10, and path
// and src come from the id, e.g. id 3 gives "t3.jpg" and "i3.png". The description key is added
// only when a description is given, so rows with and without one can be tested. w and h fill
// featured_image_size.
json topic(int64_t id, const std::string& tag, int w = 600, int h = 300, std::string description = "") {
    json t{{"theme_id", id},
           {"tag_name", tag},
           {"user_cnt", id * 10},
           {"path", "t" + std::to_string(id) + ".jpg"},
           {"src", "i" + std::to_string(id) + ".png"},
           {"featured_image_size", {{"width", w}, {"height", h}}}};
    if (!description.empty()) t["description"] = description;
    return t;
}

// Wraps a topic list in the status/result envelope the list action is answered with; an empty
// vector gives an empty result.
test::FakeReply topics(const std::vector<json>& list) {
    return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
}

// Same envelope for the carousel action: each id becomes an article_id with path p<id>.jpg, so
// carousel ids compare directly with the ids passed in.
test::FakeReply interesting(const std::vector<int64_t>& ids) {
    json list = json::array();
    for (auto id : ids) list.push_back({{"article_id", id}, {"path", "p" + std::to_string(id) + ".jpg"}});
    return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
}

class EarlierHomeTopicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must run before any screen is made, so the pages' requests reach the fake service.
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        // Clears the stored mask record so each test starts as if the mask had never been shown;
        // the mask tests depend on this.
        base::UserDefaults::standard().removeObjectForKey("showMask");
        home_earlier::registerSecondGenerationScreens();
        auto& registry = ui::ScreenRegistry::shared();
        registry.registerScreen("Secondary", "zpThemeDetailNewVC",
                                [] { return std::make_shared<EarlierStandIn>("zpThemeDetailNewVC"); });
        registry.registerScreen("Main", "sbZpVidOraDetailNew",
                                [] { return std::make_shared<EarlierStandIn>("sbZpVidOraDetailNew"); });
        driver.useService(service);
        // Default data: topics 1 and 3 share tag A and topic 2 has tag B, giving two sections;
        // topics 2 and 3 carry descriptions.
        service.reply("list_singlepic2_theme_with_tag",
                      topics({topic(1, "A", 600, 300), topic(2, "B", 600, 300, "两只猫"), topic(3, "A", 600, 300, "画")}));
        service.reply("list_singlepic2_to_interest", interesting({901, 902, 903}));
        service.reply("add_like_unlike", test::FakeReply::json(R"({"status":true,"result":true})"));
    }
    // Drains pending main-loop work so timers and callbacks from one test do not fire into the
    // next.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    // Scans the whole request log, so the count only grows within a test; callers compare against
    // a count taken earlier.
    size_t count(const std::string& action) const {
        size_t n = 0;
        for (auto& r : service.requests())
            if (r.action == action) ++n;
        return n;
    }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // Blocks until at least n requests of the action were recorded in total, not n new ones, then
    // settles the UI so the reply's effects are laid out.
    void waitForAction(const std::string& action, size_t n = 1) {
        driver.waitFor([&] { return count(action) >= n; });
        driver.settle();
    }
    template <class Page>
    std::shared_ptr<Page> open(const char* identifier) {
        // EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only compile in
        // functions returning void; the early nullptr return ends the helper instead and callers
        // ASSERT on the result.
        auto page = std::dynamic_pointer_cast<Page>(ui::ScreenRegistry::shared().make("Main", identifier));
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        driver.showInNavigation(page);
        driver.settle();
        // Waits for the first list request and then for the refresh header to stop, so the reply's
        // rows are in place when the helper returns.
        waitForAction("list_singlepic2_theme_with_tag");
        driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
        driver.settle();
        return page;
    }
    // Returns one "section:rowCount" string per section rather than titles, e.g. "0:3" for a first
    // section with three rows, so a test can compare the table's shape in one expectation.
    std::vector<std::string> rowTitles(ui::TableView& table) {
        std::vector<std::string> out;
        for (long s = 0; s < table.numberOfSections(); ++s)
            out.push_back(std::to_string(s) + ":" + std::to_string(table.numberOfRowsInSection(s)));
        return out;
    }

    test::FakeService service;
    // A 320 x 568 screen; the geometry expected below (300-wide pictures, a 64-point bar, 320-wide
    // pages) follows from this size.
    test::UiDriver driver{gfx::Size{320, 568}};
};

TEST_F(EarlierHomeTopicsTest, TopicsPageAsksTypeTwoAndGroupsByTag) {
    auto page = open<HomeTopicTableVC>("homeTopicTableVC");
    ASSERT_TRUE(page);
    // The topics page sends type "2" as its request value; the hot page sends type "1".
    EXPECT_EQ(requestsFor("list_singlepic2_theme_with_tag").front().valueText.value_or(""), R"({"type":"2"})");
    EXPECT_EQ(page->listTopicTitle, (std::vector<std::string>{"A", "B"}));
    // Section A has topics 1 and 3 and section B topic 2, each plus one more row ahead of its
    // topics: row 0 of section 0, 26 points high, is that row, and topic 1 is row 1.
    EXPECT_EQ(rowTitles(*page->tableView()), (std::vector<std::string>{"0:3", "1:2"}));
    EXPECT_TRUE(driver.findText("A"));
    EXPECT_TRUE(driver.findText("画"));
    EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(0, 0)), 26);
    // Later appearances fetch nothing; the header's refresh runs again only when idle.
    page->beginTableViewHeaderRefresh();
    // Two calls in a row add only one request, so the total is 2, not 3: the second call lands
    // while the first refresh is still running.
    page->beginTableViewHeaderRefresh();
    waitForAction("list_singlepic2_theme_with_tag", 2);
    driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
    driver.settle();
    EXPECT_EQ(count("list_singlepic2_theme_with_tag"), 2u);
}

// The topics page opened by itself (by name, pushed from a screen that hides the bar, as the
// featured tab's root does) shows the bar with a title and a way back; its rows start below it.
TEST_F(EarlierHomeTopicsTest, AloneTheTopicsPageHasTheBarAndItsRowsStartBelowIt) {
    // A plain root with the bar hidden sets up the state the pushed page has to undo.
    auto nav = driver.showInNavigation(std::make_shared<EarlierStandIn>("首页"));
    nav->setNavigationBarHidden(true, false);
    // Made by name and pushed by hand rather than through open(), which would show it as the root.
    auto page = std::dynamic_pointer_cast<HomeTopicTableVC>(ui::ScreenRegistry::shared().make("Main", "homeTopicTableVC"));
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    waitForAction("list_singlepic2_theme_with_tag");
    driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
    driver.settle();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(page->navigationItem().title(), "话题");
    auto first = page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(first);
    // The first cell's top in window coordinates must be at least the 64-point bar height, with
    // half a point of tolerance.
    EXPECT_GE(first->convertRectToView(first->bounds(), nullptr).minY(), 64 - 0.5);
}

TEST_F(EarlierHomeTopicsTest, TopicRowGeometryOnANarrowScreen) {
    auto page = open<HomeTopicTableVC>("homeTopicTableVC");
    ASSERT_TRUE(page);
    auto& table = *page->tableView();
    // Topic 1 (600 x 300, no description) is row 1 of section A.
    auto cell = page->processTopicListOtherCell(table, 1, "A");
    ASSERT_TRUE(cell);
    auto picture = cell->contentView()->viewWithTag(2);
    auto countLabel = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(3));
    ASSERT_TRUE(picture && countLabel);
    // On 320 points the picture gets 10 points of margin each side, 320 − 20 = 300 wide, and keeps
    // the 600:300 ratio, 300 × 300 / 600 = 150 high. The count label sits in the picture's
    // bottom-right corner: x = 310 − 60 = 250, y = 150 − 23 = 127.
    EXPECT_EQ(picture->frame(), gfx::Rect(10, 0, 300, 150));
    EXPECT_EQ(countLabel->frame(), gfx::Rect(250, 127, 60, 23));
    EXPECT_EQ(countLabel->text(), "10");
    // Without a description the row is 165.1 high, and heightForRowAtIndexPath must give the same
    // value as the built cell's frame.
    EXPECT_NEAR(cell->frame().height(), 165.1, 1e-4);
    EXPECT_NEAR(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)), 165.1, 1e-4);
    // With a description the row grows by its wrapped height plus the gap.
    auto described = page->processTopicListOtherCell(table, 2, "A");
    auto text = std::dynamic_pointer_cast<ui::Label>(described->contentView()->viewWithTag(1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "画");
    // The description starts 5 points below the 150-point picture.
    EXPECT_EQ(text->frame().y(), 155);
    // Picture 150 plus the label's height, less 5 and plus 15, so the row follows however many
    // lines the text wraps to.
    EXPECT_NEAR(described->frame().height(), 150 + text->frame().height() - 5 + 15, 1e-4);
    EXPECT_NEAR(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(2, 0)), described->frame().height(), 1e-4);
}

TEST_F(EarlierHomeTopicsTest, TopicsWithoutAPictureWidthOrATagAreLeftOut) {
    // Three dropped shapes mixed with one good topic: width 0, no tag_name, and no
    // featured_image_size at all. Only topic 7 is left, both in the titles and in AllType1Topic.
    json noTag = topic(5, "X");
    noTag.erase("tag_name");
    json noWidth = topic(6, "C", 600, 300);
    noWidth.erase("featured_image_size");
    service.reply("list_singlepic2_theme_with_tag", topics({topic(4, "C", 0, 300), noTag, noWidth, topic(7, "D")}));
    auto page = open<HomeTopicTableVC>("homeTopicTableVC");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->listTopicTitle, (std::vector<std::string>{"D"}));
    ASSERT_EQ(page->AllType1Topic.size(), 1u);
    EXPECT_EQ(page->AllType1Topic.front()->theme_id, 7);
}

TEST_F(EarlierHomeTopicsTest, FailedOrEmptyRepliesKeepTheRows) {
    // notice is the HUD text expected after the second refresh; of the four cases only the hot
    // page's 502 shows one.
    struct Case {
        const char* identifier;
        test::FakeReply reply;
        const char* notice;
    } cases[] = {
        {"homeTopicTableVC", test::FakeReply::text("down", "text/plain", 502), ""},
        {"homeTopicTableVC", topics({}), ""},
        {"homeHotTableVC", test::FakeReply::text("down", "text/plain", 502), "加载失败，请检查网络！"},
        {"homeHotTableVC", topics({}), ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " " + c.notice);
        // Each case starts from a good two-topic reply so there are rows to keep; the case's own
        // reply is queued only after that first load finished.
        service.reply("list_singlepic2_theme_with_tag",
                      topics({topic(1, "A"), topic(2, "B")}));
        auto page = std::dynamic_pointer_cast<HomeTopicTableVC>(ui::ScreenRegistry::shared().make("Main", c.identifier));
        driver.showInNavigation(page);
        driver.settle();
        // Waiting on the two titles as well as the header makes sure the first reply was applied
        // before the failing one is queued.
        driver.waitFor([&] { return page->listTopicTitle.size() == 2 && !page->refreshHeader()->isRefreshing(); });
        driver.settle();
        service.reply("list_singlepic2_theme_with_tag", c.reply);
        // Taken per case because the request log spans every case in the loop.
        const size_t before = count("list_singlepic2_theme_with_tag");
        page->beginTableViewHeaderRefresh();
        waitForAction("list_singlepic2_theme_with_tag", before + 1);
        driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
        driver.settle();
        // Neither a 502 nor an empty result clears the rows from before.
        EXPECT_EQ(page->listTopicTitle, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(driver.hudText(), c.notice);
        // Lets this case's HUD time out so the next case's hudText check starts without it.
        driver.advance(1.6);
    }
}

TEST_F(EarlierHomeTopicsTest, ATappedRowOpensItsTopicAlsoAfterReuse) {
    auto page = open<HomeTopicTableVC>("homeTopicTableVC");
    ASSERT_TRUE(page);
    auto& table = *page->tableView();
    // Row 1 of section 0 is topic 1 in the default data.
    auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    driver.tap(*cell);
    driver.advance(ui::ViewController::kPushDuration);
    auto theme = std::dynamic_pointer_cast<EarlierStandIn>(driver.topScreen());
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->title(), "zpThemeDetailNewVC");
    EXPECT_EQ(theme->input<int64_t>("theme_id"), 1);
    // The topic detail is pushed with the bottom bar hidden and gets the theme id as an int64
    // input.
    EXPECT_TRUE(theme->hidesBottomBarWhenPushed());
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();

    // The same row views now show another topic: the tap follows, the description is set anew.
    service.reply("list_singlepic2_theme_with_tag", topics({topic(8, "A", 600, 300, "新的说明")}));
    // The refresh returns topic 8 in the same section, so the table reuses the very cell tapped
    // before.
    page->beginTableViewHeaderRefresh();
    waitForAction("list_singlepic2_theme_with_tag", 2);
    driver.waitFor([&] { return page->AllType1Topic.size() == 1 && !page->refreshHeader()->isRefreshing(); });
    driver.settle();
    auto reused = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused.get(), cell.get());
    // Counts tap recognizers of the detail type on the reused cell: exactly one means configuring
    // the cell again did not add a second, and the tap below opens topic 8, not 1.
    size_t recognizers = 0;
    for (auto& r : reused->contentView()->gestureRecognizers())
        if (dynamic_cast<UITapGestureRecognizerForTopicDetail*>(r.get())) ++recognizers;
    EXPECT_EQ(recognizers, 1u);
    EXPECT_TRUE(driver.findText("新的说明"));
    driver.tap(*reused);
    driver.advance(ui::ViewController::kPushDuration);
    theme = std::dynamic_pointer_cast<EarlierStandIn>(driver.topScreen());
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->input<int64_t>("theme_id"), 8);
}

TEST_F(EarlierHomeTopicsTest, AReusedRowFadesItsPictureInOnTheHotPageOnly) {
    // A 4 x 2 red PNG served for every picture path the topics name; a loaded pixel width of 4
    // shows that the network image arrived.
    const auto bytes = gfx::Image::filled(4, 2, gfx::Color::red()).pngData();
    for (const char* path : {"/app/t1.jpg", "/app/t2.jpg", "/app/t3.jpg", "/app/t8.jpg", "/app/t9.jpg"})
        service.replyAt(path, test::FakeReply::text(std::string(bytes.begin(), bytes.end()), "image/png"));
    // A fresh shared loader, so no picture is cached from earlier tests.
    net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
    struct Case {
        const char* identifier;
        int64_t firstTopic;  // pictures not loaded before, so both come from the network
        int64_t nextTopic;
        bool reusedRowFades;
    } cases[] = {{"homeTopicTableVC", 1, 8, false}, {"homeHotTableVC", 3, 9, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        service.reply("list_singlepic2_theme_with_tag", topics({topic(c.firstTopic, "A")}));
        auto page = std::dynamic_pointer_cast<HomeTopicTableVC>(ui::ScreenRegistry::shared().make("Main", c.identifier));
        driver.showInNavigation(page);
        driver.settle();
        auto pictureOf = [&]() -> std::shared_ptr<ui::ImageView> {
            // Looks up row 1's picture afresh on each call, since the cell can change between
            // refreshes; null until the row exists.
            auto cell = page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
            return cell ? std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(2)) : nullptr;
        };
        // First appearance: the row is new, so both pages fade the picture in.
        driver.waitFor([&] { return pictureOf() && pictureOf()->image().pixelWidth() == 4; });
        EXPECT_NE(pictureOf()->layer()->animationForKey(ui::kWebImageFadeKey), nullptr);  // a new row fades
        auto first = pictureOf();
        // One second outlasts the first fade, so the check after the refresh sees only an
        // animation started by the reload.
        driver.advance(1.0);  // the first fade is over
        ASSERT_EQ(first->layer()->animationForKey(ui::kWebImageFadeKey), nullptr);
        service.reply("list_singlepic2_theme_with_tag", topics({topic(c.nextTopic, "A")}));
        page->beginTableViewHeaderRefresh();
        driver.waitFor([&] { return page->AllType1Topic.size() == 1 && !page->refreshHeader()->isRefreshing(); });
        driver.waitFor([&] { return pictureOf() && pictureOf()->image().pixelWidth() == 4; });
        // The same image view object shows that the row was reused; only the hot page fades it in
        // again.
        EXPECT_EQ(pictureOf().get(), first.get());
        EXPECT_EQ(pictureOf()->layer()->animationForKey(ui::kWebImageFadeKey) != nullptr, c.reusedRowFades);
    }
}

// ---- the hot page

class EarlierHotPageTest : public EarlierHomeTopicsTest {
protected:
    // Extends open with the hot page's second request: waits for the carousel action and for
    // isBannerRefreshing to clear.
    std::shared_ptr<HomeHotTableVC> openHot() {
        auto page = open<HomeHotTableVC>("homeHotTableVC");
        if (!page) return nullptr;
        waitForAction("list_singlepic2_to_interest");
        driver.waitFor([&] { return !page->isBannerRefreshing; });
        driver.settle();
        return page;
    }
    // Reduces the carousel records to their article ids for comparison.
    std::vector<int64_t> carouselIds(const HomeHotTableVC& page) {
        std::vector<int64_t> out;
        for (auto& p : page.listInterestingVidOra) out.push_back(p->article_id);
        return out;
    }
};

TEST_F(EarlierHotPageTest, BuildsTheHeaderAndAsksTypeOne) {
    auto page = openHot();
    ASSERT_TRUE(page);
    EXPECT_EQ(requestsFor("list_singlepic2_theme_with_tag").front().valueText.value_or(""), R"({"type":"1"})");
    // A 256-point header holds the 240-high banner at y = 5. The like and dislike buttons sit at
    // 0.6 and 0.2 of the 320 width (192 and 64), and 46.08 is 0.144 of it.
    EXPECT_NEAR(page->tableView()->tableHeaderView()->frame().height(), 256, 1e-4);
    EXPECT_EQ(page->bannerPage->frame(), gfx::Rect(0, 5, 320, 240));
    EXPECT_NEAR(page->likeBtn->frame().x(), 192, 1e-4);
    EXPECT_NEAR(page->dislikeBtn->frame().x(), 64, 1e-4);
    EXPECT_NEAR(page->likeBtn->frame().height(), 46.08, 1e-3);
    EXPECT_EQ(carouselIds(*page), (std::vector<int64_t>{901, 902, 903}));
    // One carousel page per post.
    EXPECT_EQ(page->bannerPage->numberOfPages(), 3);
}

TEST_F(EarlierHotPageTest, NewInterestingPostsJoinUpToFourLeft) {
    struct Case {
        std::vector<int64_t> before;
        std::vector<int64_t> reply;
        std::vector<int64_t> after;
    } cases[] = {
        {{1, 2, 3}, {11, 12, 13, 14, 15, 16}, {1, 2, 3, 11, 12, 13, 14, 15, 16}},
        {{1, 2, 3, 4, 5}, {11, 12, 13, 14, 15, 16}, {11, 12, 13, 14, 15, 16}},
        {{1, 2}, {}, {1, 2}},
    };
    auto page = openHot();
    ASSERT_TRUE(page);
    // Each case seeds the carousel by hand, queues a reply and calls getBannerData. With three
    // posts left the new ones are appended; with five the list is replaced; an empty reply leaves
    // the list alone.
    for (auto& c : cases) {
        page->listInterestingVidOra.clear();
        // PersonVidOraData built from the id alone, which is all carouselIds reads.
        for (auto id : c.before) page->listInterestingVidOra.push_back(std::make_shared<PersonVidOraData>(PersonVidOraData{id}));
        service.reply("list_singlepic2_to_interest", interesting(c.reply));
        const size_t before = count("list_singlepic2_to_interest");
        page->getBannerData();
        waitForAction("list_singlepic2_to_interest", before + 1);
        driver.advance(1.1);
        driver.settle();
        EXPECT_EQ(carouselIds(*page), c.after);
        // isBannerRefreshing stays set when the reply was empty and clears otherwise.
        EXPECT_EQ(page->isBannerRefreshing, c.reply.empty());
    }
}

TEST_F(EarlierHotPageTest, JudgingTheOnlyPostSendsItAndFetchesAgain) {
    // A single post, so judging it empties the carousel and triggers the second fetch checked
    // below.
    service.reply("list_singlepic2_to_interest", interesting({901}));
    auto page = openHot();
    ASSERT_TRUE(page);
    service.reply("list_singlepic2_to_interest", interesting({905, 906}));
    // A like sends type 1 with the article id as text.
    driver.tap(*page->likeBtn);
    driver.advance(0.5);
    waitForAction("add_like_unlike");
    EXPECT_EQ(requestsFor("add_like_unlike").front().valueText.value_or(""), R"({"article_id":"901","type":"1"})");
    waitForAction("list_singlepic2_to_interest", 2);
    driver.waitFor([&] { return page->listInterestingVidOra.size() == 2; });
    driver.settle();
    EXPECT_EQ(carouselIds(*page), (std::vector<int64_t>{905, 906}));
    // The page view shrunk away comes back at full size for the next post.
    ASSERT_TRUE(page->bannerPage->currentPageView());
    // The page view scaled down while the post was judged must have an identity transform again
    // once new posts arrive.
    EXPECT_TRUE(page->bannerPage->currentPageView()->transform().isIdentity());
}

TEST_F(EarlierHotPageTest, ADislikeRemovesTheCentredPostModuloTheCount) {
    auto page = openHot();
    ASSERT_TRUE(page);
    const size_t fetches = count("list_singlepic2_to_interest");
    page->removeBannerImage(4, 0);  // an index past the posts: 4 mod 3 = 1
    driver.advance(0.5);
    waitForAction("add_like_unlike");
    // A dislike sends type 0. The removed post is 902, and no refetch follows because two posts
    // remain.
    EXPECT_EQ(requestsFor("add_like_unlike").front().valueText.value_or(""), R"({"article_id":"902","type":"0"})");
    EXPECT_EQ(carouselIds(*page), (std::vector<int64_t>{901, 903}));
    EXPECT_EQ(count("list_singlepic2_to_interest"), fetches);
    // The centred page opens the post detail of the index modulo the count.
    page->didSelectItemAtIndex(3, *page->bannerPage);
    driver.advance(ui::ViewController::kPushDuration);
    auto detail = std::dynamic_pointer_cast<EarlierStandIn>(driver.topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "sbZpVidOraDetailNew");
    // Index 3 over the two remaining posts {901, 903} gives 3 mod 2 = 1, so 903 opens.
    EXPECT_EQ(detail->input<int64_t>("vidOra_id"), 903);
}

TEST_F(EarlierHotPageTest, TheMaskShowsOncePerVersionAfterATableDrag) {
    // Placed in a tab bar because the mask is added to the tab bar controller's view, whose
    // subview count is measured here.
    auto page = std::dynamic_pointer_cast<HomeHotTableVC>(ui::ScreenRegistry::shared().make("Main", "homeHotTableVC"));
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(page)});
    driver.show(tabs);
    driver.settle();
    waitForAction("list_singlepic2_theme_with_tag");
    driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
    driver.settle();
    // Subview count before any mask; a shown mask adds one.
    const size_t before = tabs->view()->subviews().size();
    // The carousel's own drag does not count.
    page->scrollViewDidEndDragging(*page->bannerPage->scrollView(), false);
    driver.advance(0.6);
    EXPECT_EQ(tabs->view()->subviews().size(), before);
    page->scrollViewDidEndDragging(*page->tableView(), false);
    // Nothing 0.4 s after the table drag and the mask at 0.6 s: it comes half a second after the
    // drag ends.
    driver.advance(0.4);
    EXPECT_EQ(tabs->view()->subviews().size(), before);
    driver.advance(0.2);
    ASSERT_EQ(tabs->view()->subviews().size(), before + 1);
    auto mask = tabs->view()->subviews().back();
    // The mask covers the whole 320 x 568 window.
    EXPECT_EQ(mask->frame(), gfx::Rect(0, 0, 320, 568));
    const auto stored = base::UserDefaults::standard().dictionaryForKey("showMask");
    ASSERT_TRUE(stored);
    // The shown mask is stored as shortVersion.build under homeMaskShow in the showMask
    // dictionary; a later table drag after dismissing it adds no mask.
    EXPECT_EQ((*stored)["homeMaskShow"], base::Settings::shared().shortVersion() + "." + base::Settings::shared().build());
    // Tapping the mask removes it.
    driver.tap(*mask);
    driver.settle();
    EXPECT_EQ(tabs->view()->subviews().size(), before);
    page->scrollViewDidEndDragging(*page->tableView(), false);
    driver.advance(1.0);
    EXPECT_EQ(tabs->view()->subviews().size(), before);
}

// The list scrolled by the wheel ends its scroll after the wheel's pause, as a drag ends: the
// mask follows half a second later.
TEST_F(EarlierHotPageTest, TheMaskShowsAfterTheWheelScrollsTheList) {
    auto page = std::dynamic_pointer_cast<HomeHotTableVC>(ui::ScreenRegistry::shared().make("Main", "homeHotTableVC"));
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(page)});
    driver.show(tabs);
    driver.settle();
    waitForAction("list_singlepic2_theme_with_tag");
    driver.waitFor([&] { return !page->refreshHeader()->isRefreshing(); });
    driver.settle();
    const size_t before = tabs->view()->subviews().size();
    // Two wheel steps of 40 move the list 80 points.
    const double top = page->tableView()->contentOffset().y;
    driver.wheel({160, 400}, {0, 40}, 2);
    ASSERT_EQ(page->tableView()->contentOffset().y, top + 80);
    // The scroll ends after kWheelPause; 0.4 s after that nothing shows and 0.6 s after it the
    // full-window mask.
    driver.advance(ui::ScrollView::kWheelPause + 0.4);
    EXPECT_EQ(tabs->view()->subviews().size(), before);
    driver.advance(0.2);
    ASSERT_EQ(tabs->view()->subviews().size(), before + 1);
    EXPECT_EQ(tabs->view()->subviews().back()->frame(), gfx::Rect(0, 0, 320, 568));
}

// The topics page and the hot page as people see them: to $ZGB_SNAPSHOT_DIR when it is set
// ("home-earlier-topics.png", "home-earlier-hot.png"), else the case's folder.
TEST_F(EarlierHotPageTest, Pictures) {
    // Snapshot folder: the environment variable when set, otherwise a temporary folder from the
    // test support.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    auto topicsPage = open<HomeTopicTableVC>("homeTopicTableVC");
    ASSERT_TRUE(topicsPage);
    // One second lets pictures and fades finish before the screenshot.
    driver.advance(1.0);
    EXPECT_FALSE(driver.screenshot(folder / "home-earlier-topics.png").isNull());
    auto hot = openHot();
    ASSERT_TRUE(hot);
    driver.advance(1.0);
    EXPECT_FALSE(driver.screenshot(folder / "home-earlier-hot.png").isNull());
}

}  // namespace
