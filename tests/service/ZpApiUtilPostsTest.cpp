/*
 * Tests ZpApiUtil's user-centre, friendship, like, deletion, comment, message and nickname
 * operations, plus ZpApiForHomeUtil's post-list parser, against the fixture's fake service.
 * Operations take success and failure callbacks. failInto records failures into a PostsOutcome,
 * and settle pumps the main run loop until one callback has fired and then until idle, so every
 * check after settle sees finished work. Replies are queued per action with service.queueReply or
 * registered with service.reply, and service.lastRequest shows what went out. Several tests also
 * read AppState's shared friendship, like and delete lists, checking they are written before
 * success runs.
 */
#include <mutex>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "service/ServiceError.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiUtil.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::FakeReply;

// 2^31 + 1 = 2147483649; requests must carry it as the text "2147483649", which a 32-bit id could
// not hold.
constexpr int64_t kPostsPastInt32 = (int64_t(1) << 31) + 1;

// Counts what one request ended with.
struct PostsOutcome {
    // successes and failures count callback calls; settle waits until their sum is above zero.
    int successes = 0;
    int failures = 0;
    // The error handed to the last failure call, if any.
    std::optional<base::Error> error;
};

class ZpApiUtilPostsTest : public ServiceTest {
protected:
    // A failure callback that records into `out`.
    static ZpRequestFrame::Failure failInto(PostsOutcome& out) {
        // Captures out by reference, so out must outlive the request; each test keeps it alive
        // until settle returns.
        return [&out](const std::optional<base::Error>& error) {
            ++out.failures;
            out.error = error;
        };
    }
    // EXPECT_TRUE fails the test if runUntil reports the condition unmet; the following
    // runUntilIdle lets work queued after the callback finish before the checks.
    void settle(const PostsOutcome& out) {
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.successes + out.failures > 0; }));
        base::RunLoop::main().runUntilIdle();
    }
    // For callers whose callbacks do not write a PostsOutcome, such as the nickname change and its
    // null callbacks.
    void settle() { EXPECT_TRUE(base::RunLoop::main().runUntilIdle()); }
};

