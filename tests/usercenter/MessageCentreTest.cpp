/*
 * Checks the message centre screen: how emoji codes in notice text are rewritten, how the list
 * pages by a message-id cursor, how it handles failures, sign-out and logout, and how its rows,
 * new-fans badge, notifications and navigation behave. The helpers build fake service replies.
 * notice makes one entry, notices wraps a list in a successful reply, and page makes plain comment
 * notices. Each test queues or sets replies before calling open(), because open() makes the
 * screen, shows it in a navigation stack and, when signed in, waits for the first get_message and
 * get_fans_cnt requests. settleList() then lets refreshing, parsing and layout finish before the
 * test checks anything.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/PersonMessageCountData.h"
#include "platform/ext/EmojiTable.h"
#include "platform/ext/StandInEmojiKeyboard.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/MessageListCell.h"
#include "usercenter/screens/MessageListVC.h"

namespace {

using usercenter_test::StandInScreen;

// Builds one notice entry. article_id is 2000 + id, so notice 1 points at article 2001, which the
// row-tap test expects. The nickname is a fixed prefix plus the sender, so the default sender
// gives the name the row test checks. An empty path is how a test makes a post with no picture.
nlohmann::json notice(int64_t id, int64_t type, const std::string& content, const std::string& path = "upload/p.jpg",
                      int64_t sender = 10021) {
    return {{"id", id},          {"nickname", "画手" + std::to_string(sender)},
            {"user_id", sender}, {"avatar_path", ""},
            {"content", content}, {"datetime", "2016-05-03 20:29:40"},
            {"article_id", 2000 + id}, {"text", "帖子的字"},
            {"gender", 1},       {"path_t", path},
            {"type", type}};
}

// Serialises {"status":true,"result":[...]} as the JSON body of a fake reply.
test::FakeReply notices(const std::vector<nlohmann::json>& list) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump());
}

// Each id becomes a type-1 notice whose content is a prefix plus the id. page({}) is still a
// successful reply, just with an empty result, which is how the paging test makes a page with
// nothing more to show.
test::FakeReply page(std::initializer_list<int64_t> ids) {
    std::vector<nlohmann::json> list;
    for (auto id : ids) list.push_back(notice(id, 1, "评论" + std::to_string(id)));
    return notices(list);
}

// Runs the screen's parser on the text and returns what its callback delivered. It returns "<no
// answer>" when the callback never ran, so a missing answer fails the comparison instead of
// throwing from value().
std::string parsed(const std::string& text) {
    std::optional<std::string> out;
    MessageListVC::parseMessageContent(text, [&](std::string s) { out = std::move(s); });
    // The callback must not have run yet, because the parser has to answer asynchronously. Only
    // after the main run loop is drained may the answer be present.
    EXPECT_FALSE(out) << "the parser answers on a later turn";
    base::RunLoop::main().runUntilIdle();
    return out.value_or("<no answer>");
}

// A code [kind,name] with kind 1 or 2 loses its kind and shows as [name]. If the emoji table knows
// the name, its display name is used instead. Kind 3, a code with an extra comma, and text without
// an opening bracket all stay unchanged. The 100000 unmatched '[' characters must come back
// untouched.
TEST(MessageText, CodesLoseTheirKindAndShowByName) {
    const std::string small = ext::EmojiTable::shared().find("e001")->name;
    const std::string big = ext::EmojiTable::shared().find("b001")->name;
    const std::string huge(100000, '[');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"好看[1,abc]", "好看[abc]"},
        {"好看[2,abc]", "好看[abc]"},
        {"好看[1,e001]", "好看[" + small + "]"},
        {"[2,b001]!", "[" + big + "]!"},
        {"[3,abc]", "[3,abc]"},
        {"[1,a,b]", "[1,a,b]"},
        {"[1,x][2,y]", "[x][y]"},
        {"[1,e001][2,b001]", "[" + small + "][" + big + "]"},
        {"没有表情 1,2]", "没有表情 1,2]"},
        {"<b>[1,../x]</b>", "<b>[../x]</b>"},
        {huge, huge},
    };
    // The trace is cut to 40 bytes so the huge case does not flood the failure output.
    for (auto& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 40));
        EXPECT_EQ(parsed(c.in), c.out);
    }
}

class MessageCentreTest : public usercenter_test::CentreTest {
protected:
    // Every test gets a default new-fans count of 12 unless it sets its own get_fans_cnt reply.
    void SetUp() override {
        CentreTest::SetUp();
        for (const char* id : {"fansChangeVC", "otherUserCenterVC"}) usercenter_test::registerStandIn(id);
        service.reply("get_fans_cnt", test::FakeReply::json(R"({"status":true,"result":12})"));
    }
    // When signedIn is false, no user is saved and nothing is awaited, since the screen should
    // send no request.
    void open(bool signedIn = true) {
        if (signedIn) usercenter_test::saveUser(10001);
        // The cast yields null if the registry builds some other type, and ASSERT_TRUE then stops
        // open() there.
        centre = std::dynamic_pointer_cast<MessageListVC>(ui::ScreenRegistry::shared().make("Main", "MessageListVC"));
        ASSERT_TRUE(centre);
        driver.showInNavigation(centre);
        driver.settle();
        if (signedIn) {
            waitForAction("get_message", 1);
            waitForAction("get_fans_cnt", 1);
            settleList();
        }
    }
    // Waits until both the header and footer indicators stop. It drains the main run loop because
    // parser answers arrive on a later turn, then settles a second time so the rows lay out the
    // parsed text.
    void settleList() {
        driver.waitFor([&] { return !centre->header()->isRefreshing() && !centre->footer()->isRefreshing(); });
        driver.settle();
        base::RunLoop::main().runUntilIdle();
        driver.settle();
    }
    // Returns the message_id parameter of every get_message request, in the order they were sent,
    // as strings.
    std::vector<std::string> sentIds() const {
        std::vector<std::string> out;
        for (auto& r : requestsFor("get_message")) out.push_back(r.value()["message_id"].get<std::string>());
        return out;
    }
    std::vector<int64_t> shownIds() const {
        std::vector<int64_t> out;
        for (auto& n : centre->messageArr) out.push_back(n->message_id);
        return out;
    }
    // The cell at the given row of section 0, or null if that cell is not a MessageListCell.
    std::shared_ptr<MessageListCell> row(long index) {
        return std::dynamic_pointer_cast<MessageListCell>(
            centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    std::shared_ptr<MessageListVC> centre;
};

// The cursor is the id of the last shown message. In this trace, open sends "0" and gets 30 and
// 29, so the cursor is 29. A pull-up sends "29" and gets 28. Two pull-ups then send "28" and get
// nothing. The pull-down sends "0", gets an empty page, and so clears both the list and the
// cursor.
TEST_F(MessageCentreTest, PagesByTheLastShownMessageId) {
    // One queued reply per request, taken in order. A sixth request would find no queued reply.
    service.queueReply("get_message", page({30, 29}));
    service.queueReply("get_message", page({28}));
    service.queueReply("get_message", page({}));
    service.queueReply("get_message", page({}));
    service.queueReply("get_message", page({}));
    open();
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{30, 29}));
    EXPECT_EQ(centre->message_id, 29);

    driver.pullUp(*centre->tableView());
    waitForAction("get_message", 2);
    settleList();
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{30, 29, 28}));

    // An empty next page changes nothing and the next pull-up asks again from the same id.
    driver.pullUp(*centre->tableView());
    waitForAction("get_message", 3);
    settleList();
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{30, 29, 28}));
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 3);
    driver.pullUp(*centre->tableView());
    waitForAction("get_message", 4);
    settleList();

    // An empty newest page empties the list and the cursor.
    driver.pullDown(*centre->tableView());
    waitForAction("get_message", 5);
    settleList();
    EXPECT_TRUE(centre->messageArr.empty());
    EXPECT_EQ(centre->message_id, 0);
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"0", "29", "28", "28", "0"}));
}

// The second reply is a 502 with a plain-text body. The pull-up must show the network HUD and
// leave both the rows and the cursor at 29.
TEST_F(MessageCentreTest, AFailedPageKeepsTheListAndSaysSo) {
    service.queueReply("get_message", page({30, 29}));
    service.queueReply("get_message", test::FakeReply::text("down", "text/plain", 502));
    open();
    driver.pullUp(*centre->tableView());
    waitForAction("get_message", 2);
    settleList();
    EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{30, 29}));
    EXPECT_EQ(centre->message_id, 29);
}

// Notice types 3 and 7 show fixed texts and ignore their content. Type 1 content goes through the
// emoji parser. Type 9 shows its content as plain text.
TEST_F(MessageCentreTest, RowsShowTheKindOfNotice) {
    const std::string name = ext::EmojiTable::shared().find("e002")->name;
    // reply(), unlike queueReply(), answers every get_message request with the same body.
    service.reply("get_message", notices({notice(5, 3, "不显示"), notice(4, 7, "不显示"), notice(3, 1, "画得好[1,e002]"),
                                          notice(2, 9, "纯文字", "")}));
    open();
    struct Case {
        long row;
        std::string text;
    } cases[] = {{0, "赞了您的作品"}, {1, "推荐了您的作品"}, {2, "画得好[" + name + "]"}, {3, "纯文字"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto cell = row(c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->messageType->text(), c.text);
        EXPECT_EQ(cell->personName->text(), "画手10021");
    }
    // A post without a picture (its path is the base address alone) shows its text drawn.
    EXPECT_FALSE(row(3)->vidoraImageView->image().isNull());
    EXPECT_TRUE(row(0)->vidoraImageView->image().isNull());
}

// After a pull-down replaces the two notices with one, the test checks that row 0 shows the new
// notice's text once the parser's answers have run.
TEST_F(MessageCentreTest, ALateTextReachesOnlyTheRowStillShowingItsNotice) {
    service.queueReply("get_message", notices({notice(8, 1, "第一条"), notice(7, 1, "第二条")}));
    service.queueReply("get_message", notices({notice(6, 1, "别的")}));
    open();
    EXPECT_EQ(row(0)->messageType->text(), "第一条");
    // The list is replaced before the parser answers for the new row: the row shows the new
    // notice's text, never the old one's.
    driver.pullDown(*centre->tableView());
    waitForAction("get_message", 2);
    // The test waits only for the header, since a pull-down does not start the footer, and then
    // drains the run loop so the parser answers.
    driver.waitFor([&] { return !centre->header()->isRefreshing(); });
    base::RunLoop::main().runUntilIdle();
    driver.settle();
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(0)->messageType->text(), "别的");
}

// When signed out, nothing is requested and the badge stays hidden. A 250×250 picture is centred
// in the table frame. For example, a 320×480 table puts it at (35, 115), using integer division.
TEST_F(MessageCentreTest, SignedOutAsksNothingAndShowsThePicture) {
    open(false);
    settleList();
    EXPECT_EQ(driver.hudText(), "请先登录");
    EXPECT_TRUE(requestsFor("get_message").empty());
    EXPECT_TRUE(requestsFor("get_fans_cnt").empty());
    EXPECT_TRUE(centre->fansCounts->isHidden());
    EXPECT_FALSE(centre->imgBackgroud->isHidden());
    const auto table = centre->tableView()->frame();
    EXPECT_EQ(centre->imgBackgroud->frame(),
              gfx::Rect((table.width() - 250) / 2, (table.height() - 250) / 2, 250, 250));
}

// The logout notification must clear the rows and hide the badge within one settle, without
// fetching again. The count of 1 is the request that open() made.
TEST_F(MessageCentreTest, ALogoutEmptiesTheListAtOnce) {
    service.reply("get_message", page({3, 2}));
    open();
    ZpUser::logout();
    base::NotificationCenter::defaultCenter().post("personCenterNotification", nullptr,
                                                   {{"fromFlag", "needReload"}, {"LOGOUT_KEY", "LOGOUT_KEY"}});
    driver.settle();
    EXPECT_TRUE(centre->messageArr.empty());
    EXPECT_TRUE(centre->fansCounts->isHidden());
    EXPECT_EQ(requestsFor("get_message").size(), 1u);
}

// Each case opens a new centre. A count of 0 hides the badge, and 12 shows it as "12".
TEST_F(MessageCentreTest, TheNewFansCountShowsWhenNotZero) {
    struct Case {
        const char* reply;
        bool hidden;
        std::string text;
    } cases[] = {{R"({"status":true,"result":0})", true, ""}, {R"({"status":true,"result":12})", false, "12"}};
    service.reply("get_message", page({1}));
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        service.reply("get_fans_cnt", test::FakeReply::json(c.reply));
        // Clearing is needed because open() waits for the first get_message request. Without it,
        // the second case would already see one left over from the first.
        service.clearRequests();
        open();
        EXPECT_EQ(centre->fansCounts->isHidden(), c.hidden);
        if (!c.hidden) {
            EXPECT_EQ(centre->fansCounts->text(), c.text);
        }
    }
}

// The tab re-tap notification must fetch both the list and the count again, with the list starting
// from cursor "0".
TEST_F(MessageCentreTest, TheTabReTapRefreshesListAndCount) {
    service.reply("get_message", page({1}));
    open();
    base::NotificationCenter::defaultCenter().post("cartoonListRefresh", nullptr, {{"carttonListRefresh", "refresh"}});
    waitForAction("get_message", 2);
    waitForAction("get_fans_cnt", 2);
    EXPECT_EQ(sentIds().back(), "0");
}

// The observer records the stack size when the notification is posted. A size of 1 proves it was
// posted before the new-fans screen was pushed, and the observer also checks the userInfo flag and
// that the sender is this centre.
TEST_F(MessageCentreTest, TheHeaderTellsTheOwnCentreThenOpensNewFans) {
    service.reply("get_message", page({1}));
    open();
    size_t stackWhenPosted = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver("messageCenterFans", [&](const base::Notification& n) {
        stackWhenPosted = driver.navigation()->viewControllers().size();
        EXPECT_EQ(n.userInfo()["msgCenter"], "needReload");
        EXPECT_EQ(n.object, centre.get());
    });
    driver.tap(*centre->bannerHeaderView);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(stackWhenPosted, 1u);
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"消息", "fansChangeVC"}));
    EXPECT_TRUE(driver.navigation()->topViewController()->hidesBottomBarWhenPushed());
}

// After a pull-down, row 0 is reused for sender 10050. Tapping its avatar must open that user, not
// 10040, the sender the row showed before.
TEST_F(MessageCentreTest, AReusedRowsAvatarOpensTheUserItShows) {
    service.queueReply("get_message", notices({notice(9, 1, "一", "upload/p.jpg", 10040)}));
    service.queueReply("get_message", notices({notice(8, 1, "二", "upload/p.jpg", 10050)}));
    open();
    driver.pullDown(*centre->tableView());
    waitForAction("get_message", 2);
    settleList();
    driver.tap(*row(0)->personImageView);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto opened = std::dynamic_pointer_cast<StandInScreen>(driver.navigation()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title(), "otherUserCenterVC");
    EXPECT_EQ(opened->integer("user_id"), 10050);
}

// While no detail screen is registered, a row tap leaves only the centre on the stack. Once one is
// registered, the same tap opens it with iArticle_id 2000 + 1.
TEST_F(MessageCentreTest, ARowTapWithoutThePostDetailDoesNothing) {
    service.reply("get_message", page({1}));
    open();
    driver.tapRow(*centre->tableView(), ui::IndexPath::forRow(0, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"消息"}));
    usercenter_test::registerStandIn("VidOraXiangQingViewController");
    driver.tapRow(*centre->tableView(), ui::IndexPath::forRow(0, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto opened = std::dynamic_pointer_cast<StandInScreen>(driver.navigation()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->integer("iArticle_id"), 2001);
}

// The swipe-back gesture is refused while the centre is the only controller on the stack, and
// allowed once another screen is above it.
TEST_F(MessageCentreTest, SwipeBackIsRefusedWhileAlone) {
    service.reply("get_message", page({1}));
    open();
    auto& recognizer = *driver.navigation()->interactivePopGestureRecognizer();
    EXPECT_FALSE(centre->gestureRecognizerShouldBegin(recognizer));
    driver.navigation()->pushViewController(std::make_shared<StandInScreen>("下一页"), false);
    driver.settle();
    EXPECT_TRUE(centre->gestureRecognizerShouldBegin(recognizer));
}

// The notification arrives while the centre is covered, so it only sets bRefresh. Popping back to
// the centre triggers the fetch and clears the flag.
TEST_F(MessageCentreTest, ABlackListChangeRefreshesAtTheNextAppearance) {
    service.reply("get_message", page({1}));
    open();
    driver.navigation()->pushViewController(std::make_shared<StandInScreen>("下一页"), false);
    driver.settle();
    base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", nullptr,
                                                   {{"NOTICE_FROM", "FEI_SI_REFRESH_NOTICE"}});
    EXPECT_TRUE(centre->bRefresh);
    driver.navigation()->popViewControllerAnimated(false);
    waitForAction("get_message", 2);
    EXPECT_FALSE(centre->bRefresh);
}

}  // namespace

namespace {

// The message centre as people see it: header badge, a liked post, an emoji comment and a post
// drawn from its text. To look at it, set $ZGB_USERCENTER_RENDER_DIR.
TEST_F(MessageCentreTest, IsDrawnWithItsBadgeAndNotices) {
    // The row for the type-3 notice shows its fixed text. The second row has an empty path and an
    // emoji comment.
    service.reply("get_message", notices({notice(5, 3, ""), notice(4, 1, "好看[1,e001]", "")}));
    open();
    driver.advance(1);
    const char* dir = std::getenv("ZGB_USERCENTER_RENDER_DIR");
    // The screenshot goes to the directory named by the environment variable when it is set,
    // otherwise to the test temp directory.
    const auto path = (dir ? std::filesystem::path(dir) : test::tempDir()) / "usercenter-messages.png";
    const gfx::Image shot = driver.screenshot(path);
    ASSERT_TRUE(shot);
    // A width of 640 pixels is expected for the screenshot.
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(driver.findText("新的粉丝"));
    EXPECT_TRUE(driver.findText("12"));
    EXPECT_TRUE(driver.findText("赞了您的作品"));
    EXPECT_TRUE(driver.findText("好看[" + ext::EmojiTable::shared().find("e001")->name + "]"));
}

}  // namespace

namespace {

// A parser that answers only when told, to see where late answers go.
class HeldEmojiParser : public ext::StandInEmojiKeyboard {
public:
    // Stores the request instead of answering it, so the test decides when completions run.
    void parseLater(std::string plain, std::function<void(const std::vector<ext::EmojiItem>&)> completion) override {
        held.emplace_back(std::move(plain), std::move(completion));
    }
    void answerAll() {
        // The queue is moved out before any completion runs, so a completion that calls parseLater
        // again adds to a fresh queue and does not disturb this loop. clear() makes the moved-from
        // vector certainly empty.
        auto now = std::move(held);
        held.clear();
        // Each request is answered with one item whose name is a fixed prefix plus the text that
        // was asked for.
        for (auto& [plain, completion] : now) completion({ext::EmojiItem{"解析:" + plain, nullptr}});
    }
    std::vector<std::pair<std::string, std::function<void(const std::vector<ext::EmojiItem>&)>>> held;
};

// Before any answer, row 0 shows no text. Then answers arrive for the old text, the removed notice
// 7 and the new text. The old answer shares id 8 with the new notice but differs in content, and
// only the new text's answer may reach the row.
TEST_F(MessageCentreTest, ALateAnswerForANoticeNoLongerShownIsDropped) {
    auto parser = std::make_shared<HeldEmojiParser>();
    ext::EmojiKeyboard::install(parser);
    service.queueReply("get_message", notices({notice(8, 1, "旧的"), notice(7, 1, "第二条")}));
    service.queueReply("get_message", notices({notice(8, 1, "新的")}));
    open();
    EXPECT_EQ(row(0)->messageType->text(), "");
    driver.pullDown(*centre->tableView());
    waitForAction("get_message", 2);
    settleList();
    // Answers for "旧的" (same id, other content) and for the gone notice 7 arrive now.
    parser->answerAll();
    driver.settle();
    EXPECT_EQ(row(0)->messageType->text(), "解析:新的");
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 1);
}

}  // namespace
