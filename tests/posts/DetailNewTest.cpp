/*
 * Tests the post detail screen by running it against a fake service and a UI driver. Each test
 * builds a "show_article" reply with the comment and article helpers, and queues any other replies
 * it needs. It then opens the screen with the fixture's open(), which pushes it above a
 * CountingOpener, and inspects the table, the menus, the HUD text and the requests that were sent.
 * Replies must be queued before the action that triggers the request. The shared keyboard and
 * sign-in state are reset between tests and cases so that one does not leak into the next.
 */
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "kit/AttachIdButton.h"
#include "kit/CommentInputView.h"
#include "model/VidOraArticleInfo.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "posts/VidOraDetailCells.h"
#include "posts/ZpVidOraDetailNewVC.h"

namespace {

using posts_test::StandIn;

// Builds one comment object. When toUser is non-zero it is a reply, so to_id becomes 881 and the
// target user's id and name are filled in; otherwise both ids are 0. The author name is "评"
// followed by the id, so comment(881, 10021, …) shows as "评10021", which is the name the reply
// placeholder later quotes.
nlohmann::json comment(int64_t id, int64_t author, const std::string& content, int64_t toUser = 0,
                       const std::string& toName = "") {
    return {{"comment_id", id},         {"author_id", author},     {"author", "评" + std::to_string(author)},
            {"avatar_path", ""},        {"content", content},      {"datetime", "2016-05-03 20:30:12"},
            {"to_id", toUser ? 881 : 0}, {"to_user_id", toUser},   {"to_user_name", toName}};
}

// Builds a successful show_article reply for post 2051 by author 10002. likers sets how many
// like_list entries there are, and likeCount is set separately, so a test can claim more likes
// than the list holds; for example, 10 listed likers with a count of 12000 drives the "12K"
// counter.
nlohmann::json article(size_t likers, int64_t likeCount, const std::string& description = "下班路上的猫",
                       std::vector<nlohmann::json> comments = {}, int64_t author = 10002) {
    nlohmann::json likeList = nlohmann::json::array();
    // Liker ids run from 20000 upward, so the second portrait in the strip belongs to user 20001.
    for (size_t i = 0; i < likers; ++i) likeList.push_back({{"user_id", 20000 + i}, {"avatar_path", ""}});
    return {{"status", true},
            {"result",
             {{"id", 2051},
              {"datetime", "2016-05-03 20:11:45"},
              {"description", description},
              {"author_id", author},
              {"author", "漫画小新"},
              {"author_gender", 1},
              {"author_avatar_path", ""},
              {"like_count", likeCount},
              {"liked", 0},
              {"is_friend_m", 0},
              {"is_m_friend", 0},
              {"article", {{"title", "每日一画"}, {"theme_id", 31}, {"image", {{"url", "http://127.0.0.1:9/p.jpg"}}}}},
              {"like_list", likeList},
              {"comment_list", comments}}}};
}

// Stands under the detail screen as its delegate and count receiver. It records every count the
// screen passes back after a comment is sent, so a test can compare the whole sequence, for
// example {3, 4}.
class CountingOpener : public ui::ViewController, public ZpVidOraDetailNewVCDelegate, public ZpVidOraDetailNewVCCountReceiver {
public:
    void passValueChangeCount(int64_t count) override { counts.push_back(count); }
    std::vector<int64_t> counts;
};

class DetailNewTest : public posts_test::PostsTest {
protected:
    // Registers a factory for "allVidOraLikedUserVC" so that tapping the like counter pushes a
    // StandIn whose title is that name, which the strip test then checks.
    void SetUp() override {
        PostsTest::SetUp();
        posts_test::registerStandIns();
        ui::ScreenRegistry::shared().registerScreen("Main", "allVidOraLikedUserVC",
                                                    [] { return std::make_shared<StandIn>("allVidOraLikedUserVC"); });
    }
    void TearDown() override {
        // Resets the shared keyboard so that a keyboard raised by one test is not still visible
        // when the next one starts.
        ui::Keyboard::shared().reset();
        PostsTest::TearDown();
    }
    // Opens the detail screen in a fixed order. The show_article reply is queued first, because
    // the screen requests it once pushed. The opener is shown first, so the detail screen is
    // second on the stack. The id, the keyboard flag and the delegate are set by key before the
    // push. keyboard becomes the screen's showKeyBoard value.
    void open(test::UiDriver& d, const nlohmann::json& reply, bool keyboard = false) {
        d.useService(service);
        service.reply("show_article", test::FakeReply::json(reply.dump()));
        opener = std::make_shared<CountingOpener>();
        opener->setTitle("主题");
        d.showInNavigation(opener);
        d.settle();
        detail = std::dynamic_pointer_cast<ZpVidOraDetailNewVC>(ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew"));
        ASSERT_TRUE(detail);
        ui::setValueForKey(detail.get(), "vidOra_id", int64_t{2051});
        ui::setValueForKey(detail.get(), "showKeyBoard", keyboard);
        ui::setValueForKey(detail.get(), "delegate", std::static_pointer_cast<ui::ViewController>(opener));
        d.navigation()->pushViewController(detail, true);
        d.advance(ui::ViewController::kPushDuration);
        // Stops waiting when the screen reports that it has loaded, or when no HUD is left, which
        // also covers a load that failed.
        d.waitFor([&] { return detail->loadDataFlag || d.huds().empty(); });
        d.settle();
    }
    // Asks the screen's own row-height method directly, without a rendered cell. Section 0 holds
    // the post's rows and section 1 holds the comments.
    double height(long section, long row) {
        return detail->heightForRowAtIndexPath(*detail->tableView(), ui::IndexPath::forRow(row, section));
    }
    // Row 2 of section 0 is the like bar, and its subview tagged 2 is the liker strip. Returns
    // null when that cell has not been created or has no such subview.
    std::shared_ptr<ui::View> strip() {
        auto cell = detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
        if (!cell) return nullptr;
        for (auto& sub : cell->contentView()->subviews()) {
            if (sub->tag() == 2) return sub;
        }
        return nullptr;
    }
    std::shared_ptr<CountingOpener> opener;
    std::shared_ptr<ZpVidOraDetailNewVC> detail;
};

// On the medium screen (375 wide), the author row is the screen width plus 60. The description row
// collapses to zero height when the description is empty. The like bar is 95 with likers and 50
// without, so the strip adds 45.
TEST_F(DetailNewTest, RowHeightsFollowThePost) {
    useFixedMetrics();
    struct Case {
        const char* name;
        nlohmann::json reply;
        bool description;
        double bar;
    } cases[] = {{"likers and description", article(3, 3), true, 95}, {"neither", article(0, 0, ""), false, 50}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiDriver d{test::UiDriver::kMediumScreen};
        open(d, c.reply);
        EXPECT_EQ(detail->tableView()->numberOfSections(), 2);
        EXPECT_EQ(height(0, 0), 375 + 60);
        EXPECT_EQ(height(0, 1) > 0, c.description);
        EXPECT_EQ(height(0, 2), c.bar);
    }
}

// likerSlots gives how many portraits fit in a width: 6 at 320, 8 at 375, 9 at 414 and 0 at 40. A
// counter button appears only when the like count exceeds the portraits shown. For 8 likers with a
// count of 8 there is no counter, a count of 9 shows "9", and 12000 is shortened to "12K".
TEST_F(DetailNewTest, TheLikerStripAt375) {
    struct Case {
        size_t likers;
        int64_t likeCount;
        size_t portraits;
        const char* counter;
    } cases[] = {{8, 8, 8, nullptr}, {8, 9, 8, "9"}, {10, 12000, 8, "12K"}, {2, 2, 2, nullptr}};
    EXPECT_EQ(ZpVidOraDetailNewVC::likerSlots(320), 6);
    EXPECT_EQ(ZpVidOraDetailNewVC::likerSlots(375), 8);
    EXPECT_EQ(ZpVidOraDetailNewVC::likerSlots(414), 9);
    EXPECT_EQ(ZpVidOraDetailNewVC::likerSlots(40), 0);
    for (auto& c : cases) {
        SCOPED_TRACE(c.likeCount);
        test::UiDriver d{test::UiDriver::kMediumScreen};
        open(d, article(c.likers, c.likeCount));
        auto row = strip();
        ASSERT_TRUE(row);
        size_t portraits = 0;
        std::shared_ptr<ui::Button> counter;
        for (auto& sub : row->subviews()) {
            if (std::dynamic_pointer_cast<ui::ImageView>(sub)) ++portraits;
            if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) counter = b;
        }
        EXPECT_EQ(portraits, c.portraits);
        EXPECT_EQ(counter != nullptr, c.counter != nullptr);
        if (counter && c.counter) {
            EXPECT_EQ(counter->currentTitle(), c.counter);
            // Portraits start at x 10 and are spaced 35 apart, so the counter sits in the ninth
            // slot, at 10 + 8 × 35 = 290.
            EXPECT_EQ(counter->frame().x(), 10 + 8 * 35);
            d.tap(*counter);
            d.advance(ui::ViewController::kPushDuration);
            d.settle();
            auto likers = std::dynamic_pointer_cast<StandIn>(d.navigation()->topViewController());
            ASSERT_TRUE(likers);
            EXPECT_EQ(likers->title(), "allVidOraLikedUserVC");
        }
    }
}

// A reply reads "回复" + name + ": " + content. Counting characters, indices 0–1 are the link colour
// for "回复", 2–3 are the name, 4 is the colon, 5 is the space, and the content starts at 6, which
// is grey at 0.53. A comment with no target user is just its content, all at 0.53.
TEST_F(DetailNewTest, ReplyTextColours) {
    VidOraCommentInfo reply;
    reply.content = "每天都在长肉";
    reply.to_user_id = 10021;
    reply.to_user_name = "阿狸";
    const auto text = ZpVidOraDetailNewVC::commentText(reply);
    EXPECT_EQ(text.text(), "回复阿狸: 每天都在长肉");
    const auto colourAt = [&](std::size_t i) { return text.colorAt(i); };
    EXPECT_EQ(colourAt(0), gfx::Color(0.071f, 0.337f, 0.533f));
    EXPECT_EQ(colourAt(1), gfx::Color(0.071f, 0.337f, 0.533f));
    EXPECT_EQ(colourAt(2), gfx::Color::withWhite(0.24f));
    EXPECT_EQ(colourAt(4), gfx::Color::withWhite(0.24f)) << "the colon";
    EXPECT_EQ(colourAt(6), gfx::Color::withWhite(0.53f));
    VidOraCommentInfo plain;
    plain.content = "好胖";
    EXPECT_EQ(ZpVidOraDetailNewVC::commentText(plain).text(), "好胖");
    EXPECT_EQ(ZpVidOraDetailNewVC::commentText(plain).colorAt(0), gfx::Color::withWhite(0.53f));
}

// Concatenates piece times times; zero or a negative count gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(DetailNewTest, CommentRowHeights) {
    // Fixed metrics: a character of the 14-pt font is 14 pt wide and a line 16.8 high. At 414
    // the text runs from x 48 to 10 pt before the edge: 356 pt, 25 characters a line.
    useFixedMetrics();
    struct Case {
        int characters;
        double width;
        double height;
    } cases[] = {{1, 414, 60},   {25, 414, 60},    {26, 414, 71.6},  {50, 414, 71.6},
                 {51, 414, 88.4}, {22, 375, 60},   {23, 375, 71.6},  {18, 320, 60}, {19, 320, 71.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.characters) + " at " + std::to_string(c.width));
        VidOraCommentInfo comment;
        comment.content = repeated("好", c.characters);
        EXPECT_DOUBLE_EQ(ZpVidOraDetailNewVC::commentRowHeight(comment, c.width), c.height);
    }
}