TEST_F(ZpApiUtilPostsTest, EveryOperationSendsItsActionMethodValueAndTimeout) {
    struct Case {
        const char* action;
        const char* method;
        const char* value;  // exact "value" text; nullptr: no "value" at all
        std::optional<double> timeout;
        std::function<void(PostsOutcome&)> start;
    };
    // Accepts any arguments because each operation hands success a different type.
    auto ok = [](PostsOutcome& out) { return [&out](auto&&...) { ++out.successes; }; };
    auto fail = [](PostsOutcome& out) { return failInto(out); };
    // An empty optional for postCommentTask's content; that row expects no content key in the
    // value.
    const std::optional<std::string> noText;
    // Among the rows, the own centre sends the signed-in user's id, "42", and ignores its string
    // argument. postCommentTask with to_uid 0 and to_comment_id 99 sends neither reply key. The id
    // list of a deletion goes out as JSON numbers while every other id is text.
    Case cases[] = {
        {"show_user_center_info", "GET", R"({"user_id":"42"})", 5.0,
         [&](PostsOutcome& o) { ZpApiUtil::getCurrentUserInfoTask(std::string("ignored"), ok(o), fail(o)); }},
        {"show_user_center_info", "GET", R"({"user_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getOtherUserInfo(kPostsPastInt32, ok(o), fail(o)); }},
        {"list_m_friends", "GET", R"({"user_id":"7"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getPersonFolloweeListTask(7, ok(o), fail(o)); }},
        {"list_friends_m", "GET", R"({"user_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getPersonFansListTask(kPostsPastInt32, ok(o), fail(o)); }},
        {"add_friend", "POST", R"({"add":"2","user_id":"77"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::changeFriendshipTask(77, 2, ok(o), fail(o)); }},
        {"list_usercenter_pic", "POST", R"({"max_article_id":"0","user_id":"7"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getListVidOraDataTask(7, 0, ok(o), fail(o)); }},
        {"list_usercenter_pic", "POST", R"({"max_article_id":"2147483649","recommend":"1","user_id":"7"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getRecListVidOraDataTask(7, kPostsPastInt32, ok(o), fail(o)); }},
        {"show_article", "GET", R"({"article_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getVidOraInfoTask(kPostsPastInt32, ok(o), fail(o)); }},
        {"add_like", "POST", R"({"article_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::addArticleLikeTask(kPostsPastInt32, ok(o), fail(o)); }},
        {"remove_like", "POST", R"({"article_id":"501"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::removeArticleLikeTask(501, ok(o), fail(o)); }},
        {"add_comment", "POST", R"({"article_id":"12","content":"好\"看\n"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::postCommentTask(12, 0, 99, std::string("好\"看\n"), ok(o), fail(o)); }},
        {"add_comment", "POST", R"({"article_id":"12","content":"同意","to_comment_id":"6","to_uid":"5"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::postCommentTask(12, 5, 6, std::string("同意"), ok(o), fail(o)); }},
        {"add_comment", "POST", R"({"article_id":"12"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::postCommentTask(12, 0, 0, noText, ok(o), fail(o)); }},
        {"show_like_person", "GET", R"({"article_id":"12","like_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::showLikedUserTask(12, kPostsPastInt32, ok(o), fail(o)); }},
        {"report_user", "POST", R"({"article_id":"0","user_id":"5"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::reportUserOrArticleTask(5, 0, ok(o), fail(o)); }},
        {"drop_my_singlepic2", "POST", R"({"article_id":"9","user_id":"42"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::deleteOwnArticleTask(42, 9, std::nullopt, ok(o), fail(o)); }},
        {"drop_my_singlepic2", "POST", R"({"article_id":"9","article_list":[3,4],"user_id":"42"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::deleteOwnArticleTask(42, 9, std::vector<int64_t>{3, 4}, ok(o), fail(o)); }},
        {"set_article_privilege", "POST", R"({"article_id":"9","privilege":"2"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::changeVidOraPermissionTask(9, 2, ok(o), fail(o)); }},
        {"get_message", "GET", R"({"message_id":"0"})", 5.0,
         [&](PostsOutcome& o) { ZpApiUtil::getMessageListTask(0, ok(o), fail(o)); }},
        {"get_message", "GET", R"({"message_id":"1234"})", 5.0,
         [&](PostsOutcome& o) { ZpApiUtil::getMessageListTask(1234, ok(o), fail(o)); }},
        {"get_fans", "GET", R"({"message_id":"2147483649"})", std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getFansChangeListTask(kPostsPastInt32, ok(o), fail(o)); }},
        {"get_fans_cnt", "GET", nullptr, std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getFansNewCountSuccess(ok(o), fail(o)); }},
        {"get_message_cnt", "GET", nullptr, std::nullopt,
         [&](PostsOutcome& o) { ZpApiUtil::getMessageNewCountSuccess(ok(o), fail(o)); }},
    };
    // Signs in after the table is built; each request below must carry the cookie "sid=abc".
    signIn("sid=abc");
    // Guards timeouts, which the observer appends to and the loop reads.
    std::mutex mutex;
    std::vector<std::optional<double>> timeouts;
    // Records each outgoing request's timeout, so the last entry belongs to the case just settled.
    ZpRequestFrame::setRequestObserverForTesting([&](const net::Request& request) {
        std::lock_guard lock(mutex);
        timeouts.push_back(request.timeout);
    });
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + (c.value ? c.value : ""));
        // One queued reply per case; the empty list satisfies every operation's success path.
        service.queueReply(c.action, FakeReply::json(R"({"status":true,"result":[]})"));
        PostsOutcome out;
        c.start(out);
        settle(out);
        EXPECT_EQ(out.successes, 1);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.action, c.action);
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.cookieValue, "sid=abc");
        if (c.value) {
            ASSERT_TRUE(sent.valueText);
            // Same keys and kinds (texts stay texts, the id list numbers).
            EXPECT_EQ(sent.value(), json::parse(c.value));
        } else {
            EXPECT_FALSE(sent.valueText);
        }
        std::lock_guard lock(mutex);
        ASSERT_FALSE(timeouts.empty());
        EXPECT_EQ(timeouts.back(), c.timeout);
    }
    // Cleared before the observer's captured mutex and list go out of scope with this test.
    ZpRequestFrame::setRequestObserverForTesting(nullptr);

    // Nobody signed in: the own centre asks for user "0" and sends no Cookie header.
    base::UserDefaults::standard().removeObjectForKey("ZpUSer");
    service.queueReply("show_user_center_info", FakeReply::json(R"({"status":true})"));
    PostsOutcome out;
    ZpApiUtil::getCurrentUserInfoTask(std::nullopt, ok(out), fail(out));
    settle(out);
    EXPECT_EQ(service.lastRequest().value(), json({{"user_id", "0"}}));
    // With no saved user the fake service records the Cookie header as absent.
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Absent);
}

