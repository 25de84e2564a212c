/*
 * Drives the detail screen's "more" menu inside a host controller. The tests sign a user in or out
 * through ZpUser, take the menu from the screen registry, and then feed it either a post (post
 * mode, through setShareData and setIACS) or iActi and share_user_id (work mode). They then check
 * the rows shown, the menu height and where taps go. MenuHost records the row indexes the menu
 * passes to blkFun and counts blkTap calls. The fixture logs out in TearDown so that the next test
 * starts signed out.
 */
#include <cstdlib>
#include <filesystem>

#include "PostsTestSupport.h"
#include "support/TestEnv.h"
#include "model/ZpUser.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/VidOraXiangQingMoreViewController.h"

namespace {

// Sets the id and privilege on the shared user and synchronizes it; each case logs out before
// calling this.
void signIn(int64_t id, int64_t privilege) {
    auto user = ZpUser::user();
    user->user_id = id;
    user->user_privilege = privilege;
    user->synchronize();
}

// A host screen with the menu over its view, as the detail keeps it.
class MenuHost : public ui::ViewController {
public:
    std::shared_ptr<VidOraXiangQingMoreViewController> menu;
    std::vector<long> chosen;
    int backgroundTaps = 0;
    // The menu is taken in viewDidLoad, so host->menu exists only after d.show has loaded the
    // host. Tests set iActi and share_user_id after show and before open.
    void viewDidLoad() override {
        menu = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraXiangQingMoreViewController>(
            "VidOraXiangQingMoreViewController");
        menu->blkFun = [this](long row) { chosen.push_back(row); };
        menu->blkTap = [this] { ++backgroundTaps; };
    }
    // Child-controller order: add the child, size and attach its view, then call
    // didMoveToParentViewController. The menu covers the host's whole bounds, so a tap below its
    // rows still lands on the menu.
    void open() {
        addChildViewController(menu);
        menu->view()->setFrame(view()->bounds());
        view()->addSubview(menu->view());
        menu->didMoveToParentViewController(this);
    }
};

class MoreMenuTest : public posts_test::PostsTest {
protected:
    void TearDown() override {
        ZpUser::logout();
        PostsTest::TearDown();
    }
    std::vector<std::string> shownRows(test::UiDriver& d) {
        std::vector<std::string> out;
        // Each row is reduced to its first text, or "" when it has none.
        for (auto& r : d.rows(menuTable())) out.push_back(r.texts.empty() ? "" : r.texts.front());
        return out;
    }
    ui::TableView* menuTable() { return host->menu->tabView.get(); }
    std::shared_ptr<MenuHost> host;
};

TEST_F(MoreMenuTest, PostModeRowsByAuthorAndState) {
    struct Case {
        const char* name;
        int64_t viewer;  // 0 signed out
        int64_t order, following, blacklisted;
        std::vector<std::string> rows;
        double height;
    } cases[] = {
        {"own post", 8, 0, 0, 0, {"评论正序", "分享"}, 88},
        {"own post, forward order", 8, 1, 0, 0, {"评论倒序", "分享"}, 88},
        {"another's post", 9, 0, 0, 0, {"评论正序", "分享", "关注", "举报作品", "加入黑名单"}, 220},
        {"followed and black-listed", 9, 1, 1, 1, {"评论倒序", "分享", "已关注", "举报作品", "移除黑名单"}, 220},
        {"signed out", 0, 0, 0, 0, {"评论正序", "分享", "关注", "举报作品", "加入黑名单"}, 220},
    };
    // The height column is 44 points per row: 2 rows give 88 and 5 rows give 220.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        // A viewer of 0 means signed out, so signIn is skipped.
        if (c.viewer) signIn(c.viewer, 0);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        host = std::make_shared<MenuHost>();
        d.show(host);
        host->open();
        auto post = posts_test::post(0, 0);
        // The post's author is 8. Viewer 8 gets only the order and share rows; any other viewer,
        // or none, also gets follow, report and black-list rows.
        post->user_id_art = 8;
        post->is_friend = c.following;
        post->is_in_blacklist = c.blacklisted;
        host->menu->setShareData(post);
        // Order 0 expects "评论正序" and 1 expects "评论倒序"; is_friend and is_in_blacklist switch the
        // follow and black-list titles.
        host->menu->setIACS(c.order);
        d.settle();
        EXPECT_EQ(shownRows(d), c.rows);
        EXPECT_EQ(host->menu->conHeight, c.height);
        EXPECT_EQ(host->menu->tabView->frame().height(), c.height);
    }
}

