/*
 * Drives the activity screens through a fake service and a test UI driver: the entry and awarded
 * row height rules, the activity home, the two-page entries pager, the awarded list with its menu,
 * and the own-entries pager. Each page is shown in a navigation stack, and the driver waits for a
 * set number of requests, settles the run loop and advances the clock before the test reads
 * fields, labels, alerts or the HUD. Canned replies are keyed by action, and optionally by one
 * request field, so paging and retries can answer differently. The login and user-center screens
 * are registered as PagesStandIn screens named after themselves, so a push can be checked through
 * screen titles.
 */
#include <any>
#include <cstdlib>
#include <functional>
#include <map>

#include "ActivitiesTestSupport.h"
#include "activities/ActivityHomeViewController.h"
#include "activities/ActivityMainVC.h"
#include "activities/ActivityWebViewController.h"
#include "activities/EndRewardWorksTableViewCell.h"
#include "activities/EndRewardWorksVC.h"
#include "activities/EndWorksTotalVC.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "activities/MyWorkViewController.h"
#include "activities/WorkDetailViewController.h"
#include "kit/PicAndNumButton.h"
#include "model/WorkDetailData.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Context.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "publish/SharePicLibraryVC.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"

namespace {

using activities_test::categories;
using activities_test::detail;

using PagesStandIn = test::StandInScreen;

// Wraps a result in the success envelope the pages read: status true, the result, and a null
// error.
nlohmann::json ok(nlohmann::json result) { return {{"status", true}, {"result", std::move(result)}, {"error", nullptr}}; }
test::FakeReply okReply(nlohmann::json result) { return test::FakeReply::json(ok(std::move(result)).dump()); }
// Failure envelope: status false, a null result and an errno 500 error; the pages below treat it
// as a failed request.
test::FakeReply failReply() {
    return test::FakeReply::json(nlohmann::json{{"status", false}, {"result", nullptr}, {"error", {{"errno", 500}, {"message", "x"}}}}.dump());
}

// A "list_huodong" result with id 12 and the given status. Tests rely on its start and end for the
// time label, on count 25 for "全部作品  25", and on id 12 for the stored "hd_id" and the pages'
// activity ids.
nlohmann::json activity(int64_t status, nlohmann::json desc = nlohmann::json::array({"第一行"})) {
    return {{"id", 12}, {"name", "夏日赛"}, {"desc", std::move(desc)}, {"picture", "http://127.0.0.1:1/p.jpg"},
            {"start", "2016-06-01"}, {"end", "2016-07-01"}, {"count", 25}, {"status", status}, {"h5", "http://127.0.0.1:1/h5.html"}};
}

// One awarded entry of "list_huodong_awards".
nlohmann::json award(int64_t id, int64_t author = 501) {
    // Type 6 with no pictures, so the row's picture term comes only from what a case sets. The
    // three hd_info averages are 4, 3 and 5, and AwardedRowHeightRule expects the like button to
    // read their sum, 12.
    return {{"article_id", id}, {"type", 6}, {"user_id", author}, {"nickname", "画画的猫"}, {"award_name", "一等奖"},
            {"hd_info", {{{"name", "脑洞"}, {"avg", 4}}, {{"name", "主题"}, {"avg", 3}}, {{"name", "美化"}, {"avg", 5}}}},
            {"article", {{"description", ""}, {"file_count", 0}, {"pic_list", nlohmann::json::array()}}}};
}

// Fixture shared by every test here, including MyWorkPagesTest, which derives from it.
class ActivityPagesTest : public activities_test::ActivitiesTest {
protected:
    // Registering LoginNewVC and otherUserCenterVC as PagesStandIn screens lets a test check a
    // push through the title of the top screen. Removing "hd_id" first means a join test sees only
    // what its own tap stored.
    void SetUp() override {
        ActivitiesTest::SetUp();
        auto& registry = ui::ScreenRegistry::shared();
        registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<PagesStandIn>("LoginNewVC"); });
        registry.registerScreen("Main", "otherUserCenterVC", [] { return std::make_shared<PagesStandIn>("otherUserCenterVC"); });
        base::UserDefaults::standard().removeObjectForKey("hd_id");
    }
    // Clears "hd_id" again before the base teardown, so a stored id cannot reach a later test.
    void TearDown() override {
        base::UserDefaults::standard().removeObjectForKey("hd_id");
        ActivitiesTest::TearDown();
    }
};

// ---- entry row (featured like) and awarded-entry row

TEST_F(ActivityPagesTest, FeaturedLikeChangesNothingWhenTheServiceSaysNo) {
    // A true service result must set the featured like to 1; a false one must leave it at 0.
    struct Case {
        const char* name;
        nlohmann::json result;
        int64_t liked;
    } cases[] = {{"yes", true, 1}, {"no", false, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is registered before the tap, because the like request goes out as soon as
        // comLikeBtn runs.
        service.reply("add_comment_like", okReply(c.result));
        auto row = std::make_shared<MyWorkTableViewCell>();
        auto entry = std::make_shared<WorkDetailData>();
        // A nonzero featured comment id gives the like something to target.
        entry->comment_id_hot = 77;
        auto button = std::make_shared<PicAndNumButton>();
        // comLikeBtn reads the entry from the button rather than from the row, so the button must
        // carry it.
        button->workDetailData = entry;
        row->comLikeBtn(*button);
        // The reply arrives asynchronously; draining the main run loop lets its handler update the
        // entry before the check.
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(entry->is_liked_comment_hot, c.liked);
    }
}

TEST_F(ActivityPagesTest, AwardedRowHeightRule) {
    // Fixed metrics make text heights, and so the expected sums, independent of the host's fonts.
    useFixedMetrics();
    test::UiDriver d;
    const double w = d.screenSize().width;
    // listFromAwards turns the reply array into entries; the single award gives a single entry,
    // which every case below reuses.
    auto data = WorkDetailData::listFromAwards(nlohmann::json::array({award(1)})).front();
    struct Case {
        const char* name;
        int64_t type;
        int64_t files;
        std::vector<int64_t> over;
        double pictures;
    } cases[] = {
        {"three pictures", 6, 3, {0, 0, 0}, (w - 74) / 3 + 4},
        {"one wide", 6, 1, {1}, (w - 60) * 0.75 * 0.625},
        {"one odd", 6, 1, {5}, 0.1},
        {"none", 6, 0, {}, 0.1},
        {"single", 4, 1, {0}, w - 60},
    };
    // Each case expects 90.1 + pictures + 0.1 + 48 + 0.1. On a 375-point screen, "three pictures"
    // gives (375 - 74) / 3 + 4 ≈ 104.33, "one wide" gives 315 × 0.75 × 0.625 ≈ 147.66, and "one
    // odd" and "none" fall back to 0.1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        data->type = c.type;
        data->file_count = c.files;
        // The entry is shared across cases, so the list is rebuilt from scratch; otherwise
        // pictures would pile up from earlier cases.
        data->picList.clear();
        for (auto o : c.over) {
            auto p = std::make_shared<ThemeSharePicData>();
            p->overSize = o;
            data->picList.push_back(p);
        }
        // With no comment list, no comment term enters the height, so only the picture term varies
        // between cases.
        data->c_list.reset();
        EXPECT_DOUBLE_EQ(EndRewardWorksTableViewCell::getCellHeight(nullptr, *data), 90.1 + c.pictures + 0.1 + 48 + 0.1);
    }
    // Total and category averages.
    data->type = 6;
    // Back to no pictures before the row is filled, so the check covers only the like title and
    // the award label.
    data->file_count = 0;
    data->picList.clear();
    auto row = std::make_shared<EndRewardWorksTableViewCell>();
    row->setRewardListCellData(data);
    EXPECT_EQ(row->likeBtn->titleForState(ui::ControlStateNormal).value_or(""), "12");
    EXPECT_EQ(row->rewardLabel->text(), "一等奖");
}

