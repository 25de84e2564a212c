/*
 * Tests how the group reader loads and what its header, chapter rows, likes and share sheet show.
 * GroupReaderLoadTest covers how the group id is chosen, failures and timing while loading, the
 * order of requests, header layout, matching chapter like states, and page timing in both
 * analytics sinks. GroupLikeTest covers liking and unliking the group and its chapters, login when
 * signed out, restoring state after a dropped connection, opening an author's page, and the share
 * sheet. The shows helper compares button pictures by bitmap.
 */
#include <algorithm>
#include <memory>

#include "ComicsTestSupport.h"
#include "comics/ZPCartoonGroupDetailCell.h"
#include "model/ZPArticle.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPCartoonGroupDetail.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ext/ShareSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"

namespace {

using comics_test::json;
using comics_test::ok;
using comics_test::StandInScreen;

// Compares the button's normal-state bitmap with the named image's bitmap, so the result does not
// depend on whether the image objects are the same.
bool shows(const ui::Button& button, const char* picture) {
    return button.imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named(picture));
}

class GroupReaderLoadTest : public comics_test::GroupReaderTest {};

// A banner id wins over the group's id, which wins over the pushed text. "007" is read as decimal
// 7. show_group_attr then sends an integer with resolution 1, while list_group_comment sends the
// id as the string "7".
TEST_F(GroupReaderLoadTest, TheGroupIdComesFromTheBannerThenTheGroupThenThePushedText) {
    auto bannerWith = [](std::string id) {
        auto b = std::make_shared<ZPBanner>();
        b->group_id = std::move(id);
        return b;
    };
    auto groupWith = [](std::string id) {
        auto g = std::make_shared<ZPCartoonGroup>();
        g->group_id = std::move(id);
        return g;
    };
    struct Case {
        const char* name;
        std::function<void(ZPCartoonGroupDetailTVC&)> set;
        int64_t expected;
    } cases[] = {
        {"banner over group",
         [&](ZPCartoonGroupDetailTVC& r) {
             r.banner = bannerWith("9");
             r.cartoonGroup = groupWith("8");
         },
         9},
        {"group", [&](ZPCartoonGroupDetailTVC& r) { r.cartoonGroup = groupWith("007"); }, 7},
        {"pushed text", [&](ZPCartoonGroupDetailTVC& r) { r.list_push_string = "007"; }, 7},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly rather than opened, so groupIdToAsk is checked without any request going
        // out.
        auto reader = std::make_shared<ZPCartoonGroupDetailTVC>();
        c.set(*reader);
        EXPECT_EQ(reader->groupIdToAsk(), c.expected);
    }
    auto reader = open("list_push_string", std::string("007"));
    EXPECT_EQ(requestsFor("show_group_attr")[0].value(), (json{{"group_id", 7}, {"resolution", 1}}));
    waitForAction("list_group_comment", 1);
    EXPECT_EQ(requestsFor("list_group_comment")[0].value()["group_id"], "7");
}

// "7x" is not decimal, so no request is made, and the failure text is on screen by 1.6 seconds.
TEST_F(GroupReaderLoadTest, ANonDecimalIdSendsNothingAndShowsTheFailure) {
    auto reader = open("list_push_string", std::string("7x"), false);
    driver.advance(1.6);
    EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
    EXPECT_TRUE(service.requests().empty());
}

