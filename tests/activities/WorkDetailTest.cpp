#include <any>

#include "ActivitiesTestSupport.h"
#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "activities/WorkDetailViewController.h"
#include "kit/CommentInputVidOraXiangQing.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "platform/base/ReplyValue.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingLabel.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"

namespace {

using activities_test::comment;
using activities_test::detail;

using StandIn = test::StandInScreen;

class WorkDetailTest : public activities_test::ActivitiesTest {
protected:
    void SetUp() override {
        ActivitiesTest::SetUp();
        service.reply("show_hd_article_detail", test::FakeReply::json(detail(1).dump()));
        auto& registry = ui::ScreenRegistry::shared();
        registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<StandIn>("LoginNewVC"); });
        registry.registerScreen("Main", "otherUserCenterVC", [] { return std::make_shared<StandIn>("otherUserCenterVC"); });
        registry.registerScreen("Main", "AllScreenPictureVC", [this] {
            viewer = std::make_shared<StandIn>("AllScreenPictureVC");
            return viewer;
        });
    }

    // The reply applies only to detail requests whose "article_id" equals the id as a string;
    // every other detail request still gets the fallback from SetUp.
    void answer(int64_t id, const nlohmann::json& reply) {
        service.replyWhen("show_hd_article_detail", "article_id", std::to_string(id), test::FakeReply::json(reply.dump()));
    }

    // Opens the pager and lets both first loads (set-up and appearance) finish.
    std::shared_ptr<WorkDetailViewController> open(test::UiDriver& d, const std::string& status, std::vector<int64_t> ids,
                                                   std::optional<std::string> index = std::nullopt) {
        auto screen = std::make_shared<WorkDetailViewController>();
        screen->work_status = status;
        // Each entry starts as an object holding only its article_id; the rest comes from the
        // detail reply. `index` is a string, as the screen keeps it.
        for (auto id : ids) screen->workArr.push_back({{"article_id", id}});
        screen->index = index;
        d.useService(service);
        d.showInNavigation(screen);
        d.waitForRequests(2);
        d.settle();
        d.advance(2);
        return screen;
    }

    // Returns the article_id of each recorded detail request in send order; it covers only
    // requests since the last `clearRequests`.
    std::vector<int64_t> detailIds() {
        std::vector<int64_t> ids;
        for (auto& r : requestsFor("show_hd_article_detail")) ids.push_back(base::integerValue(r.value(), "article_id"));
        return ids;
    }

    // This imitates the end of a swipe: it sets the pager offset to page times the screen width
    // (page 2 on the 375-point medium screen gives 750), then calls the deceleration callbacks
    // with the pager itself. Passing `settle = false` leaves replies in flight, so a test can turn
    // pages again before they land.
    void showPage(WorkDetailViewController& screen, long page, test::UiDriver& d, bool settle = true) {
        screen.workScrollView->setContentOffset({static_cast<double>(page) * d.screenSize().width, 0});
        screen.scrollViewWillBeginDecelerating(*screen.workScrollView);
        screen.scrollViewDidEndDecelerating(*screen.workScrollView);
        if (settle) d.settle();
    }

    // Every label text under `root`, shown or not.
    static std::vector<std::string> labelTexts(const std::shared_ptr<ui::View>& root) {
        std::vector<std::string> out;
        if (!root) return out;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(root)) out.push_back(label->text());
        for (auto& v : root->subviews()) {
            auto inner = labelTexts(v);
            out.insert(out.end(), inner.begin(), inner.end());
        }
        return out;
    }

    // Posts one "pingfen" notification per score, with key and tag set to the score's index and
    // value set to the score as a string. For example, {3, 0, 5} posts key "1" with value "0"
    // second. Scores are stringified as they are posted.
    static void rate(std::vector<int64_t> scores) {
        for (size_t i = 0; i < scores.size(); ++i) {
            base::NotificationCenter::defaultCenter().post(
                "pingfen", nullptr,
                nlohmann::json{{"key", std::to_string(i)}, {"value", std::to_string(scores[i])}, {"tag", i}});
        }
    }

    // Stays null until the screen asks the registry for "AllScreenPictureVC".
    std::shared_ptr<StandIn> viewer;
};

// ---- pages and loading