// Checks the rendered cells against commentRowHeight on the large screen. The third comment is a
// reply, so the "回复评10005: " prefix is measured together with its 60 characters.
TEST_F(DetailNewTest, ACommentRowIsAsHighAsTheTextItDraws) {
    useFixedMetrics();
    test::UiDriver d{test::UiDriver::kLargeScreen};
    open(d, article(0, 0, "", {comment(1, 10005, repeated("好", 25)), comment(2, 10006, repeated("好", 50)),
                               comment(3, 10007, repeated("好", 60), 10005, "评10005")}));
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Scrolls the row to the middle first so that its cell exists to be inspected.
        detail->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 1), ui::TableViewScrollPosition::Middle, false);
        d.settle();
        auto cell = detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 1));
        ASSERT_TRUE(cell);
        std::shared_ptr<ui::Label> text;
        for (auto& sub : cell->contentView()->subviews()) {
            // Tag 4 is the comment text label in a comment cell.
            if (sub->tag() == 4) text = std::dynamic_pointer_cast<ui::Label>(sub);
        }
        ASSERT_TRUE(text);
        const gfx::Rect frame = text->frame();
        EXPECT_EQ(frame.x(), 48) << "the name label's left edge";
        EXPECT_EQ(frame.maxX(), 414 - 10);
        // The label shows all of its text in its frame, and the row is the frame's height + 38.
        EXPECT_DOUBLE_EQ(frame.height(),
                         gfx::TextMeasurer::current()->boundingSize(*text->attributedText(), frame.width()).height);
        EXPECT_DOUBLE_EQ(height(1, row), std::max(frame.height() + 38, 60.0));
        EXPECT_DOUBLE_EQ(cell->frame().height(), height(1, row));
    }
    EXPECT_DOUBLE_EQ(height(1, 0), 60);
    EXPECT_DOUBLE_EQ(height(1, 1), 71.6);
}

