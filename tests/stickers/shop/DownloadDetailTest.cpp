#include <memory>
#include <string>

#include "ShopTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "service/JNetworkManager.h"
#include "stickers/shop/JCollectionDetailHeaderView.h"
#include "stickers/shop/JDownloadDetailVC.h"
#include "platform/ext/GradientProgressView.h"
#include "stickers/store/JExpressionPackageFetcher.h"

namespace {

// Fields are filled in the order act_type, join, status, continue_1, remain_times, user_times,
// need_times, and the last four default to zero. For example, markState(1, 1, 0, 0, 5, 2, 7) is
// act_type 1, joined, status 0, remain_times 5, user_times 2 and need_times 7.
ZPUserMarkState markState(int act, int join, int status, int cont = 0, int remain = 0, int user = 0, int need = 0) {
    ZPUserMarkState s;
    s.act_type = act;
    s.join = join;
    s.status = status;
    s.continue_1 = cont;
    s.remain_times = remain;
    s.user_times = user;
    s.need_times = need;
    return s;
}

// Installed with an update gives the update picture for both types. Installed without one gives a
// picture that depends on the type (3 versus 0). A package that is not installed gets the big
// download picture even when an update is flagged.
TEST(DownloadDetailRules, TheButtonPictureFollowsTypeInstalledAndUpdate) {
    struct Case {
        int64_t type;
        bool installed, update;
        const char* picture;
    } cases[] = {{3, true, true, "face_update_bbcc"}, {3, true, false, "face_detail_bcc"}, {3, false, false, "JdownloadBtnBig"},
                 {0, true, true, "face_update_bbcc"}, {0, true, false, "face_detail"},     {0, false, true, "JdownloadBtnBig"}};
    for (const auto& c : cases) EXPECT_STREQ(JDownloadDetailVC::buttonPicture(c.type, c.installed, c.update), c.picture);
}

// In this table the button shows only for status 1 or 2, and not for act_type -1 without join.
// act_type 0 hides the panel. An unlisted status such as 9 leaves the sentence empty while the
// panel still shows. The three act_type 1, join 1, status 0 rows differ only in continue_1 and
// remain_times.
TEST(DownloadDetailRules, TheSentencePanelAndButtonFollowTheCheckInState) {
    struct Case {
        ZPUserMarkState state;
        std::string sentence;
        bool panel, button;
    } cases[] = {
        {markState(1, 0, 0), "(尚未参加活动!连续打卡后即可领取精美限量贴纸!)", true, false},
        {markState(1, 1, 0, 1), "(连续打卡,完成打卡进度后即可领取精美限量贴纸!)", true, false},
        {markState(1, 1, 0, 0, 1, 2, 7), "(连续打卡,完成打卡进度后即可领取精美限量贴纸！)", true, false},
        {markState(1, 1, 0, 0, 5, 2, 7), "(亲,您中断了打卡,请保持每天打卡哦!)", true, false},
        {markState(1, 1, 1), "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)", true, true},
        {markState(1, 1, 2), "(恭喜您已获得限量版表情包哦!创作分享给朋友吧!)", true, true},
        {markState(1, 1, 9), "", true, false},
        {markState(-1, 0, 0), "(亲!很遗憾,当前打卡活动已结束!)", true, false},
        {markState(-1, 1, 0), "(亲!很遗憾,您没有在活动时间内完成打卡!)", true, false},
        {markState(-1, 1, 1), "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)", true, true},
        {markState(-1, 1, 2), "(恭喜您已获得限量版表情包哦!创作分享给朋友吧!)", true, true},
        {markState(-1, 0, 1), "", true, false},
        {markState(0, 1, 1), "", false, true},
    };
    // Each expectation streams the expected sentence, so a failing row names itself in the output.
    for (const auto& c : cases) {
        const auto show = JDownloadDetailVC::markShow(c.state);
        EXPECT_EQ(show.sentence, c.sentence) << c.sentence;
        EXPECT_EQ(show.panelShown, c.panel) << c.sentence;
        EXPECT_EQ(show.buttonShown, c.button) << c.sentence;
    }
}

// Each description line adds 25. For example, (1,1,2) with two lines is 83, which is 25 above the
// 58 of (1,1,1) with one line. With act_type 0 only the lines count, so two lines give 50. Status
// 5, and act_type -1 without join at status 2, give no extra height.
TEST(DownloadDetailRules, TheHeaderGrowsWithTheStateAndAtMostTwoDescriptionLines) {
    struct Case {
        ZPUserMarkState state;
        int lines;
        double extra;
    } cases[] = {{markState(1, 0, 0), 1, 37},  {markState(1, 1, 0), 2, 62},  {markState(1, 1, 1), 1, 58},
                 {markState(1, 1, 2), 2, 83},  {markState(1, 1, 5), 2, 0},   {markState(-1, 0, 0), 1, 37},
                 {markState(-1, 1, 2), 1, 58}, {markState(-1, 0, 2), 1, 0},  {markState(0, 0, 0), 2, 50}};
    for (const auto& c : cases) EXPECT_EQ(JDownloadDetailVC::markExtraHeight(c.state, c.lines), c.extra);

    // The 4000-character description is cut to two lines, one character takes one line, and an
    // empty description takes none.
    EXPECT_EQ(JDownloadDetailVC::descriptionLines(std::string(4000, 'w'), 375), 2) << "capped";
    EXPECT_EQ(JDownloadDetailVC::descriptionLines("w", 375), 1);
    EXPECT_EQ(JDownloadDetailVC::descriptionLines("", 375), 0);
    // 181 / 1.1 on a 375-point screen; no state: 25 per line.
    EXPECT_EQ(JDownloadDetailVC::headerHeight(ZPUserMarkState{}, std::string(4000, 'w'), 375), 164 + 107 + 50);
    // On a 414-point screen the base is 181, the 107 is the same in all three cases, and state (1,
    // 1, 1) with the one line of "w" adds the 58 from the table above. On 320 points the base is
    // 140 and a state-less line adds 25.
    EXPECT_EQ(JDownloadDetailVC::headerHeight(markState(1, 1, 1), "w", 414), 181 + 107 + 58);
    EXPECT_EQ(JDownloadDetailVC::headerHeight(ZPUserMarkState{}, "w", 320), 140 + 107 + 25);

    // The item side grows with the width, checked at the same three widths as the header.
    EXPECT_EQ(JDownloadDetailVC::itemSideForWidth(320), 56);
    EXPECT_EQ(JDownloadDetailVC::itemSideForWidth(375), 67);
    EXPECT_EQ(JDownloadDetailVC::itemSideForWidth(414), 74);
}

class DownloadDetailTest : public shop_test::ShopTest {
protected:
    // A push of the join or topic screen lands on the stack as a StandInScreen that keeps its
    // inputs. The preview reply carries two previews, which is why each opened detail has two
    // items in dataArray.
    void SetUp() override {
        ShopTest::SetUp();
        shop_test::registerStandIn("PasteStoryBoard", "sbEnterJoinTopicVC", "join");
        shop_test::registerStandIn("PasteStoryBoard", "ZPTopicDetail", "topic");
        service.reply("preview_exp",
                      test::FakeReply::json(R"({"result":{"preview":[{"id":1,"path_thumb":"p/1.png","order_index":1},
                                                {"id":2,"path_thumb":"p/2.png","order_index":2}],
                                              "main_path":"p/main.png","name":"小熊","description":"可爱"}})"));
    }

    // The service's record of the package in the temporary context, as the list leaves it.
    void listPackage(int64_t id, const std::string& folder, int64_t version) {
        // Writes into the temporary context. The detail takes its title from this record, and for
        // id 77, which is never listed, the title stays empty.
        JExpressionPackageFetcher::expressionPackageWithDictionary(
            {{"id", id}, {"name", "小熊"}, {"package_path", "packages/" + folder + ".zip"}, {"status", 1}, {"version", version}},
            JCoreDataManager::sharedManager()->tempManagedObjectContext());
    }

    // The detail is pushed above a plain root, so the stack is root then detail. butTag is set by
    // key, and the EXPECT fails if the key is refused. Waiting for the preview_exp request and
    // then settling lets its reply fill the grid before the test looks.
    std::shared_ptr<JDownloadDetailVC> open(int64_t id, std::shared_ptr<ZPUserMarkState> state = nullptr, int64_t butTag = 0) {
        auto detail = std::dynamic_pointer_cast<JDownloadDetailVC>(
            ui::ScreenRegistry::shared().make(JDownloadDetailVC::kStoryboard, JDownloadDetailVC::kIdentifier));
        detail->setPackageID(id);
        detail->setInputMarkState(std::move(state));
        EXPECT_TRUE(ui::setValueForKey(detail.get(), "butTag", butTag));
        nav = driver.showInNavigation(std::make_shared<ui::ViewController>());
        nav->pushViewController(detail, false);
        driver.waitFor([&] { return !requestsFor("preview_exp").empty(); });
        driver.settle();
        return detail;
    }

    // Runs a layout pass on the collection view before the header is read.
    std::shared_ptr<JCollectionDetailHeaderView> header(JDownloadDetailVC& detail) {
        detail.mCollectionView()->layoutIfNeeded();
        return detail.header();
    }

    test::UiDriver driver{test::UiDriver::kMediumScreen};
    std::shared_ptr<ui::NavigationController> nav;
};