// Follows and unfollows share AppState's friendship list across steps. add 1 or 2 records true and
// add 0 records false, for the user in the step. A status false reply fails and a result false
// reply succeeds with false, and both leave the list as it was. Step five appends 78, which was
// not listed yet.
TEST_F(ZpApiUtilPostsTest, FollowWritesTheFollowListBeforeSuccess) {
    struct Step {
        const char* reply;
        int64_t user;
        int64_t add;
        bool succeeds;
        bool result;
        AppState::FriendshipList after;
    } steps[] = {
        {R"({"status":true,"result":true})", 77, 1, true, true, {{77, true}}},
        {R"({"status":true,"result":1})", 77, 0, true, true, {{77, false}}},
        {R"({"status":true,"result":false})", 78, 1, true, false, {{77, false}}},
        {R"({"status":false,"result":true,"error":{"errno":2}})", 78, 1, false, false, {{77, false}}},
        {R"({"status":"1","result":"1"})", 78, 2, true, true, {{77, false}, {78, true}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.reply);
        service.queueReply("add_friend", FakeReply::json(s.reply));
        PostsOutcome out;
        // Starts as the opposite of the expected result, so a success that never sets it cannot
        // pass.
        bool got = !s.result;
        AppState::FriendshipList seen;
        ZpApiUtil::changeFriendshipTask(
            s.user, s.add,
            [&](bool result) {
                ++out.successes;
                got = result;
                // Taken inside success, so a matching size below shows the list was written before
                // success ran.
                seen = AppState::shared().globalFriendshipSnapshot();
            },
            failInto(out));
        settle(out);
        ASSERT_EQ(out.successes, s.succeeds ? 1 : 0);
        auto list = AppState::shared().globalFriendshipSnapshot();
        ASSERT_EQ(list.size(), s.after.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].user_id, s.after[i].user_id);
            EXPECT_EQ(list[i].is_m_friend, s.after[i].is_m_friend);
        }
        if (s.succeeds) {
            EXPECT_EQ(got, s.result);
            EXPECT_EQ(seen.size(), list.size());
        }
    }
    // Two entries for one user: only the first changes.
    AppState::shared().globalFriendship()->push_back({77, true});
    service.queueReply("add_friend", FakeReply::json(R"({"status":true,"result":true})"));
    PostsOutcome out;
    ZpApiUtil::changeFriendshipTask(77, 1, [&](bool) { ++out.successes; }, failInto(out));
    settle(out);
    auto list = AppState::shared().globalFriendshipSnapshot();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].is_m_friend);
    EXPECT_TRUE(list[2].is_m_friend);
}

