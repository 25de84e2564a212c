/*
 * Tests the topic detail screen end to end through the first_gen_test fixture: a fake service is
 * given replies for "show_singlepic2_theme" and "check_progress" before openDetail, and the screen
 * is then driven through its table data-source calls, taps, scrolls and a virtual clock. Each test
 * sets the replies first, waits on a request count with waitFor, then waits on a screen condition
 * or settles before checking. User defaults, the signed-in user and the `made` map of screens
 * pushed from the detail outlive a single case, so looping tests reset them at the top of each
 * case.
 */
#include <cmath>

#include "FirstGenTopicsSupport.h"

#include "model/DataTransform.h"
#include "model/ZPMarkUploadReturn.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "posts/ZPSubLayerCells.h"

namespace {

using first_gen_test::ok;
using first_gen_test::post;
using first_gen_test::themeReply;

// Adds two helpers to the shared fixture: one reads the page of the latest theme request, the
// other computes row kinds for a post without opening the screen.
class TopicDetailTest : public first_gen_test::FirstGenTest {
protected:
    // Returns the "page" field of the most recent theme request, or -99 when no request was sent
    // or it has no page, so a missing request can never pass a check for page 0 or 1.
    int64_t lastPage() {
        auto requests = requestsFor("show_singlepic2_theme");
        return requests.empty() ? -99 : requests.back().value().value("page", int64_t{-99});
    }
    // Passes the post through DataTransform's verified mapping and Result::fromJson first, so the
    // mask and row kinds come from a parsed record and not from the raw JSON.
    std::vector<int> kinds(const nlohmann::json& json) {
        auto record = Result::fromJson(nlohmann::json::parse(*DataTransform::jSonDataVerifedToMapping(json.dump())));
        return ZPTopicDetailVC::kindOfRowsByMask(ZPTopicDetailVC::maskOfPasteObjcetContentByResultData(record.get()));
    }
};

// Kinds 0 and 3 are in every case; a description adds 2 and likers add 4. Three comments add 5–7,
// while five and seven comments both add 5–10, so the row count stops growing once a post has five
// comments.
TEST_F(TopicDetailTest, RowKindsFollowThePost) {
    const struct {
        const char* name;
        nlohmann::json post;
        std::vector<int> kinds;
    } cases[] = {{"bare", post(1), {0, 3}},
                 {"description", post(1, 2, "一行"), {0, 2, 3}},
                 {"likers", post(1, 2, "", 2), {0, 3, 4}},
                 {"three comments", post(1, 2, "", 0, 3), {0, 3, 5, 6, 7}},
                 {"five comments", post(1, 2, "", 0, 5), {0, 3, 5, 6, 7, 8, 9, 10}},
                 {"seven comments", post(1, 2, "", 0, 7), {0, 3, 5, 6, 7, 8, 9, 10}},
                 {"everything", post(1, 2, "一行", 1, 7), {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kinds(c.post), c.kinds);
    }
    // A null record yields an empty mask instead of failing.
    EXPECT_EQ(ZPTopicDetailVC::maskOfPasteObjcetContentByResultData(nullptr), 0u);
}

// Fixed metrics make text measurement deterministic, so the heights below are exact sums.
TEST_F(TopicDetailTest, RowHeightsByKindWithFixedMetrics) {
    useFixedMetrics();
    // 296 points hold 22 characters of 13 points; 308 points hold 25 of 12 points.
    service.reply("show_singlepic2_theme",
                  themeReply({post(1, 2, "十个字的描述文字呀", 1, 1), post(2, 2, "三十个字三十个字三十个字三十个字三十个字三十个字三十个字三十")}));
    openDetail();
    auto& table = *detail->mainTable();
    // The lambda takes section before row, while IndexPath::forRow takes row first.
    auto height = [&](long section, long row) { return detail->heightForRowAtIndexPath(table, ui::IndexPath::forRow(row, section)); };
    EXPECT_DOUBLE_EQ(height(0, 0), 320 + 70);  // picture
    // Ten characters fit on one 22-character line, so the height is one line of 19.5 plus 9 of
    // padding.
    EXPECT_DOUBLE_EQ(height(0, 1), 1 * 19.5 + 9);  // one-line description
    EXPECT_DOUBLE_EQ(height(0, 2), 36);  // control
    EXPECT_DOUBLE_EQ(height(0, 3), 42);  // likers
    // The comment row is one line of 9 plus 12.
    EXPECT_DOUBLE_EQ(height(0, 4), 1 * 9 + 12);  // "读者0 : 好看"
    // Two lines with spacing 4 measure a little over two line heights: three.
    EXPECT_DOUBLE_EQ(height(1, 1), 3 * 19.5 + 9);
}

// Asking for the height of every row must reuse the kinds built at load time; only setMasksStale
// forces a rebuild, and that happens once, on the next data-source call.
TEST_F(TopicDetailTest, TheRowKindsAreKeptUntilThePostsChange) {
    service.reply("show_singlepic2_theme", themeReply({post(1, 2, "一行", 1, 2), post(2), post(3)}));
    openDetail();
    const int64_t built = detail->maskBuildCount();
    auto& table = *detail->mainTable();
    for (long section = 0; section < 3; ++section) {
        for (long row = 0; row < detail->numberOfRowsInSection(table, section); ++row) {
            detail->heightForRowAtIndexPath(table, ui::IndexPath::forRow(row, section));
        }
    }
    EXPECT_EQ(detail->maskBuildCount(), built);
    detail->setMasksStale();
    // Post 1 has picture, description, control, likers and two comment rows, so its section has 6
    // rows (kinds 0, 2, 3, 4, 5, 6).
    EXPECT_EQ(detail->numberOfRowsInSection(table, 0), 6);
    EXPECT_EQ(detail->maskBuildCount(), built + 1);
}

TEST_F(TopicDetailTest, TheFirstPageRebuildsTheTopic) {
    // themeReply takes the posts, then the activity flag, then the package id; openDetail(31)
    // opens theme 31.
    service.reply("show_singlepic2_theme", themeReply({post(801), post(802)}, 1, 12));
    openDetail(31);
    const auto request = requestsFor("show_singlepic2_theme").front();
    // The first load asks page 0 and sends only these two keys.
    EXPECT_EQ(request.value(), (nlohmann::json{{"page", 0}, {"theme_id", 31}}));
    EXPECT_EQ(requestsFor("check_progress").front().value(), (nlohmann::json{{"theme_id", 31}}));
    ASSERT_EQ(detail->dataArray.size(), 2u);
    const auto& topic = *detail->mainThem();
    EXPECT_EQ(topic.xx_id.integerValue(), 31);
    EXPECT_EQ(topic.title.stringValue(), "每日一画");
    EXPECT_EQ(topic.packageId.integerValue(), 12);
    EXPECT_EQ(topic.version.integerValue(), 0);
    EXPECT_EQ(topic.image2_size->width.integerValue(), 300);
    EXPECT_EQ(detail->isOpenMark, 1);
    EXPECT_EQ(detail->stateOfRefresh, 0);

    // A first page without the topic is a failed one: the posts shown and the record stay, and
    // the next pull-up asks page 1 (it used to empty the list and then ask page 1 into it).
    service.reply("show_singlepic2_theme", ok(nullptr));
    // Waits for the second request, then for the header to stop refreshing, then settles so the
    // failed reply is fully handled before anything is checked.
    detail->headerRefreshing();
    waitFor("show_singlepic2_theme", 2);
    d.waitFor([&] { return !detail->refreshHeader()->isRefreshing(); });
    d.settle();
    EXPECT_EQ(detail->dataArray.size(), 2u);
    EXPECT_EQ(detail->mainThem()->title.stringValue(), "每日一画");
    EXPECT_EQ(detail->mainTable()->numberOfSections(), 2);
    // The page count stays at 0, so the next pull-up asks page 1.
    EXPECT_EQ(detail->needEndedPageNo(), 0);
}

// Pull-ups ask the page after the last one received; an empty page is asked again (it used to
// send page −1, which the service answers with its first page: those posts showed twice), and
// a first page starts the count again (it used to go on after the pages before it).
TEST_F(TopicDetailTest, PullUpAsksTheNextPageAndAnEmptyPageAgain) {
    service.reply("show_singlepic2_theme", themeReply({post(801)}));
    openDetail();
    service.queueReply("show_singlepic2_theme", themeReply({post(803)}));
    // The first pull-up asks page 1, and a non-empty reply raises needEndedPageNo to 1.
    detail->footerRefreshing();
    waitFor("show_singlepic2_theme", 2);
    d.waitFor([&] { return detail->dataArray.size() == 2; });
    EXPECT_EQ(lastPage(), 1);
    EXPECT_EQ(detail->needEndedPageNo(), 1);
    // An empty page is requested as page 2, but the count stays at 1, so the next pull-up asks
    // page 2 again.
    service.queueReply("show_singlepic2_theme", themeReply({}));
    detail->footerRefreshing();
    waitFor("show_singlepic2_theme", 3);
    d.settle();
    EXPECT_EQ(lastPage(), 2);
    EXPECT_EQ(detail->needEndedPageNo(), 1);
    service.queueReply("show_singlepic2_theme", themeReply({post(900)}));
    detail->footerRefreshing();
    waitFor("show_singlepic2_theme", 4);
    d.waitFor([&] { return detail->dataArray.size() == 3; });
    EXPECT_EQ(lastPage(), 2);
    // stateOfRefresh is 3 after a footer load has appended rows.
    EXPECT_EQ(detail->stateOfRefresh, 3);

    // Starting the header's refresh reloads page 0 and resets the count to 0, so the following
    // pull-up asks page 1.
    detail->refreshHeader()->beginRefreshing();
    waitFor("show_singlepic2_theme", 5);
    d.waitFor([&] { return detail->stateOfRefresh == 0; });
    detail->footerRefreshing();
    waitFor("show_singlepic2_theme", 6);
    EXPECT_EQ(lastPage(), 1);
}

TEST_F(TopicDetailTest, AFailureKeepsTheRowsAndSaysSoForOnePointTwoSeconds) {
    service.reply("show_singlepic2_theme", themeReply({post(801)}));
    openDetail();
    // A dropped reply sends the pull-up down the failure path.
    service.reply("show_singlepic2_theme", test::FakeReply{.drop = true});
    detail->footerRefreshing();
    d.waitFor([&] { return d.hudText() == "网络访问失败"; });
    // The row already shown stays, and the footer is no longer refreshing even though nothing
    // arrived.
    EXPECT_EQ(detail->dataArray.size(), 1u);
    EXPECT_FALSE(detail->refreshFooter()->isRefreshing());
    // The failure text is still visible at 1.1 s and gone at 1.6 s, which brackets its 1.2 s
    // display time.
    d.advance(1.1);
    EXPECT_EQ(d.hudText(), "网络访问失败");
    d.advance(0.5);
    d.settle();
    EXPECT_EQ(d.hudText(), "");
}

TEST_F(TopicDetailTest, AFailedCheckInRequestLeavesAnEmptyState) {
    service.reply("show_singlepic2_theme", themeReply({post(801)}));
    // Only the check-in request fails; the theme request is still answered.
    service.reply("check_progress", test::FakeReply{.drop = true});
    signIn(10001);
    openDetail();
    d.waitFor([&] { return detail->UserMarkState != nullptr; });
    // A failed check-in still leaves a zeroed UserMarkState in place of a null one, and the ready
    // flag stays false.
    EXPECT_EQ(detail->UserMarkState->need_times, 0);
    EXPECT_EQ(detail->UserMarkState->user_times, 0);
    EXPECT_FALSE(detail->isReturnMarkStateOK);
}

TEST_F(TopicDetailTest, EveryAppearanceReloadsThePageAndRestoresTheScrollPosition) {
    std::vector<nlohmann::json> posts;
    for (int i = 0; i < 6; ++i) posts.push_back(post(800 + i));
    service.reply("show_singlepic2_theme", themeReply(posts));
    openDetail();
    // The position is set directly, then another screen is pushed and popped with the back button.
    detail->recordPositionY = 500;
    auto other = std::make_shared<ui::ViewController>();
    d.navigation()->pushViewController(other, false);
    d.settle();
    d.tapBack();
    // Restored as the screen comes back, before the reload.
    EXPECT_DOUBLE_EQ(detail->mainTable()->contentOffset().y, 500);
    // The reload request is only sent once the push duration has passed, and it asks page 0 again.
    d.advance(ui::ViewController::kPushDuration);
    waitFor("show_singlepic2_theme", 2);
    EXPECT_EQ(lastPage(), 0);
    // The title follows the topic the first page brought.
    EXPECT_EQ(detail->title(), "每日一画");
}

// The place the page comes back to is taken when a scroll ends: a wheel's too, after its pause.
TEST_F(TopicDetailTest, AWheelsScrollIsThePlaceThePageComesBackTo) {
    std::vector<nlohmann::json> posts;
    for (int i = 0; i < 6; ++i) posts.push_back(post(800 + i));
    service.reply("show_singlepic2_theme", themeReply(posts));
    openDetail();
    auto& table = *detail->mainTable();
    const double before = table.contentOffset().y;
    // Five wheel steps of 40 points move the table down 200.
    d.wheel({160, 400}, {0, 40}, 5);
    ASSERT_EQ(table.contentOffset().y, before + 200);
    // The position is recorded only after the wheel pause has passed, and the value stored is the
    // offset plus 64, not the raw offset.
    d.advance(ui::ScrollView::kWheelPause + 0.05);
    EXPECT_DOUBLE_EQ(detail->recordPositionY, before + 200 + 64);
}

TEST_F(TopicDetailTest, ATopicWithoutAPictureSizeShowsASquarePicture) {
    service.reply("show_singlepic2_theme", themeReply({}));
    openDetail();
    // A topic with an id but no image2_size replaces the loaded one before the header is
    // configured again.
    auto topic = std::make_shared<Result>();
    topic->xx_id = LegacyValue(int64_t{31});
    detail->setMainThem(topic);
    detail->configureTableHeaderViewRefresh(true);
    // Without a size the picture falls back to a 320-point square, and the header height stays
    // finite.
    EXPECT_DOUBLE_EQ(detail->topIMG->frame().height(), 320);
    EXPECT_TRUE(std::isfinite(detail->mainTable()->tableHeaderView()->frame().height()));
}

// Each case sets the activity flag, the join and status fields, the continued and remaining counts
// and the user and needed days, then expects a sentence and a button title.
TEST_F(TopicDetailTest, StateSentences) {
    const struct {
        int open, join, status, continued, remain, user, need;
        const char* sentence;
        const char* button;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 7, "(尚未参加活动!连续打卡后即可领取精美限量贴纸!)", "查看奖励"},
        {1, 1, 0, 1, 0, 3, 7, "(连续打卡,完成打卡进度后即可领取精美限量贴纸!)", "查看奖励"},
        {1, 1, 0, 0, 2, 3, 7, "(连续打卡,完成打卡进度后即可领取精美限量贴纸!)", "查看奖励"},
        {1, 1, 0, 0, 4, 3, 7, "(亲,您中断了打卡,请保持每天打卡哦!)", "查看奖励"},
        {1, 1, 1, 0, 0, 7, 7, "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)", "领取奖励"},
        {-1, 1, 1, 0, 0, 7, 7, "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)", "领取奖励"},
        {-1, 1, 2, 0, 0, 7, 7, "(恭喜您已获得限量版表情包哦!创作分享给朋友吧!)", "已领奖"},
        {-1, 0, 0, 0, 0, 0, 7, "(亲!很遗憾,当前打卡活动已结束!)", "查看奖励"},
        {-1, 1, 0, 0, 0, 3, 7, "(亲!很遗憾,您没有在活动时间内完成打卡!)", "查看奖励"},
        {0, 1, 1, 0, 0, 3, 7, "", "查看奖励"},
        {-1, 0, 1, 0, 0, 3, 7, "", "查看奖励"},
    };
    service.reply("show_singlepic2_theme", themeReply({}));
    signIn(10001);
    openDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        auto state = std::make_shared<ZPUserMarkState>();
        state->join = c.join;
        state->status = c.status;
        state->continue_1 = c.continued;
        state->remain_times = c.remain;
        state->user_times = c.user;
        state->need_times = c.need;
        // isOpenMark and UserMarkState are written directly, and refresh_UI is called to redraw
        // from them.
        detail->isOpenMark = c.open;
        detail->UserMarkState = state;
        detail->refresh_UI();
        EXPECT_EQ(detail->myMarkSuppleLab->text(), c.sentence);
        EXPECT_EQ(detail->myMarkStateBtn->titleForState(ui::ControlStateNormal), c.button);
        // refresh_UI also stores the sentence it chose in show_mark_tip, so an unset tip, read as
        // "?", fails the check.
        EXPECT_EQ(state->show_mark_tip.value_or("?"), c.sentence);
        EXPECT_EQ(detail->myMarkStateLab->text(), "当前打卡进度: " + std::to_string(c.user) + "/" + std::to_string(c.need));
        // Progress is user days over needed days, for example 3/7 ≈ 0.4286.
        EXPECT_FLOAT_EQ(state->cur_progress, static_cast<float>(c.user) / static_cast<float>(c.need));
    }
    // No days needed: no progress rather than a division by zero.
    auto empty = std::make_shared<ZPUserMarkState>();
    // A default-made state has zero needed days.
    detail->UserMarkState = empty;
    detail->refresh_UI();
    EXPECT_EQ(empty->cur_progress, 0.0f);
    EXPECT_EQ(detail->myProgress->progress(), 0.0);
}