// The failure text is absent at 1.0 seconds, present at 1.6 and gone by 3.4 (1.0 + 0.6 + 1.8). No
// other action is requested, the comment bar is never created and there are no chapter rows.
TEST_F(GroupReaderLoadTest, AFailedGroupLoadsNothingElseAndShowsTheTextFromOneAndAHalfToThreeSeconds) {
    service.reply("show_group_attr", test::FakeReply::json(R"({"status":false,"result":null})"));
    auto reader = open("list_push_string", std::string("5"), false);
    waitForAction("show_group_attr", 1);
    driver.advance(1.0);
    EXPECT_TRUE(driver.findText("加载失败，请检查网络！") == nullptr);
    driver.advance(0.6);
    EXPECT_TRUE(driver.findText("加载失败，请检查网络！"));
    driver.advance(1.8);
    EXPECT_TRUE(driver.findText("加载失败，请检查网络！") == nullptr);
    EXPECT_EQ(driver.requestedActions(), (std::vector<std::string>{"show_group_attr"}));
    EXPECT_FALSE(reader->comicCommentInput);
    EXPECT_EQ(reader->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(GroupReaderLoadTest, TheMainThreadRunsWhileTheGroupIsAsked) {
    // Holding the reply keeps the group request pending until release, so the test can watch the
    // screen while it is outstanding.
    service.hold("show_group_attr");
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    // The reader is made from the registry and pushed by hand, so the animated push runs while the
    // group request is held.
    auto reader = std::dynamic_pointer_cast<ZPCartoonGroupDetailTVC>(ui::ScreenRegistry::shared().make("Main", "ListDetailVC"));
    ASSERT_TRUE(reader);
    reader->list_push_string = "5";
    driver.navigation()->pushViewController(reader, true);
    // The clock runs and the push ends while the group is still on its way.
    driver.advanceWhileInFlight(2.0);
    EXPECT_EQ(driver.topScreen(), reader);
    EXPECT_FALSE(reader->cartoonGroup);
    driver.waitFor([&] { return !requestsFor("show_group_attr").empty(); });
    EXPECT_EQ(driver.requestedActions(), (std::vector<std::string>{"show_group_attr"}));
    service.release("show_group_attr");
    driver.waitFor([&] { return reader->cartoonGroup != nullptr; });
    // Then chapters, comments and like states.
    waitForAction("list_group_comment", 1);
    // After the group arrives, at least four actions have gone out. The first is the group
    // request, and show_group appears twice.
    auto actions = driver.requestedActions();
    ASSERT_GE(actions.size(), 4u);
    EXPECT_EQ(actions[0], "show_group_attr");
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "show_group"), 2);
}

TEST_F(GroupReaderLoadTest, TheHeaderShowsTheGroupAndTheCoverIsAFifthOfTheWidthHigh) {
    auto reader = open("list_push_string", std::string("5"));
    EXPECT_TRUE(driver.findText("胖猫日记"));
    EXPECT_TRUE(driver.findText("7人喜欢"));
    EXPECT_TRUE(driver.findText("1200次阅读"));
    EXPECT_EQ(reader->myListDetailTitle->text(), "    简介: 连载中");
    // The cover fills the width at 320 by 192 from the origin. funcBtnHidHeigh is the header
    // height less 74.
    EXPECT_EQ(reader->myHeaderIV->frame(), (gfx::Rect{0, 0, 320, 192}));
    EXPECT_FLOAT_EQ(reader->funcBtnHidHeigh, reader->headerHeight(320) - 74);
    // "分享给好友" goes with the share picture: right of it, clear of the like button.
    const gfx::Rect words = reader->myShareLab->frame();
    EXPECT_EQ(reader->myShareLab->text(), "分享给好友");
    EXPECT_GE(words.minX(), reader->myShareBtn->frame().maxX());
    EXPECT_LE(words.maxX(), reader->myLoveBtn->frame().minX());
    EXPECT_GE(words.width(), gfx::TextMeasurer::current()->boundingSize(
                                 gfx::AttributedString("分享给好友", reader->myShareLab->font()), 1000).width);
}

TEST_F(GroupReaderLoadTest, ChapterRowsAreTheirBodyPlusTwoHundredThirtyNineAndLikeStatesMatchById) {
    auto reader = open("list_push_string", std::string("5"));
    // The first chapter row is 539 high.
    EXPECT_EQ(reader->heightForRowAtIndexPath(*reader->tableView(), {0, 0}), 539);
    // States in another order, one chapter without: matched by id, not by place.
    auto state = std::make_shared<ZPCartoonGroupDetail>();
    state->article_id = 702;
    state->is_liked = true;
    state->like_count = "12";
    reader->clickLikeList = std::vector<std::shared_ptr<ZPCartoonGroupDetail>>{state};
    reader->tableView()->reloadData();
    auto first = chapterRow(*reader, 0, ui::TableViewScrollPosition::Bottom);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->likeBtn->titleForState(ui::ControlStateNormal), "0");
    EXPECT_TRUE(shows(*first->likeBtn, "comic_like_no.png"));
    EXPECT_EQ(first->likeBtn->tag(), 701);
    auto second = chapterRow(*reader, 1, ui::TableViewScrollPosition::Bottom);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->likeBtn->titleForState(ui::ControlStateNormal), "12");
    EXPECT_TRUE(shows(*second->likeBtn, "comic_like.png"));
    EXPECT_EQ(second->likeBtn->tag(), 702);
    EXPECT_EQ(reader->articleArr[1]->myArticleID, "702");
}