TEST_F(ActivityPagesTest, EntryRowHeightRuleTerms) {
    useFixedMetrics();
    test::UiDriver d;
    const double w = d.screenSize().width;
    // Builds a picture list with the given overSize values. The empty path_t means the row has
    // nothing to load while it lays the pictures out.
    auto pictures = [](std::vector<int64_t> over) {
        std::vector<std::shared_ptr<ThemeSharePicData>> list;
        for (auto o : over) {
            auto p = std::make_shared<ThemeSharePicData>();
            p->overSize = o;
            p->path_t = "";
            list.push_back(p);
        }
        return list;
    };
    // The base: no description, no pictures, no state, no remark, no featured comment, latest
    // comments present: 0.1 + 61.1 + 0.1 + 0.1 + 5 + 5.
    const double base = 0.1 + 61.1 + 0.1 + 0.1 + 5 + 5;
    struct Case {
        const char* name;
        std::function<void(WorkDetailData&)> change;
        double delta;
        int marks;
    } cases[] = {
        {"base", [](WorkDetailData&) {}, 0, 0},
        {"description", [](WorkDetailData& e) { e.description_art = "说明"; }, 16 * 1.2 + 15 + 61 - 61.1, 0},
        {"single picture", [&](WorkDetailData& e) { e.type = 4; e.file_count = 1; e.picList = pictures({0}); }, w - 60 - 0.1, 0},
        {"several, none", [](WorkDetailData& e) { e.type = 6; e.file_count = 0; }, 0, 0},
        {"one square", [&](WorkDetailData& e) { e.type = 6; e.file_count = 1; e.picList = pictures({0}); }, (w - 60) * 0.75 - 0.1, 0},
        {"one wide", [&](WorkDetailData& e) { e.type = 6; e.file_count = 1; e.picList = pictures({1}); }, (w - 60) * 0.75 * 0.625 - 0.1, 1},
        {"one tall", [&](WorkDetailData& e) { e.type = 6; e.file_count = 1; e.picList = pictures({-1}); }, (w - 60) * 0.75 - 0.1, 1},
        {"one odd", [&](WorkDetailData& e) { e.type = 6; e.file_count = 1; e.picList = pictures({7}); }, 0, 0},
        {"one, list empty", [](WorkDetailData& e) { e.type = 6; e.file_count = 1; }, 0, 0},
        {"four", [&](WorkDetailData& e) { e.type = 6; e.file_count = 4; e.picList = pictures({0, 1, 0, -1}); }, (w - 74) / 3 * 2 + 7 - 0.1, 2},
        {"four counted, two listed", [&](WorkDetailData& e) { e.type = 6; e.file_count = 4; e.picList = pictures({0, 0}); }, (w - 74) / 3 * 2 + 7 - 0.1, 0},
        {"ended", [](WorkDetailData& e) { e.work_status = 2; }, 50 - 0.1, 0},
        {"running", [](WorkDetailData& e) { e.work_status = 1; }, 150 - 0.1, 0},
        {"no latest comments", [](WorkDetailData& e) { e.ifComment = false; }, 25, 0},
        {"featured", [](WorkDetailData& e) { e.ifShowShen = "0"; e.content_hot = "好"; e.nickName_hot = "甲"; }, 15 * 1.2 + 40 - 5, 0},
        {"featured hidden", [](WorkDetailData& e) { e.ifShowShen = "1"; e.content_hot = "好"; }, 0, 0},
    };
    // Each case starts from a fresh entry, so one change cannot leak into the next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = std::make_shared<WorkDetailData>();
        // Latest comments present is part of the base; the "no latest comments" case turns it off
        // and adds 25.
        e->ifComment = true;
        c.change(*e);
        // EXPECT_NEAR rather than exact equality, because the expected and computed sums of
        // fractions such as 61.1 and 0.1 may round differently.
        EXPECT_NEAR(MyWorkTableViewCell::getCellHeight(nullptr, *e, false), base + c.delta, 1e-9);
        // The row lays the same entry out without reading past its list; marks only for ±1.
        auto row = std::make_shared<MyWorkTableViewCell>();
        row->setWorkDetailData(e, false);
        int marks = 0;
        // Marks are the children of each picture view under picBackView. In "four", the overSize
        // values {0, 1, 0, −1} give 2.
        for (auto& picture : row->picBackView->subviews()) marks += static_cast<int>(picture->subviews().size());
        EXPECT_EQ(marks, c.marks);
    }
}

// ---- activity home