// With a 502 reply the screen shows the network-failure HUD and stays on the stack. One second
// later the keyboard has not risen even though showKeyBoard was set, and by 1.6 s plus the pop
// animation the screen has been popped.
TEST_F(DetailNewTest, AFailedLoadPopsLaterWithoutKeyboard) {
    test::UiDriver d;
    service.reply("show_article", test::FakeReply::text("down", "text/plain", 502));
    d.useService(service);
    opener = std::make_shared<CountingOpener>();
    d.showInNavigation(opener);
    d.settle();
    auto screen = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    ui::setValueForKey(screen.get(), "vidOra_id", int64_t{2051});
    ui::setValueForKey(screen.get(), "showKeyBoard", true);
    d.navigation()->pushViewController(screen, true);
    d.advance(ui::ViewController::kPushDuration);
    d.waitFor([&] { return d.hudText() == "加载失败，请检查网络！"; });
    EXPECT_EQ(d.stack().size(), 2u);
    d.advance(1.0);
    EXPECT_FALSE(d.keyboardVisible());
    d.advance(0.6 + ui::ViewController::kPushDuration);
    d.settle();
    EXPECT_EQ(d.stack().size(), 1u);
}

// A post whose comments take its reply past the values a reply may hold is shown with the
// comments that fit, in order, and a line under them saying not all could be shown; one too
// large to read at all says so, not that the network failed.
TEST_F(DetailNewTest, APostPastTheReplyCapShowsTheCommentsThatFitAndSaysSo) {
    // 20000 comments, each id i written by user 30000 + i, give a reply too large to keep in full.
    std::vector<nlohmann::json> comments;
    for (int64_t i = 1; i <= 20000; ++i) comments.push_back(comment(i, 30000 + i, "第" + std::to_string(i) + "条"));
    test::UiDriver d;
    d.useService(service);
    service.reply("show_article", test::FakeReply::json(article(3, 3, "很多评论", std::move(comments)).dump()));
    d.showInNavigation(std::make_shared<CountingOpener>());
    d.settle();
    detail = std::dynamic_pointer_cast<ZpVidOraDetailNewVC>(ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew"));
    ASSERT_TRUE(detail);
    ui::setValueForKey(detail.get(), "vidOra_id", int64_t{2051});
    d.navigation()->pushViewController(detail, true);
    d.advance(ui::ViewController::kPushDuration);
    d.waitFor([&] { return detail->loadDataFlag || !d.hudText().empty(); });
    d.settle();
    ASSERT_TRUE(detail->loadDataFlag) << d.hudText();
    const long rows = detail->tableView()->numberOfRowsInSection(1);
    // Only a few comments may be dropped, and the table must still have rows; the screen must not
    // fail and show nothing.
    ASSERT_GT(rows, 19900);
    EXPECT_LT(rows, 20000);
    ASSERT_TRUE(detail->vidOraInfo->listComment);
    // The last kept comment's id equals the row count, so the kept comments are exactly ids 1 to
    // rows, in the order received.
    EXPECT_EQ(detail->vidOraInfo->listComment->back()->comment_id, rows);  // the first ones
    EXPECT_TRUE(d.findText("评论太多，暂时无法全部显示", test::UiDriver::Seen::Any));
    EXPECT_FALSE(d.findText("加载失败，请检查网络！", test::UiDriver::Seen::Any));
    // Two seconds later the screen is still on top; a partial load does not close it the way a
    // failed one does.
    d.advance(2.0);
    EXPECT_EQ(d.topScreen(), detail);
}

TEST_F(DetailNewTest, APostTooLargeToReadSaysSoAndNotTheNetwork) {
    std::vector<nlohmann::json> comments;
    for (int64_t i = 1; i <= 60; ++i) comments.push_back(comment(i, 30000 + i, "评论"));
    const std::string body = article(0, 0, "", std::move(comments)).dump();
    test::UiDriver d;
    d.useService(service);
    service.reply("show_article", test::FakeReply::json(body));
    opener = std::make_shared<CountingOpener>();
    d.showInNavigation(opener);
    d.settle();
    // Room for the reply's bytes and headers, not for the tree it makes.
    auto& budget = net::MemoryBudget::shared();
    // Holds all but the body's size plus 8 KiB of the shared memory budget, so the reply can
    // arrive but parsing it runs out of room.
    auto taken = budget.hold(budget.limit() - budget.inUse() - body.size() - 8 * 1024);
    ASSERT_TRUE(taken);
    auto screen = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    ui::setValueForKey(screen.get(), "vidOra_id", int64_t{2051});
    d.navigation()->pushViewController(screen, true);
    d.advance(ui::ViewController::kPushDuration);
    d.waitFor([&] { return !d.hudText().empty(); });
    // Releases the hold as soon as the HUD appears, so the rest of the test and later tests have
    // the full budget back.
    taken.reset();
    EXPECT_EQ(d.hudText(), "内容太多，暂时无法显示");
    EXPECT_FALSE(d.findText("加载失败，请检查网络！", test::UiDriver::Seen::Any));
    // As with a failed load, the screen is popped within 1.6 s plus the animation, but the HUD
    // names the size instead of the network.
    d.advance(1.6 + ui::ViewController::kPushDuration);
    d.settle();
    EXPECT_EQ(d.stack().size(), 1u);
}

// With showKeyBoard set, the flag is cleared once the load ends, so the keyboard rises only once.
// It is not up immediately, but it is within 0.8 s. The table's bottom constraint then makes room
// for the keyboard plus 50.
TEST_F(DetailNewTest, TheKeyboardRisesOnceAfterTheLoad) {
    test::UiDriver d;
    open(d, article(0, 0), true);
    EXPECT_FALSE(detail->showKeyBoard);
    EXPECT_FALSE(d.keyboardVisible());
    d.advance(0.8);
    d.settle();
    EXPECT_TRUE(d.keyboardVisible());
    EXPECT_EQ(detail->tableViewBottomConstraint(), ui::Keyboard::kDefaultHeight + 50);
}

TEST_F(DetailNewTest, ReplyTargetAndSend) {
    posts_test::signIn(10001);
    test::UiDriver d;
    open(d, article(0, 0, "", {comment(881, 10021, "好胖"), comment(882, 10001, "自己的")}));
    // Row 1 is the viewer's own comment (author 10001), so tapping it sets no reply target.
    d.tapRow(*detail->tableView(), ui::IndexPath::forRow(1, 1));
    EXPECT_EQ(detail->commentToRow, -1) << "own comment";
    d.tapRow(*detail->tableView(), ui::IndexPath::forRow(0, 1));
    EXPECT_EQ(detail->commentToId, 881);
    EXPECT_EQ(detail->commentToUserId, 10021);
    // The placeholder quotes the target's author name, which the comment helper builds as "评" +
    // id.
    EXPECT_EQ(detail->commentInputView->placeHold()->text(), "回复:评10021");
    d.settle();
    EXPECT_TRUE(d.keyboardVisible());

    // A refusal keeps the text and the target.
    service.reply("add_comment", test::FakeReply::json(R"({"status":false,"result":null,"error":null})"));
    // Leading spaces, a trailing space, & and = check that the text is sent exactly as typed and
    // not trimmed or mangled by form encoding.
    d.type("  a&b=c ");
    d.pressReturn();
    d.waitFor([&] { return requestsFor("add_comment").size() == 1; });
    d.settle();
    EXPECT_EQ(requestsFor("add_comment")[0].value()["content"], "  a&b=c ") << "untrimmed, & and = intact";
    // The reply fields are sent as strings: the target user's id and the target comment's id.
    EXPECT_EQ(requestsFor("add_comment")[0].value()["to_uid"], "10021");
    EXPECT_EQ(requestsFor("add_comment")[0].value()["to_comment_id"], "881");
    EXPECT_EQ(detail->commentInputView->getInputText(), "  a&b=c ");
    EXPECT_EQ(detail->commentToId, 881);
    // Lets the refusal HUD clear before the next send.
    d.advance(1.0);

    service.reply("add_comment", test::FakeReply::json(
                                     nlohmann::json{{"status", true}, {"result", comment(903, 10001, "  a&b=c ", 10021, "评10021")}}
                                         .dump()));
    // The refused text is still in the bar, so raising the keyboard and pressing return sends it
    // again.
    detail->commentInputView->showKeyboard();
    d.pressReturn();
    d.waitFor([&] { return requestsFor("add_comment").size() == 2; });
    d.waitFor([&] { return d.hudText() == "评论成功"; });
    // The echoed comment 903 is appended as a third row. The target and the bar are cleared, and
    // the opener receives the new count, 3.
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(1), 3);
    EXPECT_EQ(detail->commentToId, 0);
    EXPECT_EQ(detail->commentToRow, -1);
    EXPECT_EQ(detail->commentInputView->getInputText(), "");
    EXPECT_EQ(opener->counts, std::vector<int64_t>{3});
    // Lets the "评论成功" HUD disappear, so the next wait for the same text cannot match the old one.
    d.advance(1.0);

    // Without a target the comment carries no reply fields.
    detail->commentInputView->showKeyboard();
    d.type("好");
    d.pressReturn();
    d.waitFor([&] { return requestsFor("add_comment").size() == 3; });
    EXPECT_FALSE(requestsFor("add_comment")[2].value().contains("to_uid"));
    d.waitFor([&] { return d.hudText() == "评论成功"; });
    EXPECT_EQ(opener->counts, (std::vector<int64_t>{3, 4}));
    d.advance(1.0);
}

