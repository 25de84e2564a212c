// The theme page's post actions: like rows, delete, report, follow, comments, album, share.
#include "ThemesTestSupport.h"

#include "kit/AttachIdButton.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "posts/VidOraListCells.h"

namespace themes_test {
namespace {

// Fixture for the post actions. Each action method takes an AttachIdButton and reads its anyId, so
// the helper below builds one per call.
class ThemeActionsTest : public ThemePageTest {
protected:
    // Builds a button carrying the id the action reads. Most tests pass a section index (0, 1, 2);
    // the likers test passes a post id (802). The button is owned by buttons_, so the returned
    // reference stays valid for the whole test even after later calls, because the vector only
    // holds shared pointers.
    AttachIdButton& button(int64_t id) {
        buttons_.push_back(std::make_shared<AttachIdButton>());
        buttons_.back()->anyId = id;
        return *buttons_.back();
    }
    // Keeps every button made in this test alive. The page may hold on to the sender after the
    // call returns.
    std::vector<std::shared_ptr<AttachIdButton>> buttons_;
    // The table's rows of a section agree with the post.
    void expectConsistent(long section) {
        // The table must show exactly as many rows as the page's own rule computes for the post in
        // that section. A like or unlike that changes the post without reloading the table fails
        // here.
        EXPECT_EQ(page->mainTableView->numberOfRowsInSection(section), ZpThemeDetailNewVC::rowCountFor(post(section)));
    }
};

// Each row sets up one post (801 by 10002), then taps like or unlike once. The description adds a
// row: liking with no likes gives 4 rows and buttonRow 2 without one, and 5 and 3 with "d". The
// last case starts liked with no likers while the service answers 2. This shows like_count follows
// the reply while the rows follow the likers list.
TEST_F(ThemeActionsTest, LikeAndUnlikeChangeTheRowsOfThePost) {
    struct Case {
        const char* name;
        const char* desc;
        int startLikes;
        bool liked;
        int replyCount;
        long rowsAfter;
        int64_t buttonRow;
    };
    const Case cases[] = {
        {"like, no likes, no description", "", 0, false, 1, 4, 2},
        {"like, no likes, description", "d", 0, false, 1, 5, 3},
        {"like with 4 likes", "", 4, false, 5, 4, 3},
        {"unlike the only like, description", "d", 1, true, 0, 4, 4},
        {"unlike, more left", "", 3, true, 2, 4, 3},
        {"service count against the rows", "", 0, true, 2, 4, 2},
    };
    // The signed-in id is the one the like must put at the front of the likers and the one placed
    // first among existing likers when the post starts liked.
    signIn(10001);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json likers = json::array();
        // Builds startLikes likers. When the post starts liked, the first one is the signed-in
        // user; the others are 20000+i. For example, 3 likes, liked, gives 10001, 20001, 20002.
        for (int i = 0; i < c.startLikes; ++i) likers.push_back(json{{"user_id", i == 0 && c.liked ? 10001 : 20000 + i}});
        service.reply("show_singlepic2_theme", ok(themeRecord(json::array({themePost(801, 10002, c.desc, c.startLikes, c.liked, likers)}))));
        // Only the request the toggle will send gets a reply. Its value is the new like count the
        // page must adopt, checked below.
        service.reply(c.liked ? "remove_like" : "add_like", ok(c.replyCount));
        open();
        auto& b = button(0);
        page->addLikeEvent(b);
        // The toggle is done once isLiked has flipped. settle then lets the table reload before
        // rows are counted.
        driver.waitFor([&] { return post(0).isLiked != c.liked; });
        driver.settle();
        EXPECT_EQ(post(0).like_count, c.replyCount);
        expectConsistent(0);
        EXPECT_EQ(page->mainTableView->numberOfRowsInSection(0), c.rowsAfter);
        EXPECT_EQ(page->buttonRow, c.buttonRow);
        // No post may stay selected after the action.
        EXPECT_FALSE(page->selectedVidOraInfo);
        // Only a like adds the signed-in user to the likers. The bar cell is the post's last row,
        // so its index is rowsAfter - 1, and it shows the count from the reply.
        if (!c.liked) {
            EXPECT_EQ(post(0).listLikeUser->front()->like_user_id, 10001);
            auto bar = std::dynamic_pointer_cast<VidOraListFunCell>(
                page->cellForRowAtIndexPath(*page->mainTableView, ui::IndexPath::forRow(c.rowsAfter - 1, 0)));
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->likeCount->text(), std::to_string(c.replyCount));
        }
        // The post id goes out as decimal text under article_id.
        EXPECT_EQ(requestsFor(c.liked ? "remove_like" : "add_like").back().value(), json::parse(R"({"article_id":"801"})"));
        // Pops and drops the page so the next case opens a fresh one with its own replies.
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        page.reset();
    }
}