TEST_F(WorkDetailTest, FinishedListOpensOnItsIndexAndLoadsPagesWhenShown) {
    // Index "2" on a finished list puts the pager on the third of three pages, and both first
    // loads ask for entry 73. Pages 0 and 1 stay empty until they are shown.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    for (int64_t id : {71, 72, 73}) answer(id, detail(id));
    auto screen = open(d, "2", {71, 72, 73}, "2");
    EXPECT_EQ(screen->tableArr.size(), 3u);
    // Two page widths of 375 points.
    EXPECT_EQ(screen->workScrollView->contentOffset().x, 2 * 375);
    EXPECT_EQ(detailIds(), (std::vector<int64_t>{73, 73}));
    EXPECT_TRUE(screen->workScrollView->isScrollEnabled());

    service.clearRequests();
    // Turning to page 0 loads only entry 71, and entry 72 is never requested because its page was
    // never shown.
    showPage(*screen, 0, d);
    d.waitForRequests(1);
    d.settle();
    EXPECT_EQ(detailIds(), (std::vector<int64_t>{71}));

    service.clearRequests();
    showPage(*screen, 2, d);
    EXPECT_EQ(service.requestCount(), 0u);  // a loaded page is shown from its stored reply
    EXPECT_EQ(screen->index.value_or(""), "2");
}

// A touchpad's sideways scroll: after its pause the pager settles on the entry before and
// loads it, as after a swipe; scrolling a page's list by the wheel leaves the page.
TEST_F(WorkDetailTest, ATouchpadsSidewaysScrollTurnsToTheEntryAndLoadsIt) {
    // The wheel gesture goes through the driver's real scroll handling, not through direct
    // delegate calls as in `showPage`.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    for (int64_t id : {71, 72, 73}) answer(id, detail(id));
    auto screen = open(d, "2", {71, 72, 73}, "2");
    service.clearRequests();
    d.wheel({187, 400}, {-40, 0}, 6);  // 240 points of 375: past half a page
    // Nothing loads while the wheel is still turning; the page turn waits for the wheel pause and
    // the snap animation.
    EXPECT_EQ(service.requestCount(), 0u);
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    d.waitForRequests(1);
    d.settle();
    // The pager snapped to page 1 (offset 375), the entry before the starting index 2, and it
    // loaded that entry alone.
    EXPECT_EQ(screen->workScrollView->contentOffset().x, 375);
    EXPECT_EQ(screen->index.value_or(""), "1");
    EXPECT_EQ(detailIds(), (std::vector<int64_t>{72}));

    // Two notches: the short list is pulled past its end less than its footer's height
    // (three would load the next comments, as a pull does).
    service.clearRequests();
    d.wheel({187, 400}, {0, 40}, 2);
    // Vertical wheel input over the page reaches its table, so the pager keeps its offset and
    // index, and no further comment page is requested.
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(screen->workScrollView->contentOffset().x, 375);
    EXPECT_EQ(screen->index.value_or(""), "1");
    EXPECT_EQ(service.requestCount(), 0u);
}

// The screen is also the delegate of each page's table. A table ending its deceleration must not
// be read as a page turn, so the index stays "1" and nothing is requested.
TEST_F(WorkDetailTest, APageTableStoppingDoesNotTurnThePage) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = open(d, "2", {71, 72}, "1");
    service.clearRequests();
    auto table = screen->tableArr[1];
    screen->scrollViewWillBeginDecelerating(*table);
    screen->scrollViewDidEndDecelerating(*table);
    d.settle();
    EXPECT_EQ(screen->index.value_or(""), "1");
    EXPECT_EQ(service.requestCount(), 0u);
}

// With status "1" the pager cannot be swiped, the finished-list bottom button is hidden and the
// running-activity bar shows instead. The comment button's title carries the count from the
// fallback reply.
TEST_F(WorkDetailTest, RunningActivityCannotBeSwiped) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = open(d, "1", {71});
    EXPECT_FALSE(screen->workScrollView->isScrollEnabled());
    EXPECT_TRUE(screen->endBottomButton->isHidden());
    EXPECT_FALSE(screen->ingButtomView->isHidden());
    EXPECT_EQ(screen->remarkButton->titleForState(ui::ControlStateNormal).value_or(""), "评论(1)");
}

TEST_F(WorkDetailTest, NextChecksTheScoresAndSendsThemInOrder) {
    // The first attempt has a zero score, so it is refused with a HUD and no rating is sent. The
    // second has all three scores and sends them.
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    service.reply("hd_rate_article", test::FakeReply::json(R"({"status":true,"result":{}})"));
    auto screen = open(d, "1", {71});
    rate({3, 0, 5});
    d.tap("下一张");
    EXPECT_EQ(d.hudText(), "请完成所有评价");
    EXPECT_TRUE(requestsFor("hd_rate_article").empty());
    // Lets the first HUD go before the second tap, so `hudText` reads the new message.
    d.advance(2);

    rate({3, 4, 5});
    d.tap("下一张");
    // Three requests in total: the two first loads plus the rating.
    d.waitForRequests(3);
    d.settle();
    auto sent = requestsFor("hd_rate_article");
    ASSERT_EQ(sent.size(), 1u);
    // The scores go in one request as an array, in the order of their notification keys.
    EXPECT_EQ(sent[0].value()["rate"], (nlohmann::json{3, 4, 5}));
    EXPECT_EQ(base::integerValue(sent[0].value(), "article_id"), 71);
    d.advance(1);
    EXPECT_EQ(d.hudText(), "已到最后一张");  // the shown entry has no "next"
    // With no next entry, no page is appended.
    EXPECT_EQ(screen->tableArr.size(), 1u);
}