// Likes keep one entry per post, changed in place: add sets isLike true and remove sets it false.
// The count handed to success is the reply's result, read from the text "8" or the number 7.
TEST_F(ZpApiUtilPostsTest, LikesAndDeletionsWriteTheirChangeLists) {
    auto likeList = [] { return AppState::shared().globalLikeVidOraIdsSnapshot(); };
    struct LikeStep {
        bool add;
        const char* reply;
        bool succeeds;
        int64_t count;
        size_t entries;
        bool liked;
    } likes[] = {
        {true, R"({"status":true,"result":"8"})", true, 8, 1, true},
        {false, R"({"status":true,"result":7})", true, 7, 1, false},
        {true, R"({"status":true,"result":0})", true, 0, 1, true},  // recorded whatever "result" says
        {false, R"({"status":false,"result":6})", false, 0, 1, true},
        {false, R"({"status":true,"result":1})", true, 1, 1, false},
    };
    for (const auto& s : likes) {
        SCOPED_TRACE(s.reply);
        service.queueReply(s.add ? "add_like" : "remove_like", FakeReply::json(s.reply));
        PostsOutcome out;
        // -1 cannot come from any reply, so a success that never ran is visible.
        int64_t count = -1;
        bool listedBeforeSuccess = false;
        auto success = [&](int64_t c) {
            ++out.successes;
            count = c;
            auto now = likeList();
            // Checks at success time that the single entry already matches the action.
            listedBeforeSuccess = now.size() == 1 && now[0].isLike == s.add;
        };
        if (s.add) {
            ZpApiUtil::addArticleLikeTask(501, success, failInto(out));
        } else {
            ZpApiUtil::removeArticleLikeTask(501, success, failInto(out));
        }
        settle(out);
        ASSERT_EQ(out.successes, s.succeeds ? 1 : 0);
        if (s.succeeds) {
            EXPECT_EQ(count, s.count);
            EXPECT_TRUE(listedBeforeSuccess);
        }
        auto list = likeList();
        ASSERT_EQ(list.size(), s.entries);
        EXPECT_EQ(list[0].vidOra_id, 501);
        EXPECT_EQ(list[0].isLike, s.liked);
    }

    // Deleting records ids in AppState's delete list without duplicates: post 9 twice leaves {9}.
    // With an id list, its ids are recorded instead of the post, so {3, 4, 3} for post 11 adds 3
    // and 4 but not 11. An empty list for post 12 adds nothing, while a false result or false
    // status adds nothing.
    struct DeleteStep {
        const char* reply;
        int64_t post;
        std::optional<std::vector<int64_t>> ids;
        bool succeeds;
        bool result;
        AppState::DeleteList after;
    } deletions[] = {
        {R"({"status":true,"result":true})", 9, std::nullopt, true, true, {9}},
        {R"({"status":true,"result":true})", 9, std::nullopt, true, true, {9}},
        {R"({"status":true,"result":false})", 10, std::nullopt, true, false, {9}},
        {R"({"status":false,"result":true})", 10, std::nullopt, false, false, {9}},
        {R"({"status":true,"result":1})", 11, std::vector<int64_t>{3, 4, 3}, true, true, {9, 3, 4}},
        {R"({"status":true,"result":1})", 12, std::vector<int64_t>{}, true, true, {9, 3, 4}},
    };
    for (const auto& s : deletions) {
        SCOPED_TRACE(s.reply);
        service.queueReply("drop_my_singlepic2", FakeReply::json(s.reply));
        PostsOutcome out;
        bool got = !s.result;
        ZpApiUtil::deleteOwnArticleTask(
            42, s.post, s.ids,
            [&](bool result) {
                ++out.successes;
                got = result;
            },
            failInto(out));
        settle(out);
        ASSERT_EQ(out.successes, s.succeeds ? 1 : 0);
        if (s.succeeds) {
            EXPECT_EQ(got, s.result);
        }
        EXPECT_EQ(AppState::shared().globalDeleteVidOraIdsSnapshot(), s.after);
    }
}