TEST_F(ActivityPagesTest, HomeControlsFollowTheStatus) {
    // Status 1 shows the bottom button and hides the reward button, status 2 swaps them, and
    // status 3 hides both.
    struct Case {
        int64_t status;
        bool bottomHidden;
        bool rewardHidden;
    } cases[] = {{1, false, true}, {2, true, false}, {3, true, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        service.reply("list_huodong", okReply(activity(c.status)));
        // A fresh driver and home per case, so each status is loaded from scratch rather than over
        // the previous one.
        test::UiDriver d;
        d.useService(service);
        auto home = std::make_shared<ActivityHomeViewController>();
        d.showInNavigation(home);
        // Waits for the list request, lets its reply land, then advances one second so any timed
        // layout has run before the checks.
        d.waitForRequests(1);
        d.settle();
        d.advance(1);
        EXPECT_EQ(home->bottomButton->isHidden(), c.bottomHidden);
        EXPECT_EQ(home->endRewardButton->isHidden(), c.rewardHidden);
        EXPECT_EQ(home->activityTimeLabel->text(), "活动时间：2016-06-01 ~ 2016-07-01");
        EXPECT_EQ(home->allWorkLabel->text(), "全部作品  25");
        EXPECT_EQ(home->title(), "夏日赛");
        EXPECT_EQ(home->ActivityName, "夏日赛");
        // Clearing requests keeps the next case's waitForRequests(1) from being met by this case's
        // request.
        service.clearRequests();
    }
}

TEST_F(ActivityPagesTest, HomeDescriptionRows) {
    useFixedMetrics();
    test::UiDriver d;
    const double w = d.screenSize().width;
    // With the fixed metrics a 15-point row is 18 high and holds (w - 30) / 15 characters.
    const int perRow = static_cast<int>((w - 30) / 15);
    const std::string one = "一";
    auto rowsOf = [&](int rows) {
        std::string s;
        for (int i = 0; i < perRow * rows; ++i) s += one;
        return s;
    };
    // Cases: five one-line entries need five rows and no link. Seven lines are cut to six rows and
    // get a link. Two entries of three rows each fill six rows and get a link. Exactly two rows
    // fit without one. An empty description is 0 high.
    struct Case {
        const char* name;
        nlohmann::json desc;
        double height;
        bool link;
        size_t labels;
    } cases[] = {
        {"five singles", {"a", "b", "c", "d", "e"}, 18 * 5, false, 5},
        {"a sixth is cut", {"a", "b", "c", "d", "e", "f", "g"}, 18 * 6, true, 6},
        {"three and three", {rowsOf(3), rowsOf(3)}, 18 * 6, true, 2},
        {"exactly two rows", {rowsOf(2)}, 18 * 2, false, 1},
        {"empty", nlohmann::json::array(), 0, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto home = std::make_shared<ActivityHomeViewController>();
        // One driver serves every case; clearing the requests at the end of each case keeps
        // waitForRequests(1) tied to the current case.
        d.useService(service);
        service.reply("list_huodong", okReply(activity(1, c.desc)));
        d.showInNavigation(home);
        d.waitForRequests(1);
        d.settle();
        d.advance(1);
        EXPECT_DOUBLE_EQ(home->explanViewHeigh, c.height);
        size_t labels = 0;
        bool link = false;
        for (auto& v : home->explanView->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) ++labels;
            // link ends up describing the last button among the subviews.
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) link = b->titleForState(ui::ControlStateNormal).value_or("") == "[点击详情]";
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(link, c.link);
        if (c.link) {
            // When the link is shown, the last label, the one cut to make room before it, is 120
            // wide.
            EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<ui::Label>(home->explanView->subviews()[c.labels - 1])->frame().width(), 120);
        }
        service.clearRequests();
    }
}

// The page's texts are made on the worker that read the reply: texts of 256 KiB reach the labels
// and the title whole while the main thread copies no reply text.
TEST_F(ActivityPagesTest, HomeTextsAreMadeWhereTheReplyIsRead) {
    // Each string is 256 KiB, so a copy of either on the main thread would show clearly in the
    // counter.
    const std::string name(256 * 1024, 'n'), line(256 * 1024, 'l');
    // A number, a null and a long string as description lines: the labels are expected to read
    // "7", "(null)" and the long line whole.
    auto reply = activity(1, nlohmann::json::array({7, nullptr, line}));
    reply["name"] = name;
    // A numeric start is rendered as the number's text, "2016.5", in the time label.
    reply["start"] = 2016.5;
    service.reply("list_huodong", okReply(reply));
    test::UiDriver d;
    d.useService(service);
    // Baseline of the counter before the page exists, so only bytes copied while loading this page
    // are measured.
    const size_t copied = base::replyTextBytesCopiedOnMainThread();
    auto home = std::make_shared<ActivityHomeViewController>();
    d.showInNavigation(home);
    d.waitForRequests(1);
    d.settle();
    d.advance(1);
    EXPECT_EQ(base::replyTextBytesCopiedOnMainThread() - copied, 0u);
    // EXPECT_TRUE on a comparison keeps a failure message from printing both 256 KiB strings.
    EXPECT_TRUE(home->title() == name);
    EXPECT_TRUE(home->ActivityName == name);
    EXPECT_EQ(home->activityTimeLabel->text(), "活动时间：2016.5 ~ 2016-07-01");
    std::vector<std::string> lines;
    for (auto& v : home->explanView->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) lines.push_back(std::string(label->text()));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "7");
    EXPECT_EQ(lines[1], "(null)");
    EXPECT_TRUE(lines[2] == line);  // whole, in the one row it is cut to before "[点击详情]"
}

TEST_F(ActivityPagesTest, JoinStoresTheActivityOnlyForASignedInUserAndAKnownId) {
    // The first block answers with the activity, but the user is still signed out.
    service.reply("list_huodong", okReply(activity(1)));
    {
        // Signed out: the login page, nothing stored.
        test::UiDriver d;
        d.useService(service);
        auto home = std::make_shared<ActivityHomeViewController>();
        d.showInNavigation(home);
        d.waitForRequests(1);
        d.settle();
        d.advance(2);
        // A signed-out tap pushes the login screen and stores nothing.
        home->joinBtnAction();
        d.advance(1);
        EXPECT_EQ(d.stackTitles().back(), "LoginNewVC");
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey("hd_id"));
    }
    // From here on a user is signed in, so only the activity decides whether join goes ahead.
    activities_test::signIn(10001);
    {
        // No activity (none arrived): refused with a notice, nothing stored.
        service.reply("list_huodong", failReply());
        test::UiDriver d;
        auto home = std::make_shared<ActivityHomeViewController>();
        d.showInNavigation(home);
        // Join is tapped straight after the page is shown, before any activity has been loaded.
        home->joinBtnAction();
        d.settle();
        EXPECT_TRUE(d.findText("活动信息还没有加载好，请稍后再试"));
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey("hd_id"));
        EXPECT_TRUE(d.presented().empty());
    }
    {
        // Signed in: "hd_id" is the decimal text, stored before the picker shows.
        service.reply("list_huodong", okReply(activity(1)));
        test::UiDriver d;
        d.useService(service);
        auto home = std::make_shared<ActivityHomeViewController>();
        d.showInNavigation(home);
        // The count is cumulative, because requests are never cleared in this test.
        d.waitForRequests(3);
        d.settle();
        d.advance(2);
        home->joinBtnAction();
        // Checked before the clock advances, which shows the id is stored before the picker is
        // presented.
        EXPECT_EQ(base::UserDefaults::standard().objectForKey("hd_id").value_or(nullptr), "12");
        d.advance(1);
        auto presented = d.presented();
        ASSERT_FALSE(presented.empty());
        // The picker comes wrapped in a navigation controller and is its root screen.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented.back());
        ASSERT_TRUE(nav);
        auto picker = std::dynamic_pointer_cast<SharePicLibraryVC>(nav->viewControllers().front());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->bShowInRoot);
        ASSERT_TRUE(picker->choseArray);
        EXPECT_TRUE(picker->choseArray->empty());
        // The picker receives the activity's name, and that name is not empty, so the check does
        // not pass on two empty values.
        EXPECT_EQ(picker->ActivityName.value_or(""), home->ActivityName);
        EXPECT_FALSE(home->ActivityName.empty());
    }
}

TEST_F(ActivityPagesTest, AnIdThatIsNoWholeNumberIsNeverStored) {
    test::UiDriver d;
    d.useService(service);
    auto bad = activity(1);
    // An id string with extra characters after the digits.
    bad["id"] = "12; rm";
    service.reply("list_huodong", okReply(bad));
    auto home = std::make_shared<ActivityHomeViewController>();
    d.showInNavigation(home);
    d.waitForRequests(1);
    d.settle();
    d.advance(2);
    // Signing in after the load means the bad id is the only thing that blocks the join.
    activities_test::signIn(10001);
    home->joinBtnAction();
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey("hd_id"));
    EXPECT_TRUE(d.presented().empty());
}