TEST_F(WorkDetailTest, SignedOutNextPushesLoginAndKeepsTheScores) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = open(d, "1", {71});
    rate({3, 4, 5});
    d.tap("下一张");
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles().back(), "LoginNewVC");
    EXPECT_EQ(screen->scoreArr, (std::vector<int64_t>{3, 4, 5}));
    EXPECT_TRUE(requestsFor("hd_rate_article").empty());
}

TEST_F(WorkDetailTest, NextAppendsThePageOfTheNextEntryWithFreshScores) {
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    // A "next" field in entry 71's reply is what lets "下一张" go on to entry 88.
    auto first = detail(71);
    first["result"]["next"] = 88;
    answer(71, first);
    answer(88, detail(88));
    service.reply("hd_rate_article", test::FakeReply::json(R"({"status":true,"result":{}})"));
    auto screen = open(d, "1", {71});
    rate({3, 4, 5});
    service.clearRequests();
    d.tap("下一张");
    // After `clearRequests`, these two are the rating and the detail load of entry 88.
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(screen->workArr.size(), 2u);
    EXPECT_EQ(screen->index.value_or(""), "1");
    EXPECT_EQ(screen->tableArr.size(), 2u);
    EXPECT_EQ(detailIds(), (std::vector<int64_t>{88}));
    // The screen's current article becomes the appended entry, and its index moves to the new last
    // page.
    EXPECT_EQ(screen->iArticle_id, 88);
    EXPECT_EQ(screen->scoreArr, (std::vector<int64_t>{0, 0, 0}));  // not the last entry's scores
}

