/*
 * Tests the reader's comment section: how comment text is coloured, the note shown when a reply
 * holds too many comments to show, row heights, choosing and clearing a reply target, and sending
 * comments. Two further fixtures check that the comment bar follows the keyboard and that a real
 * tap reaches a comment row. GroupCommentsTest registers a successful add_group_comment reply for
 * every test; tests that need a failure register their own reply over it. typeAndSend goes through
 * the keyboard the way a user does.
 */
#include <memory>

#include "ComicsTestSupport.h"
#include "model/CartoonCommentList.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ScrollView.h"

namespace {

using comics_test::json;
using comics_test::ok;

class GroupCommentsTest : public comics_test::GroupReaderTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so this reply is registered on top of the base defaults.
        GroupReaderTest::SetUp();
        service.reply("add_group_comment",
                      ok(json{{"comment_id", "5103"}, {"user_id", "10001"}, {"nickname", "漫画小新"}, {"content", "好看！"},
                              {"createtime", "2016-06-04 09:00:00"}, {"to_user_id", 0}, {"to_comment_id", 0}}));
    }
    // Settles once so the keyboard is up before typing, and again after return so whatever the
    // send triggers has run before the test checks it.
    void typeAndSend(const std::string& text) {
        reader->comicCommentInput->showKeyboard();
        driver.settle();
        driver.type(text);
        driver.pressReturn();
        driver.settle();
    }
    std::shared_ptr<ZPCartoonGroupDetailTVC> reader;
};

// A plain comment is grey throughout. A reply reads prefix, nickname, colon, space, content. The
// two prefix characters are blue, the nickname runs from index 2 through the colon at 5, and
// content starts at 7.
TEST_F(GroupCommentsTest, CommentTextsAndTheirColours) {
    const gfx::Color blue(0.071f, 0.337f, 0.533f), name = gfx::Color::withWhite(0.24f), grey = gfx::Color::withWhite(0.53f);
    CartoonCommentList plain;
    plain.content = "好看";
    auto text = ZPCartoonGroupDetailTVC::commentText(plain);
    EXPECT_EQ(text.text(), "好看");
    EXPECT_EQ(text.colorAt(0), grey);
    EXPECT_EQ(text.colorAt(1), grey);

    struct Case {
        std::string nick;
        size_t contentFrom;
    } cases[] = {{"阿狸猫", 7}, {"猫😀", 7}, {"<b>", 7}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.nick);
        CartoonCommentList reply;
        reply.to_user_id = 5;
        reply.to_nickName = c.nick;
        reply.content = "明天";
        auto t = ZPCartoonGroupDetailTVC::commentText(reply);
        EXPECT_EQ(t.text(), "回复" + c.nick + ": 明天");
        EXPECT_EQ(t.colorAt(0), blue);
        EXPECT_EQ(t.colorAt(1), blue);
        EXPECT_EQ(t.colorAt(2), name);
        EXPECT_EQ(t.colorAt(5), name);  // the colon
        EXPECT_EQ(t.colorAt(c.contentFrom), grey);
        EXPECT_EQ(t.colorAt(c.contentFrom + 1), grey);
    }
}