// A status 2 activity gives ifEnd true. The entries button opens the pager with totalOrReward "0",
// the award button with "1", and the id is passed as the decimal text "12".
TEST_F(ActivityPagesTest, HomeOpensTheEntriesPageWithItsFlags) {
    test::UiDriver d;
    d.useService(service);
    service.reply("list_huodong", okReply(activity(2)));
    auto home = std::make_shared<ActivityHomeViewController>();
    d.showInNavigation(home);
    d.waitForRequests(1);
    d.settle();
    d.advance(2);
    home->totalWorkBtnAction();
    auto all = std::dynamic_pointer_cast<ActivityMainVC>(d.topScreen());
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->ifEnd);
    EXPECT_EQ(all->totalOrReward, "0");
    EXPECT_EQ(all->activity_id, "12");
    EXPECT_EQ(all->ActivityName, "夏日赛");
    d.advance(1);
    // The first page is popped before the second is opened, so topScreen is the newly pushed page.
    d.navigation()->popViewControllerAnimated(false);
    d.advance(1);
    home->endRewardBtnAction();
    auto awards = std::dynamic_pointer_cast<ActivityMainVC>(d.topScreen());
    ASSERT_TRUE(awards);
    EXPECT_TRUE(awards->ifEnd);
    EXPECT_EQ(awards->totalOrReward, "1");
}

// ---- entries page

TEST_F(ActivityPagesTest, EntriesPageStartsOnThePageItsFlagsName) {
    // An ended activity starts on page 1 for "0" (all entries) and on page 0 for "1" (awards). A
    // running one starts on page 0 with other titles and shows the bottom bar.
    struct Case {
        bool ifEnd;
        std::string totalOrReward;
        long page;
        std::string left;
        std::string right;
        bool barHidden;
    } cases[] = {{true, "0", 1, "获奖作品", "全部作品", true},
                 {true, "1", 0, "获奖作品", "全部作品", true},
                 {false, "0", 0, "最新", "最热", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.left + c.totalOrReward);
        test::UiDriver d;
        d.useService(service);
        auto page = std::make_shared<ActivityMainVC>();
        page->ifEnd = c.ifEnd;
        page->totalOrReward = c.totalOrReward;
        page->activity_id = "12";
        d.showInNavigation(page);
        d.settle();
        const double w = d.screenSize().width;
        EXPECT_EQ(page->currentIndex, c.page);
        // Page n sits at x = n × screen width.
        EXPECT_DOUBLE_EQ(page->scrViewBackground->contentOffset().x, c.page * w);
        EXPECT_EQ(page->rewardButton->titleForState(ui::ControlStateNormal).value_or(""), c.left);
        EXPECT_EQ(page->totoalButton->titleForState(ui::ControlStateNormal).value_or(""), c.right);
        EXPECT_EQ(page->bottomView->isHidden(), c.barHidden);
        auto current = c.page == 0 ? page->rewardButton : page->totoalButton;
        // The title of the starting page is drawn in 0xF57B6E.
        EXPECT_EQ(current->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E));
        // A swipe counts as page 1 only past W - 1.
        for (auto [x, expected] : std::vector<std::pair<double, long>>{{w - 1, 0}, {w - 0.5, 1}, {0, 0}}) {
            page->scrViewBackground->setContentOffset({x, 0});
            page->scrollViewDidEndDecelerating(*page->scrViewBackground);
            EXPECT_EQ(page->currentIndex, expected);
        }
        // Drains queued main-thread work before the driver of this case goes out of scope.
        base::RunLoop::main().runUntilIdle();
    }
}

// A touchpad's sideways scroll over the pages: after its pause they settle on the nearer page
// and the titles above say which, as after a swipe.
TEST_F(ActivityPagesTest, EntriesPageFollowsATouchpadsSidewaysScroll) {
    test::UiDriver d;
    d.useService(service);
    auto page = std::make_shared<ActivityMainVC>();
    page->ifEnd = false;
    page->activity_id = "12";
    d.showInNavigation(page);
    d.settle();
    const double w = d.screenSize().width;
    const gfx::Color coral = gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E);
    // First scroll right onto page 1, then left back onto page 0.
    for (auto [step, index] : std::vector<std::pair<double, long>>{{40, 1}, {-40, 0}}) {
        SCOPED_TRACE(step);
        d.wheel({w / 2, 300}, {step, 0}, 6);  // 240 points: past half a page
        // Before the pause the offset is not yet snapped to the page boundary.
        EXPECT_NE(page->scrViewBackground->contentOffset().x, index * w);
        // Advances past the wheel pause and the settle animation, plus a 0.05 second margin.
        d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
        EXPECT_DOUBLE_EQ(page->scrViewBackground->contentOffset().x, index * w);
        EXPECT_EQ(page->currentIndex, index);
        EXPECT_EQ((index == 1 ? page->totoalButton : page->rewardButton)->titleColorForState(ui::ControlStateNormal), coral);
    }
    base::RunLoop::main().runUntilIdle();
}

