/*
 * Tests for the first-generation post rows (the ZPSubLayer cells) and for the ZPVidOraDetailVC
 * detail screen. The legacyComment, legacyPost and legacyReply helpers build records and canned
 * replies with fixed ids, so expected values can be derived from them. Row tests configure cells
 * directly and inspect subviews, texts, colours or rendered pixels. FirstDetailTest opens the
 * detail through EarlierFeed's segue, with FakeService answering "show_article", then waits for
 * the comments. Its controlRow helper scrolls row by row until the control row is on screen.
 */
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/ext/StandInSharing.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "posts/ZPSubLayerCells.h"
#include "platform/net/HttpClient.h"
#include "posts/ZPVidOraDetailVC.h"

namespace {

using posts_test::StandIn;

// The author id is id + 1000 and the author is "作者" followed by the id; for example, id 2 gives
// 1002 and "作者2", which CommentPrefixes expects. A toId of 0 with an empty toName marks a comment
// that is not a reply.
std::shared_ptr<Comment_list> legacyComment(int64_t id, const std::string& nick, const std::string& content, int64_t toId = 0,
                                            const std::string& toName = "") {
    auto c = std::make_shared<Comment_list>();
    c->comment_id = LegacyValue(id);
    c->author_id = LegacyValue(id + 1000);
    c->nickname = LegacyValue(nick);
    c->author = LegacyValue("作者" + std::to_string(id));
    c->content = LegacyValue(content);
    c->to_id = LegacyValue(toId);
    c->to_user_name = LegacyValue(toName);
    return c;
}

// The post id is 2051 and the author is 10002. comment_count is always 12 whatever `comments` is,
// which is why the expand button reads 12. Both lists are emplaced even when empty, so they are
// present with no entries. Liker ids run 20000, 20001, and so on.
std::shared_ptr<Result> legacyPost(size_t likers, int64_t likeCount, const std::string& description = "", size_t comments = 0) {
    auto post = std::make_shared<Result>();
    post->xx_id = LegacyValue(int64_t{2051});
    post->author_user_id = LegacyValue(int64_t{10002});
    post->author = LegacyValue("漫画小新");
    post->title = LegacyValue("每日一画");
    post->xx_description = LegacyValue(description);
    post->like_count = LegacyValue(likeCount);
    post->comment_count = LegacyValue(int64_t{12});
    post->liked_user.emplace();
    for (size_t i = 0; i < likers; ++i) {
        auto liker = std::make_shared<Liked_user>();
        liker->user_id = LegacyValue(static_cast<int64_t>(20000 + i));
        liker->avatar_path = LegacyValue("upload/avatar/1.jpg");
        post->liked_user->push_back(liker);
    }
    post->comment_list.emplace();
    for (size_t i = 0; i < comments; ++i) post->comment_list->push_back(legacyComment(static_cast<int64_t>(i), "评", "好"));
    return post;
}

// ---- rows

TEST(SubLayerRowsTest, LikersRowBySlots) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    // Each liker picture takes a 36-pt slot after a 12-pt margin, so the label sits at 12 + 36 ×
    // pictures. A width of 320 gives 6 slots, so 7 likers still show 6 pictures with the label at
    // 228. The label text comes from like_count rather than from the number of likers: 6 of 6
    // drops the count, 7 shows "等7人赞过" and 1 shows "1人赞过". Narrow widths show no pictures and
    // leave the label at 12.
    struct Case {
        double width;
        size_t likers;
        int64_t likeCount;
        size_t pictures;
        const char* text;
        double labelX;
    } cases[] = {{320, 6, 6, 6, "赞过", 12 + 36 * 6},
                 {320, 7, 7, 6, "等7人赞过", 12 + 36 * 6},
                 {320, 7, 1, 6, "1人赞过", 12 + 36 * 6},
                 {100, 2, 2, 0, "等2人赞过", 12},
                 {50, 2, 2, 0, "等2人赞过", 12}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto cell = std::make_shared<ZPSubLayerLikedCell>();
        cell->setFrame({0, 0, c.width, 45});
        cell->layoutIfNeeded();
        // Configuration reads the content view's width, so the content view is sized to the case's
        // width after layout and before cellConfigurationWithResult.
        cell->contentView()->setFrame({0, 0, c.width, 45});
        cell->cellConfigurationWithResult(*legacyPost(c.likers, c.likeCount));
        size_t pictures = 0;
        std::shared_ptr<ui::Label> label;
        // Image subviews are counted as liker pictures, and the last label found is the one
        // checked.
        for (auto& sub : cell->contentView()->subviews()) {
            if (std::dynamic_pointer_cast<ui::ImageView>(sub)) ++pictures;
            if (auto l = std::dynamic_pointer_cast<ui::Label>(sub)) label = l;
        }
        EXPECT_EQ(pictures, c.pictures);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->frame().x(), c.labelX);
    }
    EXPECT_EQ(ZPSubLayerLikedCell::slotCount(320), 6);
    EXPECT_EQ(ZPSubLayerLikedCell::slotCount(50), 0) << "never negative";
}

