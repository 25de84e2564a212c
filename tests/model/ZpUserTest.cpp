/*
 * Tests how a ZpUser is saved to and read back from the UserDefaults store under "ZpUSer", how
 * logout clears the saved user, the service host's cookies and AppState's lists, how
 * ServiceCookies saves and restores the host cookie under "cookie_key", and how login replies map
 * into a ZpUser and a ZPPersonParser record. The fixture points "serviceBaseAddress" at a test
 * host and empties the shared cookie jar both before and after each test, so cookies set in one
 * test never reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ServiceCookies.h"
#include "model/ZPPersonParser.h"
#include "model/ZpUser.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "support/TestEnv.h"

namespace {

// kZpUserTestBase is the address the fixture stores; kZpUserTestRoot is its scheme, host and port
// alone, used as the key under "cookie_key" and as the URL for cookie lookups.
constexpr const char* kZpUserTestBase = "http://svc.example.com:8080/app/";
constexpr const char* kZpUserTestRoot = "http://svc.example.com:8080";

class ZpUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Settings::shared().setString("serviceBaseAddress", kZpUserTestBase);
        net::CookieJar::shared().removeAll();
    }
    void TearDown() override { net::CookieJar::shared().removeAll(); }
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    // The lines are stored as if the login page under the root had answered with them, so a cookie
    // without a Domain attribute belongs to the service host; a Path attribute in a line still
    // applies.
    void hostSets(std::vector<std::string> lines) {
        std::string loginAddress = kZpUserTestRoot;
        loginAddress += "/app/login";
        net::CookieJar::shared().storeSetCookieHeaders(lines, loginAddress);
    }
};

// Integers are stored as decimal texts and absent texts as "", while avatar, phoneNum and emailNum
// are never stored, so after a reload they come back as 0 and absent; privilege and
// finished_register, never set here, are stored as "0".
TEST_F(ZpUserTest, SavedUserReadsBackAsTextsAndIntegers) {
    auto user = ZpUser::user();
    user->user_id = 12345;
    user->user_gender = 2;
    user->user_cookie = "sid=abc; Path=/";
    user->avatar = 3;
    user->phoneNum = "13800000000";
    user->emailNum = "a@b.c";
    user->synchronize();

    // Missing texts became "" in the object as well as in the store.
    EXPECT_EQ(user->user_nick, "");
    auto stored = defaults().dictionaryForKey("ZpUSer");
    ASSERT_TRUE(stored);
    // The stored dictionary has exactly these seven entries, all of them texts.
    EXPECT_EQ(*stored, (nlohmann::json{{"user_id", "12345"},
                                       {"user_nick", ""},
                                       {"user_gender", "2"},
                                       {"user_portrait", ""},
                                       {"user_privilege", "0"},
                                       {"finished_register", "0"},
                                       {"user_cookie", "sid=abc; Path=/"}}));

    auto back = ZpUser::currentZpUser();
    ASSERT_TRUE(back);
    // Each call builds a fresh object from the store, so a change made to one object is not seen
    // through another until synchronize has written it.
    EXPECT_NE(back, ZpUser::currentZpUser());  // a new object every time
    EXPECT_EQ(back->user_id, 12345);
    EXPECT_EQ(back->user_gender, 2);
    EXPECT_EQ(back->user_nick, "");
    EXPECT_EQ(back->user_portrait, "");
    EXPECT_EQ(back->user_cookie, "sid=abc; Path=/");
    EXPECT_EQ(back->avatar, 0);
    EXPECT_FALSE(back->phoneNum);
    EXPECT_FALSE(back->emailNum);

    // The file on disk holds the same (a fresh store reads it).
    auto reopened = base::UserDefaults::open(defaults().path());
    EXPECT_EQ(reopened->dictionaryForKey("ZpUSer"), stored);
}

// synchronize writes only when the stored dictionary would change: avatar is not stored, so
// changing it costs no flush, while a stored field such as user_privilege costs exactly one.
TEST_F(ZpUserTest, UnchangedSaveWritesNothingAndAnyChangeFlushes) {
    auto user = ZpUser::user();
    user->user_id = 7;
    user->user_nick = "小明";
    user->synchronize();
    int flushes = defaults().flushCount();

    auto same = ZpUser::currentZpUser();
    same->avatar = 9;  // not a saved field
    same->synchronize();
    EXPECT_EQ(defaults().flushCount(), flushes);
    EXPECT_FALSE(defaults().hasUnsavedChanges());

    same->user_privilege = 3;
    same->synchronize();
    EXPECT_EQ(defaults().flushCount(), flushes + 1);
    EXPECT_EQ(ZpUser::currentZpUser()->user_privilege, 3);
}

// A stored value that is not a JSON object gives no user; an object gives a user whose integers
// come from numbers or from a text's leading digits ("12abc" reads as 12) and whose texts are
// absent when missing, null or not a string (5).
TEST_F(ZpUserTest, DamagedSavedUserReadsAsZerosOrNothing) {
    struct Case {
        nlohmann::json stored;
        bool present;
        int64_t id;
    } cases[] = {
        {"not a dictionary", false, 0},
        {nlohmann::json::array({1}), false, 0},
        {nlohmann::json::object(), true, 0},
        {{{"user_id", "12abc"}, {"user_nick", nullptr}, {"user_cookie", 5}}, true, 12},
        {{{"user_id", 99}}, true, 99},
    };
    for (const auto& c : cases) {
        defaults().setObject("ZpUSer", c.stored);
        auto user = ZpUser::currentZpUser();
        ASSERT_EQ(bool(user), c.present) << c.stored.dump();
        if (!user) continue;
        EXPECT_EQ(user->user_id, c.id) << c.stored.dump();
        EXPECT_FALSE(user->user_nick) << c.stored.dump();
        EXPECT_FALSE(user->user_cookie) << c.stored.dump();
    }
}

// Logout deletes "ZpUSer" from memory and from disk, yet leaves "uid" and "cookie_key" alone; it
// removes both of the service host's cookies (paths / and /app) while the cookie of another host
// stays, and it empties AppState's lists.
TEST_F(ZpUserTest, LogoutForgetsUserAndHostCookiesButKeepsTheCallersKeys) {
    auto user = ZpUser::user();
    user->user_id = 1;
    user->synchronize();
    defaults().setString("uid", "1");
    defaults().setObject("cookie_key", {{kZpUserTestRoot, {{"Name", "sid"}}}});
    defaults().synchronize();
    hostSets({"sid=1; Path=/", "deep=2; Path=/app"});
    net::CookieJar::shared().storeSetCookieHeaders({"other=3; Path=/"}, "http://elsewhere.example.org/");

    auto& state = AppState::shared();
    // The list pointer is taken before logout; comparing it afterwards shows that logout empties
    // the shared list in place, so anyone still holding it sees it empty.
    auto likes = state.globalLikeVidOraIds();
    state.recordLike(5, true);
    state.recordFriendship(6, true);
    state.recordDeletedVidOra(7);

    ZpUser::logout();

    EXPECT_FALSE(ZpUser::currentZpUser());
    EXPECT_TRUE(defaults().stringForKey("uid"));
    EXPECT_TRUE(defaults().dictionaryForKey("cookie_key"));
    // The removal is on disk: a restart does not bring the user back.
    EXPECT_FALSE(base::UserDefaults::open(defaults().path())->objectForKey("ZpUSer"));
    auto left = net::CookieJar::shared().cookies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "other");
    EXPECT_EQ(state.globalLikeVidOraIds(), likes);  // emptied in place
    EXPECT_TRUE(likes->empty());
    EXPECT_TRUE(state.globalFriendship()->empty());
    EXPECT_TRUE(state.globalDeleteVidOraIds()->empty());

    // With nobody signed in it still clears cookies and lists.
    hostSets({"sid=9; Path=/"});
    state.recordLike(8, false);
    ZpUser::logout();
    EXPECT_TRUE(net::CookieJar::shared().cookiesForUrl(kZpUserTestRoot).empty());
    EXPECT_TRUE(state.globalLikeVidOraIds()->empty());
}

TEST_F(ZpUserTest, SavedCookieKeepsTheLastHostCookieAndComesBackAtStart) {
    hostSets({"first=1; Path=/", "sid=abc; Path=/; Expires=Wed, 09 Jun 2100 10:18:14 GMT"});
    defaults().setObject("cookie_key", {{"http://old.example.com", {{"Name", "x"}}}});
    int flushes = defaults().flushCount();

    EXPECT_EQ(ServiceCookies::saveHostCookies(), 2u);
    EXPECT_EQ(defaults().flushCount(), flushes + 2);
    auto saved = defaults().dictionaryForKey("cookie_key");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->contains("http://old.example.com"));
    const auto& entry = (*saved)[kZpUserTestRoot];
    EXPECT_EQ(entry["Name"], "sid");
    EXPECT_EQ(entry["Value"], "abc");
    EXPECT_EQ(entry["Path"], "/");
    EXPECT_EQ(base::jsonToDate(entry["Expires"]), 4116219494.0);  // a date, as {"$date": seconds}

    // Next run: the jar starts empty and start-up puts the saved cookie back.
    net::CookieJar::shared().removeAll();
    EXPECT_TRUE(ServiceCookies::restoreSavedCookie());
    EXPECT_EQ(net::CookieJar::shared().cookieHeaderForUrl(kZpUserTestBase), "sid=abc");
}

// An entry becomes a cookie only if it is an object with a Name, a Value that can be sent in a
// header and a Domain of the service host; otherwise restoreSavedCookie returns false and the jar
// stays empty.
TEST_F(ZpUserTest, SavedCookieEntriesThatMakeNoCookieAreSkipped) {
    nlohmann::json entries[] = {
        nullptr,
        "sid=abc",
        nlohmann::json::object(),
        {{"Name", "sid"}, {"Value", "a"}},                                      // no domain
        {{"Name", "sid"}, {"Value", "a"}, {"Domain", "evil.example.net"}},      // not this host
        {{"Name", "sid"}, {"Value", "a\r\nX: 1"}, {"Domain", "svc.example.com"}},  // unsendable
    };
    for (const auto& entry : entries) {
        defaults().setObject("cookie_key", {{kZpUserTestRoot, entry}});
        EXPECT_FALSE(ServiceCookies::restoreSavedCookie()) << entry.dump();
        EXPECT_TRUE(net::CookieJar::shared().cookies().empty()) << entry.dump();
    }
}

// Every login (password, provider, phone account) makes its user from the reply by this one
// mapping: integers and texts under "result", the portrait joined to the base address with
// nothing between them and empty without a text path, the cookie as given.
TEST_F(ZpUserTest, ALoginReplyMakesTheUserByOneMapping) {
    struct Case {
        const char* what;
        const char* result;
        const char* portrait;
        std::optional<std::string> nick, phone, email;
        int64_t id, gender, privilege, finished, avatar;
    } cases[] = {
        {"every field",
         R"({"uid":10001,"gender":2,"avatar_path":"up/a.jpg","nickname":"小新","privilege":3,"finished_register":1,)"
         R"("avatar":-1,"phone":"13800000000","email":"a@b.cn"})",
         "http://svc.example.com:8080/app/up/a.jpg", "小新", "13800000000", "a@b.cn", 10001, 2, 3, 1, -1},
        {"numbers as texts, no path", R"({"uid":"7","gender":"1","avatar":"4","finished_register":"0"})", "",
         std::nullopt, std::nullopt, std::nullopt, 7, 1, 0, 0, 4},
        {"null path and texts, a number for a text", R"({"uid":1,"avatar_path":null,"nickname":null,"phone":5})", "",
         std::nullopt, "5", std::nullopt, 1, 0, 0, 0, 0},
        {"a path that is no text", R"({"uid":1,"avatar_path":12})", "", std::nullopt, std::nullopt, std::nullopt, 1, 0,
         0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = nlohmann::json{{"status", true}, {"result", nlohmann::json::parse(c.result)}};
        // The cookie text is kept exactly as given, comma included.
        auto user = ZpUser::fromLoginReply(reply, "sid=1, b=2");
        ASSERT_TRUE(user);
        EXPECT_EQ(user->user_id, c.id);
        EXPECT_EQ(user->user_gender, c.gender);
        // The portrait is the base address followed directly by avatar_path ("up/a.jpg" gives
        // ".../app/up/a.jpg"); a missing, null or non-text path gives "".
        EXPECT_EQ(user->user_portrait, std::optional<std::string>(c.portrait));
        EXPECT_EQ(user->user_nick, c.nick);
        EXPECT_EQ(user->user_privilege, c.privilege);
        EXPECT_EQ(user->finished_register, c.finished);
        EXPECT_EQ(user->avatar, c.avatar);
        EXPECT_EQ(user->phoneNum, c.phone);
        EXPECT_EQ(user->emailNum, c.email);
        EXPECT_EQ(user->user_cookie, std::optional<std::string>("sid=1, b=2"));
    }
    // A reply without "result" makes an empty user with the cookie.
    auto empty = ZpUser::fromLoginReply(nlohmann::json{{"status", true}}, "");
    EXPECT_EQ(empty->user_id, 0);
    EXPECT_EQ(empty->user_portrait, std::optional<std::string>(""));
    EXPECT_EQ(empty->user_cookie, std::optional<std::string>(""));
}

// The parser reads the entries under "result": integers from numbers or numeric texts ("88" gives
// 88), absent fields as 0, null texts as absent, and avatar_path unchanged.
TEST(ZPPersonParserTest, LoginRecordTakesResultEntriesAndReadsHostileValuesAsAbsent) {
    auto info = ZPPersonParser::parseLoginInfoByDic(nlohmann::json::parse(R"({"status":true,"result":{
        "uid":"88","avatar":-1,"finished_register":1,"privilege":3,"gender":2,
        "avatar_path":"/upload/a.jpg","email":null,"nickname":"小明"}})"));
    EXPECT_EQ(info->uid, 88);
    EXPECT_EQ(info->avatar, -1);
    EXPECT_EQ(info->finished_register, 1);
    EXPECT_EQ(info->privilege, 3);
    EXPECT_EQ(info->personClass, 0);  // not in the reply
    EXPECT_EQ(info->gender, 2);
    EXPECT_EQ(info->avatar_path, "/upload/a.jpg");  // as given, no base address joined
    EXPECT_FALSE(info->email);
    EXPECT_EQ(info->nickname, "小明");

    // A reply with no "result", a result that is not an object, a top-level array, or a uid that
    // is an object still gives a record, with uid 0 and no nickname.
    for (const char* reply : {R"({"status":true})", R"({"result":[1,2]})", R"([])", R"({"result":{"uid":{"x":1}}})"}) {
        auto empty = ZPPersonParser::parseLoginInfoByDic(nlohmann::json::parse(reply));
        EXPECT_EQ(empty->uid, 0) << reply;
        EXPECT_FALSE(empty->nickname) << reply;
    }
}

}  // namespace
