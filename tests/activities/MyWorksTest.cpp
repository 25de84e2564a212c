// The first-generation own works: the list (rows, own posts only, paging, like, comment box,
// share, delete, failures) inside its container (messages, the screens it opens, one list).
#include <cstdlib>
#include <filesystem>
#include <map>

#include "ActivitiesTestSupport.h"
#include "activities/ZPMyWorksVC.h"
#include "activities/ZPMyworkViewController.h"
#include "kit/Helper.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/StandInSharing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextView.h"
#include "posts/ZPSubLayerCells.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"

namespace myworks_test {

using nlohmann::json;

using Recorder = test::StandInScreen;

// Comment ids start at 900, which the comment-box cases rely on to tell the oldest comment from
// the new one, 77.
json commentsJson(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"comment_id", 900 + i}, {"nickname", "读者" + std::to_string(i)}, {"content", "好看"},
                        {"author_id", 500 + i}, {"author", "读者" + std::to_string(i)}, {"to_id", 0}});
    }
    return list;
}

// A post of the list reply (own posts are by 10001).
json postJson(int id, int64_t author = 10001, const std::string& description = "", int likers = 0, int comments = 0,
              int liked = 0) {
    // Likers get user ids from 700, so after a like the earlier liker is expected second as 700.
    json likedUsers = json::array();
    for (int i = 0; i < likers; ++i) likedUsers.push_back({{"user_id", 700 + i}, {"avatar_path", "upload/avatar/a.jpg"}});
    return {{"id", id},
            {"title", "每日一画"},
            {"theme_id", 31},
            {"author_user_id", author},
            {"author", "漫画小新"},
            {"description", description},
            {"thumb_image", "http://127.0.0.1:1/pics/vid.jpg"},
            {"datetime", "2016-06-12 20:00:00"},
            {"like_count", likers},
            {"has_liked", liked},
            {"liked_user", likedUsers},
            {"comment_count", comments},
            {"comment_list", commentsJson(comments)}};
}

// The success envelope with a null error that every list and action reply here uses.
test::FakeReply ok(const json& result) {
    return test::FakeReply::json(json{{"status", true}, {"result", result}, {"error", nullptr}}.dump());
}

// A refusal: status false with an error object and no result.
test::FakeReply refused() {
    return test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":1,"message":"no"}})");
}

// A reply that never arrives, which the list reports as a failed network call.
test::FakeReply dropped() {
    test::FakeReply reply;
    reply.drop = true;
    return reply;
}

test::FakeReply listReply(std::vector<json> posts) {
    json list = json::array();
    for (auto& p : posts) list.push_back(std::move(p));
    return ok(list);
}

// Reads each post's xx_id as an integer so the list's order can be compared with ids.
std::vector<int64_t> idsOf(const std::vector<std::shared_ptr<Result>>& posts) {
    std::vector<int64_t> ids;
    for (const auto& p : posts) ids.push_back(p->xx_id.integerValue());
    return ids;
}

// A control carrying the section as its tag, as the row buttons do.
std::shared_ptr<ui::Button> tagged(long tag) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setTag(tag);
    return button;
}