TEST(SubLayerRowsTest, ALikerTapOpensTheCentreThroughAWeakHost) {
    // Registering the StandIn screens makes the pushed centre screen expose the inputs it was
    // opened with.
    posts_test::registerStandIns();
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto host = std::make_shared<ui::ViewController>();
    host->setTitle("宿主");
    d.showInNavigation(host);
    d.settle();
    auto cell = std::make_shared<ZPSubLayerLikedCell>();
    cell->contentView()->setFrame({0, 0, 320, 45});
    // The host is handed over before configuration, and the final check shows the cell still
    // reports it as superVC.
    cell->setSuperViewController(host);
    cell->cellConfigurationWithResult(*legacyPost(2, 2));
    host->view()->addSubview(cell);
    // The cell is placed inside the host's view at y 100 so the driver's tap lands on a visible
    // picture.
    cell->setFrame({0, 100, 320, 45});
    d.settle();
    std::shared_ptr<ui::ImageView> first;
    // The first image subview belongs to the first liker, whose user id is 20000.
    for (auto& sub : cell->contentView()->subviews()) {
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub); image && !first) first = image;
    }
    ASSERT_TRUE(first);
    d.tap(*first);
    // The push animation has to finish before the navigation's top controller is the new screen.
    d.advance(ui::ViewController::kPushDuration);
    d.settle();
    auto centre = std::dynamic_pointer_cast<StandIn>(d.navigation()->topViewController());
    ASSERT_TRUE(centre);
    int64_t shown = 0;
    ui::anyValue(centre->inputs["user_id"], shown);
    EXPECT_EQ(shown, 20000);
    EXPECT_TRUE(centre->hidesBottomBarWhenPushed());
    EXPECT_EQ(cell->superVC(), host) << "held, not owned";
}

TEST(SubLayerRowsTest, CommentPrefixes) {
    Result post;
    post.comment_list.emplace();
    // The newline in the content is dropped in the prefixed text: "好\n胖" shows as "好胖".
    post.comment_list->push_back(legacyComment(1, "阿狸", "好\n胖"));
    // This comment has an empty nickname and replies to user 5 named "阿狸", so its text falls back
    // to the author name plus the reply target.
    post.comment_list->push_back(legacyComment(2, "", "对", 5, "阿狸"));
    EXPECT_EQ(ZPSubLayerCommentCell::commentList(*(*post.comment_list)[0]).text(), "阿狸 : 好胖");
    EXPECT_EQ(ZPSubLayerCommentCell::commentList(*(*post.comment_list)[1]).text(), "作者2 回复 阿狸 : 对")
        << "the author when the nickname is empty";
    // For index 1 of the post's list, the measured form leaves out the reply target.
    EXPECT_EQ(ZPSubLayerCommentCell::contentOfCommentWithResult(post, 1), "作者2 : 对") << "hosts measure the short form";
    const auto text = ZPSubLayerCommentCell::commentList(*(*post.comment_list)[0]);
    // Index 0 lies in the nickname and index 6 is "胖" in "阿狸 : 好胖", so the name and the content
    // get different greys.
    EXPECT_EQ(text.colorAt(0), gfx::Color::fromRGB255(64, 64, 64));
    EXPECT_EQ(text.colorAt(6), gfx::Color::fromRGB255(128, 128, 128));
    EXPECT_EQ(ZPDetailCommentCell::commentText(*(*post.comment_list)[1]), "回复 阿狸: 对");
}

TEST(SubLayerRowsTest, AllCommentsButtonFromFiveComments) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    ZPSubLayerLinkingCell cell;
    // Five listed comments show the button, and its title uses comment_count (12), not the list
    // size. Four comments hide it.
    cell.cellConfigurationWithResult(*legacyPost(0, 0, "", 5));
    EXPECT_FALSE(cell.moreBtn->isHidden());
    EXPECT_EQ(cell.moreBtn->titleForState(ui::ControlStateNormal), "点击展开全部12条评论");
    cell.cellConfigurationWithResult(*legacyPost(0, 0, "", 4));
    EXPECT_TRUE(cell.moreBtn->isHidden());
}