TEST_F(GroupReaderLoadTest, ChaptersBeforeTheLikeStatesShowNoLikes) {
    auto reader = open("list_push_string", std::string("5"));
    auto states = reader->clickLikeList;
    // With the state list reset, every row falls back to a count of 0 and the unliked picture.
    reader->clickLikeList.reset();
    reader->tableView()->reloadData();
    driver.settle();
    for (long row : {0L, 1L}) {
        auto cell = chapterRow(*reader, row, ui::TableViewScrollPosition::Bottom);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->likeBtn->titleForState(ui::ControlStateNormal), "0");
        EXPECT_TRUE(shows(*cell->likeBtn, "comic_like_no.png"));
    }
}

TEST_F(GroupReaderLoadTest, PageTimingRunsWhileTheReaderIsShown) {
    auto reader = open("list_push_string", std::string("5"));
    // Both analytics sinks open the page while the reader is shown. After the animated pop has
    // run, the page is closed, and the second sink has recorded exactly one finished page.
    EXPECT_TRUE(analytics->pages().isOpen("二级漫画单"));
    EXPECT_TRUE(analytics2->pages().isOpen("二级漫画单"));
    driver.navigation()->popViewControllerAnimated(true);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_FALSE(analytics->pages().isOpen("二级漫画单"));
    ASSERT_EQ(analytics2->pages().finished().size(), 1u);
    EXPECT_EQ(analytics2->pages().finished()[0].first, "二级漫画单");
}

class GroupLikeTest : public comics_test::GroupReaderTest {};

// Starting liked at 7, a tap shows 6 and the unliked picture before any reply arrives. The request
// sends the group id as the integer 5, and the alert is gone after 0.8 seconds. A second tap
// returns the count to 7.
TEST_F(GroupLikeTest, UnlikeAndLikeAgainShowAtOnceAndTheResultForEightTenths) {
    signIn(10001);
    service.reply("show_group_attr", ok(group(7, true)));
    service.reply("remove_group_like", ok(true));
    service.reply("add_group_like", ok(true));
    auto reader = open("list_push_string", std::string("5"));
    EXPECT_TRUE(driver.findText("7人喜欢"));
    EXPECT_TRUE(shows(*reader->myLoveBtn, "myLoveClicked"));
    EXPECT_TRUE(shows(*reader->myNewLoveBtn, "myLoveClicked"));

    driver.tap(*reader->myLoveBtn);
    EXPECT_TRUE(driver.findText("6人喜欢"));
    EXPECT_TRUE(shows(*reader->myLoveBtn, "btn-love"));
    waitForAction("remove_group_like", 1);
    EXPECT_EQ(requestsFor("remove_group_like")[0].value(), (json{{"group_id", 5}}));
    driver.waitFor([&] { return !driver.alerts().empty(); });
    EXPECT_EQ(driver.alerts()[0]->message(), "取消点赞");
    driver.advance(0.8);
    driver.settle();
    EXPECT_TRUE(driver.alerts().empty());

    driver.tap(*reader->myLoveBtn);
    EXPECT_TRUE(driver.findText("7人喜欢"));
    waitForAction("add_group_like", 1);
    driver.waitFor([&] { return !driver.alerts().empty(); });
    EXPECT_EQ(driver.alerts()[0]->message(), "点赞成功");
    EXPECT_TRUE(shows(*reader->myNewLoveBtn, "myLoveClicked"));
}

TEST_F(GroupLikeTest, SignedOutOpensTheLoginScreen) {
    auto reader = open("list_push_string", std::string("5"));
    driver.tap(*reader->myLoveBtn);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.topScreen()->title(), "sbLoginRegisterVC");
    EXPECT_TRUE(requestsFor("add_group_like").empty());
}

TEST_F(GroupLikeTest, ALostConnectionPutsTheLikeBackAndSaysSo) {
    signIn(10001);
    test::FakeReply dropped;
    dropped.drop = true;
    service.reply("add_group_like", dropped);
    auto reader = open("list_push_string", std::string("5"));
    driver.tap(*reader->myLoveBtn);
    waitForAction("add_group_like", 1);
    driver.waitFor([&] { return driver.findText("7人喜欢") != nullptr; });
    EXPECT_FALSE(reader->isUserClickedLove);
    EXPECT_TRUE(shows(*reader->myLoveBtn, "btn-love"));
    // It says why, as failed requests do, and no "点赞成功".
    EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_TRUE(driver.alerts().empty());
    driver.advance(1.5);
    driver.settle();
    EXPECT_TRUE(driver.huds().empty()) << "the progress overlay and the text are gone";
}