// The page "下一张" appends is a plain table: scrolled into its latest comments, their header
// stays at the top and the comments pass under it. What shows there is the header alone (its
// line on the page's grey), not a comment through it, as with the clear header before.
TEST_F(WorkDetailTest, ThePinnedLatestHeaderOfAnAppendedPageCoversTheCommentsUnderIt) {
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto first = detail(71);
    first["result"]["next"] = 88;
    answer(71, first);
    auto next = detail(88);
    next["result"]["last_comment"] = nlohmann::json::array();
    // Twelve long comments make the latest section tall enough to scroll through, so rows can pass
    // under its pinned header.
    for (int i = 0; i < 12; ++i) {
        next["result"]["last_comment"].push_back(comment(9100 + i, 500 + i, "阿喵" + std::to_string(i),
                                                         "这一张的光影真的很用心，每一处都值得细看，期待下一张！"));
    }
    answer(88, next);
    service.reply("hd_rate_article", test::FakeReply::json(R"({"status":true,"result":{}})"));
    auto screen = open(d, "1", {71});
    rate({3, 4, 5});
    d.tap("下一张");
    d.waitForRequests(2);
    d.settle();
    d.advance(1);
    ASSERT_EQ(screen->tableArr.size(), 2u);
    auto& t = *screen->tableArr[1];
    ASSERT_EQ(t.style(), ui::TableViewStyle::Plain);
    const long latest = t.numberOfSections() - 1;
    ASSERT_GT(t.numberOfRowsInSection(latest), 3);
    const gfx::Rect second = t.rectForRowAtIndexPath(ui::IndexPath::forRow(1, latest));
    // Scrolls 8 points past the top of the second latest row, so that row sits partly under the
    // header.
    t.setContentOffset({t.contentOffset().x, second.y() + 8});
    d.settle();
    auto header = t.headerViewForSection(latest);
    ASSERT_TRUE(header);
    const gfx::Rect band = header->convertRectToView(header->bounds(), nullptr);
    const gfx::Rect tableTop = t.convertRectToView(t.bounds(), nullptr);
    EXPECT_EQ(band.y(), tableTop.y());  // pinned at the top of the page
    auto row = t.cellForRowAtIndexPath(ui::IndexPath::forRow(1, latest));
    ASSERT_TRUE(row);
    // The overlap is a precondition: without it, the pixel comparison below would not test
    // covering at all.
    ASSERT_TRUE(row->convertRectToView(row->bounds(), nullptr).intersects(band));

    const auto shot = d.screenshot(test::tempDir() / "entry-pinned-header.png");
    ASSERT_TRUE(shot);
    // The header drawn alone: where it has colour the screen shows that colour, and where it
    // had none (a clear header) the screen would have to show the page's grey behind it.
    const auto alone = ui::renderView(*header, shot.scale());
    const uint32_t grey = 0xFFEFEFF4u;
    const double scale = shot.scale();
    long differing = 0;
    // From the second point down: the navigation bar's hairline lies over the first.
    for (int y = static_cast<int>(scale); y < static_cast<int>(band.height() * scale); ++y) {
        for (int x = 0; x < static_cast<int>(band.width() * scale); ++x) {
            const uint32_t own = alone.pixelARGB(x, y);
            const uint32_t shown = shot.pixelARGB(static_cast<int>(band.x() * scale) + x, static_cast<int>(band.y() * scale) + y);
            // Fully opaque header pixels must appear unchanged on screen, and fully clear ones
            // must show the grey. Partly transparent pixels, such as antialiased edges, are
            // skipped because their blend cannot be predicted exactly.
            if (own >> 24 == 0xFF) differing += shown != own;
            else if (own >> 24 == 0) differing += shown != grey;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(WorkDetailTest, TitleByStatusAndAward) {
    // Each case gets a fresh id and driver, so no page or reply carries over between cases.
    struct Case {
        const char* name;
        std::string status;
        int64_t kind;
        std::vector<std::string> shown;
    } cases[] = {
        {"running", "1", 0, {"作品评审"}},
        {"finished, no award", "2", 0, {"夏日"}},
        {"finished, award", "2", 1, {"夏日", "一等奖"}},
    };
    int64_t id = 70;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto reply = detail(id, "夏日");
        // `award_name` is set in every case, but only `award_kind` 1 on a finished list adds it as
        // a second title label. A running activity shows a fixed title instead of the entry's
        // name.
        reply["result"]["award_kind"] = c.kind;
        reply["result"]["award_name"] = "一等奖";
        answer(id, reply);
        auto screen = open(d, c.status, {id});
        auto titleView = screen->navigationItem().titleView();
        ASSERT_TRUE(titleView);
        EXPECT_EQ(labelTexts(titleView), c.shown);
    }
}

TEST_F(WorkDetailTest, AwardKindTwoKeepsThePreviousTitle) {
    // Page 1's reply has `award_kind` 2, and the title shown after turning to it is still page 0's
    // "甲", not "乙".
    test::UiDriver d(test::UiDriver::kMediumScreen);
    answer(71, detail(71, "甲"));
    auto second = detail(72, "乙");
    second["result"]["award_kind"] = 2;
    answer(72, second);
    auto screen = open(d, "2", {71, 72});
    showPage(*screen, 1, d);
    // Three requests: the two first loads plus page 1.
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(d.visibleTexts(screen->navigationItem().titleView().get()), std::vector<std::string>{"甲"});
    // Back on page 0 (already loaded) the title is page 0's own again.
    showPage(*screen, 0, d);
    EXPECT_EQ(d.visibleTexts(screen->navigationItem().titleView().get()), std::vector<std::string>{"甲"});
}

TEST_F(WorkDetailTest, AscFollowsTheFeaturedComment) {
    // Entry 71 has no featured comment set and opens with iACS 1, which its pull-down refresh
    // sends as "asc". Page 1's reply carries a featured comment, which sets iACS to 0 on both the
    // screen and its data source.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto featured = detail(72);
    featured["result"]["comment"] = comment(5, 6, "甲", "精");
    answer(71, detail(71));
    answer(72, featured);
    auto screen = open(d, "2", {71, 72});
    EXPECT_EQ(screen->iACS, 1);
    service.clearRequests();
    d.pullDown(*screen->tableArr[0]);
    d.waitForRequests(1);
    EXPECT_EQ(base::integerValue(requestsFor("show_hd_article_detail")[0].value(), "asc"), 1);
    d.settle();
    showPage(*screen, 1, d);
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(screen->iACS, 0);
    EXPECT_EQ(screen->datSource->iACS, 0);
}

TEST_F(WorkDetailTest, TwoFirstLoadsLeaveTheNextCommentPageAtOne) {
    // Both first loads are for page one of the comments, and together they must not move the next
    // comment page past 1. The pull-up then asks for page 1.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = open(d, "2", {71});
    EXPECT_EQ(screen->_iPageNO(), 1);
    service.clearRequests();
    d.pullUp(*screen->tableArr[0]);
    d.waitForRequests(1);
    EXPECT_EQ(base::integerValue(requestsFor("show_hd_article_detail")[0].value(), "page"), 1);
}

TEST_F(WorkDetailTest, ALateReplyForAnotherPageLeavesTheShownOneAlone) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto first = detail(71, "甲");
    // Distinct "self" scores and names on the two entries show which reply was applied to the
    // screen.
    first["result"]["hd_info"][0]["self"] = 4;
    answer(71, first);
    auto second = detail(72, "乙");
    second["result"]["hd_info"][0]["self"] = 2;
    answer(72, second);
    auto screen = open(d, "2", {71, 72});
    // Holding queues detail replies until `release`, so page 1's answer arrives only after the
    // user is back on page 0.
    service.hold("show_hd_article_detail");
    showPage(*screen, 1, d, false);  // page 1 starts loading
    showPage(*screen, 0, d, false);  // and the user is back on page 0 before it answers
    service.release("show_hd_article_detail");
    d.waitForRequests(3);
    d.settle();
    // The score, stored info and title all still come from page 0's reply, so the late reply for
    // page 1 overwrote none of them.
    EXPECT_EQ(screen->scoreArr[0], 4);
    EXPECT_EQ(base::stringValue(base::valueForKey(screen->infoData(), "article"), "name"), "甲");
    EXPECT_EQ(d.visibleTexts(screen->navigationItem().titleView().get()), std::vector<std::string>{"甲"});
    EXPECT_TRUE(screen->dateSourceArr[1].is_object());  // kept for its page
}

TEST_F(WorkDetailTest, ShortCategoryListsAreReadAsThree) {
    // Only one category comes back, but the screen still works with three scores and three stars,
    // padding the missing scores with zeros.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto reply = detail(71);
    reply["result"]["hd_info"] = activities_test::categories({{1, 1, 4}});
    answer(71, reply);
    auto screen = open(d, "1", {71});
    EXPECT_EQ(screen->scoreArr, (std::vector<int64_t>{4, 0, 0}));
    auto rows = d.rows(screen->tableArr[0].get());
    ASSERT_FALSE(rows.empty());
    auto row = std::dynamic_pointer_cast<MyWorkTableViewCell>(rows[0].cell);
    ASSERT_TRUE(row && row->starPanel);
    EXPECT_EQ(row->starPanel->starArr.size(), 3u);
}

TEST_F(WorkDetailTest, OwnEntryNoticeAndLatestHeader) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto reply = detail(71);
    reply["result"]["hot_comment"] = {comment(5, 6, "甲", "热")};
    reply["result"]["comment"] = comment(4, 6, "甲", "精");
    reply["result"]["comment_count"] = 7;
    answer(71, reply);
    auto screen = open(d, "1", {71});
    // The screen reacts to a "cantPingFeng" notification with a HUD and needs no request for it.
    base::NotificationCenter::defaultCenter().post("cantPingFeng");
    d.settle();
    EXPECT_EQ(d.hudText(), "不能对自己的作品评分喔");
    auto& table = *screen->tableArr[0];
    ASSERT_EQ(screen->datSource->numberOfSectionsInTableView(table), 3);
    // The three sections here are hot, featured and latest. Only the latest has a labelled header,
    // carrying the comment count from the reply with its leading spaces as part of the text.
    for (long s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        auto header = screen->viewForHeaderInSection(table, s);
        const bool labelled = !header->subviews().empty();
        EXPECT_EQ(labelled, s == 2);
        if (labelled) {
            EXPECT_EQ(std::static_pointer_cast<ui::Label>(header->subviews()[0])->text(), "     最新评论（7）");
        }
    }
}