TEST(SubLayerRowsTest, KindSetsTheTimeTextAndColour) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    ZPSubLayerEliteMainCell cell;
    auto post = legacyPost(0, 0);
    // The cases run in order: kind 4 comes after kind 1 and keeps its text and colour, so
    // reordering them would change what kind 4 is expected to show.
    struct Case {
        int64_t kind;
        const char* text;
        gfx::Color color;
    } cases[] = {{2, "最热", gfx::Color::fromRGB255(230, 85, 5)},
                 {1, "推荐", gfx::Color::fromRGB255(255, 62, 55)},
                 {4, "推荐", gfx::Color::fromRGB255(255, 62, 55)}};  // 4 keeps what was shown
    for (auto& c : cases) {
        post->kind = LegacyValue(c.kind);
        cell.cellConfigurationWithResult(*post);
        EXPECT_EQ(cell.datetimeDisp->text(), c.text) << c.kind;
        EXPECT_EQ(cell.datetimeDisp->textColor(), c.color) << c.kind;
    }
    // Whatever the kind, the time label ends hidden and the recommendation label visible.
    EXPECT_TRUE(cell.datetimeDisp->isHidden());
    EXPECT_FALSE(cell.recommandDisp->isHidden());
    // An empty title puts the "#---" placeholder in the header and hides the topic button.
    post->title = LegacyValue("");
    cell.cellConfigurationWithResult(*post);
    EXPECT_EQ(cell.topicDispHeader->text(), "#---");
    EXPECT_TRUE(cell.goTopicDetailBtn->isHidden());
}

TEST(SubLayerRowsTest, ARecommendedPostShowsItsStar) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto row = std::make_shared<ZPSubLayerEliteMainCell>();
    auto& cell = *row;
    cell.setFrame({0, 0, 320, 52 + 320});
    // A white background gives the star's centre pixel a known backdrop to compare against.
    cell.contentView()->setBackgroundColor(gfx::Color::white());
    auto post = legacyPost(0, 0);
    // The middle of the star's 16-pt square, in the row: what is drawn there.
    auto middleOfStar = [&] {
        // Layout has to run before the star's frame is converted to row coordinates, or the sample
        // point would be stale.
        cell.layoutIfNeeded();
        const gfx::Rect star = cell.starIMG->convertRectToView(cell.starIMG->bounds(), &cell);
        return ui::renderView(cell, 2, true).colorAtPoint({star.midX(), star.midY()});
    };
    // The recommend flag is set before configuring, and configuration decides whether the star
    // shows.
    cell.setRecommand(true);
    cell.cellConfigurationWithResult(*post);
    EXPECT_FALSE(cell.starIMG->isHidden());
    ASSERT_FALSE(cell.starIMG->image().isNull());
    EXPECT_EQ(cell.starIMG->image().size(), gfx::Size(16, 16));
    const gfx::Color shown = middleOfStar();
    // A yellow pixel has a high red and a low blue. With no star, the sample falls on the white
    // row, where blue stays near 1.
    EXPECT_GT(shown.r - shown.b, 0.5f) << "a yellow star on the white row";
    cell.setRecommand(false);
    cell.cellConfigurationWithResult(*post);
    const gfx::Color none = middleOfStar();
    EXPECT_GT(none.b, 0.99f) << "no star: the white row";
}

// "来自 #topic" stands at the row's right edge as one phrase, however long the topic's name.
TEST(SubLayerRowsTest, TheTopicLineEndsAtTheRightMargin) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto row = std::make_shared<ZPSubLayerEliteMainCell>();
    auto& cell = *row;
    cell.setFrame({0, 0, 320, 52 + 320});
    cell.contentView()->setBackgroundColor(gfx::Color::white());
    auto post = legacyPost(0, 0);
    // Short names must end within 3 pt of the margin. The long name is cut, so its last visible
    // character may stop up to 12 pt short.
    struct Case {
        const char* name;
        double within;  // a cut name ends within a character of the margin
    } cases[] = {{"每日一画", 3}, {"猫", 3}, {"一个名字很长很长很长很长的话题", 12}};
    for (const auto& [name, within] : cases) {
        SCOPED_TRACE(name);
        post->title = LegacyValue(std::string(name));
        cell.cellConfigurationWithResult(*post);
        // Changing only the title does not lay the row out again on its own, so layout is forced
        // for each case.
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        // The rightmost dark pixel of the topic line (y 8 to 24): the end of its text.
        const gfx::Image drawn = ui::renderView(cell, 2, true);
        // The render is at scale 2, so pixel rows 16 to 47 cover points 8 to 24, and a pixel
        // column divided by 2.0 gives points. The text must end between 308 − within and 309 pt,
        // the 12-pt right margin on a 320-pt row.
        int right = -1;
        for (int y = 16; y < 48; ++y) {
            for (int x = 0; x < drawn.pixelWidth(); ++x) {
                // The low byte of an ARGB pixel is blue, and a blue below 128 on the white row
                // counts as dark text.
                if ((drawn.pixelARGB(x, y) & 0xFF) < 128 && x > right) right = x;
            }
        }
        EXPECT_LE(right / 2.0, 320 - 12 + 1) << "the text ends at the margin";
        EXPECT_GE(right / 2.0, 320 - 12 - within) << "the text ends at the margin";
        // "来自" right before the topic's "#".
        EXPECT_LE(cell.preTopicDisp->frame().maxX(), cell.topicDispHeader->frame().minX() + 0.01);
        EXPECT_LE(cell.topicDispHeader->frame().minX() - cell.preTopicDisp->frame().maxX(), 2);
        EXPECT_GE(cell.preTopicDisp->frame().minX(), 56 + 4) << "clear of the author's name";
    }
}