// Centre, other-user and follower records built from replies, with ids read from text or numbers
// as they come.
TEST_F(ZpApiUtilPostsTest, CentreAndFriendRecordsFromReplies) {
    // The own user id comes from the top-level uid, 42, not from result's uid 99 or user_id 98;
    // article_count "12" reads as 12 and finished_register "1" as true.
    service.queueReply("show_user_center_info",
                       FakeReply::json(R"({"status":true,"uid":42,"result":{"uid":99,"user_id":98,"nickname":"我",)"
                                       R"("path_square":"up/me.jpg","article_count":"12","gender_id":2,"privilege":3,)"
                                       R"("finished_register":"1"}})"));
    std::shared_ptr<PersonInfoData> own;
    PostsOutcome out;
    ZpApiUtil::getCurrentUserInfoTask(std::nullopt, [&](std::shared_ptr<PersonInfoData> info) { ++out.successes; own = info; },
                                      failInto(out));
    settle(out);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->user_id, 42);
    EXPECT_EQ(own->user_portrait, "up/me.jpg");  // as sent, no base address
    EXPECT_EQ(own->user_vidora_count, 12);
    EXPECT_TRUE(own->finished_register);

    service.queueReply("show_user_center_info", FakeReply::json(R"({"status":true,"result":{"uid":99}})"));
    out = {};
    ZpApiUtil::getCurrentUserInfoTask(std::nullopt, [&](std::shared_ptr<PersonInfoData> info) { ++out.successes; own = info; },
                                      failInto(out));
    settle(out);
    // Without a top-level uid the own id falls to 0, even though result holds uid 99.
    EXPECT_EQ(own->user_id, 0);

    service.queueReply("show_user_center_info",
                       FakeReply::json(R"({"status":true,"result":{"user_id":5,"is_friend":1,"is_in_blacklist":"1"}})"));
    std::shared_ptr<OtherPersonInfoData> other;
    out = {};
    ZpApiUtil::getOtherUserInfo(kPostsPastInt32, [&](std::shared_ptr<OtherPersonInfoData> info) { ++out.successes; other = info; },
                                failInto(out));
    settle(out);
    ASSERT_TRUE(other);
    // The other user's id is the one asked for, 2147483649, not the reply's 5; is_in_blacklist "1"
    // reads as 1.
    EXPECT_EQ(other->user_id, kPostsPastInt32);
    EXPECT_EQ(other->is_friend, 1);
    EXPECT_EQ(other->is_in_blacklist, 1);

    // The same two people answer both lists, to show how each list sets its flags.
    const char* people = R"({"status":true,"result":[{"user_id":3,"m_friend":1,"friend_m":0,"avatar_path":"a/3.jpg"},)"
                         R"({"user_id":4,"m_friend":0,"friend_m":1}]})";
    service.reply("list_m_friends", FakeReply::json(people));
    service.reply("list_friends_m", FakeReply::json(people));
    std::vector<std::shared_ptr<FriendsInfoData>> followees, fans;
    out = {};
    ZpApiUtil::getPersonFolloweeListTask(1, [&](auto list) { ++out.successes; followees = list; }, failInto(out));
    settle(out);
    out = {};
    ZpApiUtil::getPersonFansListTask(1, [&](auto list) { ++out.successes; fans = list; }, failInto(out));
    settle(out);
    ASSERT_EQ(followees.size(), 2u);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(followees[0]->user_portrait, "a/3.jpg");
    // In the followee list is_m_friend is true for everyone and is_friend_m follows friend_m.
    EXPECT_TRUE(followees[0]->is_m_friend && !followees[0]->is_friend_m);
    EXPECT_TRUE(followees[1]->is_m_friend && followees[1]->is_friend_m);
    // In the fans list is_friend_m is true for everyone and is_m_friend follows m_friend.
    EXPECT_TRUE(fans[0]->is_m_friend && fans[0]->is_friend_m);
    EXPECT_TRUE(!fans[1]->is_m_friend && fans[1]->is_friend_m);

    service.reply("list_m_friends", FakeReply::json(R"({"status":true})"));
    // Prefilled with a null entry so an emptied vector proves success replaced it.
    followees.assign(1, nullptr);
    out = {};
    ZpApiUtil::getPersonFolloweeListTask(1, [&](auto list) { ++out.successes; followees = list; }, failInto(out));
    settle(out);
    EXPECT_TRUE(followees.empty());
}

// Both list operations hand success the last record's article_id and the records themselves; an
// empty or missing result gives 0 and no records.
TEST_F(ZpApiUtilPostsTest, PictureListsHandBackTheLastIdAndTheRecords) {
    const std::string three = R"({"status":true,"result":[)"
                               R"({"article_id":31,"path":"p/31.jpg","datetime":"2016-05-01","privilege":0},)"
                               R"({"article_id":"30","path":"p/30.jpg","privilege":2},)"
                               R"({"article_id":29,"path":"p/29.jpg","privilege":1}]})";
    struct Case {
        std::string reply;
        bool recommended;
        int64_t last;
        size_t count;
    } cases[] = {
        {three, false, 29, 3},
        {three, true, 29, 3},
        {R"({"status":true,"result":[]})", false, 0, 0},
        {R"({"status":true})", true, 0, 0},
    };
    for (const auto& c : cases) {
        service.queueReply("list_usercenter_pic", FakeReply::json(c.reply));
        // A fresh capture per case, so the privilege line is checked for this reply alone.
        base::LogCapture log;
        PostsOutcome out;
        int64_t last = -1;
        std::vector<std::shared_ptr<PersonVidOraData>> pictures;
        auto success = [&](int64_t l, std::vector<std::shared_ptr<PersonVidOraData>> p) {
            ++out.successes;
            last = l;
            pictures = std::move(p);
        };
        if (c.recommended) {
            ZpApiUtil::getRecListVidOraDataTask(7, 0, success, failInto(out));
        } else {
            ZpApiUtil::getListVidOraDataTask(7, 0, success, failInto(out));
        }
        settle(out);
        EXPECT_EQ(last, c.last);
        ASSERT_EQ(pictures.size(), c.count);
        // One line per reply, not one per picture.
        EXPECT_EQ(log.contains("tie tie privilege = 0, 2, 1 (3 pictures)"), !c.recommended && c.count > 0);
        if (c.count) {
            EXPECT_EQ(pictures[0]->vidOra_path, "p/31.jpg");  // as sent
            EXPECT_EQ(pictures[0]->vidOra_date, "2016-05-01");
            // article_id "30" reads as 30; check is not in the reply and defaults to false.
            EXPECT_EQ(pictures[1]->article_id, 30);
            EXPECT_EQ(pictures[1]->privilege, 2);
            EXPECT_FALSE(pictures[2]->check);
        }
    }
}