// ---- comments and replies

class WorkDetailCommentsTest : public WorkDetailTest {
protected:
    // Comment 9001 is by user 502, and comment 9002 is by user 8. Signing in as 8 therefore makes
    // the second comment the viewer's own. Comment and like replies succeed unless a test
    // overrides them.
    std::shared_ptr<WorkDetailViewController> openWithComments(test::UiDriver& d) {
        auto reply = detail(71);
        reply["result"]["last_comment"] = {comment(9001, 502, "阿喵", "好"), comment(9002, 8, "我", "嗯")};
        answer(71, reply);
        service.reply("add_article_comment", test::FakeReply::json(R"({"status":true,"result":1})"));
        service.reply("add_comment_like", test::FakeReply::json(R"({"status":true,"result":true})"));
        return open(d, "2", {71});
    }
    // Finds the comment by its visible text and taps it. The short advance lets the input view's
    // show animation run.
    void tapComment(test::UiDriver& d, const std::string& text) {
        auto label = d.findText(text);
        ASSERT_TRUE(label);
        d.tap(*label);
        d.advance(0.4);
    }
};

// Tapping one's own comment shows a HUD and leaves the input hidden, with no reply target set.
TEST_F(WorkDetailCommentsTest, OwnNameCannotBeAnswered) {
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    tapComment(d, "嗯");
    EXPECT_EQ(d.hudText(), "不能回复自己哦！");
    EXPECT_TRUE(screen->commentInputView->isHidden());
    EXPECT_EQ(screen->iToUserID, 0);
}