// No user is signed in here. Whitespace-only text sends nothing and navigates nowhere. Real text
// while signed out opens the login screen instead of sending a request.
TEST_F(DetailNewTest, SendRulesBeforeAnyRequest) {
    test::UiDriver d;
    open(d, article(0, 0, "", {comment(881, 10021, "好胖")}));
    detail->commentInputView->showKeyboard();
    d.type("   ");
    d.pressReturn();
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment").empty());
    EXPECT_EQ(d.stack().size(), 2u) << "empty text: nothing";
    detail->commentInputView->showKeyboard();
    d.type("嗨");
    d.pressReturn();
    d.advance(ui::ViewController::kPushDuration);
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment").empty());
    EXPECT_EQ(d.navigation()->topViewController()->title(), "sbLoginRegisterVC") << "signed out: login";
}

// Starting to drag while the bar is empty drops the reply target and restores the default hint.
TEST_F(DetailNewTest, ADragWithAnEmptyBarClearsTheTarget) {
    test::UiDriver d;
    open(d, article(0, 0, "", {comment(881, 10021, "好胖")}));
    d.tapRow(*detail->tableView(), ui::IndexPath::forRow(0, 1));
    EXPECT_EQ(detail->commentToId, 881);
    detail->scrollViewWillBeginDragging(*detail->tableView());
    EXPECT_EQ(detail->commentToId, 0);
    EXPECT_EQ(detail->commentInputView->placeHold()->text(), CommentInputView::kDefaultHint);
}