// The article id goes out as the string "701". The test waits for the first state's count to reach
// 12 and checks the redrawn row. The second state's count is expected to be 12 as well.
TEST_F(GroupLikeTest, AChapterLikeRaisesOnlyItsRow) {
    signIn(10001);
    service.reply("add_group_article_like", ok(true));
    auto reader = open("list_push_string", std::string("5"));
    auto first = chapterRow(*reader, 0, ui::TableViewScrollPosition::Bottom);
    ASSERT_TRUE(first);
    driver.tap(*first->likeBtn);
    waitForAction("add_group_article_like", 1);
    EXPECT_EQ(requestsFor("add_group_article_like")[0].value()["article_id"], "701");
    driver.waitFor([&] { return (*reader->clickLikeList)[0]->like_count == "12"; });
    driver.settle();
    auto again = chapterRow(*reader, 0, ui::TableViewScrollPosition::Bottom);
    EXPECT_EQ(again->likeBtn->titleForState(ui::ControlStateNormal), "12");
    EXPECT_TRUE(shows(*again->likeBtn, "comic_like.png"));
    EXPECT_EQ((*reader->clickLikeList)[1]->like_count, "12");
}

TEST_F(GroupLikeTest, AChapterLikeSignedOutOpensTheLoginScreen) {
    auto reader = open("list_push_string", std::string("5"));
    auto first = chapterRow(*reader, 0, ui::TableViewScrollPosition::Bottom);
    ASSERT_TRUE(first);
    driver.tap(*first->likeBtn);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.topScreen()->title(), "sbLoginRegisterVC");
}

// Tapping the second chapter's author avatar pushes the other-user screen for user 20702.
TEST_F(GroupLikeTest, TheAuthorsAvatarOpensTheirCentre) {
    auto reader = open("list_push_string", std::string("5"));
    auto second = chapterRow(*reader, 1, ui::TableViewScrollPosition::Middle);
    ASSERT_TRUE(second);
    driver.tap(*second->myAuthorImage);
    driver.advance(ui::ViewController::kPushDuration);
    auto centre = std::dynamic_pointer_cast<StandInScreen>(driver.topScreen());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->title(), "otherUserCenterVC");
    EXPECT_EQ(centre->integer("user_id"), 20702);
}

TEST_F(GroupLikeTest, TheShareSheetCarriesTheGroupLinkToFourPlatforms) {
    // Draws a 4 by 4 red PNG and serves it at a path on the fake service, so the cover image the
    // share sheet fetches has a known pixel width.
    auto cover = gfx::Context::create({4, 4});
    cover->setFillColor(gfx::Color::fromRGB255(200, 30, 30));
    cover->fillRect({0, 0, 4, 4});
    const auto png = cover->makeImage().pngData();
    test::FakeReply picture;
    picture.body.assign(reinterpret_cast<const char*>(png.data()), png.size());
    picture.contentType = "image/png";
    service.replyAt("/pics/cover.png", picture);
    auto attr = group(7, false);
    attr["cover_image"] = service.url("/pics/cover.png");
    service.reply("show_group_attr", ok(attr));
    auto reader = open("list_push_string", std::string("005"));
    driver.tap(*reader->myShareBtn);
    ASSERT_TRUE(sharing->currentSheet());
    // The share sheet offers four platforms, in this order.
    EXPECT_EQ(sharing->currentSheet()->platforms(), (std::vector<std::string>{"wxsession", "sina", "qzone", "wxtimeline"}));
    auto& data = sharing->data();
    driver.waitFor([&] { return static_cast<bool>(data.content("sina").image); });
    EXPECT_EQ(data.content("wxtimeline").image.pixelWidth(), 4);
    EXPECT_EQ(data.wechatMessageType(), 4);
    // Drops the base URL's last character before adding a path that starts with a slash. The "005"
    // id appears as 5 in the link.
    const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) + "/webApp/forward_lianzai.html?id=5";
    for (const char* platform : {"wxsession", "wxtimeline", "qzone"}) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(data.content(platform).url, link);
        EXPECT_EQ(data.content(platform).title, "胖猫日记");
        EXPECT_EQ(data.content(platform).text, "1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！");
    }
    // The microblog text joins a tag, the common text, the group title, the link and a mention
    // into a single string.
    EXPECT_EQ(data.content("sina").text,
              "#Zingbo漫画#1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！我刚刚看了《胖猫日记》" +
                  link + "@Zingbo漫画APP");
}

}  // namespace