// Tapping another user's comment opens the input addressed to that user. The sent comment carries
// the answered user and comment ids, and after success the placeholder returns to the plain
// prompt.
TEST_F(WorkDetailCommentsTest, AReplyCarriesTheAnsweredIdsAndThenClears) {
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    tapComment(d, "好");
    EXPECT_FALSE(screen->commentInputView->isHidden());
    EXPECT_EQ(screen->commentInputView->placeHold()->text(), "回复:阿喵");
    d.type("谢谢");
    d.pressReturn();
    // The two first loads plus the comment.
    d.waitForRequests(3);
    d.settle();
    auto sent = requestsFor("add_article_comment");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(base::integerValue(sent[0].value(), "to_user_id"), 502);
    EXPECT_EQ(base::integerValue(sent[0].value(), "to_comment_id"), 9001);
    EXPECT_EQ(base::stringValue(sent[0].value(), "content"), "谢谢");
    EXPECT_EQ(d.hudText(), "评论成功");
    EXPECT_EQ(screen->commentInputView->placeHold()->text(), "输入评论");
    // The refresh starts in a later turn: the entry's first page is asked for again.
    d.waitForRequests(4);
    EXPECT_EQ(requestsFor("show_hd_article_detail").size(), 3u);
}

// Text made only of spaces counts as empty and is refused before any request.
TEST_F(WorkDetailCommentsTest, BlankTextIsRefused) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    d.tap("评论(1)");
    d.type("   ");
    d.pressReturn();
    EXPECT_EQ(d.hudText(), "评论不能为空");
    EXPECT_TRUE(requestsFor("add_article_comment").empty());
}

// On a failed send (status 500) the typed text stays in the input, so it can be sent again.
TEST_F(WorkDetailCommentsTest, AFailedCommentKeepsItsText) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    service.reply("add_article_comment", test::FakeReply::json("{}", 500));
    d.tap("评论(1)");
    d.type("再试");
    d.pressReturn();
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(screen->commentInputView->textViewInput().text(), "再试");
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
}

// The table is given a height of 500 and an assumed keyboard of 216, which leaves 284 points in
// view. A name at 300 lies 16 points past that, and the expected 56 equals the backup offset 40
// plus those 16. A name at 100 is already in view, so the offset falls back to the backup 40.
TEST_F(WorkDetailCommentsTest, TableOffsetKeepsTheAnsweredNameInSight) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    auto table = screen->tableArr[0];
    gfx::Rect f = table->frame();
    table->setFrame({f.x(), f.y(), f.width(), 500});
    screen->_pointOffsetBackup = {0, 40};
    screen->_iHeightKeyBoard = 216;
    struct Case {
        int64_t nameY;
        double offset;
    } cases[] = {{300, 56}, {100, 40}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.nameY);
        screen->_iLabelFrameY = c.nameY;
        screen->setTableViewOffset();
        EXPECT_EQ(table->contentOffset().y, c.offset);
    }
}

TEST_F(WorkDetailCommentsTest, LikeShowsPlusOneThenCountsIt) {
    // The like goes through a real tap on the first comment row, which is comment 9001.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    auto rows = d.rows(screen->tableArr[0].get());
    std::shared_ptr<MyWorkCommentTableViewCell> row;
    for (auto& r : rows) {
        if (auto c = std::dynamic_pointer_cast<MyWorkCommentTableViewCell>(r.cell)) {
            row = c;
            break;
        }
    }
    ASSERT_TRUE(row);
    auto record = row->data();
    d.tap(*row->btnPrize);
    // The "+1" label shows at once, while the record is marked only after the 0.5-second delay.
    EXPECT_FALSE(row->labAdd1->isHidden());
    EXPECT_FALSE(record->bIsLike);
    d.advance(0.5);
    d.settle();
    EXPECT_TRUE(record->bIsLike);
    EXPECT_EQ(record->iCount, 3);
    // The two first loads plus the like.
    d.waitForRequests(3);
    auto sent = requestsFor("add_comment_like");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(base::integerValue(sent[0].value(), "comment_id"), 9001);
}

// ---- actions

TEST_F(WorkDetailTest, MenuRowsFollowTheViewer) {
    // The menu height is 44 points per row: 88 for two rows, 132 for three, 0 for none. Privileges
    // 2 and 3 both add "推荐作品". An entry by the viewer drops "关注" and "举报作品".
    struct Case {
        const char* name;
        int64_t viewer, privilege, author;
        std::vector<std::string> rows;
        double height;
    } cases[] = {
        {"signed out", 0, 0, 501, {"关注", "举报作品"}, 88},
        {"administrator, another's entry", 8, 3, 501, {"关注", "举报作品", "推荐作品"}, 132},
        {"user, another's entry", 8, 0, 501, {"关注", "举报作品"}, 88},
        {"administrator, own entry", 8, 2, 8, {"推荐作品"}, 44},
        {"user, own entry", 8, 0, 8, {}, 0},
    };
    int64_t id = 70;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        // Logging out first keeps a sign-in from an earlier case from leaking into a signed-out
        // one.
        ZpUser::logout();
        if (c.viewer) activities_test::signIn(c.viewer, c.privilege);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto reply = detail(id);
        reply["result"]["article"]["user_id"] = c.author;
        answer(id, reply);
        auto screen = open(d, "2", {id});
        screen->btnEventSetting();
        d.settle();
        EXPECT_FALSE(screen->vcMore->view()->isHidden());
        EXPECT_EQ(screen->vcMore->titles(), c.rows);
        EXPECT_EQ(screen->vcMore->conHeight, c.height);
    }
}