// A picture list of 2,500 elements in 5 KB (a reply of millions within the size cap works the
// same way): read off the main thread, the list cut to its first 1,000 rows with one line for
// the rest, 1,000 records, and one console line for the whole page rather than one per picture.
TEST_F(ZpApiUtilPostsTest, AHugePictureListCostsTheMainThreadOnePageOfRecords) {
    std::string body = R"({"status":true,"result":[)";
    // 2,500 zero elements joined by commas, about 5 KB of list, with no record objects at all.
    for (int i = 0; i < 2500; ++i) body += i ? ",0" : "0";
    service.reply("list_usercenter_pic", FakeReply::json(body + "]}"));
    base::LogCapture log;
    // Read before the request; an unchanged count afterwards means no reply bytes were parsed on
    // the main thread.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    PostsOutcome out;
    std::vector<std::shared_ptr<PersonVidOraData>> pictures;
    ZpApiUtil::getListVidOraDataTask(
        7, 0,
        [&](int64_t, std::vector<std::shared_ptr<PersonVidOraData>> p) {
            ++out.successes;
            pictures = std::move(p);
        },
        failInto(out));
    settle(out);
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(pictures.size(), 1000u);
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "the reply was parsed on the main thread";
    size_t privilegeLines = 0, leftOutLines = 0;
    for (const auto& line : log.lines()) {
        privilegeLines += line.starts_with("tie tie privilege");
        leftOutLines += line.find("left out") != std::string::npos;
    }
    EXPECT_EQ(privilegeLines, 1u);
    EXPECT_EQ(leftOutLines, 1u);
    EXPECT_TRUE(log.contains("reply list_usercenter_pic: 1500 list elements left out (a list keeps its first 1000)"));
    // The privilege line shows the first ten values and then an ellipsis, whatever the page size.
    EXPECT_TRUE(log.contains("tie tie privilege = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, … (1000 pictures)"));
}

// Post, comment and liker records, where some portraits are joined to the app's base address and
// others are kept as sent.
TEST_F(ZpApiUtilPostsTest, PostCommentAndLikerRecords) {
    service.queueReply("show_article",
                       FakeReply::json(R"({"status":true,"result":{"id":12,"article":{"title":"每日","image":{"url":"http://cdn/x.jpg",)"
                                       R"("width":640,"height":"480"}},"comment_count":9,"kind":1}})"));
    std::shared_ptr<VidOraArticleInfo> post;
    PostsOutcome out;
    ZpApiUtil::getVidOraInfoTask(12, [&](auto info) { ++out.successes; post = info; }, failInto(out));
    settle(out);
    ASSERT_TRUE(post);
    // The path comes from article.image.url and the height reads "480" as 480.
    EXPECT_EQ(post->vidOra_path, "http://cdn/x.jpg");
    EXPECT_EQ(post->vidOra_height, 480);
    ASSERT_TRUE(post->listComment && post->listLikeUser);
    EXPECT_TRUE(post->listComment->empty() && post->listLikeUser->empty());
    // The reply's top-level comment_count 9 and kind 1 are not read into this record; both stay 0.
    EXPECT_EQ(post->comment_count, 0);
    EXPECT_EQ(post->kind, 0);

    service.queueReply("add_comment", FakeReply::json(R"({"status":true,"result":{"comment_id":5,"nickname":"n",)"
                                                      R"("author":"小新","avatar_path":"a/1.jpg","to_id":4}})"));
    base::LogCapture log;
    std::shared_ptr<VidOraCommentInfo> comment;
    out = {};
    ZpApiUtil::postCommentTask(12, 0, 0, std::string("hi"), [&](auto c) { ++out.successes; comment = c; }, failInto(out));
    settle(out);
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->comment_id, 5);
    // The reply's nickname member is not read into the comment record.
    EXPECT_FALSE(comment->nickname);
    // The comment author's avatar path is joined to the base address, unlike the centre's
    // portrait.
    EXPECT_EQ(comment->author_portrait, service.appBase() + "a/1.jpg");
    EXPECT_TRUE(log.contains("user is {"));

    service.queueReply("show_like_person", FakeReply::json(R"({"status":true,"result":[{"user_id":3,"like_id":"70",)"
                                                           R"("path_square":"s/3.jpg","myfriend":1},{"user_id":4}]})"));
    std::vector<std::shared_ptr<LikedUserData>> likers;
    out = {};
    ZpApiUtil::showLikedUserTask(12, 0, [&](auto l) { ++out.successes; likers = l; }, failInto(out));
    settle(out);
    ASSERT_EQ(likers.size(), 2u);
    // like_id "70" reads as 70 and myfriend 1 sets is_m_friend.
    EXPECT_EQ(likers[0]->like_id, 70);
    EXPECT_EQ(likers[0]->user_portrait, service.appBase() + "s/3.jpg");
    EXPECT_TRUE(likers[0]->is_m_friend);
    EXPECT_FALSE(likers[1]->user_portrait);  // no path: no address, not the bare base address

    // A refusal reaches failure with the service's record and writes nothing.
    service.queueReply("report_user", FakeReply::json(R"({"status":false,"error":{"errno":1002,"message":"x"}})"));
    out = {};
    ZpApiUtil::reportUserOrArticleTask(5, 12, [&](bool) { ++out.successes; }, failInto(out));
    settle(out);
    ASSERT_EQ(out.failures, 1);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code(), 1002);
}

