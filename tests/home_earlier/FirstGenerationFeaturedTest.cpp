/*
 * Checks the first-generation featured list from its parts up to the full screen. The parts are
 * the parser's topic and banner records, the cells and badge drawing, the list's requests,
 * sections and row heights, the banner header with its vote buttons and failure messages, and the
 * container protocol helpers. The fixture points the app at a fake service whose replies are keyed
 * by action name. It opens the list through the screen registry with a recording container as its
 * delegate, then waits for the first refresh to finish before any test checks. Tests that need
 * other data replace a reply before opening the list or before a pull, so the next request picks
 * it up.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/FirstGenerationScreens.h"
#include "home_earlier/first_generation/ZPEliteCells.h"
#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "home_earlier/first_generation/ZPNewEliteUserLab.h"
#include "kit/HUDDelegate.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/ElitePictureAddress.h"
#include "model/ZPNewEliteParser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

// The container side of the featured list: records what the list asked for.
class EliteContainerStandIn : public ZPNewEliteTVCProtocol, public ZPNewEliteTVCHideCoverView {
public:
    // Each callback appends its argument, so a test compares the exact order and count of what the
    // list asked for, repeats included.
    void jumpTopicDetail(int64_t themeId) override { topics.push_back(themeId); }
    void jumpVidOraDetail(int64_t vidOraId) override { posts.push_back(vidOraId); }
    void hideCoverView(bool hide) override { covers.push_back(hide); }
    std::vector<int64_t> topics;
    std::vector<int64_t> posts;
    std::vector<bool> covers;
};

// Builds one topic record in the shape the service returns. Passing std::nullopt leaves out the
// "path" key entirely, which makes the picture cell use the "banner" address instead.
json eliteTopic(int64_t themeId, const std::string& tag, std::optional<std::string> path = "t/p.jpg") {
    json topic = {{"theme_id", themeId},
                  {"description", "话题" + std::to_string(themeId)},
                  {"tag_name", tag},
                  {"icon_id", 1},
                  {"user_cnt", 120},
                  {"featured_image_size", {{"width", 750}, {"height", 300}}},
                  {"banner", "http://127.0.0.1:9/banner.jpg"}};
    // The key is added only when a path is given; with nullopt it is absent, not null.
    if (path) topic["path"] = *path;
    return topic;
}

test::FakeReply eliteTopics(const std::vector<json>& topics) {
    // Wraps the topics in the {"status":true,"result":[...]} envelope; a test builds a
    // status-false reply separately to make the topic load fail.
    return test::FakeReply::json(json{{"status", true}, {"result", topics}}.dump());
}

test::FakeReply eliteBanners(const std::vector<int64_t>& ids) {
    json list = json::array();
    // Each id gets path_t "b/<id>.jpg", so id 901 resolves to the app base plus "b/901.jpg"; an
    // empty id list yields an empty result array.
    for (auto id : ids) list.push_back({{"article_id", id}, {"path_t", "b/" + std::to_string(id) + ".jpg"}});
    return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
}

std::vector<bool> tagFlags(const json& reply) {
    std::vector<bool> flags;
    // Collects isNeedShowTag per parsed topic, in reply order.
    for (const auto& topic : ZPNewEliteParser::parseNewEliteByDic(reply)) flags.push_back(topic->isNeedShowTag);
    return flags;
}

class FirstGenerationFeaturedTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        home_earlier::registerFirstGenerationScreens();
        driver.useService(service);
        // Tags A, A, B, A give four sections. The first A has a title row (title, picture,
        // description = 3 rows); the second A continues the run (2); B starts a new run (3); the
        // last A follows B, so it starts one again (3). Theme 0 in the last topic is a row that
        // opens nothing when tapped.
        service.reply("list_singlepic2_theme_with_tag",
                      eliteTopics({eliteTopic(31, "A"), eliteTopic(32, "A"), eliteTopic(33, "B"), eliteTopic(0, "A")}));
        service.reply("list_singlepic2_to_interest", eliteBanners({901, 902, 903}));
        service.reply("add_like_unlike", test::FakeReply::json(R"({"status":true,"result":null})"));
    }
    // Runs queued main-loop work to idle so callbacks scheduled during a test finish before the
    // fixture goes away.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    size_t count(const std::string& action) const {
        size_t n = 0;
        // Counts every recorded request with this action, letting tests assert that a pull or vote
        // sent exactly one more.
        for (const auto& r : service.requests()) n += r.action == action ? 1 : 0;
        return n;
    }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // The list as a container sets it up, shown and loaded.
    std::shared_ptr<ZPNewEliteTVC> openList(bool withHeader, const std::string& type) {
        // The screen comes from the "Main" registry under "sbNewEliteTVC". param and isNeedHeader
        // are set by key before it is shown, so the first load already uses them.
        list = std::dynamic_pointer_cast<ZPNewEliteTVC>(ui::ScreenRegistry::shared().make("Main", "sbNewEliteTVC"));
        EXPECT_TRUE(list);
        ui::setValueForKey(list.get(), "param", std::any{type});
        ui::setValueForKey(list.get(), "isNeedHeader", std::any{withHeader});
        list->myDelegate = container;
        driver.showInNavigation(list);
        waitForRefreshEnd();
        return list;
    }
    void waitForRefreshEnd() {
        // Settling first lets the refresh start. The wait then needs the header to exist and be
        // idle and gl_group to have expired. Settling again lets the reloaded table lay out before
        // checks.
        driver.settle();
        driver.waitFor([&] {
            auto header = ui::refreshHeader(*list->tableView());
            return header && !header->isRefreshing() && (list->gl_group.expired());
        });
        driver.settle();
    }
    void vote(int tag) {
        // Taps the vote button with this tag, then advances past kVoteAnimationDuration so the
        // step that follows the animation runs before the test looks.
        list->clickDisappearViewWithTag(tag);
        driver.advance(ZPNewEliteTVC::kVoteAnimationDuration);
        driver.settle();
    }

    test::FakeService service;
    test::UiDriver driver;
    std::shared_ptr<EliteContainerStandIn> container = std::make_shared<EliteContainerStandIn>();
    std::shared_ptr<ZPNewEliteTVC> list;
};

// ---- records and cells

TEST_F(FirstGenerationFeaturedTest, TagTitlesStartEveryRunOfOneTag) {
    // Builds a minimal reply whose entries carry only tag_name.
    const auto tags = [](std::vector<std::string> names) {
        json result = json::array();
        for (const auto& name : names) result.push_back({{"tag_name", name}});
        return json{{"result", result}};
    };
    // A flag is true where the tag differs from the one before: A, A, B, A gives true, false,
    // true, true. An empty tag gives false, and the "A" after it is still true.
    EXPECT_EQ(tagFlags(tags({"A", "A", "B", "A"})), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(tagFlags(tags({"", "A"})), (std::vector<bool>{false, true}));

    // description2 is the description with four leading spaces. A record without
    // featured_image_size keeps width and heightOfImage at 0.
    auto topics = ZPNewEliteParser::parseNewEliteByDic(json::parse(R"({"result":[{"description":"abc"}]})"));
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0]->description2, "    abc");
    EXPECT_EQ(topics[0]->width, 0);
    EXPECT_EQ(topics[0]->heightOfImage, 0);
}

TEST_F(FirstGenerationFeaturedTest, BannerAddressesJoinThePathAndRefuseControlCharacters) {
    // Banner paths are joined to the app base. A path holding CR LF gets no url_real but keeps its
    // raw text in url_server, and a space is percent-encoded as %20.
    auto pictures = ZPNewEliteParser::parseSVImgByDic(json::parse(R"({"result":[
        {"article_id":1,"path_t":"b/1.jpg"}, {"article_id":2,"path_t":"b/1.jpg\r\nX-Evil: 1"},
        {"article_id":3,"path_t":"b/a b.jpg"}]})"));
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0]->url_real, service.appBase() + "b/1.jpg");
    EXPECT_FALSE(pictures[1]->url_real);
    EXPECT_EQ(pictures[1]->url_server, "b/1.jpg\r\nX-Evil: 1");
    EXPECT_EQ(pictures[2]->url_real, service.appBase() + "b/a%20b.jpg");

    const struct {
        const char* address;
        bool loads;
    } cases[] = {{"http://a.test/x.jpg", true},  {"HTTPS://a.test/x.jpg", true}, {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false}, {"http://a.test/\nx", false},   {"", false}};
    // http and https load in any letter case; other schemes, an embedded newline and the empty
    // string give no address.
    for (const auto& c : cases) EXPECT_EQ(model::eliteWebAddress(c.address).has_value(), c.loads) << c.address;
}

TEST_F(FirstGenerationFeaturedTest, TagColoursAndTheParticipantBadge) {
    // Tag colours are chosen by index; index 5 gives a pattern and index 3 does not. getColor
    // reads six hex digits with no leading '#'.
    EXPECT_EQ(elite_cells::tagColor(0), gfx::Color::fromRGB255(0xff, 0x08, 0x08));
    EXPECT_EQ(elite_cells::tagColor(1), gfx::Color::fromRGB255(0x04, 0xc7, 0xce));
    EXPECT_EQ(elite_cells::tagColor(4), gfx::Color::fromRGB255(0xff, 0xce, 0x25));
    EXPECT_TRUE(elite_cells::tagColor(5).isPattern());
    EXPECT_FALSE(elite_cells::tagColor(3).isPattern());
    EXPECT_EQ(ZPEliteTitleTVC::getColor("3bec86"), gfx::Color::fromRGB255(0x3b, 0xec, 0x86));

    const struct {
        const char* text;
        bool shown;
    } badges[] = {{"100", false}, {"101", true}, {"0", false}, {"abc", false}, {"", false}, {"5000", true}};
    for (const auto& b : badges) {
        ZPEliteImgTVC cell;
        cell.setFrame({0, 0, 320, 124});
        cell.labText = b.text;
        cell.layoutSubviews();
        // myShowTimeLab is held weakly, so it is locked before use.
        EXPECT_EQ(!cell.myShowTimeLab.lock()->isHidden(), b.shown) << b.text;
        EXPECT_EQ(cell.myShowTimeLab.lock()->text(), b.text);
    }
}

TEST_F(FirstGenerationFeaturedTest, TheStoryboardCellsShowTheirTopic) {
    // user_cnt 120 becomes "已有120人参加", and the description gets its four-space indent. The tag
    // background equals tagColor(1), and the record's icon_id is 1.
    auto topic = ZPNewEliteParser::parseNewEliteByDic(json{{"result", {eliteTopic(31, "热门")}}}).front();
    ZPNewEliteCell cell;
    cell.setFrame({0, 0, 320, 200});
    cell.eliteModel = topic;
    cell.layoutSubviews();
    EXPECT_EQ(cell.myUersLab.lock()->text(), "已有120人参加");
    EXPECT_EQ(cell.myShowTag_lab.lock()->text(), "热门");
    EXPECT_EQ(cell.myDescriptionLab.lock()->text(), "    话题31");
    EXPECT_EQ(cell.myShowTag_iv.lock()->backgroundColor(), gfx::Color::fromRGB255(0x04, 0xc7, 0xce));

    ZPNewEliteTitleCell title;
    title.model = topic;
    title.layoutSubviews();
    // The title cell shows the topic's tag_name.
    EXPECT_EQ(title.MyTitleLab.lock()->text(), "热门");
}

TEST_F(FirstGenerationFeaturedTest, TheBadgePlateIsRoundedAtTwoCornersOnly) {
    auto screen = std::make_shared<ui::ViewController>();
    driver.show(screen);
    screen->view()->setBackgroundColor(gfx::Color::white());
    auto badge = std::make_shared<ZPNewEliteUserLab>(gfx::Rect(100, 200, 50, 21));
    badge->setText("999");
    screen->view()->addSubview(badge);
    driver.settle();
    const gfx::Image shot = driver.screenshot(test::tempDir() / "elite-badge.png");
    ASSERT_TRUE(shot);
    const auto dark = [&](double x, double y) {
        // Screenshots are at 2x scale, so badge point (x, y) maps to pixel ((100+x)*2, (200+y)*2).
        // For example, (49, 0.5) reads pixel (298, 401).
        const gfx::Color c = shot.colorAt(static_cast<int>((100 + x) * 2), static_cast<int>((200 + y) * 2));
        // Dark means all three channels are below 0.5; at a rounded corner the white background
        // shows instead of the plate.
        return c.r < 0.5f && c.g < 0.5f && c.b < 0.5f;
    };
    EXPECT_FALSE(dark(0.5, 0.5));   // top-left rounded
    EXPECT_TRUE(dark(49, 0.5));     // top-right square
    EXPECT_TRUE(dark(0.5, 20.5));   // bottom-left square
    EXPECT_FALSE(dark(49.5, 20.5)); // bottom-right rounded
    EXPECT_TRUE(dark(25, 1.5));     // above the text: the plate
}

// ---- the list

TEST_F(FirstGenerationFeaturedTest, WithoutTheHeaderOnlyTopicsAreAskedAndGroupedByTag) {
    // With the header off, banners are never requested. The topic request sends type as the number
    // 2 even though param was the string "2", and the header height is 0.
    openList(false, "2");
    EXPECT_EQ(count("list_singlepic2_to_interest"), 0u);
    ASSERT_EQ(count("list_singlepic2_theme_with_tag"), 1u);
    EXPECT_EQ(requestsFor("list_singlepic2_theme_with_tag")[0].valueText, R"({"type":2})");
    EXPECT_EQ(list->myHeaderView->frame().height(), 0);
    auto& table = *list->tableView();
    std::vector<long> rows;
    for (long s = 0; s < table.numberOfSections(); ++s) rows.push_back(table.numberOfRowsInSection(s));
    // Rows per section match the grouping described in SetUp: 3, 2, 3, 3.
    EXPECT_EQ(rows, (std::vector<long>{3, 2, 3, 3}));
    auto header = ui::refreshHeader(table);
    EXPECT_EQ(header->titleForState(ui::RefreshState::Idle), "下拉刷新");
    EXPECT_EQ(header->titleForState(ui::RefreshState::Pulling), "释放刷新");
    EXPECT_EQ(header->titleForState(ui::RefreshState::Refreshing), "加载中");
    // The refresh header has its own titles for each state and hides the last-updated label.
    EXPECT_TRUE(header->lastUpdatedTimeLabel()->isHidden());

    // A pull asks again.
    driver.pullDown(table);
    // A pull sends one more topic request.
    waitForRefreshEnd();
    EXPECT_EQ(count("list_singlepic2_theme_with_tag"), 2u);
}

TEST_F(FirstGenerationFeaturedTest, RowHeightsFollowTheListWidth) {
    openList(false, "2");
    // Heights come from the table passed in, which is 340 wide here, not from the list's own
    // table.
    ui::TableView narrow(gfx::Rect(0, 0, 340, 400));
    // Section 0 has a title: title, picture, description; section 1 picture, description.
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(narrow, ui::IndexPath::forRow(0, 0)), 25);
    // Title rows are 25, picture rows 132 and description rows 33 at this width.
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(narrow, ui::IndexPath::forRow(1, 0)), 132);
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(narrow, ui::IndexPath::forRow(2, 0)), 33);
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(narrow, ui::IndexPath::forRow(0, 1)), 132);
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(narrow, ui::IndexPath::forRow(1, 1)), 33);
}

TEST_F(FirstGenerationFeaturedTest, TopicRowsOpenTheirTopicAndPicturesFallBackToTheBanner) {
    // Topic 31 starts section 0. Theme 0 continues tag A in section 1 without a title, and topic
    // 35 starts section 2 with no path.
    service.reply("list_singlepic2_theme_with_tag",
                  eliteTopics({eliteTopic(31, "A"), eliteTopic(0, "A"), eliteTopic(35, "B", std::nullopt)}));
    openList(false, "2");
    auto& table = *list->tableView();
    // Row 1 of section 0 is topic 31's picture. Row 0 of section 1 is theme 0's picture, and
    // tapping it reports nothing to the container.
    driver.tapRow(table, ui::IndexPath::forRow(1, 0));
    driver.tapRow(table, ui::IndexPath::forRow(0, 1));  // theme_id 0: nothing
    EXPECT_EQ(container->topics, (std::vector<int64_t>{31}));

    auto picture = std::dynamic_pointer_cast<ZPEliteImgTVC>(
        list->cellForRowAtIndexPath(table, ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->ivURL, service.appBase() + "t/p.jpg");
    // The picture cell carries user_cnt as its badge text.
    EXPECT_EQ(picture->labText, "120");
    auto bannerPicture = std::dynamic_pointer_cast<ZPEliteImgTVC>(
        list->cellForRowAtIndexPath(table, ui::IndexPath::forRow(1, 2)));
    ASSERT_TRUE(bannerPicture);
    // With no path, the picture cell uses the topic's banner address as given.
    EXPECT_EQ(bannerPicture->ivURL, "http://127.0.0.1:9/banner.jpg");
}

TEST_F(FirstGenerationFeaturedTest, TheHeaderCarriesTheCarouselVotesAndDots) {
    // In header mode the banners are requested once, and topics go out with type 1.
    openList(true, "1");
    ASSERT_EQ(count("list_singlepic2_to_interest"), 1u);
    EXPECT_EQ(requestsFor("list_singlepic2_theme_with_tag")[0].valueText, R"({"type":1})");
    // A numeric param is accepted and stored as the string "2"; an unknown key is refused.
    EXPECT_TRUE(ui::setValueForKey(list.get(), "param", std::any{int64_t{2}}));
    EXPECT_EQ(list->param, "2");
    EXPECT_FALSE(ui::setValueForKey(list.get(), "colour", std::any{std::string("red")}));
    ASSERT_TRUE(list->ld_flowView);
    EXPECT_EQ(list->ld_flowView->numberOfPages(), 3);
    EXPECT_EQ(list->ld_imageArray[0], service.appBase() + "b/901.jpg");
    EXPECT_EQ(list->mySMPageControl->numberOfPages(), 3);
    // The left and right vote buttons carry tags 101 and 202.
    EXPECT_EQ(list->myLeftBtn->tag(), 101);
    EXPECT_EQ(list->myRightBtn->tag(), 202);
    // The container is told once to show its cover (hideCoverView(false)).
    EXPECT_EQ(container->covers, (std::vector<bool>{false}));
    const double W = driver.screenSize().width;
    // Header height is 0.75W + 20, and the right button starts at 0.65W. For W = 375 these are
    // 301.25 and 243.75.
    EXPECT_DOUBLE_EQ(list->myHeaderView->frame().height(), 0.75 * W + 20);
    EXPECT_DOUBLE_EQ(list->myRightBtn->frame().x(), W / 2 + 0.15 * W);

    // Selecting carousel index 1 asks the container to open post 902.
    list->didSelectItemAtIndex(1, *list->ld_flowView);
    EXPECT_EQ(container->posts, (std::vector<int64_t>{902}));
}

TEST_F(FirstGenerationFeaturedTest, VotesRemoveThePictureOrRefreshAfterTheOnlyOne) {
    openList(true, "1");
    // Not the last picture: it goes, the same index shows the next one.
    vote(ZPNewEliteTVC::kLikeTag);
    driver.waitFor([&] { return count("add_like_unlike") == 1; });
    EXPECT_EQ(requestsFor("add_like_unlike")[0].value(), (json{{"article_id", 901}, {"type", 1}}));
    EXPECT_EQ(list->ld_vidOraArray->size(), 2u);
    EXPECT_EQ(list->ld_imageArray.size(), 2u);
    EXPECT_EQ(list->ld_vidOraArray->front()->article_id, 902);
    EXPECT_EQ(list->mySMPageControl->numberOfPages(), 2);
    EXPECT_EQ(list->mySMPageControl->currentPage(), 0);
    EXPECT_EQ(list->myLeftBtn->alpha(), 0);
    driver.advance(ZPNewEliteTVC::kButtonsBackDelay);
    driver.settle();
    EXPECT_EQ(list->myLeftBtn->alpha(), 1);

    // The last of several stays; the carousel goes on to the first.
    list->ld_flowView->scrollToPage(1, false);
    driver.settle();
    vote(ZPNewEliteTVC::kNoFeelingTag);
    driver.advance(1);
    driver.settle();
    driver.waitFor([&] { return count("add_like_unlike") == 2; });
    EXPECT_EQ(requestsFor("add_like_unlike")[1].value(), (json{{"article_id", 903}, {"type", 0}}));
    EXPECT_EQ(list->ld_vidOraArray->size(), 2u);
    EXPECT_EQ(list->ld_flowView->currentPageIndex(), 0);

    // The only picture: it goes and everything is asked again.
    service.reply("list_singlepic2_to_interest", eliteBanners({905}));
    list->setupRefresh();
    waitForRefreshEnd();
    ASSERT_EQ(list->ld_imageArray.size(), 1u);
    const size_t before = count("list_singlepic2_to_interest");
    vote(ZPNewEliteTVC::kLikeTag);
    waitForRefreshEnd();
    EXPECT_EQ(count("list_singlepic2_to_interest"), before + 1);
    EXPECT_EQ(count("list_singlepic2_theme_with_tag"), before + 1);
}

TEST_F(FirstGenerationFeaturedTest, AVoteWithoutPicturesSendsNothing) {
    // With no banners the buttons still exist, but a vote sends no request.
    service.reply("list_singlepic2_to_interest", eliteBanners({}));
    openList(true, "1");
    ASSERT_TRUE(list->myLeftBtn);
    vote(ZPNewEliteTVC::kLikeTag);
    driver.advance(1);
    driver.settle();
    EXPECT_EQ(count("add_like_unlike"), 0u);
}

TEST_F(FirstGenerationFeaturedTest, AFailedTopicReplyKeepsTheTopicsAndSaysSoOnce) {
    openList(true, "1");
    ASSERT_EQ(list->eliteArr.size(), 4u);
    // A status-false topic reply keeps the 4 topics already shown, while the banner load still
    // succeeds and replaces the images.
    service.reply("list_singlepic2_theme_with_tag", test::FakeReply::json(R"({"status":false,"result":[]})"));
    service.reply("list_singlepic2_to_interest", eliteBanners({911, 912}));
    driver.pullDown(*list->tableView());
    waitForRefreshEnd();
    EXPECT_EQ(list->eliteArr.size(), 4u);
    EXPECT_EQ(list->ld_imageArray.size(), 2u);  // the banners still came
    EXPECT_EQ(driver.huds().size(), 1u);
    EXPECT_EQ(driver.hudText(), "网络访问失败");
    // The single message goes away after kFailureMessageDuration plus the HUD's animation time.
    driver.advance(ZPNewEliteTVC::kFailureMessageDuration + ui::ProgressHUD::kAnimationDuration);
    driver.settle();
    EXPECT_TRUE(driver.huds().empty());

    // Both failing: two messages.
    service.reply("list_singlepic2_to_interest", test::FakeReply::text("down", "text/plain", 502));
    driver.pullDown(*list->tableView());
    waitForRefreshEnd();
    EXPECT_EQ(driver.huds().size(), 2u);
    EXPECT_EQ(list->ld_imageArray.size(), 2u);
}

TEST_F(FirstGenerationFeaturedTest, VoteButtonsGrowWithTheScreenHeight) {
    const struct {
        double height;
        gfx::Size size;
    } cases[] = {{480, {50, 37}}, {568, {60, 45}}, {500, {80, 67}}, {600, {80, 67}}, {667, {80, 67}}, {736, {80, 67}}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZPNewEliteTVC::voteButtonSize(c.height).width, c.size.width) << c.height;
        EXPECT_EQ(ZPNewEliteTVC::voteButtonSize(c.height).height, c.size.height) << c.height;
    }
}

// The list with its banner header as people see it: to $ZGB_SNAPSHOT_DIR when it is set
// ("home-elite-featured.png"), else the case's folder.
TEST_F(FirstGenerationFeaturedTest, FeaturedListPicture) {
    // The snapshot goes to the folder named by the environment variable when it is set, otherwise
    // to the test's temporary folder.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    openList(true, "1");
    driver.advance(1.0);
    driver.settle();
    const gfx::Image shot = driver.screenshot(folder / "home-elite-featured.png");
    ASSERT_FALSE(shot.isNull());
    // The screenshot is twice the screen's point width.
    EXPECT_EQ(shot.pixelWidth(), static_cast<int>(driver.screenSize().width * 2));
    // The tag title of the first topic shows under the header.
    EXPECT_TRUE(driver.findText("A"));
}

// ---- the feeds' container protocols

class NavigationRecorder : public ZPVidOraVCProtocol {
public:
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>&) override { calls.push_back("detail"); }
    void jumpToTopicWithVidOraData(const std::shared_ptr<Result>&) override { calls.push_back("topic"); }
    void jumpToTopicWithThemeData(const std::shared_ptr<Result>&) override { calls.push_back("theme"); }
    void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>&) override { calls.push_back("cartoon"); }
    void tipShowWithStr(const std::string& text, int32_t order) override {
        // Records text and order joined, so ("2", 7) becomes "27".
        calls.push_back(text + std::to_string(order));
    }
    std::vector<std::string> calls;
};

// Adopts only the show-spinner part of the HUD protocol, so the helpers for hiding and messages
// return false for it.
class SpinnerOnly : public HUDDelegate, public HUDDelegateShowHUD {
public:
    void showHUD() override { ++shown; }
    int shown = 0;
};

TEST(FirstGenerationProtocols, UnsetContainersMakeRequestsNoOps) {
    std::weak_ptr<ZPVidOraVCProtocol> unset;
    // The helpers return false when the receiver is unset or null, and true only when they
    // forwarded the call.
    EXPECT_FALSE(zp_vidora_vc::jumpListDetailWithVidOraData(unset, nullptr));
    EXPECT_FALSE(zp_vidora_vc::tipShowWithStr(unset, "3", 1));
    EXPECT_FALSE(hud_delegate::showHUD(nullptr));
    EXPECT_FALSE(hud_delegate::showHUDwithMessage(nullptr, "已点赞"));

    auto recorder = std::make_shared<NavigationRecorder>();
    std::weak_ptr<ZPVidOraVCProtocol> set = recorder;
    EXPECT_TRUE(zp_vidora_vc::jumpListDetailWithVidOraData(set, nullptr));
    EXPECT_TRUE(zp_vidora_vc::jumpToTopicWithVidOraData(set, nullptr));
    EXPECT_TRUE(zp_vidora_vc::jumpToTopicWithThemeData(set, nullptr));
    EXPECT_TRUE(zp_vidora_vc::jumpToCartoonWithCartoon(set, nullptr));
    EXPECT_TRUE(zp_vidora_vc::tipShowWithStr(set, "2", 7));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"detail", "topic", "theme", "cartoon", "27"}));
    recorder.reset();
    // After reset the weak pointer has expired, so the helper forwards nothing and returns false.
    EXPECT_FALSE(zp_vidora_vc::jumpToTopicWithVidOraData(set, nullptr));  // gone: nothing

    // A receiver answers only what it adopts.
    auto spinner = std::make_shared<SpinnerOnly>();
    EXPECT_TRUE(hud_delegate::showHUD(spinner));
    EXPECT_FALSE(hud_delegate::hideHUD(spinner));
    EXPECT_FALSE(hud_delegate::showHUDwithMessage(spinner, "x", 1, 2));
    EXPECT_EQ(spinner->shown, 1);
}

}  // namespace