TEST_F(ActivityPagesTest, TheCurrentTitleReadsOnTheCoralBar) {
    test::UiDriver d;
    d.useService(service);
    auto page = std::make_shared<ActivityMainVC>();
    page->ifEnd = false;
    page->activity_id = "12";
    d.showInNavigation(page);
    // The app's bar.
    d.navigation()->navigationBar()->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    d.settle();
    // The screenshot is also written to the temp directory.
    const gfx::Image shot = d.screenshot(test::tempDir() / "entries-page.png");
    ASSERT_TRUE(shot);
    // Around the current title ("最新"): white behind it and its own 0xF57B6E strokes on that white.
    const gfx::Rect title = page->rewardButton->superview()->convertRectToView(page->rewardButton->frame(), nullptr);
    int white = 0, coralText = 0;
    // The loops step in screenshot pixels, at twice the point coordinates.
    for (int y = static_cast<int>(title.minY() * 2); y < static_cast<int>(title.maxY() * 2); ++y) {
        for (int x = static_cast<int>(title.minX() * 2); x < static_cast<int>(title.maxX() * 2); ++x) {
            const uint32_t p = shot.pixelARGB(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // A pixel counts as white above 250 in every channel, and as title colour when each
            // channel is within 12 of 0xF5, 0x7B and 0x6E.
            if (r > 250 && g > 250 && b > 250) ++white;
            if (std::abs(r - 0xF5) < 12 && std::abs(g - 0x7B) < 12 && std::abs(b - 0x6E) < 12) ++coralText;
        }
    }
    // More than 500 white pixels and more than 20 title-coloured ones must lie inside the title's
    // rectangle.
    EXPECT_GT(white, 500);
    EXPECT_GT(coralText, 20);
    base::RunLoop::main().runUntilIdle();
}

TEST_F(ActivityPagesTest, OwnEntriesNeedASignInAndCarryTheActivity) {
    test::UiDriver d;
    d.useService(service);
    service.reply("list_hd_user_article", okReply(nlohmann::json::array()));
    auto page = std::make_shared<ActivityMainVC>();
    page->ifEnd = true;
    page->totalOrReward = "1";
    page->activity_id = "12";
    d.showInNavigation(page);
    d.settle();
    // Signed out, the own-entries button pushes the login screen.
    page->selfWorkBtnAction();
    d.advance(1);
    EXPECT_EQ(d.topScreen()->title(), "LoginNewVC");
    // Login is popped so the next push is the top screen.
    d.navigation()->popViewControllerAnimated(false);
    d.advance(1);
    activities_test::signIn(10001);
    page->selfWorkBtnAction();
    auto mine = std::dynamic_pointer_cast<MyWorkViewController>(d.topScreen());
    ASSERT_TRUE(mine);
    // The own-entries page takes the activity id; for an ended activity its status is "2".
    EXPECT_EQ(mine->hd_id, "12");
    EXPECT_EQ(mine->work_status, "2");
    d.advance(1);
    base::RunLoop::main().runUntilIdle();
}

// ---- awarded list

TEST_F(ActivityPagesTest, AwardedListPagesOnAndRepeatsAFailedPage) {
    // Replies are keyed by the "page" field, so each footer refresh gets its own page.
    service.replyWhen("list_huodong_awards", "page", "0", okReply(nlohmann::json::array({award(1), award(2)})));
    service.replyWhen("list_huodong_awards", "page", "1", okReply(nlohmann::json::array({award(3)})));
    test::UiDriver d;
    d.useService(service);
    auto list = std::make_shared<EndRewardWorksVC>();
    // The second argument "2" later reaches the pager opened from a row as its work_status.
    list->updataHot("", "2");
    list->hd_id = "12";
    d.showInNavigation(list);
    d.waitForRequests(1);
    d.settle();
    d.advance(1);
    EXPECT_EQ(list->rewardArr.size(), 2u);
    // A footer refresh asks for page 1, which adds its one award to the two already loaded.
    list->footerRereshing();
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(list->rewardArr.size(), 3u);
    EXPECT_EQ(list->backResultArr.size(), 3u);
    // Page 2 fails: a network HUD is shown and nothing is added.
    service.replyWhen("list_huodong_awards", "page", "2", failReply());
    list->footerRereshing();
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    // After the failure the next refresh asks for page 2 again rather than moving on to page 3.
    service.replyWhen("list_huodong_awards", "page", "2", okReply(nlohmann::json::array()));
    list->footerRereshing();
    d.waitForRequests(4);
    d.settle();
    std::vector<int64_t> pages;
    for (auto& r : requestsFor("list_huodong_awards")) {
        pages.push_back(base::integerValue(r.value(), "page"));
        EXPECT_EQ(base::stringValue(r.value(), "hd_id"), "12");
    }
    // The failed page is repeated, not skipped, and every request carries hd_id "12".
    EXPECT_EQ(pages, (std::vector<int64_t>{0, 1, 2, 2}));
    EXPECT_EQ(list->rewardArr.size(), 3u);
    // A row opens the review pager over the reply items.
    list->didSelectRowAtIndexPath(*list->endRewardTableView, {0, 1});
    auto pager = std::dynamic_pointer_cast<WorkDetailViewController>(d.topScreen());
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->index.value_or(""), "1");
    EXPECT_EQ(pager->workArr.size(), 3u);
    EXPECT_EQ(pager->work_status, "2");
    d.advance(1);
    base::RunLoop::main().runUntilIdle();
}

TEST_F(ActivityPagesTest, AwardedMenuByViewer) {
    // Each menu item reads "title:function", so one comparison checks both its label and its
    // action.
    auto titles = [](const std::vector<std::shared_ptr<ActionItemData>>& items) {
        std::vector<std::string> out;
        for (auto& i : items) out.push_back(i->strTitle + ":" + i->strFunction);
        return out;
    };
    // No driver and no current user: menuItems works from the list's fields alone.
    auto list = std::make_shared<EndRewardWorksVC>();
    list->selectedArticle = WorkDetailData::listFromAwards(nlohmann::json::array({award(1, 501)})).front();
    list->selectUserId = 501;
    EXPECT_EQ(titles(list->menuItems()),
              (std::vector<std::string>{"关注:showLogin", "举报该作品:reportArticleDealOnLacol", "加入黑名单:showLogin"}));
    // The viewer is the author 501, so only the own-entry actions appear.
    activities_test::signIn(501);
    list->currentUser = ZpUser::currentZpUser();
    list->currentUserId = 501;
    EXPECT_EQ(titles(list->menuItems()), (std::vector<std::string>{"仅自己可见:setVidOraPermission", "删除:deleteVidOra"}));
    // A viewer with privilege 3 who already follows the author also sees "推荐该作品", and the follow
    // item reads "已关注".
    activities_test::signIn(9, 3);
    list->currentUser = ZpUser::currentZpUser();
    list->currentUserId = 9;
    list->selectedArticle->is_friend = 1;
    EXPECT_EQ(titles(list->menuItems()), (std::vector<std::string>{"已关注:guanZhu", "推荐该作品:recommendArticle",
                                                                    "举报该作品:reportArticle", "加入黑名单:addBlackList"}));
}

TEST_F(ActivityPagesTest, AwardedMenuMethodsReachTheirRequests) {
    test::UiDriver d;
    d.useService(service);
    service.reply("list_huodong_awards", okReply(nlohmann::json::array({award(1, 501)})));
    // Follow is answered false, so the service refuses it; every other action is answered as
    // accepted.
    service.reply("add_friend", okReply(false));
    service.reply("add_article_blacklist", okReply({{"status", 1}}));
    service.reply("add_user_blacklist", okReply({{"status", 1}}));
    service.reply("coordinator_recommend", okReply(true));
    service.reply("set_article_privilege", okReply(true));
    service.reply("drop_my_article", okReply(true));
    auto list = std::make_shared<EndRewardWorksVC>();
    list->hd_id = "12";
    d.showInNavigation(list);
    d.waitForRequests(1);
    d.settle();
    list->selectedArticle = list->rewardArr.front();
    // A follow the service refuses thanks no one.
    ASSERT_TRUE(list->performAction("guanZhu"));
    d.waitFor([&] { return !requestsFor("add_friend").empty(); });
    d.settle();
    EXPECT_EQ(d.hudText(), "关注失败");
    EXPECT_EQ(list->selectedArticle->is_friend, 0);
    d.advance(1);
    struct Case {
        const char* method;
        const char* action;
    } cases[] = {{"reportArticle", "add_article_blacklist"},      {"reportArticleDealOnLacol", "add_article_blacklist"},
                 {"addBlackList", "add_user_blacklist"},          {"recommendArticle", "coordinator_recommend"},
                 {"setVidOraPermission", "set_article_privilege"}, {"deleteVidOra", "drop_my_article"}};
    // Each method must send exactly one request of its action. The black-list request carries the
    // author's user_id, 501, and the others carry article_id 1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.method);
        const size_t before = requestsFor(c.action).size();
        ASSERT_TRUE(list->performAction(c.method));
        d.waitFor([&] { return requestsFor(c.action).size() == before + 1; });
        EXPECT_EQ(base::integerValue(requestsFor(c.action).back().value(),
                                     std::string(c.action) == "add_user_blacklist" ? "user_id" : "article_id"),
                  std::string(c.action) == "add_user_blacklist" ? 501 : 1);
        d.settle();
        d.advance(1);
    }
    // showLogin pushes the login screen.
    EXPECT_TRUE(list->performAction("showLogin"));
    d.advance(1);
    EXPECT_EQ(d.topScreen()->title(), "LoginNewVC");
}