// Each case sets the package id and its download keys, taps the join button, and checks which
// screen `made` recorded and what inputs it was given.
TEST_F(TopicDetailTest, JoinButtonsRouteByThePackageState) {
    const struct {
        const char* name;
        int package;
        std::optional<bool> downloaded;
        std::optional<int> storedVersion;
        const char* opens;
        bool packageIdToBridge;
    } cases[] = {{"no package", 0, std::nullopt, std::nullopt, "sbEnterJoinTopicVC", false},
                 {"downloaded, version absent", 12, true, std::nullopt, "sbEnterJoinTopicVC", true},
                 {"not downloaded", 12, std::nullopt, std::nullopt, "JDownloadDetailVC", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are removed first so that a value stored by an earlier case cannot change the
        // route.
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey("download_12");
        defaults.removeObjectForKey("12_version");
        if (c.downloaded) defaults.setBool("download_12", *c.downloaded);
        if (c.storedVersion) defaults.setInteger("12_version", *c.storedVersion);
        made.clear();
        service.reply("show_singlepic2_theme", themeReply({}, 0, c.package));
        openDetail(31, 1, true);
        d.tap(*detail->joinTopicBtn);
        d.advance(ui::ViewController::kPushDuration);
        // A missing entry in `made` reads as null, so ASSERT_TRUE catches a route that opened the
        // wrong screen.
        auto opened = made[c.opens];
        ASSERT_TRUE(opened);
        EXPECT_TRUE(detail->isNeedRefreshWhenReturn);
        if (std::string(c.opens) == "sbEnterJoinTopicVC") {
            EXPECT_EQ(opened->input<int64_t>("topic_theme_id"), 31);
            EXPECT_EQ(opened->input<std::string>("topic_title"), "每日一画");
            EXPECT_EQ(opened->input<std::shared_ptr<ui::ViewController>>("topicDetailVC"), detail);
            // packageId is passed to the join screen only when the package is downloaded.
            EXPECT_EQ(opened->inputs.count("packageId"), c.packageIdToBridge ? 1u : 0u);
        } else {
            EXPECT_EQ(opened->input<int64_t>("packageID"), 12);
            EXPECT_EQ(opened->input<int64_t>("butTag"), 10);
            EXPECT_EQ(opened->input<int64_t>("topic_theme_id"), 31);
        }
    }
    // A package downloaded in an older version goes to its detail with the check-in state.
    auto topic = std::make_shared<Result>();
    topic->xx_id = LegacyValue(int64_t{31});
    topic->packageId = LegacyValue(int64_t{12});
    // The topic's version is the string "3" while the stored version is 2, so the download counts
    // as older.
    topic->version = LegacyValue("3");
    base::UserDefaults::standard().setBool("download_12", true);
    base::UserDefaults::standard().setInteger("12_version", 2);
    detail->setMainThem(topic);
    made.clear();
    // Calling the handler with the floating join button routes to the package detail with tag 11
    // and passes the check-in state.
    detail->jioinTopicTouched(*detail->uponJoinTopicBtn);
    ASSERT_TRUE(made["JDownloadDetailVC"]);
    EXPECT_EQ(made["JDownloadDetailVC"]->input<int64_t>("butTag"), 11);
    EXPECT_TRUE(made["JDownloadDetailVC"]->inputs.count("inputMarkState"));
}

TEST_F(TopicDetailTest, BothDownloadButtonsOpenThePackageDetailWithTheirTag) {
    service.reply("show_singlepic2_theme", themeReply({post(1), post(2), post(3)}, 0, 12));
    openDetail(31, 1, true);
    // The header's buttons are set up at each appearance, now with the reply's package.
    d.navigation()->pushViewController(std::make_shared<ui::ViewController>(), false);
    d.settle();
    d.navigation()->popViewControllerAnimated(false);
    d.settle();
    ASSERT_FALSE(detail->downloadFace->isHidden());
    // The header download button carries the package id as its tag, and it is passed on as butTag.
    EXPECT_EQ(detail->downloadFace->tag(), 12);
    d.tap(*detail->downloadFace);
    d.advance(ui::ViewController::kPushDuration);
    auto opened = made["JDownloadDetailVC"];
    ASSERT_TRUE(opened);
    EXPECT_EQ(d.topScreen(), opened);
    EXPECT_EQ(opened->input<int64_t>("butTag"), 12);
    EXPECT_EQ(opened->input<int64_t>("packageID"), 12);
    EXPECT_EQ(opened->input<int64_t>("topic_theme_id"), 31);
    EXPECT_EQ(opened->input<std::string>("topic_title"), "每日一画");
    EXPECT_TRUE(detail->isNeedRefreshWhenReturn);
    d.navigation()->popViewControllerAnimated(false);
    d.settle();
    made.clear();
    // The floating one carries its own tag.
    detail->uponDownloadFace->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(made["JDownloadDetailVC"]);
    EXPECT_EQ(made["JDownloadDetailVC"]->input<int64_t>("butTag"), 13);
}

TEST_F(TopicDetailTest, FloatingButtonsTakeOverPastTheThreshold) {
    // For a width of 320 the threshold is 220, so an offset of 221 is just past it.
    EXPECT_DOUBLE_EQ(ZPTopicDetailVC::floatingThreshold(320), 220);
    service.reply("show_singlepic2_theme", themeReply({post(1), post(2), post(3)}, 0, 12));
    openDetail();
    detail->mainTable()->setContentOffset({0, 221});
    detail->scrollViewDidScroll(*detail->mainTable());
    EXPECT_TRUE(detail->joinTopicBtn->isHidden());
    EXPECT_FALSE(detail->uponJoinTopicBtn->isHidden());
    // Back at 100 the header buttons are shown again and the floating join button is hidden.
    detail->mainTable()->setContentOffset({0, 100});
    detail->scrollViewDidScroll(*detail->mainTable());
    EXPECT_FALSE(detail->joinTopicBtn->isHidden());
    EXPECT_FALSE(detail->downloadFace->isHidden());
    EXPECT_TRUE(detail->uponJoinTopicBtn->isHidden());
}

TEST_F(TopicDetailTest, TheReminderAfterPublishingShowsByTheStoredState) {
    const struct {
        const char* stored;
        const char* picture;
    } cases[] = {{"0-3-7-0", "mark_surplus_time"}, {"1-7-7-1", "mark_success"}, {"0-3-7-1", nullptr}, {"x", nullptr}};
    service.reply("show_singlepic2_theme", themeReply({}));
    openDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto state = std::make_shared<ZPUserMarkState>();
        state->user_times = 2;
        state->need_times = 7;
        detail->UserMarkState = state;
        detail->myTipImgView.reset();
        base::UserDefaults::standard().setString("return_mark_state_str", c.stored);
        detail->markReturnTip();
        // The stored key is removed in every case, including the ones that show nothing.
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey("return_mark_state_str").has_value());
        if (!c.picture) {
            EXPECT_FALSE(detail->myTipImgView);
            continue;
        }
        ASSERT_TRUE(detail->myTipImgView);
        // After 0.7 s the picture has grown to 0.7222 × 320 ≈ 231.1 points wide.
        d.advance(0.7);
        EXPECT_NEAR(detail->myTipImgView->frame().width(), 0.7222 * 320, 0.01);
        if (std::string(c.picture) == "mark_surplus_time") {
            // The number shown is 7 − 2 = 5 from UserMarkState, not 7 − 3 from the stored text.
            EXPECT_TRUE(d.findText("5"));
        }
        // Cancelling removes the picture within 0.4 s.
        detail->clickCancelTip();
        d.advance(0.4);
        EXPECT_FALSE(detail->myTipImgView);
    }
}