// A group whose comments take their reply past the values a reply may hold shows the first of
// them that fit, with a line under them saying not all could be shown; comments too large to
// read at all leave a line saying so, where before they failed without a word.
TEST_F(GroupCommentsTest, CommentsPastTheReplyCapShowTheFirstThatFitOrSayTheyCannotBeShown) {
    json many = json::array();
    for (int i = 0; i < 26000; ++i) {
        many.push_back(json{{"commment_id", 6000 + i}, {"user_id", 10003}, {"nickname", "阿狸"}, {"content", "等更新！"},
                            {"createtime", "2016-06-03 10:12:00"}, {"to_user_id", 0}, {"to_nickname", ""}});
    }
    // A single object with 200001 keys makes the reply unreadable as a whole, so no comment rows
    // come from it.
    json hostile = json::array();
    json wide = json::object();
    for (int i = 0; i < 200001; ++i) wide["k" + std::to_string(i)] = 1;
    hostile.push_back(std::move(wide));
    struct Case {
        const char* name;
        json comments;
        const char* note;
        bool shown;
    } cases[] = {
        {"the first that fit", many, "评论太多，暂时无法全部显示", true},
        {"none can be read", hostile, "评论太多，暂时无法显示", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_group_comment", ok(c.comments));
        // Requests are cleared before each case, so waitForAction counting one list_group_comment
        // means this case's own request.
        service.clearRequests();
        reader = open("list_push_string", std::string("5"), false);
        waitForAction("list_group_comment", 1);
        // The reload and settle put the footer note on screen before it is searched for.
        reader->tableView()->reloadData();
        driver.settle();
        EXPECT_TRUE(driver.findText(c.note, test::UiDriver::Seen::Any));
        const long rows = reader->tableView()->numberOfRowsInSection(1);
        if (!c.shown) {
            EXPECT_EQ(rows, 0);
            continue;
        }
        // With 26000 comments sent, more than 24900 but fewer than all are kept. The first id
        // being 6000 and the last being 6000 + rows - 1 shows they form an unbroken run from the
        // start.
        ASSERT_GT(rows, 24900);
        EXPECT_LT(rows, 26000);
        EXPECT_EQ(reader->commentList.front()->comment_id, 6000);
        EXPECT_EQ(reader->commentList.back()->comment_id, 6000 + rows - 1);  // the first ones, in order
    }
}

// The line under the comments belongs to the reply that brought them: a later load whose
// comments fit takes it away (it stayed under the whole list before).
TEST_F(GroupCommentsTest, ALaterLoadThatFitsTakesTheNoteAway) {
    json many = json::array();
    for (int i = 0; i < 26000; ++i) {
        many.push_back(json{{"commment_id", 6000 + i}, {"user_id", 10003}, {"nickname", "阿狸"}, {"content", "等更新！"},
                            {"createtime", "2016-06-03 10:12:00"}, {"to_user_id", 0}, {"to_nickname", ""}});
    }
    json wide = json::object();
    for (int i = 0; i < 200001; ++i) wide["k" + std::to_string(i)] = 1;
    // The wide object is moved in so that the 200001-key object is built only once.
    const json unreadable = json::array({std::move(wide)});
    struct Case {
        const char* name;
        json first;
        const char* firstNote;
    } cases[] = {
        {"after a cut list", many, "评论太多，暂时无法全部显示"},
        {"after a list too large to read", unreadable, "评论太多，暂时无法显示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_group_comment", ok(c.first));
        service.clearRequests();
        reader = open("list_push_string", std::string("5"), false);
        waitForAction("list_group_comment", 1);
        reader->tableView()->reloadData();
        driver.settle();
        ASSERT_TRUE(driver.findText(c.firstNote, test::UiDriver::Seen::Any));

        // A second load with the fixture's two ordinary comments replaces the first load's note.
        // It also removes the footer view entirely, not just its text.
        service.reply("list_group_comment", ok(comments()));
        reader->loadComments();
        waitForAction("list_group_comment", 2);
        reader->tableView()->reloadData();
        driver.settle();
        EXPECT_EQ(reader->tableView()->numberOfRowsInSection(1), 2);
        EXPECT_EQ(reader->tableView()->tableFooterView(), nullptr);
        EXPECT_FALSE(driver.findText(c.firstNote, test::UiDriver::Seen::Any));
    }
}

// The three heights fit a rule of 38 added to the text height with a floor of 60: 17 gives 55,
// raised to 60; 22 gives exactly 60; 40 gives 78.
TEST_F(GroupCommentsTest, RowHeights) {
    EXPECT_EQ(ZPCartoonGroupDetailTVC::commentRowHeight(17), 60);
    EXPECT_EQ(ZPCartoonGroupDetailTVC::commentRowHeight(22), 60);
    EXPECT_EQ(ZPCartoonGroupDetailTVC::commentRowHeight(40), 78);
}

// Signed in as 10001, the second comment row is the user's own, so selecting it leaves
// commentToRow at -1. Row 0 belongs to user 10003 and holds comment 5101, which becomes the
// target.
TEST_F(GroupCommentsTest, AnothersCommentBecomesTheReplyTargetTheListsOwnScrollKeepsItAndDraggingClearsIt) {
    signIn(10001);
    reader = open("list_push_string", std::string("5"));
    EXPECT_EQ(reader->tableView()->numberOfRowsInSection(1), 2);
    // One's own comment changes nothing.
    reader->didSelectRowAtIndexPath(*reader->tableView(), {1, 1});
    EXPECT_EQ(reader->commentToRow, -1);
    const double before = reader->tableView()->contentOffset().y;
    reader->didSelectRowAtIndexPath(*reader->tableView(), ui::IndexPath::forRow(0, 1));
    driver.settle();
    EXPECT_EQ(reader->commentToId, 5101);
    EXPECT_EQ(reader->commentToUserId, 10003);
    EXPECT_EQ(reader->commentToRow, 0);
    EXPECT_EQ(reader->comicCommentInput->placeHold()->text(), "回复:阿狸");
    EXPECT_TRUE(driver.keyboardVisible());
    // The list's own scroll to the target keeps it.
    driver.advance(0.8);
    driver.settle();
    EXPECT_NE(reader->tableView()->contentOffset().y, before);
    EXPECT_TRUE(driver.keyboardVisible());
    EXPECT_EQ(reader->commentToRow, 0);
    reader->scrollViewWillBeginDragging(*reader->tableView());
    driver.settle();
    EXPECT_EQ(reader->commentToRow, -1);
    EXPECT_EQ(reader->commentToId, 0);
    EXPECT_EQ(reader->comicCommentInput->placeHold()->text(), "输入评论...");
}

// Once text has been typed, a drag no longer clears the target, so a reply in progress keeps its
// addressee.
TEST_F(GroupCommentsTest, ATypedReplyKeepsItsTargetWhileScrolling) {
    signIn(10001);
    reader = open("list_push_string", std::string("5"));
    reader->didSelectRowAtIndexPath(*reader->tableView(), ui::IndexPath::forRow(0, 1));
    driver.settle();
    driver.type("同等");
    reader->scrollViewWillBeginDragging(*reader->tableView());
    driver.settle();
    EXPECT_EQ(reader->commentToRow, 0);
}

TEST_F(GroupCommentsTest, SendingAppendsTheCommentAndClearsTheTarget) {
    signIn(10001);
    reader = open("list_push_string", std::string("5"));
    reader->didSelectRowAtIndexPath(*reader->tableView(), ui::IndexPath::forRow(0, 1));
    driver.settle();
    driver.type(" 好看！");
    driver.pressReturn();
    waitForAction("add_group_comment", 1);
    // Ids go out as strings, and the content goes out untrimmed, keeping its leading space.
    EXPECT_EQ(requestsFor("add_group_comment")[0].value(),
              (json{{"group_id", "5"}, {"to_user_id", "10003"}, {"to_comment_id", "5101"}, {"content", " 好看！"}}));
    // The list grows to three only after the reply arrives. The new comment comes from the
    // fixture's reply, so its user_id is 10001.
    driver.waitFor([&] { return reader->commentList.size() == 3; });
    driver.settle();
    EXPECT_EQ(driver.hudText(), "评论成功");
    EXPECT_EQ(reader->commentToRow, -1);
    EXPECT_EQ(reader->commentToUserId, 0);
    EXPECT_EQ(reader->comicCommentInput->getInputText(), "");
    EXPECT_EQ(reader->commentList.back()->user_id, 10001);
    EXPECT_EQ(reader->tableView()->numberOfRowsInSection(1), 3);
}

// Spaces alone send nothing and the screen stays put. Real text while signed out pushes the login
// screen instead of sending, and the typed text stays in the bar.
TEST_F(GroupCommentsTest, NothingGoesOutForBlanksOrWhileSignedOut) {
    reader = open("list_push_string", std::string("5"));
    typeAndSend("   ");
    EXPECT_TRUE(requestsFor("add_group_comment").empty());
    EXPECT_EQ(driver.stack().size(), 2u);
    reader->comicCommentInput->clearTextContent();
    typeAndSend("好看");
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.topScreen()->title(), "sbLoginRegisterVC");
    EXPECT_TRUE(requestsFor("add_group_comment").empty());
    EXPECT_EQ(reader->comicCommentInput->getInputText(), "好看");
}