// Message, new-fan and count records, where the base address is joined only in some cases.
TEST_F(ZpApiUtilPostsTest, MessagesFansAndCounts) {
    service.queueReply("get_message",
                       FakeReply::json(R"({"status":true,"result":[{"id":"2147483649","avatar_path":"/a.jpg","path_t":"",)"
                                       R"("type":3,"text":"文字"},{"id":8,"avatar_path":null,"path_t":"t/8.jpg"}]})"));
    std::vector<std::shared_ptr<PersonMessageCountData>> messages;
    PostsOutcome out;
    ZpApiUtil::getMessageListTask(0, [&](auto m) { ++out.successes; messages = m; }, failInto(out));
    settle(out);
    ASSERT_EQ(messages.size(), 2u);
    // The text id "2147483649" reads whole as 2^31 + 1.
    EXPECT_EQ(messages[0]->message_id, kPostsPastInt32);
    EXPECT_EQ(messages[0]->avatar_path, service.appBase() + "/a.jpg");  // joined as it comes
    EXPECT_EQ(messages[0]->path_t, service.appBase());                  // no picture: the row draws the text
    EXPECT_EQ(messages[0]->data_content, "文字");
    EXPECT_FALSE(messages[1]->avatar_path);
    EXPECT_EQ(messages[1]->path_t, service.appBase() + "t/8.jpg");

    service.queueReply("get_fans", FakeReply::json(R"({"status":true,"result":[{"id":3,"status":"0"},{"id":2,"status":true}]})"));
    std::vector<std::shared_ptr<FansListCountData>> fans;
    out = {};
    ZpApiUtil::getFansChangeListTask(0, [&](auto f) { ++out.successes; fans = f; }, failInto(out));
    settle(out);
    ASSERT_EQ(fans.size(), 2u);
    // status "0" reads false and status true reads true.
    EXPECT_FALSE(fans[0]->status);
    EXPECT_TRUE(fans[1]->status);

    service.queueReply("get_fans", FakeReply::json(R"({"status":true,"result":[]})"));
    // Prefilled with a null entry so an empty page visibly replaces it.
    fans.assign(1, nullptr);
    out = {};
    ZpApiUtil::getFansChangeListTask(3, [&](auto f) { ++out.successes; fans = f; }, failInto(out));
    settle(out);
    EXPECT_TRUE(fans.empty());

    struct Count {
        const char* reply;
        int64_t count;
    } counts[] = {{R"({"status":true,"result":"12"})", 12}, {R"({"status":true})", 0}};
    for (const auto& c : counts) {
        service.queueReply("get_fans_cnt", FakeReply::json(c.reply));
        service.queueReply("get_message_cnt", FakeReply::json(c.reply));
        int64_t fansCount = -1, messageCount = -1;
        out = {};
        ZpApiUtil::getFansNewCountSuccess([&](int64_t n) { ++out.successes; fansCount = n; }, failInto(out));
        settle(out);
        out = {};
        ZpApiUtil::getMessageNewCountSuccess([&](int64_t n) { ++out.successes; messageCount = n; }, failInto(out));
        settle(out);
        EXPECT_EQ(fansCount, c.count);
        EXPECT_EQ(messageCount, c.count);
    }
}