TEST(SubLayerRowsTest, DeleteButtonByUidAndSaveOnlyWithAPicture) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    ZPSubLayerControlCell control;
    auto post = legacyPost(0, 0);
    // With no "uid" the delete button is hidden. Uid 10002 matches the post's author, so it shows;
    // 10003 hides it again. The key is removed at the end so no other test sees it.
    Helper::removeUserDefaultObjectForkey("uid");
    control.cellConfigurationWithResult(*post);
    EXPECT_TRUE(control.deleteBtn->isHidden());
    Helper::setUserDefaultValue(10002, "uid");
    control.cellConfigurationWithResult(*post);
    EXPECT_FALSE(control.deleteBtn->isHidden());
    Helper::setUserDefaultValue(10003, "uid");
    control.cellConfigurationWithResult(*post);
    EXPECT_TRUE(control.deleteBtn->isHidden());
    Helper::removeUserDefaultObjectForkey("uid");

    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto cell = std::make_shared<ZPSubLayerEliteMainCell>();
    cell->setFrame({0, 0, 320, 384});
    screen->view()->addSubview(cell);
    d.settle();
    // With no image in mainIMG, downloadTouched shows no HUD.
    cell->downloadTouched();
    d.settle();
    EXPECT_EQ(d.hudText(), "") << "no picture, nothing saved";
    cell->mainIMG->setImage(gfx::Image::named("58.png"));
    cell->downloadTouched();
    // Once an image is set, the save reports through the HUD. The extra second lets the HUD go
    // away before the test ends.
    d.waitFor([&] { return d.hudText() == "已下载至相册"; });
    d.advance(1.0);
}

// ---- the first-generation detail

// An earlier feed screen that opens the detail by its segue.
class EarlierFeed : public ui::ViewController {
public:
    std::shared_ptr<Result> post;
    // The segue passes this post, which may be null, to the detail before the detail loads.
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any&) override {
        if (auto detail = std::dynamic_pointer_cast<ZPVidOraDetailVC>(segue.destinationViewController())) {
            detail->setCurrentVidOra(post);
        }
    }
    const char* typeName() const override { return "ZPVidOraVC"; }
};

// Comment ids are 900 + i and author ids 10100 + i, so comment row 2 is comment 902 by user 10102,
// as SendRules expects. The result id 2051 matches legacyPost.
nlohmann::json legacyReply(size_t comments) {
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < comments; ++i) {
        list.push_back({{"comment_id", 900 + i}, {"nickname", "评" + std::to_string(i)}, {"author", "作者"},
                        {"author_id", 10100 + i}, {"content", "第" + std::to_string(i) + "条"}, {"to_id", 0},
                        {"datetime", "2016-05-03 20:30:12"}, {"gender", 1}, {"avatar_path", "upload/avatar/1.jpg"}});
    }
    return {{"status", true}, {"result", {{"id", 2051}, {"description", "旧的帖子"}, {"comment_list", list}}}};
}

class FirstDetailTest : public posts_test::PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        posts_test::registerStandIns();
        // The driver sends this screen's requests to the fixture's fake service.
        driver.useService(service);
    }
    void TearDown() override {
        // The signed-in user and "uid" are cleared before the base TearDown drains the run loop.
        AppState::shared().myPersonLoginInfo.reset();
        Helper::removeUserDefaultObjectForkey("uid");
        PostsTest::TearDown();
    }
    // Signing in sets both the shared login record and the "uid" default, because the screen reads
    // both.
    void signIn(int64_t uid, int32_t avatar = 3) {
        auto login = std::make_shared<ZPPersonLoginInfo>();
        login->uid = static_cast<int32_t>(uid);
        login->avatar = avatar;
        login->avatar_path = "upload/avatar/own.jpg";
        AppState::shared().myPersonLoginInfo = login;
        Helper::setUserDefaultValue(uid, "uid");
    }
    // `listed`: comments in the reply when it lists more than the screen keeps.
    void open(std::shared_ptr<Result> post, size_t comments = 6, std::optional<size_t> listed = std::nullopt) {
        service.reply("show_article", test::FakeReply::json(legacyReply(listed.value_or(comments)).dump()));
        feed = std::make_shared<EarlierFeed>();
        feed->setTitle("旧首页");
        feed->post = post;
        driver.showInNavigation(feed);
        driver.settle();
        feed->performSegueWithIdentifier("segueToCommentDetail");
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        detail = std::dynamic_pointer_cast<ZPVidOraDetailVC>(driver.navigation()->topViewController());
        ASSERT_TRUE(detail);
        if (post) driver.waitFor([&] { return detail->dataArray.size() == comments; });
        driver.settle();
    }
    std::shared_ptr<ZPSubLayerControlCell> controlRow() {
        // Only on-screen rows return a cell, so each row is scrolled to the middle and settled
        // before asking. The result is nullptr if no row is a control row.
        for (long row = 0; row < detail->mainTable()->numberOfRowsInSection(0); ++row) {
            detail->mainTable()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Middle, false);
            driver.settle();
            if (auto c = std::dynamic_pointer_cast<ZPSubLayerControlCell>(
                    detail->mainTable()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))) {
                return c;
            }
        }
        return nullptr;
    }
    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<EarlierFeed> feed;
    std::shared_ptr<ZPVidOraDetailVC> detail;
};