// A failure reply that carries an error message shows that message. One with a null error falls
// back to a fixed text. Either way the list keeps its two comments, the target stays on row 0, and
// the text is kept.
TEST_F(GroupCommentsTest, AFailedSendKeepsTextAndTarget) {
    struct Case {
        test::FakeReply reply;
        const char* text;
    } cases[] = {
        {test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":12,"message":"评论太快了"}})"), "评论太快了"},
        {test::FakeReply::json(R"({"status":false,"result":null,"error":null})"), "评论失败"},
    };
    signIn(10001);
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        service.reply("add_group_comment", c.reply);
        reader = open("list_push_string", std::string("5"));
        reader->didSelectRowAtIndexPath(*reader->tableView(), ui::IndexPath::forRow(0, 1));
        driver.settle();
        // Requests are not cleared between cases, so the count taken before this send is the
        // baseline that waitForAction must pass.
        const size_t before = requestsFor("add_group_comment").size();
        driver.type("好看");
        driver.pressReturn();
        waitForAction("add_group_comment", before + 1);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(reader->commentList.size(), 2u);
        EXPECT_EQ(reader->commentToRow, 0);
        EXPECT_EQ(reader->comicCommentInput->getInputText(), "好看");
        // Lets a second pass so the HUD from this case does not match the next case's wait.
        driver.advance(1.0);
    }
}

}  // namespace