TEST_F(ActivityPagesTest, AwardedDeleteSaysWhatTheServiceDid) {
    test::UiDriver d;
    d.useService(service);
    service.reply("list_huodong_awards", okReply(nlohmann::json::array({award(1, 501), award(2, 502)})));
    auto list = std::make_shared<EndRewardWorksVC>();
    list->hd_id = "12";
    d.showInNavigation(list);
    d.waitForRequests(1);
    d.settle();
    ASSERT_EQ(list->rewardArr.size(), 2u);
    struct Case {
        const char* name;
        bool answer;
        const char* shown;
        size_t rowsLeft;
    } cases[] = {{"refused", false, "删除失败", 2}, {"done", true, "已删除", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("drop_my_article", okReply(c.answer));
        const size_t before = requestsFor("drop_my_article").size();
        // The first row is deleted in both cases.
        list->selectedArticle = list->rewardArr.front();
        ASSERT_TRUE(list->performAction("deleteVidOra"));
        d.waitFor([&] { return requestsFor("drop_my_article").size() == before + 1; });
        d.waitFor([&] { return d.hudText() == c.shown; });
        d.advance(1);
        EXPECT_EQ(list->rewardArr.size(), c.rowsLeft);
        // The table's row count must match the array, so the row is gone from the table as well as
        // from rewardArr.
        EXPECT_EQ(list->endRewardTableView->numberOfRowsInSection(0), static_cast<long>(c.rowsLeft));
    }
}

TEST_F(ActivityPagesTest, AwardedMenuAsksNoticesOrRuns) {
    struct Case {
        const char* name;
        // A viewer of 0 means no user is signed in.
        int64_t viewer;  // 0: signed out
        int64_t authorPrivilege;
        const char* title;
        std::string message;  // empty: runs at once
        std::vector<std::string> buttons;
    } cases[] = {
        {"signed out, report asks", 0, 0, "举报该作品", "是否举报该作品", {"否", "是的"}},
        {"signed out, report of an administrator", 0, 3, "举报该作品", "呔！大胆刁民！竟敢举报管理员？！你还没有那个权限！嘿嘿", {"确定"}},
        {"signed out, follow logs in", 0, 0, "关注", "", {}},
        {"signed in, black list asks", 9, 0, "加入黑名单", "相逢相遇都是缘，你真的决定要拉黑我吗……", {"否", "是的"}},
        {"signed in, administrator refused", 9, 2, "加入黑名单", "呔！大胆刁民！竟敢拉黑管理员？！你还没有那个权限！嘿嘿", {"确定"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the viewer before the list is shown.
        if (c.viewer) activities_test::signIn(c.viewer);
        else ZpUser::logout();
        test::UiDriver d;
        auto list = std::make_shared<EndRewardWorksVC>();
        d.showInNavigation(list);
        d.settle();
        auto button = std::make_shared<PicAndNumButton>();
        button->workDetailData = WorkDetailData::listFromAwards(nlohmann::json::array({award(1, 501)})).front();
        // The author's privilege decides between a confirm alert and a one-button refusal.
        button->workDetailData->user_privilege = c.authorPrivilege;
        list->moreBtnAction(*button);
        d.settle();
        // Taps the item with the case's title in the sheet that moreBtnAction opened.
        d.tapSheetButton(c.title);
        d.advance(1);
        // An empty message means the item runs at once: no alert, just the login screen.
        if (c.message.empty()) {
            EXPECT_TRUE(d.alerts().empty());
            EXPECT_EQ(d.stackTitles().back(), "LoginNewVC");
            continue;
        }
        ASSERT_FALSE(d.alerts().empty());
        auto alert = d.alerts().back();
        EXPECT_EQ(alert->message(), c.message);
        std::vector<std::string> buttons;
        for (long i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, c.buttons);
        // Button 0 is "否" or "确定", so no black-list request may go out.
        d.tapAlertButtonAt(0);
        d.settle();
        EXPECT_TRUE(requestsFor("add_article_blacklist").empty());
        EXPECT_TRUE(requestsFor("add_user_blacklist").empty());
    }
}

// ---- own entries

TEST_F(ActivityPagesTest, NoOwnEntriesShowsTheEmptyPageAndAFailureNothing) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool empty;
    } cases[] = {{"empty", okReply(nlohmann::json::array()), true},
                 {"missing", okReply(nullptr), true},
                 {"failed", failReply(), false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_hd_user_article", c.reply);
        test::UiDriver d;
        d.useService(service);
        auto mine = std::make_shared<MyWorkViewController>();
        mine->hd_id = "12";
        mine->work_status = "1";
        d.showInNavigation(mine);
        d.waitForRequests(1);
        d.settle();
        EXPECT_EQ(static_cast<bool>(d.findText("暂无作品")), c.empty);
        EXPECT_TRUE(mine->tableArr.empty());
        EXPECT_EQ(base::stringValue(requestsFor("list_hd_user_article").back().value(), "hd_id"), "12");
        service.clearRequests();
    }
}

class MyWorkPagesTest : public ActivityPagesTest {
protected:
    // Lists the entries 1000 and "1001", so one numeric id and one string id. Entry 1000's detail
    // carries a featured comment and 1001's does not. Two requests are awaited: the list, then the
    // detail of the first entry.
    std::shared_ptr<MyWorkViewController> open(test::UiDriver& d) {
        service.reply("list_hd_user_article", okReply(nlohmann::json::array({1000, "1001"})));
        auto withFeatured = detail(1000, "夏");
        withFeatured["result"]["comment"] = {{"comment_id", 5}, {"content", "好"}, {"nickname", "甲"}, {"user_id", 7}};
        service.replyWhen("show_hd_article_detail", "article_id", "1000", test::FakeReply::json(withFeatured.dump()));
        service.replyWhen("show_hd_article_detail", "article_id", "1001", test::FakeReply::json(detail(1001, "冬").dump()));
        d.useService(service);
        auto mine = std::make_shared<MyWorkViewController>();
        mine->hd_id = "12";
        mine->work_status = "1";
        d.showInNavigation(mine);
        d.waitForRequests(2);
        d.settle();
        d.advance(1);
        return mine;
    }
    // Acts as if a swipe settled on the given page: it sets the offset and calls both deceleration
    // callbacks, as the scroll view would.
    void settleOn(MyWorkViewController& mine, test::UiDriver& d, long page) {
        mine.myWorkScrollView->setContentOffset({page * d.screenSize().width, 0});
        mine.scrollViewWillBeginDecelerating(*mine.myWorkScrollView);
        mine.scrollViewDidEndDecelerating(*mine.myWorkScrollView);
        d.settle();
    }
};

TEST_F(MyWorkPagesTest, FirstSettleLoadsALaterOneUsesTheStoredReply) {
    test::UiDriver d;
    auto mine = open(d);
    ASSERT_EQ(mine->tableArr.size(), 2u);
    EXPECT_EQ(mine->iACS, 0);  // a featured comment: hot and latest
    EXPECT_TRUE(mine->datSource->stopStar);
    EXPECT_EQ(mine->datSource->comeFrom.value_or(""), "myWork");
    settleOn(*mine, d, 1);
    // The first visit to page 1 sends a third request, for entry 1001.
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(mine->iArticle_id, 1001);
    EXPECT_EQ(mine->iACS, 1);  // no featured comment: latest only
    settleOn(*mine, d, 0);
    // Back on page 0 no new request goes out: the stored reply for 1000 is used again.
    EXPECT_EQ(requestsFor("show_hd_article_detail").size(), 2u);
    EXPECT_EQ(mine->iArticle_id, 1000);
    EXPECT_EQ(mine->_iPageNO(), 1);
    EXPECT_EQ(mine->iACS, 0);
    // A page table coming to rest keeps the page.
    mine->tableArr[0]->setContentOffset({0, 0});
    mine->scrollViewWillBeginDecelerating(*mine->tableArr[0]);
    mine->scrollViewDidEndDecelerating(*mine->tableArr[0]);
    EXPECT_EQ(mine->index, 0);
    // The last section's header carries the count.
    const long last = mine->datSource->numberOfSectionsInTableView(*mine->tableArr[0]) - 1;
    // The last section of the page table has a 30-point header.
    EXPECT_DOUBLE_EQ(mine->heightForHeaderInSection(*mine->tableArr[0], last), 30);
}

// A touchpad's sideways scroll: after its pause the pages settle on the next entry and load it,
// as after a swipe.
TEST_F(MyWorkPagesTest, ATouchpadsSidewaysScrollTurnsToTheNextEntry) {
    test::UiDriver d;
    auto mine = open(d);
    const double w = d.screenSize().width;
    d.wheel({w / 2, 400}, {40, 0}, 6);  // 240 points: past half a page
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    // Settling on page 1 loads the next entry, which is the third request.
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(mine->myWorkScrollView->contentOffset().x, w);
    EXPECT_EQ(mine->index, 1);
    EXPECT_EQ(mine->iArticle_id, 1001);
}

TEST_F(MyWorkPagesTest, ALateReplyStaysWithItsPage) {
    test::UiDriver d;
    auto mine = open(d);
    // Page 1 asks, the user pages back before the reply lands.
    auto slow = test::FakeReply::json(detail(1001, "冬").dump());
    slow.delay = 0.3;
    service.replyWhen("show_hd_article_detail", "article_id", "1001", slow);
    // Only did-end is called here, so the request for page 1 goes out before settleOn returns to
    // page 0.
    mine->myWorkScrollView->setContentOffset({d.screenSize().width, 0});
    mine->scrollViewDidEndDecelerating(*mine->myWorkScrollView);
    settleOn(*mine, d, 0);
    d.waitForRequests(3);
    // Waits until the slow reply has been stored for page 1.
    d.waitFor([&] { return mine->dateSourceArr[1].is_object(); });
    d.settle();
    EXPECT_EQ(mine->index, 0);
    EXPECT_EQ(mine->iArticle_id, 1000);
    // The late reply stays with page 1: the current entry and the rows shown are still those of
    // 1000.
    EXPECT_EQ(mine->datSource->arrayArticle.front()->article_id, 1000);
}

TEST_F(MyWorkPagesTest, FollowAndReportOutcomes) {
    test::UiDriver d;
    auto mine = open(d);
    struct Case {
        const char* name;
        int64_t privilege;
        const char* action;
        nlohmann::json result;
        std::string text;
    } cases[] = {
        {"follow refused", 0, "add_friend", false, "关注失败"},
        {"follow taken", 0, "add_friend", true, "感谢关注"},
        {"admin report refused", 3, "coordinator_report", false, "举报失败"},
        {"admin report taken", 3, "coordinator_report", true, "感谢您的帮助"},
    };
    // The viewer's privilege is set per case: privilege 3 makes reportArticle send
    // coordinator_report.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        activities_test::signIn(10001, c.privilege);
        mine->currentUser = ZpUser::currentZpUser();
        service.reply(c.action, okReply(c.result));
        const size_t before = requestsFor(c.action).size();
        if (std::string(c.action) == "add_friend") mine->guanZhu();
        else mine->reportArticle();
        d.waitFor([&] { return requestsFor(c.action).size() == before + 1; });
        d.settle();
        EXPECT_EQ(d.hudText(), c.text);
        // Advances two seconds so the HUD is gone before the next case.
        d.advance(2);
    }
}

TEST_F(MyWorkPagesTest, AFailedCommentKeepsItsText) {
    test::UiDriver d;
    auto mine = open(d);
    service.reply("add_article_comment", failReply());
    mine->endRemarkBtnAction();
    mine->commentInputViewSendMessage(mine->commentInputView->textViewInput(), "你好");
    d.waitForRequests(3);
    d.settle();
    // The text stays in the input after the failed send, so the comment is not lost.
    EXPECT_EQ(mine->commentInputView->textViewInput().text(), "你好");
    EXPECT_EQ(base::integerValue(requestsFor("add_article_comment").back().value(), "article_id"), 1000);
    // Empty text is refused with a notice.
    mine->commentInputViewSendMessage(mine->commentInputView->textViewInput(), "");
    EXPECT_EQ(d.hudText(), "评论不能为空");
}

TEST_F(MyWorkPagesTest, MenuRowsOrderShareAndBlackList) {
    test::UiDriver d;
    auto mine = open(d);
    ASSERT_EQ(mine->iACS, 0);
    // Row 0 inverts the order and reloads the page with it; the reply sets it again.
    mine->vcMore->blkFun(0);
    EXPECT_EQ(mine->iACS, 1);
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(base::integerValue(requestsFor("show_hd_article_detail").back().value(), "asc"), 1);
    EXPECT_EQ(mine->iACS, 0);
    // Row 1 shares the entry: not a single picture, no pictures → the app's picture, kind 0.
    mine->vcMore->blkFun(1);
    d.settle();
    auto& data = ext::Sharing::shared()->data();
    EXPECT_EQ(data.wechatMessageType(), 0);
    EXPECT_EQ(data.content(ext::kShareQzone).title, "夏");
    EXPECT_EQ(data.content(ext::kShareSina).image.size().width, 58);
    // Row 4 adds the author to the black list, then removes them.
    service.reply("add_user_blacklist", okReply({{"status", 1}}));
    service.reply("del_user_blacklist", okReply(1));
    // The same row first adds the author to the black list and, once added, removes them.
    mine->vcMore->blkFun(4);
    d.waitFor([&] { return !requestsFor("add_user_blacklist").empty(); });
    d.settle();
    EXPECT_EQ(d.hudText(), "加入黑名单成功");
    d.advance(2);
    mine->vcMore->blkFun(4);
    d.waitFor([&] { return !requestsFor("del_user_blacklist").empty(); });
    d.settle();
    EXPECT_EQ(d.hudText(), "移除成功");
    EXPECT_EQ(base::integerValue(requestsFor("del_user_blacklist").back().value(), "user_id"), 501);
}

TEST_F(MyWorkPagesTest, ASinglePictureEntrySharesItsPictureAsAPicture) {
    // A 10×10 PNG, served at /pics/a.png, stands as the entry's only picture.
    auto tile = gfx::Context::create({10, 10}, 1);
    const auto png = tile->makeImage().pngData();
    service.replyAt("/pics/a.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    test::UiDriver d;
    auto mine = open(d);
    // Edits a copy of the stored reply into a single-picture entry, then writes the copy back, so
    // shareBtnAction reads the edited reply.
    auto stored = mine->dateSourceArr[0];
    stored["result"]["article"]["type"] = 4;
    stored["result"]["article"]["article"]["file_count"] = 1;
    stored["result"]["article"]["article"]["pic_list"] = {{{"path", service.url("/pics/a.png")}}};
    mine->dateSourceArr[0] = stored;
    mine->shareBtnAction();
    // The picture is loaded before sharing, so the wait ends when the Sina image is 10 wide.
    d.waitFor([&] { return ext::Sharing::shared()->data().content(ext::kShareSina).image.size().width == 10; });
    d.settle();
    auto& data = ext::Sharing::shared()->data();
    // A single-picture entry is shared as message kind 2, with the same picture for all four
    // platforms.
    EXPECT_EQ(data.wechatMessageType(), 2);
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
        EXPECT_EQ(data.content(platform).image.size().width, 10) << platform;
    }
    EXPECT_TRUE(data.content(ext::kShareWechatSession).url.ends_with("/share/article.html?article_id=1000"));
}

TEST_F(MyWorkPagesTest, AnOwnEntryTakesNoRatingAndSaysSo) {
    test::UiDriver d;
    auto mine = open(d);
    // A "cantPingFeng" notification is enough to show the notice; no rating request is needed.
    base::NotificationCenter::defaultCenter().post("cantPingFeng");
    d.settle();
    EXPECT_EQ(d.hudText(), "不能对自己的作品评分喔");
}

TEST_F(MyWorkPagesTest, RepliesGoToTheAnsweredCommentAndNeverToOneself) {
    // The viewer is 502, the same user as the first reply below.
    activities_test::signIn(502);
    test::UiDriver d;
    auto mine = open(d);
    auto reply = [&](int64_t user, int64_t commentId, const char* name) {
        // The notification carries the page table as its object, the replied-to user, name and
        // comment id, and the tap point.
        base::NotificationCenter::defaultCenter().post(
            "NOTICE_TIE_TIE_LABEL_HIT_EVENT", mine->tableArr[0].get(),
            nlohmann::json{{"NOTICE_TIE_TIE_LABEL_HIT_EVENT", {{"x", 0}, {"y", 120}}},
                           {"LOCAL_USRE_ID", user},
                           {"LOCAL_USER_NAME", name},
                           {"LOCAL_COMMENT_ID", commentId}},
            gfx::Point{0, 120});
        d.settle();
    };
    // Replying to oneself is refused: the input stays hidden and no target is set.
    reply(502, 9001, "阿喵");
    EXPECT_EQ(d.hudText(), "不能回复自己哦！");
    EXPECT_TRUE(mine->commentInputView->isHidden());
    EXPECT_EQ(mine->iToUserID, 0);
    d.advance(2);
    // A reply to user 77 on comment 9005 opens the input.
    reply(77, 9005, "小熊");
    EXPECT_FALSE(mine->commentInputView->isHidden());
    service.reply("add_article_comment", okReply({{"comment_id", 1}}));
    mine->commentInputViewSendMessage(mine->commentInputView->textViewInput(), "谢谢");
    d.waitFor([&] { return !requestsFor("add_article_comment").empty(); });
    d.settle();
    auto sent = requestsFor("add_article_comment").back().value();
    EXPECT_EQ(base::integerValue(sent, "to_user_id"), 77);
    EXPECT_EQ(base::integerValue(sent, "to_comment_id"), 9005);
    EXPECT_EQ(base::integerValue(sent, "article_id"), 1000);
    EXPECT_EQ(d.hudText(), "评论成功");
    // A plain comment next: 0 and 0.
    mine->commentInputViewSendMessage(mine->commentInputView->textViewInput(), "再来");
    d.waitFor([&] { return requestsFor("add_article_comment").size() == 2; });
    sent = requestsFor("add_article_comment").back().value();
    // After a sent reply the target is cleared, so the next comment goes out with 0 and 0.
    EXPECT_EQ(base::integerValue(sent, "to_user_id"), 0);
    EXPECT_EQ(base::integerValue(sent, "to_comment_id"), 0);
    d.settle();
}

}  // namespace