// The text must be exactly four integers separated by dashes; fewer fields, more fields, letters
// or an empty text all fail to read.
TEST_F(TopicDetailTest, TheStoredCheckInTextReadsFourNumbers) {
    const struct {
        const char* text;
        bool reads;
        int status, user, need, valid;
    } cases[] = {{"0-3-7-0", true, 0, 3, 7, 0}, {"1-7-7-1", true, 1, 7, 7, 1}, {"0-3-7", false, 0, 0, 0, 0},
                 {"a-b-c-d", false, 0, 0, 0, 0}, {"0-3-7-0-1", false, 0, 0, 0, 0}, {"", false, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = ZPMarkUploadReturn::parseMarkStateText(c.text);
        ASSERT_EQ(read.has_value(), c.reads);
        if (!read) continue;
        EXPECT_EQ(read->status, c.status);
        EXPECT_EQ(read->user_times, c.user);
        EXPECT_EQ(read->need_times, c.need);
        EXPECT_EQ(read->valid, c.valid);
    }
}

TEST_F(TopicDetailTest, HeaderConfigurationKeepsOneProgressBar) {
    service.reply("show_singlepic2_theme", themeReply({}));
    signIn(10001);
    openDetail();
    for (int i = 0; i < 3; ++i) {
        // Configures the header three times with the flag alternating true, false, true.
        detail->configureTableHeaderViewRefresh(i % 2 == 0);
    }
    size_t bars = 0;
    // Only GradientProgressView subviews are counted, so other children of the progress container
    // do not affect the result.
    for (const auto& sub : detail->myMarkProgress->subviews()) {
        if (std::dynamic_pointer_cast<ext::GradientProgressView>(sub)) ++bars;
    }
    EXPECT_EQ(bars, 1u);
    EXPECT_DOUBLE_EQ(detail->myProgress->animationDuration(), 1.2);
    EXPECT_DOUBLE_EQ(detail->myProgress->emptyAlpha(), 0.85);
}

TEST_F(TopicDetailTest, TheTimerStopsAtItsFirstUsefulTick) {
    service.reply("show_singlepic2_theme", themeReply({}));
    signIn(10001);
    openDetail();
    // With the default check-in reply the state arrives with 7 needed days.
    d.waitFor([&] { return detail->UserMarkState && detail->UserMarkState->need_times == 7; });
    ASSERT_TRUE(detail->myRefreshTimer());
    EXPECT_TRUE(detail->myRefreshTimer()->isValid());
    EXPECT_TRUE(detail->isReturnMarkStateOK);
    // By 0.35 s the timer has fired once, cleared the ready flag and released itself.
    d.advance(0.35);
    EXPECT_FALSE(detail->isReturnMarkStateOK);
    EXPECT_FALSE(detail->myRefreshTimer());
    // The label then shows the default reply's progress of 3 of 7 days.
    EXPECT_EQ(detail->myMarkStateLab->text(), "当前打卡进度: 3/7");
}

// The check-in block is shown only when both a user is signed in and the topic has activity flag
// 1.
TEST_F(TopicDetailTest, TheCheckInBlockShowsOnlyForASignedInUserOnAnActivityTopic) {
    const struct {
        bool signedIn;
        int act;
        bool block;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.act));
        // The login is cleared at the start of each case, so only cases that call signIn have a
        // user.
        AppState::shared().myPersonLoginInfo.reset();
        if (c.signedIn) signIn(10001);
        service.reply("show_singlepic2_theme", themeReply({}, c.act));
        openDetail();
        // When the block is shown it is the table's header view; otherwise it sits at y −88.
        const bool shown = detail->mainTable()->tableHeaderView() == detail->themHeaderView;
        EXPECT_EQ(shown, c.block);
        EXPECT_DOUBLE_EQ(detail->themHeaderView->frame().y(), c.block ? 0 : -88);
        if (c.block) {
            EXPECT_EQ(detail->myMarkTitleLab->text(), "看客");
        }
    }
}

}  // namespace