TEST_F(FirstDetailTest, RowMaskAndHeights) {
    useFixedMetrics();
    // Row kinds come from the post's content mask: a bare post gives {0, 3}, a description adds 2
    // and likers add 4. A null post gives mask 0, and mask 0 gives no rows.
    struct Case {
        const char* name;
        std::shared_ptr<Result> post;
        std::vector<int> kinds;
    } cases[] = {{"bare", legacyPost(0, 0), {0, 3}},
                 {"description", legacyPost(0, 0, "一行"), {0, 2, 3}},
                 {"both", legacyPost(2, 2, "一行"), {0, 2, 3, 4}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZPVidOraDetailVC::kindOfRowsInSectionByMask(ZPVidOraDetailVC::maskOfPasteObjcetContentByResultData(c.post.get())),
                  c.kinds);
    }
    EXPECT_EQ(ZPVidOraDetailVC::maskOfPasteObjcetContentByResultData(nullptr), 0u);

    // The description row follows its line count, the comment row its own.
    open(legacyPost(2, 2, std::string(90, 'a')));
    const auto height = [&](long section, long row) {
        return detail->heightForRowAtIndexPath(*detail->mainTable(), ui::IndexPath::forRow(row, section));
    };
    EXPECT_EQ(detail->mainTable()->numberOfRowsInSection(0), 4);
    // The picture row is 320 + 64, and the description row is lineCount × 19.5 + 9; for example, 2
    // lines give 48. The control and liker rows are 45, and a one-line comment is 63.5. The fixed
    // metrics keep the line counts repeatable.
    EXPECT_EQ(height(0, 0), 320 + 64);
    EXPECT_EQ(height(0, 1), static_cast<double>(detail->lineCountForTheme(std::string(90, 'a'))) * 19.5 + 9);
    EXPECT_EQ(height(0, 2), 45);
    EXPECT_EQ(height(0, 3), 45);
    EXPECT_EQ(height(1, 0), 63.5) << "a one-line comment";
    EXPECT_EQ(ZPVidOraDetailVC::kindOfRowsInSectionByMask(0), std::vector<int>{});
}

TEST_F(FirstDetailTest, LoadsCommentsOnceAndNothingWithoutAPost) {
    open(legacyPost(0, 0));
    EXPECT_EQ(detail->title(), "贴贴详情");
    ASSERT_EQ(requestsFor("show_article").size(), 1u);
    // article_id is the post's xx_id, 2051.
    EXPECT_EQ(requestsFor("show_article")[0].value()["article_id"], 2051) << "the number the record holds";
    EXPECT_EQ(detail->mainTable()->numberOfRowsInSection(1), 6);
    // Leaving loads again; coming back shows each comment once.
    driver.navigation()->pushViewController(std::make_shared<StandIn>("上面"), false);
    driver.settle();
    driver.waitFor([&] { return requestsFor("show_article").size() == 2; });
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(detail->mainTable()->numberOfRowsInSection(1), 6);
}