TEST_F(WorkDetailTest, ReportRouteAndOutcome) {
    // Signed-out viewers and privilege 0 report through "add_article_blacklist", where result
    // status 2 is refused and statuses 1 and 3 are thanked. Privileges 2 and 3 use
    // "coordinator_report", whose boolean result decides the outcome. Only successes post the
    // refresh notice, tagged with "NOTICE_FROM".
    struct Case {
        const char* name;
        int64_t privilege;  // -1 signed out
        std::string action;
        std::string reply;
        std::string shown;
        bool notified;
    } cases[] = {
        {"signed out, done", -1, "add_article_blacklist", R"({"status":true,"result":{"status":1}})", "感谢您的帮助", true},
        {"user, status 3", 0, "add_article_blacklist", R"({"status":true,"result":{"status":3}})", "感谢您的帮助", true},
        {"user, status 2", 0, "add_article_blacklist", R"({"status":true,"result":{"status":2}})", "官方推荐，举报失败", false},
        {"administrator", 3, "coordinator_report", R"({"status":true,"result":true})", "感谢您的帮助", true},
        {"administrator, refused", 2, "coordinator_report", R"({"status":true,"result":false})", "举报失败", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        if (c.privilege >= 0) activities_test::signIn(8, c.privilege);
        service.reply(c.action, test::FakeReply::json(c.reply));
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto screen = open(d, "2", {71});
        service.clearRequests();
        d.clearNotifications();
        screen->reportArticle();
        d.waitForRequests(1);
        d.settle();
        EXPECT_EQ(service.lastRequest().action, c.action);
        EXPECT_EQ(d.hudText(), c.shown);
        bool notified = false;
        for (auto& n : d.notifications()) {
            if (n.name == "NOTICE_REPORT_ARTICLE_USER_REFRESH") {
                notified = true;
                EXPECT_EQ(n.userInfo()["NOTICE_FROM"], "TUI_JIAN_REFRESH_NOTICE");
            }
        }
        EXPECT_EQ(notified, c.notified);
        // Lets the HUD go before the next case builds a new driver.
        d.advance(2);
    }
}

TEST_F(WorkDetailTest, FollowFlipsTheFlagAndReloads) {
    activities_test::signIn(8);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    auto screen = open(d, "2", {71});
    // The reload's reply is held, so the flags set at once by the follow can be checked before a
    // fresh detail reply could replace them.
    service.hold("show_hd_article_detail");
    service.clearRequests();
    screen->guanZhu();
    d.waitForRequests(2);
    auto sent = requestsFor("add_friend");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(base::integerValue(sent[0].value(), "add"), 1);
    // The author is 501, which comes from the fallback detail reply.
    EXPECT_EQ(base::integerValue(sent[0].value(), "user_id"), 501);
    EXPECT_EQ(requestsFor("show_hd_article_detail").size(), 1u);  // the entry is reloaded
    EXPECT_EQ(screen->vcMore->isFriend, 1);
    // The stored reply keeps the flag as the string "1", while the menu gets the number 1.
    EXPECT_EQ(screen->dateSourceArr[0]["result"]["article"]["is_friend"], "1");
    service.release("show_hd_article_detail");
    // Releasing and settling drains the held reply before the test ends.
    d.settle();
}

TEST_F(WorkDetailTest, ShareFillsTheFourTargets) {
    // Points the screen's share links at the fake service, so the expected link can be built from
    // `service.baseUrl()`.
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    struct Case {
        const char* name;
        int64_t type, fileCount;
        bool withPicture;
        int messageType;
        bool appPicture;  // the app's own picture, not the entry's
    } cases[] = {
        {"single picture", 4, 1, true, 2, false},
        {"single picture without it", 4, 1, false, 2, true},
        {"several, none", 6, 0, false, 0, true},
    };
    // The entry's picture: 10 x 10 points, told apart from the 58-point app picture.
    auto tile = gfx::Context::create({10, 10}, 1);
    const auto png = tile->makeImage().pngData();
    // Serves the entry picture from the fake service, so the test can tell whether it was fetched.
    service.replyAt("/pics/a.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    int64_t id = 70;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        service.clearRequests();
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto reply = detail(id, "夏日");
        reply["result"]["article"]["type"] = c.type;
        reply["result"]["article"]["article"]["file_count"] = c.fileCount;
        if (c.withPicture) {
            reply["result"]["article"]["article"]["pic_list"] = {{{"path", service.url("/pics/a.png")}}};
        }
        answer(id, reply);
        auto screen = open(d, "2", {id});
        screen->shareBtnAction();
        // The entry picture loads asynchronously, so the test waits until the Sina target holds
        // the 10-point image. Cases without a picture need no wait.
        d.waitFor([&] { return !c.withPicture || ext::Sharing::shared()->data().content(ext::kShareSina).image.size().width == 10; });
        d.settle();
        auto& data = ext::Sharing::shared()->data();
        EXPECT_EQ(data.wechatMessageType(), c.messageType);
        // The base URL loses its last character before the share path is appended.
        const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) +
                                 "/share/article.html?article_id=" + std::to_string(id);
        EXPECT_EQ(data.content(ext::kShareWechatSession).url, link);
        EXPECT_EQ(data.content(ext::kShareQzone).title, "夏日");
        EXPECT_EQ(data.content(ext::kShareSina).text,
                  "#夏日#@Zingbo围脖君 生活除了诗和远方，还有脑洞大开的Zingbo！" + link);
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
            // All four targets get the same image: the entry's picture when it was fetched, or the
            // 58-point app picture otherwise.
            EXPECT_EQ(data.content(platform).image.size().width, c.appPicture ? 58 : 10) << platform;
        }
        bool fetched = false;
        for (auto& r : service.requests()) fetched = fetched || r.path == "/pics/a.png";
        EXPECT_EQ(fetched, c.withPicture);
    }
}