// Signed out, a like (first turn) and a comment (second turn) each push the login screen instead
// of acting. Neither sends add_like.
TEST_F(ThemeActionsTest, LikeAndCommentSignedOutPushTheLogin) {
    open();
    for (int i = 0; i < 2; ++i) {
        auto& b = button(0);
        if (i == 0) page->addLikeEvent(b);
        else page->commentEvent(b);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_EQ(driver.stackTitles().back(), "sbLoginRegisterVC");
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
    }
    EXPECT_TRUE(requestsFor("add_like").empty());
}

// Post 801 belongs to the signed-in user 10001 and gets the delete item. Post 802 belongs to 10003
// and gets the two report items. Titles are compared sorted, so the sheet's order is free.
TEST_F(ThemeActionsTest, MoreMenuOffersDeleteOnOwnPostsAndReportOnOthers) {
    service.reply("show_singlepic2_theme", ok(themeRecord(json::array({themePost(801, 10001, "", 0), themePost(802, 10003, "", 0)}))));
    signIn(10001);
    open();
    struct Case {
        int64_t section;
        std::vector<std::string> titles;
    };
    for (const Case& c : {Case{0, {"保存到相册", "删除", "取消"}}, Case{1, {"保存到相册", "举报该作品", "举报该用户", "取消"}}}) {
        auto& b = button(c.section);
        page->moreSelectEvent(b);
        driver.settle();
        ASSERT_FALSE(driver.sheets().empty());
        std::vector<std::string> titles;
        auto sheet = driver.sheets().back();
        for (long i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        std::sort(titles.begin(), titles.end());
        auto expected = c.titles;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected);
        // Closes the sheet and lets its dismissal finish before the next sheet is opened.
        driver.tapSheetButton("取消");
        driver.advance(0.5);
    }
}

// The notice comes first and the post stays until 0.2 s later. Then it is removed only when the
// service answered true; a false answer shows the failure text and keeps both posts.
TEST_F(ThemeActionsTest, DeleteRemovesThePostOnlyWhenTheServiceAgrees) {
    struct Case {
        bool agreed;
        const char* text;
    };
    signIn(10001);
    for (const Case& c : {Case{true, "已删除"}, Case{false, "删除失败"}}) {
        SCOPED_TRACE(c.text);
        service.reply("show_singlepic2_theme", ok(themeRecord(json::array({themePost(801, 10001, "", 0), themePost(802, 10003, "", 0)}))));
        service.reply("drop_my_singlepic2", ok(c.agreed));
        open();
        auto& b = button(0);
        page->moreSelectEvent(b);
        driver.settle();
        driver.tapSheetButton("删除");
        driver.advance(0.5);
        driver.tapAlertButton("是的");
        // At the moment the notice shows, both posts are still there (next line). Removal is
        // delayed after the notice.
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(page->arrayAllVidOra.size(), 2u);
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(page->arrayAllVidOra.size(), c.agreed ? 1u : 2u);
        EXPECT_EQ(page->mainTableView->numberOfSections(), c.agreed ? 1 : 2);
        // After a removal, post 802 moves up to section 0. Otherwise 801 stays there.
        EXPECT_EQ(post(0).vidOra_id, c.agreed ? 802 : 801);
        // Matches 801 in the dumped value, so the id passes whether it is sent as a number or as
        // text.
        EXPECT_EQ(requestsFor("drop_my_singlepic2").back().value().value("article_id", json()).dump().find("801") != std::string::npos, true);
        driver.advance(1.0);
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        page.reset();
    }
}