// The same package is both installed and listed, so the header shows the update picture. The first
// press only deletes: the record and the download_31 flag go, one refresh is posted, and no count
// request is sent. The second press downloads.
TEST_F(DownloadDetailTest, AnUpdatePressDeletesOnlyAndTheNextPressDownloads) {
    shop_test::installPackage(31, "bear", 2);
    listPackage(31, "bear", 2);
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(shop_test::packageZip("bear", 4), "application/zip"));
    auto detail = open(31);
    EXPECT_EQ(detail->title(), "小熊");
    EXPECT_EQ(detail->dataArray().size(), 2u);
    auto h = header(*detail);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->myDownloadBtn->imageForState(ui::ControlStateNormal).bitmap(),
              gfx::Image::named("face_update_bbcc").bitmap());
    EXPECT_TRUE(h->myMarkStateView->isHidden()) << "no check-in state: no panel";
    EXPECT_EQ(h->nameLabel->text(), "小熊");

    detail->downloadBtnPressed();
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageWithPackageID(31, context));
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("download_31"));
    EXPECT_EQ(posted("shouldRefreshExpressionPackage"), 1u);
    EXPECT_TRUE(requestsFor("download_exp_cat").empty()) << "nothing downloads yet";

    detail->downloadBtnPressed();
    driver.waitFor([&] { return !JNetworkManager::sharedManager()->isDownloadingPackage(31); });
    driver.settle();
    driver.advance(ui::ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(detail->view().get()));
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
    EXPECT_EQ(requestsFor("download_exp_cat").front().value(), (nlohmann::json{{"exp_cat_id", 31}}));
    EXPECT_EQ(detail->progressLength(), JCollectionDetailHeaderView::kProgressTrackWidth);

    // Installed and current: the button leads on to the topic's join screen with the package.
    detail->downloadBtnPressed();
    driver.advance(ui::ViewController::kPushDuration);
    auto join = std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back());
    ASSERT_TRUE(join);
    EXPECT_EQ(join->integer("packageId"), 31);
    EXPECT_TRUE(join->inputs.count("topicDetailVC"));
}