TEST_F(WorkDetailTest, PicturesAndAuthorOpenTheirScreens) {
    // The author tap pushes the user screen with the author's id and a hidden bottom bar. The
    // picture tap presents the full-screen viewer rather than pushing it.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = open(d, "2", {71});
    TapAuthor author;
    author.user_id = 501;
    screen->tapAuthorAction(author);
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_FALSE(d.stack().empty());
    auto top = std::dynamic_pointer_cast<StandIn>(d.stack().back());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->title(), "otherUserCenterVC");
    EXPECT_EQ(std::any_cast<int64_t>(top->inputs["user_id"]), 501);
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());

    PicDetailAllOfScreenTap tap;
    tap.num = 1003;
    tap.workDetailData = std::make_shared<WorkDetailData>();
    // The screen turns tap number 1003 into the viewer's "currentPage" input of 2, and sets
    // "comeFrom" to "work".
    screen->showPicOfAllScreen(tap);
    d.settle();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(std::any_cast<int64_t>(viewer->inputs["currentPage"]), 2);
    EXPECT_EQ(std::any_cast<std::string>(viewer->inputs["comeFrom"]), "work");
    EXPECT_EQ(d.presented().back().get(), viewer.get());

}

}  // namespace

namespace {

// Each case builds a fresh screen with a new reply, signed in with privilege 3. The article_id
// sent is 1 because no `answer(71)` is registered, so the fallback `detail(1)` is what the screen
// shows.
TEST_F(WorkDetailTest, RecommendShowsSuccessOnlyWhenTheServiceSaysYes) {
    activities_test::signIn(8, 3);
    struct Case {
        const char* reply;
        const char* shown;
    } cases[] = {{R"({"status":true,"result":true})", "推荐成功"}, {R"({"status":true,"result":false})", "推荐失败"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.shown);
        service.reply("coordinator_recommend", test::FakeReply::json(c.reply));
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto screen = open(d, "2", {71});
        service.clearRequests();
        screen->recommendArticle();
        d.waitForRequests(1);
        d.settle();
        EXPECT_EQ(service.lastRequest().action, "coordinator_recommend");
        EXPECT_EQ(base::integerValue(service.lastRequest().value(), "article_id"), 1);
        EXPECT_EQ(d.hudText(), c.shown);
        d.advance(2);
    }
}

TEST_F(WorkDetailCommentsTest, AFailedLikeSaysSoAndTheMarkStays) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = openWithComments(d);
    service.reply("add_comment_like", test::FakeReply::json("{}", 500));
    // Index {1, 0} is the same comment record that the button's `indexPaht` points at.
    auto record = screen->datSource->getData({1, 0}).comment;
    ASSERT_TRUE(record);
    VidOraXiangQingUIButton button;
    button.indexPaht = {1, 0};
    // Calling the handler directly, without a row tap, skips the "+1" animation path and exercises
    // only the request and the marking.
    screen->btnEventPrize(button);
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(d.hudText(), "点赞异常");
    d.advance(0.5);
    d.settle();
    // Even after the failed request, the comment stays marked liked with count 3 once the
    // 0.5-second delay has passed.
    EXPECT_TRUE(record->bIsLike);
    EXPECT_EQ(record->iCount, 3);
    // A liked comment is not liked again.
    service.clearRequests();
    // The comment is already marked, so a second press sends no request.
    screen->btnEventPrize(button);
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment_like").empty());
}

}  // namespace
