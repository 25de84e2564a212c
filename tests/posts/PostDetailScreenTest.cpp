/*
 * Drives the post detail screen VidOraXiangQingViewController against the fake service. detailPage
 * builds a show_article_detail reply holding post 502 and two comments: 31 by user 40 and 32 by
 * user 9. openDetail pushes the screen by registry name with iArticle_id, then waits for iPageNO
 * to reach 1. The tests cover comment paging and overlapping or failing page requests, the more
 * menu and comment order, replies, comment likes, following from the post row, the more button's
 * contrast on the bar, and the menu's report and black-list actions. Section 0 holds the post row
 * and section 1 the comments.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "posts/VidOraCommentEditViewController.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTableViewDataSource.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"
#include "posts/VidOraXiangQingViewController.h"

namespace {

using nlohmann::json;

// The nickname is "用户" plus the author id, which becomes the reply placeholder "回复:用户9".
json detailComment(int64_t id, int64_t author) {
    return {{"comment_id", id}, {"user_id", author}, {"nickname", "用户" + std::to_string(author)}, {"content", "好看"}};
}

// By default the author is 7, not the viewers used here (9 and 40). isFriend and inBlackList set
// the follow title and the menu's rows.
std::string detailPage(int64_t author = 7, int64_t isFriend = 0, int64_t inBlackList = 0) {
    json post = posts_test::postJson(502, author);
    post["is_friend"] = isFriend;
    post["is_in_blacklist"] = inBlackList;
    return json{{"status", true},
                {"result",
                 {{"article", post},
                  {"hot_comment", json::array()},
                  {"last_comment", json::array({detailComment(31, 40), detailComment(32, 9)})},
                  {"comment_count", 2}}}}
        .dump();
}

class PostDetailScreenTest : public posts_test::RowHostTest {
protected:
    void openDetail(const std::string& page = detailPage()) {
        service.reply("show_article_detail", test::FakeReply::json(page));
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(
            ui::ScreenRegistry::shared().make("Main", "VidOraXiangQingViewController"));
        ASSERT_TRUE(detail);
        // The id is passed as the string "502", while the request is expected to carry the number
        // 502.
        ASSERT_TRUE(ui::setValueForKey(detail.get(), "iArticle_id", std::any{std::string("502")}));
        detail->setHidesBottomBarWhenPushed(true);
        driver.navigation()->pushViewController(detail, true);
        // Advances past the push animation so the screen has loaded and sent its first request
        // before the wait.
        driver.advance(ui::ViewController::kPushDuration);
        waitForAction("show_article_detail");
        // iPageNO 1 means page 0 has loaded, so the next pull asks for page 1.
        driver.waitFor([&] { return detail->iPageNO() == 1; });
        driver.settle();
    }
    // at() throws when fewer requests exist, which fails the test instead of reading past the end.
    json detailRequest(size_t index) { return requestsFor("show_article_detail").at(index).value(); }
    VidOraXiangQingTableViewCell* commentRow(long row) {
        return dynamic_cast<VidOraXiangQingTableViewCell*>(
            detail->tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 1)).get());
    }
    ThemeDetailCell* postRow() {
        return dynamic_cast<ThemeDetailCell*>(detail->tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get());
    }
    // Stands in for a tap on a comment's text: the notice has the table as sender and the comment
    // id, user id and name in its userInfo. Advancing past a push lets any editor open.
    void hitComment(int64_t commentId, int64_t userId, const std::string& name) {
        base::NotificationCenter::defaultCenter().post(
            "NOTICE_TIE_TIE_LABEL_HIT_EVENT", detail->tabView.get(),
            json{{"LOCAL_COMMENT_ID", commentId}, {"LOCAL_USRE_ID", userId}, {"LOCAL_USER_NAME", name}});
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }
    std::shared_ptr<VidOraXiangQingViewController> detail;
};

TEST_F(PostDetailScreenTest, PagesOnFromTheFirstPage) {
    openDetail();
    EXPECT_EQ(detail->title(), "详情");
    // The first request asks for page 0 in order 0 for article 502.
    EXPECT_EQ(detailRequest(0), (json{{"page", 0}, {"asc", 0}, {"article_id", 502}}));
    EXPECT_EQ(detail->selectedArticle->article_id, 502);
    EXPECT_EQ(detail->datSource->arrayNomal.size(), 2u);
    // An empty page is asked again at the next pull; a page of comments moves it on.
    service.reply("show_article_detail", test::FakeReply::json(R"({"status":true,"result":{"last_comment":[]}})"));
    // Both empty pulls ask for page 1 again and leave iPageNO at 1.
    for (size_t pull : {1, 2}) {
        detail->footer()->beginRefreshing();
        waitForAction("show_article_detail", pull + 1);
        driver.settle();
        EXPECT_EQ(detailRequest(pull)["page"], 1);
        EXPECT_EQ(detail->iPageNO(), 1);
    }
    // A page with one comment moves iPageNO to 2 and the list to 3 comments, so the next pull asks
    // for page 2.
    service.reply("show_article_detail",
                  test::FakeReply::json(json{{"status", true}, {"result", {{"last_comment", json::array({detailComment(33, 41)})}}}}.dump()));
    detail->footer()->beginRefreshing();
    waitForAction("show_article_detail", 4);
    driver.waitFor([&] { return detail->iPageNO() == 2; });
    EXPECT_EQ(detail->datSource->arrayNomal.size(), 3u);
    detail->footer()->beginRefreshing();
    waitForAction("show_article_detail", 5);
    EXPECT_EQ(detailRequest(4)["page"], 2);
}

// With the replies held: a pull-up while the first page loads asks nothing; a pull-up on its
// way when a first page is asked again is dropped (its comments belong to the list replaced).
// A later page whose comments are not a list is a failed page, asked again at the next pull.
TEST_F(PostDetailScreenTest, OnePageOnItsWayAndALaterPageThatIsNotAListIsAskedAgain) {
    openDetail();
    auto pages = [&] {
        std::vector<int64_t> out;
        for (const auto& request : requestsFor("show_article_detail")) out.push_back(request.value().value("page", int64_t{-1}));
        return out;
    };
    // hold keeps the replies pending. The header refresh sends page 0 again. A footer pull while
    // it is in flight must send nothing and stop refreshing.
    service.hold("show_article_detail");
    detail->header()->beginRefreshing();
    driver.waitFor([&] { return pages().size() == 2; });
    detail->footer()->beginRefreshing();
    driver.advanceWhileInFlight(0.5);
    EXPECT_EQ(pages(), (std::vector<int64_t>{0, 0}));
    EXPECT_FALSE(detail->footer()->isRefreshing());
    service.release("show_article_detail");
    driver.settle();
    // After release, the list is replaced by the same two comments.
    EXPECT_FALSE(detail->header()->isRefreshing());
    EXPECT_EQ(detail->datSource->arrayNomal.size(), 2u);

    service.hold("show_article_detail");
    detail->footer()->beginRefreshing();
    driver.waitFor([&] { return pages().size() == 3; });
    // The footer's page-1 request is held while the header asks for page 0. After release the
    // page-1 reply is dropped, leaving two comments and iPageNO 1.
    detail->header()->beginRefreshing();
    driver.waitFor([&] { return pages().size() == 4; });
    service.release("show_article_detail");
    driver.settle();
    EXPECT_EQ(pages(), (std::vector<int64_t>{0, 0, 1, 0}));
    EXPECT_FALSE(detail->footer()->isRefreshing());
    EXPECT_EQ(detail->datSource->arrayNomal.size(), 2u);
    EXPECT_EQ(detail->iPageNO(), 1);

    // queueReply serves one reply whose last_comment is an object, so the page fails: nothing is
    // added and iPageNO stays 1. The next pull repeats page 1, gets the standing reply, and
    // reaches 2.
    service.queueReply("show_article_detail", test::FakeReply::json(R"({"status":true,"result":{"last_comment":{}}})"));
    detail->footer()->beginRefreshing();
    waitForAction("show_article_detail", 5);
    driver.settle();
    EXPECT_EQ(detail->datSource->arrayNomal.size(), 2u);
    EXPECT_EQ(detail->iPageNO(), 1);
    detail->footer()->beginRefreshing();
    waitForAction("show_article_detail", 6);
    driver.waitFor([&] { return detail->iPageNO() == 2; });
    // The full request sequence is 0, 0, 1, 0, 1, 1.
    EXPECT_EQ(pages(), (std::vector<int64_t>{0, 0, 1, 0, 1, 1}));
}

TEST_F(PostDetailScreenTest, AFailedFirstPageLeavesTheNextPullUpAtPageZero) {
    // The first page fails with status 502, so there is no post and no sections, and the next
    // footer pull asks for page 0 rather than page 1.
    service.reply("show_article_detail", test::FakeReply::text("down", "text/plain", 502));
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    detail = std::make_shared<VidOraXiangQingViewController>();
    detail->setIArticle_id(502);
    driver.navigation()->pushViewController(detail, true);
    driver.advance(ui::ViewController::kPushDuration);
    waitForAction("show_article_detail");
    driver.waitFor([&] { return !detail->header()->isRefreshing(); });
    EXPECT_FALSE(detail->selectedArticle);
    EXPECT_EQ(detail->tabView->numberOfSections(), 0);
    service.reply("show_article_detail", test::FakeReply::json(detailPage()));
    detail->footer()->beginRefreshing();
    waitForAction("show_article_detail", 2);
    EXPECT_EQ(detailRequest(1)["page"], 0);
    driver.waitFor([&] { return detail->iPageNO() == 1; });
}

TEST_F(PostDetailScreenTest, TheMenuNeedsASignInAndSwitchesTheOrder) {
    openDetail();
    driver.tap(*detail->moreButton());
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    // Signed out, the more button pushes LoginNewVC instead of opening the menu.
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    posts_test::signIn(9);
    // Called by hand after signing in, as happens on returning to the screen.
    detail->viewWillAppear(false);
    driver.tap(*detail->moreButton());
    driver.settle();
    EXPECT_FALSE(detail->vcMore->view()->isHidden());
    EXPECT_TRUE(driver.findText("评论正序"));
    // Row 0 switches the order. It hides the menu and reloads page 0 with asc 1; choosing it again
    // returns to asc 0.
    detail->vcMore->blkFun(0);
    waitForAction("show_article_detail", 2);
    EXPECT_TRUE(detail->vcMore->view()->isHidden());
    EXPECT_EQ(detailRequest(1), (json{{"page", 0}, {"asc", 1}, {"article_id", 502}}));
    driver.waitFor([&] { return detail->iPageNO() == 1; });
    detail->btnEventSetting();
    detail->vcMore->blkFun(0);
    waitForAction("show_article_detail", 3);
    EXPECT_EQ(detailRequest(2)["asc"], 0);
    detail->btnEventSetting();
    ASSERT_TRUE(detail->vcMore->blkTap);
    // blkTap, the menu's background tap, hides the menu.
    detail->vcMore->blkTap();
    EXPECT_TRUE(detail->vcMore->view()->isHidden());
}

TEST_F(PostDetailScreenTest, RepliesFromACommentsText) {
    openDetail();
    hitComment(31, 40, "用户40");
    // Signed out, a reply shows "请先登录" and opens nothing.
    EXPECT_EQ(driver.hudText(), "请先登录");
    EXPECT_EQ(driver.stackTitles().back(), "详情");
    driver.advance(2.0);

    posts_test::signIn(40);
    hitComment(31, 40, "用户40");
    // A reply to one's own comment shows "不能回复自己哦！" and sets no target.
    EXPECT_EQ(driver.hudText(), "不能回复自己哦！");
    EXPECT_EQ(detail->iToUserID, 0);
    driver.advance(2.0);

    // A tap on another screen's comments is not this screen's business.
    base::NotificationCenter::defaultCenter().post("NOTICE_TIE_TIE_LABEL_HIT_EVENT", nullptr,
                                                   json{{"LOCAL_COMMENT_ID", 32}, {"LOCAL_USRE_ID", 9}});
    driver.settle();
    EXPECT_EQ(detail->iToUserID, 0);

    // A reply to user 9 opens the editor with that user's placeholder. onSend posts the content as
    // given, with to_user_id and to_comment_id. A success reloads page 0 and clears iToUserID.
    hitComment(32, 9, "用户9");
    auto editor = std::dynamic_pointer_cast<VidOraCommentEditViewController>(driver.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->placeHolderString, "回复:用户9");
    service.reply("add_article_comment", test::FakeReply::json(R"({"status":true,"result":true})"));
    detail->onSend("a&b=c \"引号\" <b>");
    waitForAction("add_article_comment");
    EXPECT_EQ(requestsFor("add_article_comment")[0].value(),
              (json{{"article_id", 502}, {"content", "a&b=c \"引号\" <b>"}, {"to_user_id", 9}, {"to_comment_id", 32}}));
    driver.waitFor([&] { return driver.hudText() == "评论成功"; });
    waitForAction("show_article_detail", 2);
    EXPECT_EQ(detailRequest(1)["page"], 0);
    EXPECT_EQ(detail->iToUserID, 0);
}

TEST_F(PostDetailScreenTest, AQuotedCommentAnswersLikeItsText) {
    posts_test::signIn(40);
    openDetail();
    VidOraXiangQingUITapGestureRecognizer own;
    // A tap on a comment's middle view follows the same rules as a tap on its text, and sets
    // iToCommentID.
    own.setIndexPath(ui::IndexPath::forRow(0, 1));  // comment 31 by user 40
    detail->tapCellMiddleView(own);
    driver.settle();
    EXPECT_EQ(driver.hudText(), "不能回复自己哦！");
    driver.advance(2.0);
    VidOraXiangQingUITapGestureRecognizer other;
    other.setIndexPath(ui::IndexPath::forRow(1, 1));  // comment 32 by user 9
    detail->tapCellMiddleView(other);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto editor = std::dynamic_pointer_cast<VidOraCommentEditViewController>(driver.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->placeHolderString, "回复:用户9");
    EXPECT_EQ(detail->iToCommentID, 32);
}

TEST_F(PostDetailScreenTest, TheMoreButtonWaitsForThePost) {
    posts_test::signIn(9);
    // The page fails, so there is no post, and the menu stays hidden even for a signed-in user.
    service.reply("show_article_detail", test::FakeReply::text("down", "text/plain", 502));
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    detail = std::make_shared<VidOraXiangQingViewController>();
    detail->setIArticle_id(502);
    driver.navigation()->pushViewController(detail, true);
    driver.advance(ui::ViewController::kPushDuration);
    waitForAction("show_article_detail");
    driver.tap(*detail->moreButton());
    driver.settle();
    EXPECT_TRUE(detail->vcMore->view()->isHidden());
}

TEST_F(PostDetailScreenTest, TheCommentButtonAndAFailedSend) {
    openDetail();
    driver.tap(*postRow()->commentTopicBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    // Signed out, the comment button pushes sbLoginRegisterVC.
    EXPECT_EQ(driver.stackTitles().back(), "sbLoginRegisterVC");
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    posts_test::signIn(9);
    detail->iToUserID = 40;  // an earlier reply target
    driver.tap(*postRow()->commentTopicBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto editor = std::dynamic_pointer_cast<VidOraCommentEditViewController>(driver.topScreen());
    ASSERT_TRUE(editor);
    // A comment made from the post row is not a reply. Despite the stale iToUserID 40, the
    // placeholder is "输入评论" and to_user_id is 0.
    EXPECT_EQ(editor->placeHolderString, "输入评论");
    service.reply("add_article_comment", test::FakeReply::json(R"({"status":false,"result":false,"error":{"code":1}})"));
    detail->onSend("第一条");
    waitForAction("add_article_comment");
    EXPECT_EQ(requestsFor("add_article_comment")[0].value()["to_user_id"], 0);
    driver.waitFor([&] { return driver.hudText() == "评论失败"; });
    // A failed send shows "评论失败" and does not reload the page.
    EXPECT_EQ(requestsFor("show_article_detail").size(), 1u);
}

TEST_F(PostDetailScreenTest, ACommentLikeCountsOnceAndStays) {
    openDetail();
    ASSERT_TRUE(commentRow(0));
    driver.tap(*commentRow(0)->btnPrize);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    posts_test::signIn(9);
    // The service refuses the like. The record is unchanged at the tap and only after 0.5 s shows
    // bIsLike and count + 1. The refusal leaves it liked.
    service.reply("add_comment_like", test::FakeReply::json(R"({"status":false,"result":false})"));
    auto record = detail->datSource->getData(ui::IndexPath::forRow(0, 1));
    const int64_t before = record->iCount;
    driver.tap(*commentRow(0)->btnPrize);
    EXPECT_FALSE(record->bIsLike);
    driver.advance(0.5);
    driver.settle();
    EXPECT_TRUE(record->bIsLike);
    EXPECT_EQ(record->iCount, before + 1);
    waitForAction("add_comment_like");
    driver.waitFor([&] { return driver.hudText() == "点赞异常"; });
    EXPECT_TRUE(record->bIsLike);
    driver.advance(2.0);
    // A second tap neither counts again nor sends a request; the single request names comment 31,
    // row 0's comment.
    driver.tap(*commentRow(0)->btnPrize);
    driver.advance(0.6);
    driver.settle();
    EXPECT_EQ(record->iCount, before + 1);
    EXPECT_EQ(requestsFor("add_comment_like").size(), 1u);
    EXPECT_EQ(requestsFor("add_comment_like")[0].value()["comment_id"], 31);
}

TEST_F(PostDetailScreenTest, ThePostRowsButtonFollowsAtOnce) {
    openDetail();
    driver.tap(*postRow()->moreBtn2);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    posts_test::signIn(9);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    driver.tap(*postRow()->moreBtn2);
    waitForAction("add_friend");
    driver.waitFor([&] { return detail->selectedArticle->is_friend == 1; });
    EXPECT_TRUE(driver.alerts().empty());
    // Following sends add "1" and needs no confirming alert. is_friend becomes 1 and the visible
    // title becomes "已关注".
    EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], "1");
    driver.settle();
    EXPECT_EQ(postRow()->moreBtn->currentTitle(), "已关注");
    driver.advance(1.0);
    driver.tap(*postRow()->moreBtn2);
    waitForAction("add_friend", 2);
    driver.waitFor([&] { return detail->selectedArticle->is_friend == 0; });
    // A second tap unfollows with add "0", and the title returns to "关注".
    EXPECT_EQ(requestsFor("add_friend")[1].value()["add"], "0");
    driver.settle();
    EXPECT_EQ(postRow()->moreBtn->currentTitle(), "关注");
}

TEST_F(PostDetailScreenTest, TheWholeVisibleFollowButtonFollows) {
    posts_test::signIn(9);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    openDetail();
    auto* row = postRow();
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->moreBtn->isHidden());
    ASSERT_EQ(row->moreBtn->currentTitle(), "关注");
    const gfx::Rect shown = row->moreBtn->convertRectToView(row->moreBtn->bounds(), nullptr);
    // moreBtn2 must cover exactly the on-screen rect of moreBtn. On the 375-point screen, its
    // right edge is at 345.
    EXPECT_EQ(shown, row->moreBtn2->convertRectToView(row->moreBtn2->bounds(), nullptr));
    EXPECT_EQ(shown.maxX(), 375 - 15 - 15) << "as far from the card's right edge as the portrait from its left";
    // Its corners and its middle: every tap on what reads "关注" / "已关注" follows or unfollows.
    const gfx::Point points[] = {{shown.minX() + 1, shown.minY() + 1}, {shown.maxX() - 1, shown.minY() + 1},
                                 {shown.maxX() - 1, shown.maxY() - 1}, {shown.minX() + 1, shown.maxY() - 1},
                                 {shown.midX(), shown.midY()}};
    size_t sent = 0;
    // Each tap at one of the five points flips is_friend and sends the opposite add value.
    for (const auto& point : points) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        const int64_t before = detail->selectedArticle->is_friend;
        driver.tapAt(point);
        waitForAction("add_friend", ++sent);
        driver.waitFor([&] { return detail->selectedArticle->is_friend != before; });
        EXPECT_EQ(requestsFor("add_friend").back().value()["add"], before ? "0" : "1");
        driver.advance(1.0);
        driver.settle();
    }
}

// WCAG contrast of two colours (1 = none, 21 = black on white).
double contrastOf(const gfx::Color& a, const gfx::Color& b) {
    // Converts an sRGB channel to linear light: linear below 0.04045, a 2.4 power curve above.
    // Luminance weights the channels, and the ratio is (lighter + 0.05) / (darker + 0.05).
    // Example: white 1.0 against black 0 gives 1.05 / 0.05 = 21.
    auto channel = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](const gfx::Color& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(PostDetailScreenTest, TheMoreButtonStandsOutOnTheBar) {
    openDetail();
    const auto& items = detail->navigationItem().rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    auto more = items[1]->customView();
    ASSERT_TRUE(more);
    const gfx::Image drawn = ui::renderView(driver.window(), 2, true);
    const gfx::Rect button = more->convertRectToView(more->bounds(), nullptr);
    // The bar's colour is sampled 30 points left of the button. The best contrast over a
    // half-point grid inside the button must exceed 3.
    const gfx::Color bar = drawn.colorAtPoint({button.minX() - 30, button.midY()});
    double best = 1;
    for (double y = button.minY(); y < button.maxY(); y += 0.5) {
        for (double x = button.minX(); x < button.maxX(); x += 0.5) best = std::max(best, contrastOf(drawn.colorAtPoint({x, y}), bar));
    }
    EXPECT_GT(best, 3.0) << "the dots read on the bar";
}

TEST_F(PostDetailScreenTest, NothingRemovesThePostRow) {
    openDetail();
    std::shared_ptr<ThemeDetailCellDelegate> host = detail;
    // Called through the delegate interface, deleteArticleFromView must leave the only post row in
    // place.
    host->deleteArticleFromView();
    driver.settle();
    EXPECT_EQ(detail->datSource->arrayArticle.size(), 1u);
    EXPECT_EQ(detail->tabView->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(postRow());
}

TEST_F(PostDetailScreenTest, MenuReportAndBlackListKeepThePost) {
    posts_test::signIn(9);
    service.reply("add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    service.reply("add_user_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    service.reply("del_user_blacklist", test::FakeReply::json(R"({"status":true,"result":1})"));
    openDetail(detailPage(7));
    detail->viewWillAppear(false);
    driver.clearNotifications();
    detail->btnEventSetting();
    // Row 3 reports the post through add_article_blacklist. It shows "感谢您的帮助" without an alert,
    // keeps the post, and posts a notification whose NOTICE_FROM is TUI_JIAN_REFRESH_NOTICE.
    detail->vcMore->blkFun(3);
    waitForAction("add_article_blacklist");
    driver.waitFor([&] { return driver.hudText() == "感谢您的帮助"; });
    EXPECT_TRUE(driver.alerts().empty());
    driver.advance(0.5);
    EXPECT_EQ(detail->datSource->arrayArticle.size(), 1u);
    EXPECT_EQ(driver.notifications().back().userInfo()["NOTICE_FROM"], "TUI_JIAN_REFRESH_NOTICE");
    driver.advance(1.0);

    detail->btnEventSetting();
    // Row 4 black-lists the author through add_user_blacklist. This sets is_in_blacklist and makes
    // the menu offer "移除黑名单".
    detail->vcMore->blkFun(4);
    waitForAction("add_user_blacklist");
    driver.waitFor([&] { return detail->selectedArticle->is_in_blacklist == 1; });
    driver.settle();
    EXPECT_EQ(detail->datSource->arrayArticle.size(), 1u);
    detail->btnEventSetting();
    driver.settle();
    EXPECT_TRUE(driver.findText("移除黑名单"));
    // The test calls it a second time to close the menu before tapping the post row.
    detail->btnEventSetting();
    driver.advance(1.0);
    // While the author is black-listed, the post row's button sends del_user_blacklist. It shows
    // "移除成功" and clears is_in_blacklist.
    driver.tap(*postRow()->moreBtn2);
    waitForAction("del_user_blacklist");
    driver.waitFor([&] { return driver.hudText() == "移除成功"; });
    EXPECT_EQ(detail->selectedArticle->is_in_blacklist, 0);
}

}  // namespace