// A post whose comments take its reply past the values a reply may hold shows the first of them
// that fit, in order, under a line saying not all could be shown; one too large to read at all
// says so rather than that the network failed.
TEST_F(FirstDetailTest, APostPastTheReplyCapShowsTheCommentsThatFitOrSaysItIsTooLarge) {
    // The first case sends 20500 comments, more than a reply may hold. The second makes the
    // reply's parsed tree too large for the memory budget.
    struct Case {
        const char* name;
        size_t comments;
        bool budgetShort;  // the memory budget cannot hold the reply's tree
        const char* shown;
    } cases[] = {
        {"the first that fit", 20500, false, "评论太多，暂时无法全部显示"},
        {"too large to read", 60, true, "内容太多，暂时无法显示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = legacyReply(c.comments).dump();
        service.clearRequests();
        service.reply("show_article", test::FakeReply::json(body));
        std::shared_ptr<net::BudgetHold> taken;
        if (c.budgetShort) {
            auto& budget = net::MemoryBudget::shared();
            // Everything in the shared budget is held except the body size plus 8 KB, so the raw
            // reply still fits but its tree does not.
            taken = budget.hold(budget.limit() - budget.inUse() - body.size() - 8 * 1024);
            ASSERT_TRUE(taken);
        }
        feed = std::make_shared<EarlierFeed>();
        feed->post = legacyPost(0, 0);
        driver.showInNavigation(feed);
        driver.settle();
        feed->performSegueWithIdentifier("segueToCommentDetail");
        driver.advance(ui::ViewController::kPushDuration);
        detail = std::dynamic_pointer_cast<ZPVidOraDetailVC>(driver.navigation()->topViewController());
        ASSERT_TRUE(detail);
        driver.waitFor([&] { return !requestsFor("show_article").empty(); });
        driver.settle();
        // The hold is released only after the load has settled, so later cases start with the full
        // budget.
        taken.reset();
        EXPECT_TRUE(driver.findText(c.shown, test::UiDriver::Seen::Any));
        EXPECT_FALSE(driver.findText("网络访问失败", test::UiDriver::Seen::Any));
        const long rows = detail->mainTable()->numberOfRowsInSection(1);
        if (c.budgetShort) {
            EXPECT_EQ(rows, 0);
            continue;
        }
        // Between 19900 and 20500 rows are kept, and the last id is 900 + rows − 1; for example,
        // 20000 rows end at 20899. That shows the kept comments are the first ones, in order.
        ASSERT_GT(rows, 19900);
        EXPECT_LT(rows, 20500);
        EXPECT_EQ(detail->dataArray.back()->comment_id.integerValue(), 900 + rows - 1);  // the first ones
    }
}

TEST_F(FirstDetailTest, TheLoginCookieComesFromTheSharedJarOnly) {
    // With an empty jar the request has no cookie header. A stored "ZGBSESSION" cookie appears in
    // the header as "ZGBSESSION=own".
    struct Case {
        bool stored;
        test::CookieHeader header;
    } cases[] = {{false, test::CookieHeader::Absent}, {true, test::CookieHeader::Valued}};
    for (auto& c : cases) {
        // The jar is emptied for each case so the first case's state does not reach the second.
        net::CookieJar::shared().removeAll();
        if (c.stored) {
            auto cookie = net::Cookie::fromProperties({{"Name", "ZGBSESSION"}, {"Value", "own"}, {"Domain", "127.0.0.1"}});
            ASSERT_TRUE(cookie);
            net::CookieJar::shared().setCookie(*cookie);
        }
        service.clearRequests();
        open(legacyPost(0, 0));
        const auto sent = requestsFor("show_article").at(0);
        EXPECT_EQ(sent.cookie, c.header) << c.stored;
        if (c.stored) {
            EXPECT_NE(sent.cookieValue.find("ZGBSESSION=own"), std::string::npos);
        }
    }
}

TEST_F(FirstDetailTest, NothingWithoutAPost) {
    // With a null post, neither opening the detail nor covering it with another screen sends
    // "show_article", and both sections stay empty.
    open(nullptr);
    driver.navigation()->pushViewController(std::make_shared<StandIn>("上面"), false);
    driver.settle();
    EXPECT_EQ(detail->mainTable()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(detail->mainTable()->numberOfRowsInSection(1), 0);
    EXPECT_TRUE(requestsFor("show_article").empty());
}

TEST_F(FirstDetailTest, SendRules) {
    signIn(10001);
    open(legacyPost(0, 0));
    service.reply("add_comment", test::FakeReply::json(
                                     R"({"status":true,"result":{"comment_id":990,"nickname":"我","content":"ab","to_id":0}})"));
    // Input made only of whitespace is refused with a prompt and no request. This covers ASCII
    // spaces, full-width spaces, no-break spaces and line or paragraph separators. "a\nb" is sent
    // as "ab", while spaces inside real text, or full-width spaces around it, are sent as typed.
    struct Case {
        const char* typed;
        bool reply;
        const char* sent;  // nullptr: nothing sent
        const char* message;
    } cases[] = {{"   ", false, nullptr, "请输入评论内容!"},
                 {"\u3000\u3000", false, nullptr, "请输入评论内容!"},  // full-width spaces of Chinese input
                 {"\u00A0\u2028 \u2029", false, nullptr, "请输入评论内容!"},
                 {"a\nb", false, "ab", "评论成功"},
                 {"回 复", true, "回 复", "评论成功"},
                 {"\u3000好\u3000", false, "\u3000好\u3000", "评论成功"}};  // sent as typed
    size_t sent = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting comment row 2 targets comment 902 by user 10102, so the next send is a reply.
        if (c.reply) detail->didSelectRowAtIndexPath(*detail->mainTable(), ui::IndexPath::forRow(2, 1));
        ASSERT_TRUE(detail->key);
        detail->key->textView()->setText(c.typed);
        detail->submitTouched();
        if (c.sent) {
            driver.waitFor([&] { return requestsFor("add_comment").size() == sent + 1; });
            const auto value = requestsFor("add_comment")[sent].value();
            EXPECT_EQ(value["content"], c.sent);
            EXPECT_EQ(value["to_uid"], c.reply ? 10102 : 0);
            EXPECT_EQ(value["to_comment_id"], c.reply ? 902 : 0);
            ++sent;
        }
        driver.waitFor([&] { return driver.hudText() == c.message; });
        // Success or refusal, the reply target is reset after each send attempt.
        EXPECT_EQ(detail->currnetToUserID, 0) << "the target is cleared";
        // Waiting out the HUD before the next case lets that case's message be matched on its own.
        driver.advance(1.5);
    }
    EXPECT_EQ(requestsFor("add_comment").size(), sent);
}

TEST_F(FirstDetailTest, ASendForAPostWithoutIdLeavesNoOverlay) {
    signIn(10001);
    auto post = legacyPost(0, 0);
    // An empty xx_id leaves the post with no id; with 0 comments expected, open returns once the
    // detail loads.
    post->xx_id = LegacyValue();
    open(post, 0);
    detail->key->textView()->setText("好");
    detail->submitTouched();
    driver.advance(1.0);
    EXPECT_TRUE(driver.huds().empty());
    EXPECT_TRUE(requestsFor("add_comment").empty());
}

TEST_F(FirstDetailTest, LikeOnceWithTheOwnAvatar) {
    struct Case {
        int32_t avatar;
        const char* path;
    } cases[] = {{0, "static/avatar_1.jpg"}, {29, "static/avatar_30.jpg"}, {40, "upload/avatar/own.jpg"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.avatar);
        signIn(10001, c.avatar);
        service.clearRequests();
        service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":true,"uid":10001})"));
        auto post = legacyPost(1, 1);
        open(post);
        auto control = controlRow();
        ASSERT_TRUE(control);
        driver.tap(*control->praiseBtn);
        // A like puts the signed-in user at the front of liked_user and raises like_count from 1
        // to 2.
        driver.waitFor([&] { return post->has_liked.integerValue() == 1; });
        driver.settle();
        EXPECT_EQ(post->like_count.integerValue(), 2);
        EXPECT_EQ(post->liked_user->front()->avatar_path.stringValue(), c.path);
        EXPECT_EQ(post->liked_user->front()->user_id.integerValue(), 10001);
        // The control row is looked up again because the table may have rebuilt its cells since
        // the like.
        control = controlRow();
        driver.tap(*control->praiseBtn);
        driver.settle();
        EXPECT_EQ(requestsFor("add_like").size(), 1u) << "liked already";
    }
    // After the login record is cleared, a tap on the like button sends no "add_like".
    AppState::shared().myPersonLoginInfo.reset();
    service.clearRequests();
    open(legacyPost(0, 0));
    driver.tap(*controlRow()->praiseBtn);
    driver.settle();
    EXPECT_TRUE(requestsFor("add_like").empty()) << "never signed out";
}