// Not signed in here. Reporting the post sends its author and article_id 801; reporting the user
// sends the same author with article_id 0. Both are confirmed in an alert and end with the thanks
// notice.
TEST_F(ThemeActionsTest, ReportThePostOrItsAuthor) {
    service.reply("report_user", ok(true));
    open();
    struct Case {
        const char* item;
        json value;
    };
    for (const Case& c : {Case{"举报该作品", json{{"user_id", 10002}, {"article_id", 801}}}, Case{"举报该用户", json{{"user_id", 10002}, {"article_id", 0}}}}) {
        SCOPED_TRACE(c.item);
        // The count before the tap lets the wait below expect exactly one new report request per
        // case.
        const size_t before = requestsFor("report_user").size();
        auto& b = button(0);
        page->moreSelectEvent(b);
        driver.settle();
        driver.tapSheetButton(c.item);
        driver.advance(0.5);
        driver.tapAlertButton("是的");
        waitForAction("report_user", before + 1);
        driver.waitFor([&] { return driver.hudText() == "感谢您的帮助"; });
        const auto sent = requestsFor("report_user").back().value();
        // user_id may arrive as text or as a number. Both are turned into decimal text and
        // compared with "10002".
        EXPECT_EQ(std::to_string(sent.value("user_id", json()).is_string() ? std::stoll(sent["user_id"].get<std::string>()) : sent.value("user_id", int64_t{0})), "10002");
        const auto article = sent.value("article_id", json());
        // article_id is read the same way: text goes through stoll, numbers are taken as they are.
        const int64_t articleId = article.is_string() ? std::stoll(article.get<std::string>()) : article.get<int64_t>();
        EXPECT_EQ(articleId, c.value["article_id"].get<int64_t>());
        driver.advance(1.0);
    }
}

// The button points at section 2 (post 803 by 10002). Following marks every post by that author
// (sections 0, 2 and 3), not only the tapped one; 802 by 10003 stays unmarked.
TEST_F(ThemeActionsTest, FollowMarksEveryPostOfTheAuthor) {
    service.reply("show_singlepic2_theme",
                  ok(themeRecord(json::array({themePost(801, 10002, "", 0), themePost(802, 10003, "", 0), themePost(803, 10002, "", 0),
                                              themePost(804, 10002, "", 0)}))));
    service.reply("add_friend", ok(true));
    signIn(10001);
    open();
    auto& b = button(2);
    page->friendshipEvent(b);
    driver.waitFor([&] { return driver.hudText() == "感谢关注"; });
    EXPECT_TRUE(post(0).is_m_friend);
    EXPECT_FALSE(post(1).is_m_friend);
    EXPECT_TRUE(post(2).is_m_friend);
    EXPECT_TRUE(post(3).is_m_friend);
    const auto sent = requestsFor("add_friend").back().value();
    // Both fields go out as text, with add set to "1".
    EXPECT_EQ(sent, json::parse(R"({"user_id":"10002","add":"1"})"));
    // Row 0 of section 0 is the author cell. Its button must show the followed title after the
    // change.
    auto cell = std::dynamic_pointer_cast<VidOraListAuthorCell>(page->mainTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->friendshipBtn->titleForState(ui::ControlStateNormal), "已关注");
}

// The comment button of section 1 pushes the detail for post 802 with the keyboard shown and this
// page as the count receiver. A count handed back changes only that post: section 1 reads 4 while
// section 0 keeps 3. After the pop, section 1 has 4 rows.
TEST_F(ThemeActionsTest, CommentCountFromTheDetailLandsOnThePostItCameFrom) {
    signIn(10001);
    open();
    auto& b = button(1);
    page->commentEvent(b);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    ASSERT_FALSE(made.empty());
    auto detail = made.back();
    EXPECT_EQ(detail->title(), "sbZpVidOraDetailNew");
    EXPECT_EQ(detail->integer("vidOra_id"), 802);
    EXPECT_TRUE(std::any_cast<bool>(detail->inputs.at("showKeyBoard")));
    // The delegate input is stored as a shared pointer to the delegate type. It is cast down to
    // the receiver the page hands over.
    auto receiver = std::dynamic_pointer_cast<ZpVidOraDetailNewVCCountReceiver>(
        std::any_cast<std::shared_ptr<ZpVidOraDetailNewVCDelegate>>(detail->inputs.at("delegate")));
    ASSERT_TRUE(receiver);
    receiver->passValueChangeCount(7);
    EXPECT_EQ(post(1).comment_count, 4);
    EXPECT_EQ(post(0).comment_count, 3);
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(page->mainTableView->numberOfRowsInSection(1), 4);
}