TEST_F(DetailNewTest, AWheelsScrollWithAnEmptyBarClearsTheTarget) {
    test::UiDriver d;
    std::vector<nlohmann::json> comments;
    // Twelve comments give the table enough height to scroll when the wheel moves by 40 twice.
    for (int i = 0; i < 12; ++i) comments.push_back(comment(881 + i, 10021, "好胖"));
    open(d, article(0, 0, "", comments));
    d.tapRow(*detail->tableView(), ui::IndexPath::forRow(0, 1));
    ASSERT_EQ(detail->commentToId, 881);
    d.wheel({187, 300}, {0, 40}, 2);
    EXPECT_EQ(detail->commentToId, 0);
    EXPECT_EQ(detail->commentInputView->placeHold()->text(), CommentInputView::kDefaultHint);
}

TEST_F(DetailNewTest, LikeAndWithdrawMoveTheOwnPortrait) {
    posts_test::signIn(10001);
    test::UiDriver d;
    open(d, article(2, 2));
    service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":3})"));
    // Row 2 of section 0 is the like bar. It is fetched again after the first like, because the
    // table may have replaced the cell.
    auto bar = std::dynamic_pointer_cast<VidOraFunCell>(detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(bar);
    d.tap(*bar->addLikeBtn);
    d.waitFor([&] { return detail->vidOraInfo->isLiked; });
    // The like count is taken from the number in the add_like reply, and the viewer's own portrait
    // is put first in the liker list.
    EXPECT_EQ(detail->vidOraInfo->like_count, 3);
    ASSERT_EQ(detail->vidOraInfo->listLikeUser->size(), 3u);
    EXPECT_EQ(detail->vidOraInfo->listLikeUser->front()->like_user_id, 10001);
    EXPECT_EQ(requestsFor("add_like")[0].value()["article_id"], "2051");

    service.reply("remove_like", test::FakeReply::json(R"({"status":true,"result":2})"));
    bar = std::dynamic_pointer_cast<VidOraFunCell>(detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    d.tap(*bar->addLikeBtn);
    d.waitFor([&] { return !detail->vidOraInfo->isLiked; });
    EXPECT_EQ(detail->vidOraInfo->listLikeUser->size(), 2u);
    EXPECT_EQ(detail->vidOraInfo->like_count, 2);
}

// The "own" case signs in as 10002, the author the article helper uses. Only the author gets "删除";
// everyone else, including a signed-out viewer, gets the two report entries.
TEST_F(DetailNewTest, MenusByViewerReportsAndDelete) {
    struct Case {
        const char* name;
        int64_t viewer;
        std::vector<std::string> entries;
    } cases[] = {{"own", 10002, {"保存到相册", "删除", "取消"}},
                 {"other", 10001, {"保存到相册", "举报该作品", "举报该用户", "取消"}},
                 {"signed out", 0, {"保存到相册", "举报该作品", "举报该用户", "取消"}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs out at the start of each case so that the previous case's viewer does not carry
        // over.
        ZpUser::logout();
        if (c.viewer) posts_test::signIn(c.viewer);
        test::UiDriver d;
        open(d, article(0, 0));
        detail->moreSelectEvent();
        ASSERT_EQ(d.sheets().size(), 1u);
        std::vector<std::string> titles;
        for (long i = 0; i < d.sheets()[0]->numberOfButtons(); ++i) titles.push_back(d.sheets()[0]->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.entries);
        d.tapSheetButton("取消");
        d.advance(0.5);
    }
}

// Both reports go to report_user with the author as user_id. Reporting the user sends article_id
// "0", and reporting the post sends 2051. Requests are cleared first, so index 0 is always this
// case's request.
TEST_F(DetailNewTest, ReportingTheUserSendsPostZero) {
    test::UiDriver d;
    open(d, article(0, 0));
    service.reply("report_user", test::FakeReply::json(R"({"status":true,"result":true})"));
    struct Case {
        const char* entry;
        const char* articleId;
    } cases[] = {{"举报该用户", "0"}, {"举报该作品", "2051"}};
    for (auto& c : cases) {
        service.clearRequests();
        detail->moreSelectEvent();
        d.tapSheetButton(c.entry);
        d.advance(0.5);
        ASSERT_EQ(d.alerts().size(), 1u);
        EXPECT_EQ(d.alerts()[0]->message(), "是否确认举报");
        d.tapAlertButton("是的");
        d.waitFor([&] { return d.hudText() == "感谢您的帮助"; });
        EXPECT_EQ(requestsFor("report_user")[0].value()["article_id"], c.articleId);
        EXPECT_EQ(requestsFor("report_user")[0].value()["user_id"], "10002");
        d.advance(1.0);
    }
}

// After the "已删除" HUD the screen is still on the stack at 1.4 s and has been popped by 1.6 s plus
// the animation.
TEST_F(DetailNewTest, DeletePopsAfterOneAndAHalfSeconds) {
    posts_test::signIn(10002);
    test::UiDriver d;
    open(d, article(0, 0));
    service.reply("drop_my_singlepic2", test::FakeReply::json(R"({"status":true,"result":true})"));
    detail->moreSelectEvent();
    d.tapSheetButton("删除");
    d.advance(0.5);
    d.tapAlertButton("是的");
    d.waitFor([&] { return d.hudText() == "已删除"; });
    EXPECT_EQ(requestsFor("drop_my_singlepic2")[0].value()["article_id"], "2051");
    d.advance(1.4);
    EXPECT_EQ(d.stack().size(), 2u);
    d.advance(0.2 + ui::ViewController::kPushDuration);
    d.settle();
    EXPECT_EQ(d.stack().size(), 1u);
}

// Signed out, the follow button is hidden. Tapping the author's image opens user 10002's centre,
// and tapping the strip's second subview opens the second liker, 20001.
TEST_F(DetailNewTest, PortraitsOpenTheirUsersCentres) {
    test::UiDriver d{test::UiDriver::kMediumScreen};
    open(d, article(2, 2));
    auto author =
        std::dynamic_pointer_cast<VidOraDetailAuthorCell>(detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(author);
    EXPECT_TRUE(author->friendShipBtn->isHidden()) << "signed out: no follow button";
    std::vector<int64_t> opened;
    // Reads user_id from the pushed StandIn, recording 0 when the top screen is not one. It then
    // pops without animation so the next tap starts from the detail screen.
    const auto openedUser = [&] {
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
        auto centre = std::dynamic_pointer_cast<StandIn>(d.navigation()->topViewController());
        int64_t id = 0;
        if (centre) ui::anyValue(centre->inputs["user_id"], id);
        opened.push_back(id);
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    };
    d.tap(*author->authorImage);
    openedUser();
    detail->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(2, 0), ui::TableViewScrollPosition::Middle, false);
    d.settle();
    auto row = strip();
    ASSERT_TRUE(row);
    d.tap(*row->subviews()[1]);
    openedUser();
    EXPECT_EQ(opened, (std::vector<int64_t>{10002, 20001}));
}

TEST_F(DetailNewTest, SaveToTheAlbum) {
    test::UiDriver d;
    const auto png = gfx::Image::named("58.png").pngData();
    // Serves a real PNG from the fake service and points the post's image at it, so the save step
    // has bytes to fetch and decode.
    service.replyAt("/pics/p.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    auto reply = article(0, 0);
    reply["result"]["article"]["image"]["url"] = service.url("/pics/p.png");
    open(d, reply);
    struct Case {
        bool albumFails;
        const char* text;
    } cases[] = {{false, "已保存到系统相册"}, {true, "保存失败"}};
    for (auto& c : cases) {
        if (c.albumFails) media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "full"});
        const auto decodedBefore = gfx::DecodeBudget::bytesAskedOnMainThread();
        detail->moreSelectEvent();
        d.tapSheetButton("保存到相册");
        d.advance(0.5);
        d.waitFor([&] { return d.hudText() == c.text; });
        // No decoding of the fetched picture may be charged to the main thread, on success or on
        // failure.
        EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread() - decodedBefore, 0u) << "the fetched picture is decoded on a worker";
        d.advance(1.5);
        // Clears the injected album failure so it does not affect the next case or test.
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
    }
}

// Signed in as 10001, who does not follow the author, the follow button shows "关注". A true result
// marks the author as followed and shows "感谢关注"; a false result shows "关注失败" and leaves
// is_m_friend unset.
TEST_F(DetailNewTest, FollowTheAuthor) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* hud;
        bool following;
    } cases[] = {{"taken", test::FakeReply::json(R"({"status":true,"result":true})"), "感谢关注", true},
                 {"refused", test::FakeReply::json(R"({"status":true,"result":false})"), "关注失败", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        posts_test::signIn(10001);
        test::UiDriver d;
        open(d, article(0, 0));
        auto author =
            std::dynamic_pointer_cast<VidOraDetailAuthorCell>(detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(author);
        EXPECT_FALSE(author->friendShipBtn->isHidden());
        EXPECT_EQ(author->friendShipBtn->currentTitle(), "关注");
        service.reply("add_friend", c.reply);
        d.tap(*author->friendShipBtn);
        d.waitFor([&] { return d.hudText() == c.hud; });
        EXPECT_EQ(detail->vidOraInfo->is_m_friend, c.following);
        d.advance(1.0);
    }
}

}  // namespace