// The comments and the replies to the post's actions are read into records on the worker that
// received them: a reply of many comments and answers padded with long lists (a few KB each)
// leave the main thread no JSON to read, and the list keeps every comment (the service sends
// them whole, without pages).
TEST_F(FirstDetailTest, RepliesAreReadOffTheMainThread) {
    signIn(10001);
    // 1500 numbers pad each reply to a few KB, so any JSON read on the main thread would show in
    // the counter.
    nlohmann::json pad = nlohmann::json::array();
    for (int i = 0; i < 1500; ++i) pad.push_back(i);
    service.reply("add_like", test::FakeReply::json(nlohmann::json{{"status", true}, {"uid", 10001}, {"pad", pad}}.dump()));
    service.reply("add_comment",
                  test::FakeReply::json(
                      nlohmann::json{{"status", true}, {"result", {{"comment_id", 990}, {"content", "ab"}}}, {"pad", pad}}.dump()));
    service.reply("drop_my_singlepic2", test::FakeReply::json(nlohmann::json{{"status", true}, {"pad", pad}}.dump()));
    // This counter value is the baseline, compared once every reply has arrived.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    auto post = legacyPost(0, 0);
    // The signed-in user is made the author, so the more menu offers delete.
    post->author_user_id = LegacyValue(int64_t{10001});
    open(post, 1200);
    EXPECT_EQ(detail->dataArray.back()->comment_id.integerValue(), 900 + 1199);

    driver.tap(*controlRow()->praiseBtn);
    driver.waitFor([&] { return post->has_liked.integerValue() == 1; });
    EXPECT_EQ(post->liked_user->front()->user_id.integerValue(), 10001);

    detail->key->textView()->setText("ab");
    detail->submitTouched();
    // The sent comment is appended after the 1200 loaded ones, making 1201 entries ending in id
    // 990.
    driver.waitFor([&] { return detail->dataArray.size() == 1201; });
    EXPECT_EQ(detail->dataArray.back()->comment_id.integerValue(), 990);
    driver.advance(1.5);

    driver.tap(*controlRow()->moreBtn);
    driver.tapSheetButton("删除");
    driver.advance(0.5);
    driver.tapAlertButton("是的");
    driver.waitFor([&] { return requestsFor("drop_my_singlepic2").size() == 1; });
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a reply was read on the main thread";
}