namespace {

// Uses the group reader fixture as it stands, with no helpers of its own.
class CommentBarTest : public comics_test::GroupReaderTest {};

// After scrolling to 120, the bar sits at 120 + 568 - 50 = 638, the bottom 50 points of the
// 568-high view in content coordinates. With the keyboard up, the bar sits above the keyboard's
// top and the bottom constraint grows by the keyboard's height. It returns to 50 once the keyboard
// is hidden.
TEST_F(CommentBarTest, TheBarRidesTheKeyboardAndComesBackToTheBottom) {
    signIn(10001);
    auto reader = open("list_push_string", std::string("5"));
    auto table = reader->tableView();
    table->setContentOffset({0, 120});
    reader->scrollViewDidEndDecelerating(*table);
    EXPECT_EQ(reader->comicCommentInput->frame(), (gfx::Rect{0, 120 + 568 - 50, 320, 50}));
    reader->comicCommentInput->showKeyboard();
    driver.settle();
    ASSERT_TRUE(driver.keyboardVisible());
    const double keyboardTop = ui::Keyboard::shared().shownFrame().y();
    EXPECT_EQ(reader->comicCommentInput->frame().y(), table->contentOffset().y + keyboardTop - 50);
    EXPECT_EQ(reader->tableViewBottomConstraint, 50 + ui::Keyboard::shared().shownFrame().height());
    reader->comicCommentInput->hideKeyboard();
    driver.advance(0.3);
    EXPECT_EQ(reader->comicCommentInput->frame().y(), table->contentOffset().y + 568 - 50);
    EXPECT_EQ(reader->tableViewBottomConstraint, 50);
}

}  // namespace

namespace {

// Uses the group reader fixture as it stands, with no helpers of its own.
class CommentTapTest : public comics_test::GroupReaderTest {};

// tapRow goes through the touch path instead of calling didSelectRowAtIndexPath directly, so the
// selection has to arrive through whatever else handles taps on the screen.
TEST_F(CommentTapTest, ATapOnACommentRowReachesTheRowDespiteTheScreensTap) {
    signIn(10001);
    auto reader = open("list_push_string", std::string("5"));
    auto table = reader->tableView();
    // The row is scrolled to the middle without animation, so it is on screen and laid out for the
    // tap.
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, 1), ui::TableViewScrollPosition::Middle, false);
    driver.settle();
    driver.tapRow(*table, ui::IndexPath::forRow(0, 1));
    EXPECT_EQ(reader->commentToRow, 0);
    EXPECT_EQ(reader->comicCommentInput->placeHold()->text(), "回复:阿狸");
}

}  // namespace