namespace {

// Own entries and the awarded list open the full-screen viewer by its storyboard name, as the
// review pager does (the posts area registers it as "Main" / "AllScreenPictureVC").
TEST_F(MyWorkPagesTest, APictureOpensTheFullScreenViewerOnOwnEntriesAndAwards) {
    // Filled by the registered factory; the case checks its inputs and that it is what was
    // presented.
    std::shared_ptr<PagesStandIn> viewer;
    ui::ScreenRegistry::shared().registerScreen("Main", "AllScreenPictureVC", [&viewer] {
        viewer = std::make_shared<PagesStandIn>("AllScreenPictureVC");
        return viewer;
    });
    service.replyWhen("list_huodong_awards", "page", "0", okReply(nlohmann::json::array({award(1)})));
    struct Case {
        const char* name;
        bool awards;
    } cases[] = {{"own entries", false}, {"awarded list", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case must open its own viewer.
        viewer.reset();
        test::UiDriver d;
        PicDetailAllOfScreenTap tap;
        // With num 1002 the viewer is expected to open on page 1.
        tap.num = 1002;
        tap.workDetailData = std::make_shared<WorkDetailData>();
        if (c.awards) {
            d.useService(service);
            auto list = std::make_shared<EndRewardWorksVC>();
            // A second argument of "2", the same set-up as the awarded list test above.
            list->updataHot("", "2");
            list->hd_id = "12";
            d.showInNavigation(list);
            d.settle();
            list->showPicOfAllScreen(tap);
        } else {
            auto mine = open(d);
            mine->showPicOfAllScreen(tap);
        }
        d.settle();
        ASSERT_TRUE(viewer);
        // The viewer receives currentPage 1 and comeFrom "work" from both pages.
        EXPECT_EQ(std::any_cast<int64_t>(viewer->inputs["currentPage"]), 1);
        EXPECT_EQ(std::any_cast<std::string>(viewer->inputs["comeFrom"]), "work");
        ASSERT_FALSE(d.presented().empty());
        EXPECT_EQ(d.presented().back().get(), viewer.get());
        d.advance(1);
    }
}

}  // namespace