TEST_F(FirstDetailTest, MenusAndReports) {
    // Signed in as the author 10002, the sheet has two buttons with "删除" first.
    signIn(10002);
    open(legacyPost(0, 0));
    driver.tap(*controlRow()->moreBtn);
    ASSERT_EQ(driver.sheets().size(), 1u);
    EXPECT_EQ(driver.sheets()[0]->numberOfButtons(), 2);
    EXPECT_EQ(driver.sheets()[0]->buttonTitleAtIndex(0), "删除");
    driver.tapSheetButton("取消");
    driver.advance(0.5);

    signIn(10001);
    service.reply("report_user", test::FakeReply::json(R"({"status":true,"result":true})"));
    // Reporting the work sends article_id 2051, and reporting the user sends 0. Both send the
    // author's id, 10002.
    struct Case {
        const char* entry;
        int64_t articleId;
    } cases[] = {{"举报该作品", 2051}, {"举报该用户", 0}};
    for (auto& c : cases) {
        service.clearRequests();
        driver.tap(*controlRow()->moreBtn);
        driver.tapSheetButton(c.entry);
        driver.advance(0.5);
        driver.waitFor([&] { return !driver.alerts().empty(); });
        EXPECT_EQ(driver.alerts()[0]->message(), "感谢您的帮助，Zing小管家将尽快核实并处理！");
        EXPECT_EQ(requestsFor("report_user")[0].value()["article_id"], c.articleId);
        EXPECT_EQ(requestsFor("report_user")[0].value()["user_id"], 10002);
        // The thank-you alert goes away on its own within 1.5 seconds.
        driver.advance(1.5);
        EXPECT_TRUE(driver.alerts().empty());
    }
}

TEST_F(FirstDetailTest, DeletePopsAtOnceAndALateReplyIsHarmless) {
    signIn(10002);
    open(legacyPost(0, 0));
    service.reply("drop_my_singlepic2", test::FakeReply::json(R"({"status":true,"result":true})"));
    driver.tap(*controlRow()->moreBtn);
    driver.tapSheetButton("删除");
    driver.advance(0.5);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0]->title(), "删除贴贴");
    driver.tapAlertButton("是的");
    // The test drops its own reference before the pop finishes, so the reply arrives after the
    // detail has left the stack, leaving only the feed.
    std::weak_ptr<ZPVidOraDetailVC> gone = detail;
    detail.reset();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stack().size(), 1u);
    driver.waitFor([&] { return requestsFor("drop_my_singlepic2").size() == 1; });
    EXPECT_EQ(requestsFor("drop_my_singlepic2")[0].value()["user_id"], 10002);
    driver.settle();
}

TEST_F(FirstDetailTest, KeyboardObserversAreNotStacked) {
    signIn(10001);
    open(legacyPost(0, 0));
    auto& center = base::NotificationCenter::defaultCenter();
    // This count is taken after the detail has appeared. Three comment taps and one comment-row
    // selection must leave it unchanged.
    const size_t before = center.observerCount(ui::Keyboard::WillShowNotification);
    for (int i = 0; i < 3; ++i) driver.tap(*controlRow()->commentBtn);
    detail->didSelectRowAtIndexPath(*detail->mainTable(), ui::IndexPath::forRow(0, 1));
    EXPECT_EQ(center.observerCount(ui::Keyboard::WillShowNotification), before) << "one observer, however often";
    EXPECT_EQ(center.observerCount(ui::Keyboard::WillHideNotification), before);
    detail->key->textView()->becomeFirstResponder();
    driver.advance(0.5);
    // The input bar sits 35 pt tall directly above a keyboard of the default height.
    EXPECT_EQ(detail->key->frame().y(), detail->view()->bounds().height() - 35 - ui::Keyboard::kDefaultHeight)
        << "moved up once";
    // The keyboard is hidden, with time to animate, before TearDown runs.
    detail->key->textView()->resignFirstResponder();
    driver.advance(0.5);
}

}  // namespace