TEST_F(DownloadDetailTest, WithoutAStoreRecordTheTitlesStayEmptyAndTheButtonDoesNothing) {
    auto detail = open(77, std::make_shared<ZPUserMarkState>(markState(1, 1, 1, 0, 0, 3, 6)));
    EXPECT_EQ(detail->title(), "");
    EXPECT_EQ(detail->dataArray().size(), 2u) << "the previews show";
    auto h = header(*detail);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->myMarkStateView->isHidden());
    EXPECT_EQ(h->myMarkStateLab->text(), "3/6");
    EXPECT_EQ(h->myMarkTipLab->text(), "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)");
    detail->downloadBtnPressed();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(detail->view().get()));
    driver.advance(1.2);
    ASSERT_TRUE(detail->myProgress());
    EXPECT_DOUBLE_EQ(detail->myProgress()->progress(), 0.5);
}

TEST_F(DownloadDetailTest, ATopicButtonTagSendsBackToTheJoinScreenOnce) {
    auto detail = open(77, nullptr, 11);
    detail->backBtnPressed();
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_EQ(driver.stack().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back()));
    EXPECT_EQ(std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back())->integer("packageId"), -1);
    nav->popViewControllerAnimated(false);
    driver.settle();
    detail->backBtnPressed();
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stack().size(), 1u) << "the second back pops";

    // The bar's back item: pops the detail and puts the join screen in its place.
    auto again = open(77, nullptr, 10);
    again->backBtn();
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_EQ(driver.stack().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back()));
}

}  // namespace