// Serves a 4x4 red PNG and points the post's thumbnail at it, so saving has a real picture to
// fetch. The second case makes the photo library write fail.
TEST_F(ThemeActionsTest, SavesThePictureOrSaysItFailed) {
    const auto png = gfx::Image::filled(4, 4, gfx::Color::red()).pngData();
    service.replyAt("/pics/p.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    auto withPicture = themePost(801, 10002, "", 0);
    withPicture["thumb_image"] = service.url("/pics/p.png");
    service.reply("show_singlepic2_theme", ok(themeRecord(json::array({withPicture}))));
    open();
    struct Case {
        bool fails;
        const char* text;
    };
    for (const Case& c : {Case{false, "已保存到系统相册"}, Case{true, "保存失败"}}) {
        SCOPED_TRACE(c.text);
        // Only the failing case forces the write error. It is cleared at the end of each turn so
        // later tests write normally.
        if (c.fails) media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "full"});
        auto& b = button(0);
        page->moreSelectEvent(b);
        driver.settle();
        driver.tapSheetButton("保存到相册");
        driver.advance(0.5);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // The notice must be gone 1.5 s after it appeared.
        driver.advance(1.5);
        driver.settle();
        EXPECT_EQ(driver.hudText(), "");
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
    }
}

// With the post's title key the share title is a single space; with the key erased it is empty.
// The link and the WeChat message type are the same either way.
TEST_F(ThemeActionsTest, SharePayloads) {
    struct Case {
        bool themeTitle;
        const char* title;
    };
    for (const Case& c : {Case{true, " "}, Case{false, ""}}) {
        SCOPED_TRACE(c.themeTitle);
        auto p = themePost(801, 10002, "", 0);
        if (!c.themeTitle) p.erase("title");
        service.reply("show_singlepic2_theme", ok(themeRecord(json::array({p}))));
        open();
        auto& b = button(0);
        page->shareEvent(b);
        driver.settle();
        auto& data = sharing->data();
        // The link is the service base URL without its last character, followed by the forward
        // page for post 801, whose path starts with a separator.
        const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) + "/webApp/forward.html?id=801";
        EXPECT_EQ(data.wechatMessageType(), 2);
        // The two WeChat targets and Qzone all carry the same title and link. Sina instead carries
        // the link inside its text, checked below.
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
            EXPECT_EQ(data.content(platform).title, c.title);
            EXPECT_EQ(data.content(platform).url, link);
        }
        EXPECT_EQ(data.content(ext::kShareWechatSession).text,
                  "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
        EXPECT_EQ(data.content(ext::kShareSina).text, "#你的照片会说话#@Zingbo漫画 分享了一张很赞的照片! " + link);
        // Cancels the share sheet, then pops and drops the page so the second case starts clean.
        sharing->cancel();
        driver.settle();
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        page.reset();
    }
}

// Here the button's anyId is a post id, not a section. The likers screen gets vidOra_id 802, and
// the user centre gets the id passed straight in.
TEST_F(ThemeActionsTest, LikersAndUserCentresOpenByRegistry) {
    open();
    page->showLikeUserPage(button(802));
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back()->title(), "allVidOraLikedUserVC");
    EXPECT_EQ(made.back()->integer("vidOra_id"), 802);
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    page->showUserCenter(10004);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(made.back()->title(), "otherUserCenterVC");
    EXPECT_EQ(made.back()->integer("user_id"), 10004);
}

}  // namespace
}  // namespace themes_test