class MyWorksTest : public activities_test::ActivitiesTest {
public:
    // Both screen factories build recorder screens kept in `made`, so a case can check what was
    // pushed and what it was given. Signing in as 10001 makes postJson's default author the
    // signed-in user.
    void SetUp() override {
        ActivitiesTest::SetUp();
        auto& registry = ui::ScreenRegistry::shared();
        registry.registerScreen("PasteStoryBoard", "ZPTopicDetail", [this] { return record("ZPTopicDetailVC"); });
        registry.registerSegue("ZPMyWorksVC", "segueToCommentDetail", [this] { return record("ZPVidOraDetailVC"); });
        ext::Sharing::install(sharing);
        ext::Analytics::install(analytics);
        d.useService(service);
        signIn(10001);
    }
    // Login info, the uid default, sharing and analytics are shared by the whole process, so each
    // is reset here or the next case would start signed in with old handlers.
    void TearDown() override {
        AppState::shared().myPersonLoginInfo.reset();
        base::UserDefaults::standard().removeObjectForKey("uid");
        ext::Sharing::install(nullptr);
        ext::Analytics::install(nullptr);
        ActivitiesTest::TearDown();
    }
    // A later screen with the same name replaces the earlier one in `made`.
    std::shared_ptr<Recorder> record(const std::string& name) {
        auto screen = std::make_shared<Recorder>(name);
        made[name] = screen;
        return screen;
    }
    // The uid default as the login stores it (a decimal text), and the login record.
    void signIn(int64_t uid, std::optional<int32_t> avatar = 3) {
        Helper::setUserDefaultValue(std::to_string(uid), "uid");
        AppState::shared().myPersonLoginInfo.reset();
        if (!avatar) return;
        auto login = std::make_shared<ZPPersonLoginInfo>();
        login->uid = static_cast<int32_t>(uid);
        login->avatar = *avatar;
        login->avatar_path = "upload/avatar/own.jpg";
        AppState::shared().myPersonLoginInfo = login;
    }
    // Blocks until at least count requests for the action are recorded, then settles. Callers read
    // back() for the newest request.
    std::vector<test::RecordedRequest> waitFor(const std::string& action, size_t count = 1) {
        d.waitFor([&] { return requestsFor(action).size() >= count; });
        d.settle();
        return requestsFor(action);
    }
    // The container pushed over a root screen, the list's first page loaded.
    std::shared_ptr<ZPMyworkViewController> open(test::FakeReply reply) {
        service.reply("list_my_article", std::move(reply));
        container = std::dynamic_pointer_cast<ZPMyWorksVC>(ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPMyWorksVC"));
        EXPECT_TRUE(container);
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("我的");
        d.showInNavigation(root)->pushViewController(container, false);
        waitFor("list_my_article");
        list = container->myWorkViewController();
        EXPECT_TRUE(list);
        d.waitFor([&] { return !list->refreshHeader()->isRefreshing(); });
        d.settle();
        return list;
    }
    // at() throws when the section is out of range, so asking for a missing post fails loudly.
    std::vector<int> kindsOf(long section) { return list->maskParsedListOfSection().at(static_cast<size_t>(section)); }
    std::shared_ptr<ZPSubLayerControlCell> controlRow(long section) {
        const auto kinds = kindsOf(section);
        // Kind 3 marks the buttons row, so this finds where the like, comment and delete buttons
        // are.
        const long row = std::find(kinds.begin(), kinds.end(), 3) - kinds.begin();
        return std::dynamic_pointer_cast<ZPSubLayerControlCell>(
            list->mainTable()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
    }

    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<ext::StandInAnalytics> analytics = std::make_shared<ext::StandInAnalytics>();
    // The small screen is 320 points wide, the width the height cases below are worked from.
    test::UiDriver d{test::UiDriver::kSmallScreen};
    std::shared_ptr<ZPMyWorksVC> container;
    std::shared_ptr<ZPMyworkViewController> list;
    std::map<std::string, std::shared_ptr<Recorder>> made;
};

// ---- the first page and its rows

TEST_F(MyWorksTest, TheFirstPageAsksItsOwnTextAndEachPostGetsItsRows) {
    open(listReply({postJson(801, 10001, "海边", 2, 7), postJson(802), postJson(803, 10001, "", 0, 5),
                    postJson(804, 10001, "", 1, 2)}));
    const auto request = requestsFor("list_my_article").front();
    EXPECT_EQ(request.method, "GET");
    // The first page is a GET with type [4]. Later pages send only page and mine.
    EXPECT_EQ(request.valueText, R"({"page":0,"type":[4],"mine":0})");
    EXPECT_EQ(idsOf(list->dataArray), (std::vector<int64_t>{801, 802, 803, 804}));
    // Kind 0 is the picture, 2 the description, 3 the buttons and 4 the likers. Kinds 5 to 9 are
    // one per comment up to five, and 10 is the link to all comments. The likers row shows only
    // with likers, and the link only from five comments up.
    const struct {
        long section;
        std::vector<int> kinds;
    } cases[] = {
        {0, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // description, two likers, seven comments: 10 rows
        {1, {0, 3}},                           // nothing: the picture and the buttons
        {2, {0, 3, 5, 6, 7, 8, 9, 10}},        // five comments bring the link
        {3, {0, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(kindsOf(c.section), c.kinds);
        EXPECT_EQ(list->numberOfRowsInSection(*list->mainTable(), c.section), static_cast<long>(c.kinds.size()));
    }
    // The empty-list picture is hidden while there are posts.
    EXPECT_TRUE(list->indicationPic()->isHidden());
    // The rows on screen: the picture row, then the description of the first post.
    auto rows = d.rows(list->mainTable().get());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_STREQ(rows[0].cell->typeName(), "ZPSubLayerEliteMainCell");
    EXPECT_STREQ(rows[1].cell->typeName(), "ZPSubLayerThemeCell");
}

TEST_F(MyWorksTest, RowHeightsByKind) {
    useFixedMetrics();
    open(listReply({postJson(801, 10001, "海边", 2, 7)}));
    auto& table = *list->mainTable();
    const struct {
        long row;
        double height;
    } cases[] = {
        {0, 320 + 64 + 6},  // the picture row: the view's width + 70
        {1, 28.5},          // a one-line description: 19.5 + 9
        {2, 36},            // buttons
        {3, 42},            // likers
        {4, 21},            // a one-line comment: 9 + 12
        {9, 30},            // the all-comments link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(table, ui::IndexPath::forRow(c.row, 0)), c.height);
    }
}

// Posts by other authors are dropped whether the uid default is stored as text or as a number.
// There is one section per kept post, and with none the empty picture must be visible.
TEST_F(MyWorksTest, OnlyTheSignedInUsersPostsStayAndNoneShowsTheEmptyPicture) {
    const struct {
        const char* name;
        std::vector<json> posts;
        json uid;
        std::vector<int64_t> kept;
    } cases[] = {
        {"only others", {postJson(801, 10002), postJson(802, 10003)}, "10001", {}},
        {"mixed", {postJson(801, 10002), postJson(802), postJson(803, 10003), postJson(804)}, "10001", {802, 804}},
        {"uid as a number", {postJson(801, 10002), postJson(802)}, 10001, {802}},
        {"empty page", {}, "10001", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This overrides the uid text written by signIn, which lets the "uid as a number" case
        // store a number.
        Helper::setUserDefaultValue(c.uid, "uid");
        open(listReply(c.posts));
        EXPECT_EQ(idsOf(list->dataArray), c.kept);
        EXPECT_EQ(list->indicationPic()->isHidden(), !c.kept.empty());
        EXPECT_EQ(list->numberOfSectionsInTableView(*list->mainTable()), static_cast<long>(c.kept.size()));
        if (c.kept.empty()) {
            EXPECT_TRUE(d.isVisible(*list->indicationPic()));
        }
        // open waits for at least one list request; without clearing, the last case's request
        // would satisfy that wait at once.
        service.clearRequests();
    }
}

// ---- paging

TEST_F(MyWorksTest, AnEmptyOrUnreadablePageIsAskedAgainAndPagingGoesOn) {
    open(listReply({postJson(801)}));
    const struct {
        test::FakeReply reply;
        const char* text;
        int64_t counter;
        std::vector<int64_t> ids;
    } steps[] = {
        {listReply({postJson(811), postJson(812, 10002)}), R"({"page":1,"mine":0})", 1, {801, 811}},
        {listReply({}), R"({"page":2,"mine":0})", 1, {801, 811}},
        {listReply({postJson(821)}), R"({"page":2,"mine":0})", 2, {801, 811, 821}},
        // Posts that are not a list: a failed page, which empties this list as every failure does.
        {ok(json::object()), R"({"page":3,"mine":0})", 2, {}},
        {listReply({postJson(831)}), R"({"page":3,"mine":0})", 3, {831}},
    };
    size_t asked = requestsFor("list_my_article").size();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        service.queueReply("list_my_article", s.reply);
        // Starting the footer by hand asks for the next page.
        list->refreshFooter()->beginRefreshing();
        const auto requests = waitFor("list_my_article", ++asked);
        d.waitFor([&] { return !list->refreshFooter()->isRefreshing(); });
        d.settle();
        EXPECT_EQ(requests.back().valueText, s.text);
        // needEndedPageNo is the last page that was loaded with posts.
        EXPECT_EQ(list->needEndedPageNo(), s.counter);
        EXPECT_EQ(idsOf(list->dataArray), s.ids);
    }
}

// After page 1 has loaded, a pull-down asks page 0 again with type [4]. It replaces the posts and
// resets both the page counter and stateOfRefresh to 0.
TEST_F(MyWorksTest, APullDownReplacesTheListAndStartsThePagesAgain) {
    open(listReply({postJson(801)}));
    service.replyWhen("list_my_article", "page", "1", listReply({postJson(802)}));
    list->refreshFooter()->beginRefreshing();
    waitFor("list_my_article", 2);
    // Waiting on the counter, rather than the footer, makes sure page 1 was applied before the
    // reload.
    d.waitFor([&] { return list->needEndedPageNo() == 1; });
    service.reply("list_my_article", listReply({postJson(805), postJson(806)}));
    list->refreshHeader()->beginRefreshing();
    const auto requests = waitFor("list_my_article", 3);
    d.waitFor([&] { return !list->refreshHeader()->isRefreshing(); });
    d.settle();
    EXPECT_EQ(requests.back().valueText, R"({"page":0,"type":[4],"mine":0})");
    EXPECT_EQ(idsOf(list->dataArray), (std::vector<int64_t>{805, 806}));
    EXPECT_EQ(list->needEndedPageNo(), 0);
    EXPECT_EQ(list->stateOfRefresh, 0);
}

// ---- replies

// The list's pages and the replies to its post actions are read into records on the worker that
// received them: a page of many posts and answers padded with long lists (a few KB each) leave the
// main thread no JSON to read, and the list keeps its first 1,000 posts.
TEST_F(MyWorksTest, RepliesAreReadOffTheMainThread) {
    json pad = json::array();
    for (int i = 0; i < 1500; ++i) pad.push_back(i);
    json many = json::array();
    for (int i = 0; i < 1200; ++i) many.push_back({{"id", 5000 + i}, {"author_user_id", 10001}});
    service.reply("add_like", test::FakeReply::json(json{{"status", true}, {"uid", "10001"}, {"pad", pad}}.dump()));
    service.reply("add_comment",
                  test::FakeReply::json(json{{"status", true}, {"result", {{"comment_id", 77}}}, {"pad", pad}}.dump()));
    service.reply("drop_my_singlepic2", test::FakeReply::json(json{{"status", true}, {"result", true}, {"pad", pad}}.dump()));
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    open(ok(many));
    ASSERT_EQ(list->dataArray.size(), 1000u);

    // The like reply's uid "10001" becomes the first liker of post 0.
    list->praisesTouched(*tagged(0));
    waitFor("add_like");
    d.waitFor([&] { return list->dataArray[0]->has_liked.integerValue() == 1; });
    EXPECT_EQ(list->dataArray[0]->liked_user->front()->user_id.integerValue(), 10001);

    list->commentsTouched(*tagged(1));
    d.settle();
    d.type("新评论");
    list->submitTouched();
    waitFor("add_comment");
    d.waitFor([&] { return list->dataArray[1]->comment_list && !list->dataArray[1]->comment_list->empty(); });
    EXPECT_EQ(list->dataArray[1]->comment_list->back()->comment_id.integerValue(), 77);

    // Deleting section 2 (post 5002) leaves 999 posts, and 5003 moves up to index 2.
    list->deleteTouched(*tagged(2));
    d.tapAlertButton("是的");
    waitFor("drop_my_singlepic2");
    d.waitFor([&] { return list->dataArray.size() == 999; });
    EXPECT_EQ(list->dataArray[2]->xx_id.integerValue(), 5003);
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a reply was read on the main thread";
}

// ---- like

TEST_F(MyWorksTest, ALikePutsTheUserFirstAmongTheLikers) {
    const struct {
        const char* name;
        std::optional<int32_t> avatar;  // nothing: no login record
        const char* path;
    } cases[] = {{"first built-in", 0, "static/avatar_1.jpg"},
                 {"last built-in", 29, "static/avatar_30.jpg"},
                 {"own picture", 30, "upload/avatar/own.jpg"},
                 {"no record", std::nullopt, "static/avatar_9.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(10001, c.avatar);
        service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":4,"uid":"10001","error":null})"));
        open(listReply({postJson(801, 10001, "", 1)}));
        const size_t before = requestsFor("add_like").size();
        // Through the row's own button.
        auto control = controlRow(0);
        ASSERT_TRUE(control);
        d.tap(*control->praiseBtn);
        const auto requests = waitFor("add_like", before + 1);
        d.waitFor([&] { return list->dataArray[0]->has_liked.integerValue() == 1; });
        d.settle();
        EXPECT_EQ(requests.back().method, "POST");
        // The like is a POST carrying only the article id.
        EXPECT_EQ(requests.back().valueText, R"({"article_id":801})");
        const auto& likers = *list->dataArray[0]->liked_user;
        ASSERT_EQ(likers.size(), 2u);
        EXPECT_EQ(likers[0]->user_id.integerValue(), 10001);
        EXPECT_EQ(likers[0]->avatar_path.stringValue(), c.path);
        EXPECT_EQ(likers[1]->user_id.integerValue(), 700);
        // like_count goes from the one existing liker to 2.
        EXPECT_EQ(list->dataArray[0]->like_count.integerValue(), 2);
        EXPECT_EQ(d.hudText(), "已点赞");
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_LIKE_VIDORA");
        // The next case's open waits for a list request, so this case's requests are cleared.
        service.clearRequests();
    }
}

// A post already liked sends no request. A refused like leaves has_liked at 0, adds no liker,
// keeps the rows as {0, 3} and records no analytics event.
TEST_F(MyWorksTest, ALikedPostSendsNothingAndARefusedLikeChangesNothing) {
    open(listReply({postJson(801, 10001, "", 0, 0, 1), postJson(802)}));
    list->praisesTouched(*tagged(0));
    d.settle();
    EXPECT_TRUE(requestsFor("add_like").empty());
    service.reply("add_like", refused());
    list->praisesTouched(*tagged(1));
    waitFor("add_like");
    d.settle();
    EXPECT_EQ(list->dataArray[1]->has_liked.integerValue(), 0);
    EXPECT_FALSE(list->dataArray[1]->liked_user && !list->dataArray[1]->liked_user->empty());
    EXPECT_EQ(kindsOf(1), (std::vector<int>{0, 3}));
    EXPECT_TRUE(analytics->events().empty());
}

// ---- comment

TEST_F(MyWorksTest, TheCommentBoxComesWithTheKeyboardAndGoesWithIt) {
    open(listReply({postJson(801), postJson(802)}));
    auto control = controlRow(0);
    ASSERT_TRUE(control);
    d.tap(*control->commentBtn);
    d.advance(0.3);
    ASSERT_TRUE(list->inputBox()->superview());
    EXPECT_TRUE(d.keyboardVisible());
    EXPECT_TRUE(list->inputBoxPoped);
    EXPECT_EQ(list->currentOpxxID, 801);
    EXPECT_EQ(list->listOpIndex, 0);
    // 20 points above the keyboard.
    EXPECT_DOUBLE_EQ(list->inputBox()->frame().maxY(), list->view()->bounds().height() - (216 + 20));
    // While it is up, a like only puts the keyboard away.
    list->praisesTouched(*tagged(1));
    d.advance(0.3);
    EXPECT_FALSE(d.keyboardVisible());
    EXPECT_FALSE(list->inputBoxPoped);
    EXPECT_FALSE(list->inputBox()->superview());
    EXPECT_TRUE(requestsFor("add_like").empty());
}

// With four or fewer comments the new one (77) is appended. At five, the oldest (900) is dropped
// so five stay, with 901 first and 77 last. A post with six keeps its six and gets no 77.
TEST_F(MyWorksTest, ANewCommentIsAppendedKeepingTheLatestFive) {
    const struct {
        int had;
        size_t after;
        int64_t first;
        bool added;
    } cases[] = {{0, 1, 77, true}, {3, 4, 900, true}, {4, 5, 900, true}, {5, 5, 901, true}, {6, 6, 900, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.had);
        service.reply("add_comment", ok({{"comment_id", 77}, {"nickname", "漫画小新"}, {"content", "新评论"}}));
        open(listReply({postJson(801, 10001, "", 0, c.had)}));
        list->commentsTouched(*tagged(0));
        d.settle();
        // The newline typed in the text is removed before sending, as the request body shows.
        d.type("新\n评论");
        list->submitTouched();
        const auto requests = waitFor("add_comment");
        // A finished submission sets listOpIndex to -1 and currentOpxxID to -127, and it empties
        // both the text area and inputerContent.
        d.waitFor([&] { return list->listOpIndex == -1; });
        d.settle();
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().valueText, R"({"article_id":801,"content":"新评论"})");
        const auto& shown = *list->dataArray[0]->comment_list;
        ASSERT_EQ(shown.size(), c.after);
        EXPECT_EQ(shown.front()->comment_id.integerValue(), c.first);
        EXPECT_EQ(shown.back()->comment_id.integerValue() == 77, c.added);
        EXPECT_EQ(list->currentOpxxID, -127);
        EXPECT_EQ(list->inputTextArea()->text(), "");
        EXPECT_EQ(list->inputerContent(), "");
        EXPECT_EQ(d.hudText(), "评论成功");
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_COMMENT_VIDORA");
        service.clearRequests();
    }
}

TEST_F(MyWorksTest, AnEmptyCommentAsksForTextAndKeepsTheKeyboardAndNoPickedPostSendsNothing) {
    open(listReply({postJson(801)}));
    list->commentsTouched(*tagged(0));
    d.settle();
    d.type("\n");
    list->submitTouched();
    d.settle();
    EXPECT_EQ(d.hudText(), "请输入内容评论内容!");
    EXPECT_TRUE(d.keyboardVisible());
    // Blanks of any kind are no text either.
    d.advance(2);
    // A full-width space, a space and a no-break space still count as no text.
    d.type("\u3000 \u00A0");
    list->submitTouched();
    d.settle();
    EXPECT_EQ(d.hudText(), "请输入内容评论内容!");
    EXPECT_TRUE(requestsFor("add_comment").empty());
    // Text, but the post was let go of.
    d.type("你好");
    // -127 is the value currentOpxxID holds when no post is picked. Submitting then only puts the
    // keyboard away and sends nothing.
    list->currentOpxxID = -127;
    list->submitTouched();
    d.advance(0.3);
    EXPECT_FALSE(d.keyboardVisible());
    EXPECT_TRUE(requestsFor("add_comment").empty());
}

// A null result keeps the post's two comments, shows the not-signed-in message and still empties
// the box.
TEST_F(MyWorksTest, ACommentReplyWithoutTheCommentSaysNotSignedInAndEmptiesTheBox) {
    service.reply("add_comment", ok(nullptr));
    open(listReply({postJson(801, 10001, "", 0, 2)}));
    list->commentsTouched(*tagged(0));
    d.settle();
    d.type("你好");
    list->submitTouched();
    waitFor("add_comment");
    d.waitFor([&] { return list->listOpIndex == -1; });
    d.settle();
    EXPECT_EQ(d.hudText(), "未登录");
    EXPECT_EQ(list->dataArray[0]->comment_list->size(), 2u);
    EXPECT_EQ(list->inputTextArea()->text(), "");
}

// The box is 44 high for zero or fewer lines and grows by 25 a line up to 169: 1 line gives 69, 4
// give 144, and 5 or more give 169.
TEST_F(MyWorksTest, TheCommentBoxGrowsByLinesUpToItsCap) {
    const struct {
        long lines;
        double height;
    } cases[] = {{-1, 44}, {0, 44}, {1, 69}, {4, 144}, {5, 169}, {9, 169}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZPMyworkViewController::inputBoxHeightForLines(c.lines), c.height) << c.lines;
    useFixedMetrics();
    open(listReply({postJson(801)}));
    list->commentsTouched(*tagged(0));
    d.settle();
    // 15-point characters in a text area of 320 − 80 − 10 points: 15 a line.
    const struct {
        int characters;
        double height;
    } texts[] = {{1, 44}, {16, 69}, {31, 94}, {90, 169}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.characters);
        std::string text;
        for (int i = 0; i < t.characters; ++i) text += "画";
        list->inputTextArea()->setText(text);
        // The change is reported to the list by hand after setText.
        list->textViewDidChange(*list->inputTextArea());
        EXPECT_DOUBLE_EQ(list->inputBoxHeight(), t.height);
        EXPECT_DOUBLE_EQ(list->inputBox()->frame().height(), t.height);
    }
}

// ---- share

TEST_F(MyWorksTest, ShareTextsLinkAndTheForwardEventOnlyOnSuccess) {
    open(listReply({postJson(801)}));
    const struct {
        int code;
        bool event;
    } cases[] = {{200, true}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sharing->setAnswer(c.code);
        list->sharesTouched(*tagged(0));
        d.settle();
        const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) + "/webApp/forward.html?id=801";
        auto& data = sharing->data();
        EXPECT_EQ(data.content(ext::kShareWechatSession).url, link);
        EXPECT_EQ(data.content(ext::kShareWechatTimeline).title, " ");
        EXPECT_EQ(data.content(ext::kShareWechatSession).text,
                  "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
        EXPECT_EQ(data.content(ext::kShareQzone).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!");
        EXPECT_EQ(data.content(ext::kShareSina).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片! " + link);
        EXPECT_EQ(data.wechatMessageType(), 2);
        EXPECT_EQ(sharing->finishToastPosition(), 1000003);
        const size_t events = analytics->events().size();
        sharing->share(ext::kShareWechatSession);
        d.settle();
        const bool forwarded = analytics->events().size() > events && analytics->events().back() == "EVENT_USER_FORWARD_VIDORA";
        EXPECT_EQ(forwarded, c.event);
    }
}

// ---- delete

TEST_F(MyWorksTest, DeleteAsksFirstThenSendsAndRemovesOnlyWhatTheServiceDropped) {
    const struct {
        const char* name;
        test::FakeReply reply;
        std::vector<int64_t> left;
        const char* message;
    } cases[] = {
        {"dropped", ok(true), {802}, "删除成功"},
        {"refused", refused(), {801, 802}, "删除失败"},
        {"not a reply", test::FakeReply::json("<html>"), {801, 802}, "删除失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("drop_my_singlepic2", c.reply);
        open(listReply({postJson(801), postJson(802)}));
        auto control = controlRow(0);
        ASSERT_TRUE(control);
        ASSERT_FALSE(control->deleteBtn->isHidden());
        d.tap(*control->deleteBtn);
        ASSERT_EQ(d.alerts().size(), 1u);
        EXPECT_EQ(d.alerts().back()->title(), "删除贴贴");
        EXPECT_EQ(d.alerts().back()->message(), "是否确认删除");
        d.tapAlertButton("否");
        d.settle();
        EXPECT_TRUE(requestsFor("drop_my_singlepic2").empty());
        d.tap(*control->deleteBtn);
        d.tapAlertButton("是的");
        const auto requests = waitFor("drop_my_singlepic2");
        d.waitFor([&] { return d.hudText() == c.message; });
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().valueText, R"({"article_id":801,"user_id":10001})");
        EXPECT_EQ(idsOf(list->dataArray), c.left);
        service.clearRequests();
    }
}

// ---- failures

TEST_F(MyWorksTest, AFailedLikeCommentOrDeleteKeepsTheListAndSaysTheNetworkFailed) {
    const struct {
        const char* action;
        std::function<void(MyWorksTest&)> start;
    } cases[] = {
        {"add_like", [](MyWorksTest& t) { t.list->praisesTouched(*tagged(1)); }},
        {"add_comment",
         [](MyWorksTest& t) {
             t.list->commentsTouched(*tagged(1));
             t.d.settle();
             t.d.type("你好");
             t.list->submitTouched();
         }},
        {"drop_my_singlepic2",
         [](MyWorksTest& t) {
             t.list->deleteTouched(*tagged(1));
             t.d.tapAlertButton("是的");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.reply(c.action, dropped());
        open(listReply({postJson(801), postJson(802)}));
        c.start(*this);
        waitFor(c.action);
        d.waitFor([&] { return d.hudText() == "网络访问失败"; });
        EXPECT_EQ(idsOf(list->dataArray), (std::vector<int64_t>{801, 802}));
        EXPECT_EQ(list->numberOfSectionsInTableView(*list->mainTable()), 2);
        EXPECT_EQ(list->dataArray[1]->has_liked.integerValue(), 0);
        service.clearRequests();
    }
}

// A dropped page must stop both refresh controls and leaves the list empty.
TEST_F(MyWorksTest, AFailedPageEndsTheRefreshAndEmptiesTheList) {
    open(listReply({postJson(801)}));
    service.reply("list_my_article", dropped());
    list->refreshFooter()->beginRefreshing();
    waitFor("list_my_article", 2);
    d.waitFor([&] { return d.hudText() == "网络访问失败"; });
    EXPECT_FALSE(list->refreshFooter()->isRefreshing());
    EXPECT_FALSE(list->refreshHeader()->isRefreshing());
    EXPECT_TRUE(list->dataArray.empty());
}

// ---- the container

TEST_F(MyWorksTest, TheContainerOpensThePostDetailAndTheTopicTheListAsksFor) {
    open(listReply({postJson(801, 10001, "", 0, 6)}));
    // The post's all-comments link.
    list->detailCommentTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(made["ZPVidOraDetailVC"]);
    EXPECT_EQ(made["ZPVidOraDetailVC"]->input<std::shared_ptr<Result>>("currentVidOra"), list->dataArray[0]);
    EXPECT_TRUE(made["ZPVidOraDetailVC"]->hidesBottomBarWhenPushed());
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"我的", "我的作品", "ZPVidOraDetailVC"}));
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    const struct {
        const char* name;
        std::function<void(ZPMyWorksVC&)> ask;
        int64_t themeID;
    } cases[] = {
        {"the post's topic", [](ZPMyWorksVC& c) {
             auto post = std::make_shared<Result>();
             post->xx_id = LegacyValue(int64_t{801});
             post->theme_id = LegacyValue(int64_t{31});
             c.jumpToTopicWithVidOraData(post);
         }, 31},
        {"a topic entry", [](ZPMyWorksVC& c) {
             auto topic = std::make_shared<Result>();
             topic->xx_id = LegacyValue(int64_t{45});
             c.jumpToTopicWithThemeData(topic);
         }, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Erasing first makes the ASSERT check the screen this request pushed, not the one from
        // the previous case.
        made.erase("ZPTopicDetailVC");
        c.ask(*container);
        d.advance(ui::ViewController::kPushDuration);
        ASSERT_TRUE(made["ZPTopicDetailVC"]);
        EXPECT_EQ(made["ZPTopicDetailVC"]->input<int64_t>("themeID"), c.themeID);
        EXPECT_EQ(d.topScreen(), made["ZPTopicDetailVC"]);
        d.tapBack();
        d.advance(ui::ViewController::kPushDuration);
    }
}

// A message stays 1.5 seconds: it is still shown after 1.0 and gone after 1.6. hideHUD removes a
// plain HUD, and an empty message after showHUD leaves no HUD either.
TEST_F(MyWorksTest, TheContainerShowsTheListsMessagesForASecondAndAHalf) {
    open(listReply({postJson(801)}));
    container->showHUD();
    d.settle();
    ASSERT_TRUE(container->userHUD());
    EXPECT_TRUE(container->userHUD()->isShown());
    container->showHUDwithMessage("已点赞");
    d.settle();
    EXPECT_EQ(d.hudText(), "已点赞");
    d.advance(1.0);
    EXPECT_EQ(d.hudText(), "已点赞");
    d.advance(0.6);
    EXPECT_EQ(d.hudText(), "");
    container->showHUD();
    d.settle();
    container->hideHUD();
    d.advance(0.4);
    EXPECT_TRUE(d.huds().empty());
    container->showHUD();
    container->showHUDwithMessage("");
    d.advance(0.4);
    EXPECT_TRUE(d.huds().empty());
}

// Returning from the pushed detail builds a new list, which asks its first page again. The old
// list is taken out of the view and off the container, which keeps a single child filling its
// bounds.
TEST_F(MyWorksTest, EachAppearanceHasOneFreshList) {
    open(listReply({postJson(801)}));
    auto first = list;
    list->detailCommentTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    waitFor("list_my_article", 2);
    auto second = container->myWorkViewController();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(container->childViewControllers().size(), 1u);
    EXPECT_FALSE(first->view()->superview());
    EXPECT_FALSE(first->parentViewController());
    EXPECT_EQ(second->view()->superview().get(), container->view().get());
    EXPECT_EQ(second->view()->frame(), container->view()->bounds());
}

// ---- pictures

// The list with its comment box up, and the empty list. They go to $ZGB_SNAPSHOT_DIR when it is
// set (to look at them), else the case's folder.
TEST_F(MyWorksTest, PicturesOfTheCommentBoxAndTheEmptyList) {
    // Without ZGB_SNAPSHOT_DIR the pictures go to the case's temporary folder.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    open(listReply({postJson(801, 10001, "周末去海边，画了一格自己晒成煤球的样子", 2, 6)}));
    list->commentsTouched(*tagged(0));
    d.settle();
    d.type("画得真好，下次也带上我");
    d.advance(0.3);
    d.screenshot(folder / "myworks-comment-box.png");
    EXPECT_TRUE(d.isVisible(*list->submitButton()));
    EXPECT_TRUE(d.findText("发送"));
    // Touching the blank area puts the comment box away before the second open.
    list->blankAreaTouchDown();
    d.advance(0.3);
    // With uid 10002, post 801 is no longer the user's own, so the reopened list is empty and
    // shows its empty picture.
    Helper::setUserDefaultValue("10002", "uid");
    open(listReply({postJson(801)}));
    d.screenshot(folder / "myworks-empty.png");
    EXPECT_TRUE(d.isVisible(*list->indicationPic()));
}

}  // namespace myworks_test