// The nickname change does not go through ZpRequestFrame, so it writes no log lines and sends no
// saved-user cookie. It reaches success with a NicknameChangeReply even for a refused or
// unreadable reply, and reaches failure with a base::Error only on a transport error such as HTTP
// 500.
TEST_F(ZpApiUtilPostsTest, NicknameChangeStandsOutsideTheFrame) {
    signIn("sid=abc");
    struct Case {
        const char* nickname;
        FakeReply reply;
        const char* valueText;
        bool succeeds;
        const char* said;  // what success gets, as a line
    } cases[] = {
        {"小新", FakeReply::json(R"({"status":1,"result":{"status":1}})"), R"({"nickname":"小新"})", true,
         R"(status 1, result 1 "" {"status":1})"},
        // A quote or backslash stays inside the text: the value is valid JSON.
        {"a\"b\\c", FakeReply::json(R"({"status":false,"result":{"status":0,"message":"昵称不合法"}})"),
         R"({"nickname":"a\"b\\c"})", true, R"(status 0, result 0 "昵称不合法" {"message":"昵称不合法","status":0})"},
        {"y", FakeReply::json(R"({"status":1,"result":{}})"), R"({"nickname":"y"})", true, "status 1"},
        {"x", FakeReply::text("oops"), R"({"nickname":"x"})", true, "not answered"},
        {"x", FakeReply::json(R"({"status":true})", 500), R"({"nickname":"x"})", false, ""},
    };
    // Renders a reply as one comparable line: the status, then the result's status, message and
    // excerpt when there is a result.
    auto line = [](const NicknameChangeReply& r) {
        if (!r.answered) return std::string("not answered");
        std::string text = "status " + std::to_string(r.status);
        if (r.hasResult) {
            text += ", result " + std::to_string(r.resultStatus) + " \"" + r.resultMessage + "\" " + r.resultExcerpt;
        }
        return text;
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        service.queueReply("modify_user_info", c.reply);
        base::LogCapture log;
        int successes = 0, failures = 0;
        std::string got = "unset";
        std::optional<base::Error> error;
        ZpApiUtil::renameWithNewNickName(
            c.nickname,
            [&](NicknameChangeReply reply) {
                ++successes;
                got = line(reply);
            },
            [&](const base::Error& e) {
                ++failures;
                error = e;
            });
        settle();
        EXPECT_EQ(successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            EXPECT_EQ(got, c.said);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), ServiceError::kTransportDomain);
        }
        // Not even the refusal or the text reply writes a log line.
        EXPECT_TRUE(log.lines().empty());
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.method, "POST");
        // Compared as exact text, so the quote and backslash in row two must arrive escaped.
        EXPECT_EQ(sent.valueText, c.valueText);
        EXPECT_EQ(sent.value()["nickname"], c.nickname);
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);  // not the saved user's cookie
    }
    // What the shared cookie store holds does go along.
    net::CookieJar::shared().storeSetCookieHeaders({"jar=1; Path=/"}, service.appBase());
    service.queueReply("modify_user_info", FakeReply::json(R"({"status":1})"));
    // Null callbacks are passed; the call still completes and the request is still sent.
    ZpApiUtil::renameWithNewNickName("y", nullptr, nullptr);
    settle();
    EXPECT_EQ(service.lastRequest().cookieValue, "jar=1");
}

// The home list parser builds post records the same way as the other post lists. The liker's
// avatar is joined to the base address, and id -1 yields a record that is not a post. Empty or
// non-array input gives no records.
TEST_F(ZpApiUtilPostsTest, HomeListParserIsTheSharedPostListBuilder) {
    auto posts = ZpApiForHomeUtil::listNormalVidOra(json::parse(R"([{"id":5,"kind":2,"liked_user":[{"user_id":1,"avatar_path":"a.jpg"}]},{"id":-1}])"));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]->kind, 2);
    ASSERT_EQ(posts[0]->listLikeUser->size(), 1u);
    EXPECT_EQ((*posts[0]->listLikeUser)[0]->like_portrait, service.appBase() + "a.jpg");
    EXPECT_FALSE(posts[1]->isPost());
    for (const char* empty : {"[]", "null", "{}", "\"x\""}) EXPECT_TRUE(ZpApiForHomeUtil::listNormalVidOra(json::parse(empty)).empty());
}

}  // namespace