TEST_F(MoreMenuTest, WorkModeRowsByViewer) {
    struct Case {
        const char* name;
        int64_t viewer, privilege;
        std::vector<std::string> rows;
        double height;
    } cases[] = {
        {"signed out", 0, 0, {"关注", "举报作品"}, 88},
        {"author, coordinator", 8, 3, {"推荐作品"}, 44},
        {"author", 8, 0, {}, 0},
        {"coordinator", 9, 2, {"关注", "举报作品", "推荐作品"}, 132},
        {"another user", 9, 5, {"关注", "举报作品"}, 88},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        if (c.viewer) signIn(c.viewer, c.privilege);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        host = std::make_shared<MenuHost>();
        d.show(host);
        // Set after show, when the menu exists, and before open, so the rows are built for work
        // mode. The viewer is checked against share_user_id 8, and privileges 2 and 3 add "推荐作品".
        // Example: the author with privilege 0 gets no rows and a height of 0.
        host->menu->iActi = 12;
        host->menu->share_user_id = 8;
        host->open();
        d.settle();
        EXPECT_EQ(shownRows(d), c.rows);
        EXPECT_EQ(host->menu->conHeight, c.height);
    }
}

TEST_F(MoreMenuTest, ChoicesGoToTheHostAndRowTapsAreNotBackgroundTaps) {
    signIn(9, 2);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    host = std::make_shared<MenuHost>();
    d.show(host);
    host->menu->iActi = 12;
    host->menu->share_user_id = 8;
    // isFriend 1 turns the follow row into "已关注".
    host->menu->isFriend = 1;
    host->open();
    d.settle();
    EXPECT_EQ(shownRows(d), (std::vector<std::string>{"已关注", "举报作品", "推荐作品"}));
    // Rows 2 and then 0 reach blkFun in tap order. Row taps are not counted as background taps and
    // send no request.
    d.tapRow(*menuTable(), {0, 2});
    d.tapRow(*menuTable(), {0, 0});
    EXPECT_EQ(host->chosen, (std::vector<long>{2, 0}));
    EXPECT_EQ(host->backgroundTaps, 0);
    EXPECT_TRUE(service.requests().empty());
    // (20, 600) lies below the three 44-point rows, on the menu's own background, so it reaches
    // blkTap.
    d.tapAt({20, 600});
    EXPECT_EQ(host->backgroundTaps, 1);
}

TEST_F(MoreMenuTest, TheAuthorsSingleRecommendRowIsSentByTheMenu) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* notice;
    } cases[] = {
        {"taken", test::FakeReply::json(R"({"status":true,"result":true})"), "推荐成功"},
        {"refused", test::FakeReply::json(R"({"status":true,"result":false})"), "推荐失败"},
        {"not json", test::FakeReply::text("<html>busy</html>"), "推荐失败"},
        {"dropped", [] { auto r = test::FakeReply::json("{}"); r.drop = true; return r; }(), "推荐失败"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        signIn(8, 3);
        service.clearRequests();
        // The author with privilege 3 sees only "推荐作品". That row posts article_id to
        // coordinator_recommend itself and never reaches blkFun.
        service.reply("coordinator_recommend", c.reply);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        host = std::make_shared<MenuHost>();
        d.show(host);
        host->menu->iActi = 12;
        host->menu->share_user_id = 8;
        host->menu->article_id = 345;
        host->open();
        d.settle();
        d.tapRow(*menuTable(), {0, 0});
        d.waitFor([&] { return d.hudText() == c.notice; });
        EXPECT_EQ(d.hudText(), c.notice);
        EXPECT_TRUE(host->chosen.empty());
        ASSERT_FALSE(service.requests().empty());
        EXPECT_EQ(nlohmann::json::parse(service.requests()[0].valueText.value_or("{}")),
                  (nlohmann::json{{"article_id", 345}}));
        // The notice must be gone 1.5 seconds later.
        d.advance(1.5);
        EXPECT_EQ(d.hudText(), "");
    }
}

}  // namespace


namespace {

// The menu over its host, drawn to $ZGB_SNAPSHOT_DIR when it is set.
TEST_F(MoreMenuTest, TheMenuIsDrawnOverItsHost) {
    signIn(9, 0);
    test::UiDriver d(test::UiDriver::kMediumScreen);
    host = std::make_shared<MenuHost>();
    host->setTitle("详情");
    auto nav = d.showInNavigation(host);
    // the detail's bar is opaque, so its view (and the menu) starts below it
    nav->navigationBar()->setTranslucent(false);
    host->view()->setBackgroundColor(gfx::Color::white());
    d.settle();
    host->open();
    auto post = posts_test::post(0, 0);
    // Viewer 9 is not the author, so all five rows appear, and is_friend 1 shows "已关注".
    post->is_friend = 1;
    host->menu->setShareData(post);
    d.settle();
    // When ZGB_SNAPSHOT_DIR is unset, the image goes to the test's temporary directory.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    EXPECT_TRUE(d.screenshot((dir ? std::filesystem::path(dir) : test::tempDir()) / "posts-menu.png"));
    EXPECT_EQ(shownRows(d), (std::vector<std::string>{"评论正序", "分享", "已关注", "举报作品", "加入黑名单"}));
}

}  // namespace
