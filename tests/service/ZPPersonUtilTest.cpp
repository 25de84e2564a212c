/*
 * Tests ZPPersonUtil's account calls against the fake service from ServiceTestFixture: login, the
 * login check, two-step registration with avatar upload, logout, profile change and the
 * current-user fetch. Each test sets canned replies per action, starts a call with its callbacks,
 * and runs the main run loop until idle through settle(). It then checks the recorded requests,
 * the callback arguments and the shared state: the UserDefaults store, the shared CookieJar,
 * AppState's flags and login record, and ZpUser::currentZpUser(). That state outlives a single
 * call, so table-driven tests reset whatever a case depends on before starting it.
 */
#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "service/ServiceError.h"
#include "service/ZPPersonUtil.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::FakeReply;

// Builds a reply whose transfer is dropped, so it never has an HTTP status. The tests expect such
// a reply to end up in the transport-domain failure path.
FakeReply zpPersonDropped() {
    FakeReply reply;
    reply.drop = true;
    return reply;
}

// The fixture adds shortcuts for the standard defaults store, for draining the run loop, and for
// the key under which saved cookies are filed.
class ZPPersonUtilTest : public ServiceTest {
protected:
    // Every test reads and writes the same standard store, so values left by one case are visible
    // to the next unless it removes them.
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    // Runs until the started transfers are over (a completion that never comes shows as none).
    void settle() { EXPECT_TRUE(base::RunLoop::main().runUntilIdle()); }
    // Removes the last character of the service's base URL; pop_back needs a non-empty string. The
    // saved "cookie_key" dictionary is expected to file its entry under this shortened URL.
    std::string root() const {
        std::string r = service.baseUrl();
        r.pop_back();
        return r;
    }
};

// A successful login reply. finished_register is 0, which shows that glUserLogined is set whatever
// that field holds. avatar_path is relative, so the portrait is expected to be appBase plus
// "up/a.jpg".
constexpr const char* kLoginOk =
    R"({"status":true,"result":{"uid":10001,"nickname":"漫画小新","gender":2,"avatar":-1,"avatar_path":"up/a.jpg",)"
    R"("privilege":3,"finished_register":0,"phone":"138","email":"e@x.cn"}})";

TEST_F(ZPPersonUtilTest, LoginSendsOrderedValueWithAnEmptyCookieAndLeavesTheSignedInUserBehind) {
    // The Set-Cookie line is expected verbatim in user_cookie, and its value is expected in the
    // saved cookie entry.
    service.reply("login", FakeReply::json(kLoginOk).header("Set-Cookie", "PHPSESSID=s3cr3t-cookie; Path=/"));
    base::LogCapture log;
    std::optional<ZPPersonUtil::LoginResult> got;
    // This flag records whether the user, "uid", glUserLogined and "cookie_key" are all written
    // before the result callback runs, not after it.
    bool savedWhenCalled = false;
    ZPPersonUtil::postLoginByApi("login", {std::string("13800000000"), std::string("pa55word")}, std::string("rid-1"),
                                 [&](const ZPPersonUtil::LoginResult& result) {
                                     got = result;
                                     savedWhenCalled = ZpUser::currentZpUser() && defaults().objectForKey("uid") &&
                                                       AppState::shared().glUserLogined &&
                                                       defaults().objectForKey("cookie_key");
                                 });
    settle();

    auto sent = service.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.action, "login");
    // The exact text pins the key order and the fixed os_type "1". j_token is taken from the third
    // argument.
    EXPECT_EQ(sent.valueText, R"({"username":"13800000000","password":"pa55word","os_type":"1","j_token":"rid-1"})");
    // Login sends a Cookie header that is present but empty, which is different from leaving the
    // header out.
    EXPECT_EQ(sent.cookie, test::CookieHeader::Empty);

    ASSERT_TRUE(got);
    // std::get throws if the result holds the message string instead of the record, so a refused
    // login would fail the test here.
    auto info = std::get<std::shared_ptr<ZPPersonLoginInfo>>(*got);
    EXPECT_EQ(info->uid, 10001);
    EXPECT_EQ(info->avatar_path, "up/a.jpg");
    EXPECT_TRUE(savedWhenCalled);

    auto user = ZpUser::currentZpUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user_id, 10001);
    EXPECT_EQ(user->user_nick, "漫画小新");
    EXPECT_EQ(user->user_gender, 2);
    EXPECT_EQ(user->user_portrait, service.appBase() + "up/a.jpg");
    EXPECT_EQ(user->user_privilege, 3);
    EXPECT_EQ(user->user_cookie, "PHPSESSID=s3cr3t-cookie; Path=/");
    // The reply's numeric uid 10001 is stored as the string "10001". Registration, in contrast,
    // keeps it as a number.
    EXPECT_EQ(defaults().objectForKey("uid"), json("10001"));  // text, not a number
    EXPECT_TRUE(AppState::shared().glUserLogined);             // whatever finished_register holds
    auto saved = defaults().dictionaryForKey("cookie_key");
    ASSERT_TRUE(saved);
    // The saved dictionary is keyed first by root() and then by cookie attribute, here "Value".
    EXPECT_EQ((*saved)[root()]["Value"], "s3cr3t-cookie");
    // The delegate's record is the caller's to set.
    EXPECT_FALSE(AppState::shared().myPersonLoginInfo);

    // Neither the password nor the cookie value may appear in any captured log line.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("pa55word"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
}

// Each case sets the Set-Cookie headers on the reply and the cookies already in the jar. It then
// checks user_cookie, the cookie saved under "cookie_key", and whether the portrait stays empty.
// In the first row user_cookie is empty but "old" is still saved, so the saved entry comes from
// the jar and not only from the reply's headers.
TEST_F(ZPPersonUtilTest, LoginCookieAndPortraitCases) {
    struct Case {
        const char* name;
        std::vector<std::string> setCookies;
        std::vector<std::string> alreadyInStore;
        const char* result;
        std::string userCookie;
        const char* savedName;  // the cookie kept under "cookie_key", or nullptr
        bool portraitEmpty;
    } cases[] = {
        {"no Set-Cookie, store has one", {}, {"old=1; Path=/"}, R"({"uid":1,"avatar_path":"p.jpg"})", "", "old", false},
        {"no Set-Cookie, empty store", {}, {}, R"({"uid":1,"avatar_path":"p.jpg"})", "", nullptr, false},
        {"two lines", {"a=1; Path=/", "b=2; Path=/"}, {}, R"({"uid":1,"avatar_path":"p.jpg"})", "a=1; Path=/, b=2; Path=/", "b", false},
        {"no avatar_path", {}, {}, R"({"uid":1})", "", nullptr, true},
        {"avatar_path null", {}, {}, R"({"uid":1,"avatar_path":null})", "", nullptr, true},
    };
    // The jar and "cookie_key" persist across cases, so both are cleared before each case sets its
    // own starting state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::CookieJar::shared().removeAll();
        defaults().removeObjectForKey("cookie_key");
        // Preloaded cookies are filed under appBase, the same base the login reply's cookies use.
        if (!c.alreadyInStore.empty()) net::CookieJar::shared().storeSetCookieHeaders(c.alreadyInStore, service.appBase());
        // Wraps the row's result in a successful envelope, so only the cookies and the avatar_path
        // differ between cases.
        FakeReply reply = FakeReply::json(std::string(R"({"status":true,"result":)") + c.result + "}");
        // Each line becomes its own Set-Cookie header. With "a" and "b", user_cookie joins both
        // with ", " and the saved entry is "b", the last one.
        for (const auto& line : c.setCookies) reply.header("Set-Cookie", line);
        service.queueReply("login", reply);
        bool called = false;
        // With no j_token given, the value sends an empty string, as checked two lines below.
        ZPPersonUtil::postLoginByApi("login", {std::string("u"), std::string("p")}, std::nullopt,
                                     [&](const ZPPersonUtil::LoginResult&) { called = true; });
        settle();
        EXPECT_TRUE(called);
        EXPECT_EQ(service.lastRequest().valueText, R"({"username":"u","password":"p","os_type":"1","j_token":""})");
        auto user = ZpUser::currentZpUser();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->user_cookie, c.userCookie);
        // A missing or null avatar_path leaves the portrait empty instead of appBase plus nothing.
        EXPECT_EQ(user->user_portrait == "", c.portraitEmpty);
        auto saved = defaults().dictionaryForKey("cookie_key");
        if (c.savedName) {
            ASSERT_TRUE(saved);
            EXPECT_EQ((*saved)[root()]["Name"], c.savedName);
        } else {
            EXPECT_FALSE(saved);
        }
    }
}

// In each case the login writes no state and logs nothing. A JSON refusal reaches the result
// callback with the error message, or with "" when the message is missing or status is not exactly
// true. Non-JSON replies and transport failures go only to the failure callback, with the domain
// the row names.
TEST_F(ZPPersonUtilTest, RefusedLoginHandsOverTheMessageAndWritesNothing) {
    struct Case {
        FakeReply reply;
        bool called;
        std::string message;
        std::string failureDomain;  // "": the failure callback is not called
    } cases[] = {
        {FakeReply::json(R"({"status":false,"error":{"errno":3,"message":"密码错误"}})"), true, "密码错误", ""},
        {FakeReply::json(R"({"status":false,"error":null})"), true, "", ""},
        {FakeReply::json(R"({"status":0,"error":"boom"})"), true, "", ""},
        // A transport failure, or a reply that is not JSON (an error page: it says nothing
        // about the account), never reaches the result callback and logs nothing; it goes to
        // the failure callback, so the login screens report it as a network problem, not as
        // an empty refusal.
        {FakeReply::text("<html>busy</html>"), false, "", ServiceError::kJsonDomain},
        {FakeReply::json(kLoginOk, 502), false, "", ServiceError::kTransportDomain},
        {zpPersonDropped(), false, "", ServiceError::kTransportDomain},
    };
    // Each case gets its own log capture, so the check that nothing is logged applies to this call
    // alone.
    for (auto& c : cases) {
        service.queueReply("login", c.reply);
        base::LogCapture log;
        std::optional<ZPPersonUtil::LoginResult> got;
        std::optional<base::Error> lost;
        ZPPersonUtil::postLoginByApi(
            "login", {std::string("u"), std::string("secret-pw")}, std::string("rid"),
            [&](const ZPPersonUtil::LoginResult& result) { got = result; }, [&](const base::Error& error) { lost = error; });
        settle();
        SCOPED_TRACE(c.message);
        // A transport or parse failure must not also produce a result, so both callbacks are
        // checked for being called or not called.
        ASSERT_EQ(bool(got), c.called);
        if (got) {
            EXPECT_EQ(std::get<std::string>(*got), c.message);
        }
        ASSERT_EQ(bool(lost), !c.failureDomain.empty());
        if (lost) {
            EXPECT_EQ(lost->domain(), c.failureDomain);
        }
        // Nothing is logged on any of these paths, including the password "secret-pw".
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(ZpUser::currentZpUser());
        EXPECT_FALSE(defaults().objectForKey("uid"));
        EXPECT_FALSE(AppState::shared().glUserLogined);
    }
}

// Without a failure callback, a reply that is not JSON is a refusal without a message.
TEST_F(ZPPersonUtilTest, AnUnreadableLoginReplyIsAnEmptyRefusalWithoutAFailureCallback) {
    // The same non-JSON reply that goes to the failure callback above becomes an empty refusal
    // when no failure callback is passed.
    service.reply("login", FakeReply::text("<html>busy</html>"));
    std::optional<ZPPersonUtil::LoginResult> got;
    ZPPersonUtil::postLoginByApi("login", {std::string("u"), std::string("p")}, std::nullopt,
                                 [&](const ZPPersonUtil::LoginResult& result) { got = result; });
    settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<std::string>(*got), "");
    EXPECT_FALSE(ZpUser::currentZpUser());
}

// User-supplied strings must be escaped as JSON values, so a quote cannot end a value early and
// add keys of its own.
TEST_F(ZPPersonUtilTest, UserTextsCannotBreakTheValueJson) {
    service.reply("login", FakeReply::json(R"({"status":false})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":false})"));
    // If spliced in unescaped, this name would inject a second os_type key with the value "2".
    const std::string name = "a\",\"os_type\":\"2";
    const std::string password = "x\ny\\\"";
    ZPPersonUtil::postLoginByApi("login", {name, password}, std::string("r\"id"), nullptr);
    settle();
    // Quotes, the backslash and the newline all come out escaped, and os_type stays "1" after the
    // username.
    EXPECT_EQ(service.lastRequest().valueText,
              R"({"username":"a\",\"os_type\":\"2","password":"x\ny\\\"","os_type":"1","j_token":"r\"id"})");
    // Parsing the sent text gives back the exact input strings, which proves the escaping
    // round-trips.
    json login = service.lastRequest().value();
    EXPECT_EQ(login, (json{{"username", name}, {"password", password}, {"os_type", "1"}, {"j_token", "r\"id"}}));

    // The second registration step turns the avatar string "3" and the class "1" into numbers, and
    // takes the gender already as a number. The nickname is escaped like the login fields.
    ZPPersonUtil::postRegisterSecondByApi("finalize_register", {std::string("昵\"称"), std::string("3"), int64_t(2), std::string("1")},
                                          nullptr);
    settle();
    EXPECT_EQ(service.lastRequest().valueText,
              R"({"nickname":"昵\"称","avatar":3,"gender":2,"class":1,"os_type":"1","j_token":""})");
}

// After a check_login reply, only result 1, 2 or "3" leads to a second request, for
// get_current_user_info, and to a record. Result 4 or -1 calls back with null. Result 0 or 7, a
// missing result, or a non-JSON reply calls nothing. The "status" field is never consulted.
TEST_F(ZPPersonUtilTest, LoginCheckFollowsTheServicesAnswer) {
    // NotCalled means no callback, Nothing means one callback with a null record, and Record means
    // one callback with a record.
    enum Outcome { NotCalled, Nothing, Record };
    struct Case {
        const char* checkReply;
        bool second;
        Outcome outcome;
    } cases[] = {
        {R"({"result":1})", true, Record},
        {R"({"result":2})", true, Record},
        {R"({"status":false,"result":"3"})", true, Record},  // "status" is not read
        {R"({"result":4})", false, Nothing},
        {R"({"result":-1})", false, Nothing},
        {R"({"result":0})", false, NotCalled},
        {R"({"result":7})", false, NotCalled},
        {R"({"status":true})", false, NotCalled},
        {"not json", false, NotCalled},
    };
    // Both requests of the check are expected to carry the signed-in cookie "sid=abc".
    signIn("sid=abc");
    // The follow-up reply has finished_register set, so every case that reaches it produces a
    // record.
    service.reply("get_current_user_info", FakeReply::json(R"({"status":true,"result":{"uid":42,"finished_register":1}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkReply);
        // Clearing the recorded requests lets the request count be checked separately for each
        // case.
        service.clearRequests();
        service.queueReply("check_login", FakeReply::json(c.checkReply));
        base::LogCapture log;
        int calls = 0;
        std::shared_ptr<ZPPersonLoginInfo> got;
        ZPPersonUtil::getCheckUserLoginedAndBack([&](std::shared_ptr<ZPPersonLoginInfo> info) {
            ++calls;
            got = info;
        });
        settle();
        auto requests = service.requests();
        ASSERT_EQ(requests.size(), c.second ? 2u : 1u);
        EXPECT_EQ(requests[0].action, "check_login");
        EXPECT_EQ(requests[0].cookieValue, "sid=abc");
        if (c.second) {
            EXPECT_EQ(requests[1].action, "get_current_user_info");
            EXPECT_EQ(requests[1].cookieValue, "sid=abc");
        }
        // The log line appears only in cases that go on to fetch the user.
        EXPECT_EQ(log.contains("用户已登录"), c.second);
        EXPECT_EQ(calls, c.outcome == NotCalled ? 0 : 1);
        EXPECT_EQ(bool(got), c.outcome == Record);
    }
}

// The callback gets the fetched record whenever get_current_user_info succeeds. AppState's login
// record is replaced only when finished_register is 1, and the string "1" counts too. A refused or
// failed fetch calls nothing and leaves the record as it was.
TEST_F(ZPPersonUtilTest, LoginCheckReplacesTheLoginRecordOnlyForAFinishedRegistration) {
    // A sentinel record. Comparing against it shows whether the check replaced AppState's record.
    auto before = std::make_shared<ZPPersonLoginInfo>();
    struct Case {
        FakeReply current;
        bool called;
        bool replaced;
    } cases[] = {
        {FakeReply::json(R"({"status":true,"result":{"uid":7,"finished_register":0}})"), true, false},
        {FakeReply::json(R"({"status":true,"result":{"uid":7,"finished_register":"1"}})"), true, true},
        {FakeReply::json(R"({"status":false,"result":{"uid":7,"finished_register":1}})"), false, false},
        {FakeReply::json("{}", 500), false, false},
    };
    for (auto& c : cases) {
        // Reset before each case, so a replacement in one case cannot hide a missed replacement in
        // the next.
        AppState::shared().myPersonLoginInfo = before;
        service.queueReply("check_login", FakeReply::json(R"({"result":1})"));
        service.queueReply("get_current_user_info", c.current);
        int calls = 0;
        std::shared_ptr<ZPPersonLoginInfo> got;
        ZPPersonUtil::getCheckUserLoginedAndBack([&](std::shared_ptr<ZPPersonLoginInfo> info) {
            ++calls;
            got = info;
        });
        settle();
        EXPECT_EQ(calls, c.called ? 1 : 0);
        if (c.called) {
            EXPECT_EQ(got->uid, 7);
        }
        EXPECT_EQ(AppState::shared().myPersonLoginInfo == before, !c.replaced);
    }
    // With nobody signed in no Cookie header goes; a failed check hands over nothing.
    base::UserDefaults::standard().removeObjectForKey("ZpUSer");
    service.queueReply("check_login", zpPersonDropped());
    int calls = 0;
    // Starts non-null, so a null after the call proves the callback ran and passed null.
    std::shared_ptr<ZPPersonLoginInfo> got = before;
    ZPPersonUtil::getCheckUserLoginedAndBack([&](std::shared_ptr<ZPPersonLoginInfo> info) {
        ++calls;
        got = info;
    });
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got);
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Absent);
}

TEST_F(ZPPersonUtilTest, RegistrationSteps) {
    // The length is given explicitly so the embedded zero byte stays in the 12-byte picture.
    const ZPPersonUtil::Data picture{std::string("\xFF\xD8jpeg\x00bytes", 12)};
    // Each case lists the replies for each action, the expected order of actions, and the
    // RegisterResult. A success message list means registered; a string is a refusal message or
    // "error" after a transport failure; monostate is a refusal with no error record.
    struct Case {
        const char* name;
        int64_t flag;
        bool withPicture;
        std::vector<FakeReply> registerReplies, finalizeReplies, avatarReplies;
        std::vector<std::string> actions;
        ZPPersonUtil::RegisterResult outcome;
    } cases[] = {
        {"whole registration", 0, true,
         {FakeReply::json(R"({"status":true,"result":{"uid":321}})")}, {FakeReply::json(R"({"status":true})")},
         {FakeReply::json(R"({"status":false})")},
         {"register", "finalize_register", "change_avatar"}, std::vector<std::string>{"注册成功"}},
        {"flag set skips register", 1, true,
         {}, {FakeReply::json(R"({"status":true})")}, {FakeReply::json(R"({"status":true})")},
         {"finalize_register", "change_avatar"}, std::vector<std::string>{"注册成功"}},
        {"no picture, no upload", 1, false,
         {}, {FakeReply::json(R"({"status":true})")}, {},
         {"finalize_register"}, std::vector<std::string>{"注册成功"}},
        {"upload fails, still registered", 1, true,
         {}, {FakeReply::json(R"({"status":true})")}, {FakeReply::json("{}", 500)},
         {"finalize_register", "change_avatar"}, std::vector<std::string>{"注册成功"}},
        {"register refused", 0, true,
         {FakeReply::json(R"({"status":false,"error":{"errno":9,"message":"账号已存在"}})")}, {}, {},
         {"register"}, std::string("账号已存在")},
        {"register refused without error", 0, true,
         {FakeReply::json(R"({"status":false,"error":null})")}, {}, {},
         {"register"}, std::monostate()},
        {"register fails in transport", 0, true,
         {FakeReply::json(R"({"status":true,"result":{"uid":1}})", 500)}, {}, {},
         {"register"}, std::string("error")},
        {"nickname taken", 0, true,
         {FakeReply::json(R"({"status":true,"result":{"uid":321}})")},
         {FakeReply::json(R"({"status":false,"error":{"errno":4,"message":"此昵称已被使用啦"}})")}, {},
         {"register", "finalize_register"}, std::string("此昵称已被使用啦")},
        // The registration ends even when finalizing fails in transport.
        {"finalize fails in transport", 1, true,
         {}, {FakeReply::json("{}", 503)}, {},
         {"finalize_register"}, std::string("error")},
    };
    // This push token is expected as j_token in the finalize step.
    defaults().setString("PushDeviceToken", "rid-9");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // Removed so that the "uid" check below reflects only this case's register reply.
        defaults().removeObjectForKey("uid");
        for (auto& r : c.registerReplies) service.queueReply("register", r);
        for (auto& r : c.finalizeReplies) service.queueReply("finalize_register", r);
        for (auto& r : c.avatarReplies) service.queueReply("change_avatar", r);
        // The order is username, password, nickname, avatar, gender and class, with the picture
        // appended last. An empty string in place of the picture skips the upload.
        ZPPersonUtil::Params params{std::string("me@x.cn"), std::string("pw"), std::string("小新"), std::string("3"),
                                    std::string("2"), std::string("1")};
        params.push_back(c.withPicture ? ZPPersonUtil::Param(picture) : ZPPersonUtil::Param(std::string()));
        int calls = 0;
        ZPPersonUtil::RegisterResult got;
        // A flag of 0 starts with the register action. A flag of 1 goes straight to
        // finalize_register.
        ZPPersonUtil::postRegisterFirstByApi("register", params, c.flag, [&](const ZPPersonUtil::RegisterResult& r) {
            ++calls;
            got = r;
        });
        settle();
        // The callback runs exactly once in every row, including when the avatar upload or
        // finalize step fails.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.outcome);
        auto requests = service.requests();
        std::vector<std::string> actions;
        for (const auto& r : requests) {
            actions.push_back(r.action);
            // No registration request carries a Cookie header.
            EXPECT_EQ(r.cookie, test::CookieHeader::Absent) << r.action;
            EXPECT_EQ(r.method, "POST");
            if (r.action == "register") {
                // The first step sends only the credentials. The profile fields wait for
                // finalize_register.
                EXPECT_EQ(r.valueText, R"({"username":"me@x.cn","password":"pw"})");
            }
            if (r.action == "finalize_register") {
                EXPECT_EQ(r.valueText, R"({"nickname":"小新","avatar":3,"gender":2,"class":1,"os_type":"1","j_token":"rid-9"})");
            }
            if (r.action == "change_avatar") {
                // The picture goes as a single multipart part with a fixed field name and file
                // name.
                ASSERT_EQ(r.parts.size(), 1u);
                EXPECT_EQ(r.parts[0].name, "uploadfile");
                EXPECT_EQ(r.parts[0].filename, "user_upload_avatar.jpg");
                EXPECT_EQ(r.parts[0].contentType, "file");
                EXPECT_EQ(r.parts[0].bytes, picture.bytes);
            }
        }
        EXPECT_EQ(actions, c.actions);
        // "uid" keeps the registration reply's number as it came.
        if (c.actions.size() > 1 && c.actions[0] == "register") {
            EXPECT_EQ(defaults().objectForKey("uid"), json(321));
        }
        // Registration never signs a user in.
        EXPECT_FALSE(ZpUser::currentZpUser());
    }
}

// The avatar upload answers "YES" for any reply that arrives, whatever its body. It answers
// "avatar_error" for an HTTP error status or a dropped transfer. A parameter that is not picture
// bytes is answered with "" right away.
TEST_F(ZPPersonUtilTest, AvatarUploadAnswers) {
    int calls = 0;
    std::string got = "unset";
    // Not picture bytes: answered at once, nothing sent.
    ZPPersonUtil::postChangeAvatarByApi("change_avatar", {std::string("")}, [&](const std::string& r) {
        ++calls;
        got = r;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, "");
    settle();
    EXPECT_EQ(service.requestCount(), 0u);

    struct Case {
        FakeReply reply;
        const char* answer;
    } cases[] = {
        {FakeReply::json(R"({"status":false})"), "YES"},  // the reply is not read
        {FakeReply::text("ok"), "YES"},
        {FakeReply::json("{}", 500), "avatar_error"},
        {zpPersonDropped(), "avatar_error"},
    };
    for (auto& c : cases) {
        service.queueReply("change_avatar", c.reply);
        got = "unset";
        ZPPersonUtil::postChangeAvatarByApi("change_avatar", {ZPPersonUtil::Data{"jpg"}}, [&](const std::string& r) { got = r; });
        settle();
        EXPECT_EQ(got, c.answer);
    }
}

// Result 1 or "1" answers "1" and clears "uid" and the login record. Result 0 or a non-JSON reply
// answers "0" and keeps both. An HTTP error skips the callback, logs "error:" and clears nothing.
TEST_F(ZPPersonUtilTest, LogoutAnswersAndClearsUid) {
    struct Case {
        FakeReply reply;
        bool called;
        const char* answer;
        bool cleared;
        bool logged;
    } cases[] = {
        {FakeReply::json(R"({"result":1})"), true, "1", true, false},
        {FakeReply::json(R"({"status":true,"result":"1"})"), true, "1", true, false},
        {FakeReply::json(R"({"status":true,"result":0})"), true, "0", false, false},
        {FakeReply::text("bye"), true, "0", false, false},
        // Callers fire the logout and clear the rest themselves; a failed transfer is logged.
        {FakeReply::json(R"({"result":1})", 500), false, "", false, true},
    };
    signIn("sid=abc");
    for (auto& c : cases) {
        // Restores the signed-in state before each case, because a clearing case would otherwise
        // leave nothing for the next one to clear.
        defaults().setString("uid", "42");
        auto info = std::make_shared<ZPPersonLoginInfo>();
        AppState::shared().myPersonLoginInfo = info;
        service.queueReply("logout", c.reply);
        base::LogCapture log;
        std::optional<std::string> got;
        bool uidWhenCalled = false;
        ZPPersonUtil::postLogOutByApi("logout", [&](const std::string& answer) {
            got = answer;
            uidWhenCalled = bool(defaults().objectForKey("uid"));
        });
        settle();
        ASSERT_EQ(bool(got), c.called);
        if (got) {
            EXPECT_EQ(*got, c.answer);
            // "uid" is still present inside the callback, so the clearing happens only after the
            // callback returns.
            EXPECT_TRUE(uidWhenCalled);  // removed after the callback
        }
        EXPECT_EQ(!defaults().objectForKey("uid"), c.cleared);
        EXPECT_EQ(!AppState::shared().myPersonLoginInfo, c.cleared);
        EXPECT_EQ(log.contains("error:"), c.logged);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.method, "POST");
        // Logout posts nothing at all. Its Cookie header follows the jar, which holds nothing
        // after signIn alone.
        EXPECT_TRUE(sent.body.empty());
        EXPECT_FALSE(sent.valueText);
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
    }
}

TEST_F(ZPPersonUtilTest, LogoutCarriesTheCookieOfTheMomentItIsMadeAndReportsALostConnection) {
    signIn("sid=abc");
    // With "sid" in the jar, the logout now carries a Cookie header.
    net::CookieJar::shared().storeSetCookieHeaders({"sid=abc; Path=/"}, service.appBase());
    service.reply("logout", FakeReply::json(R"({"result":1})"));
    std::optional<std::string> answer;
    ZPPersonUtil::postLogOutByApi("logout", [&](const std::string& a) { answer = a; });
    // Signing out locally right after the call does not remove the cookie, because the request
    // already took it when it was made.
    ZpUser::logout();  // what the settings screen does right after
    settle();
    EXPECT_EQ(answer, "1");
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.cookie, test::CookieHeader::Valued);
    EXPECT_EQ(sent.cookieValue, "sid=abc");

    // A dropped transfer reaches the failure callback with the transport domain and never reaches
    // the answer callback.
    service.reply("logout", zpPersonDropped());
    std::optional<base::Error> lost;
    bool answered = false;
    ZPPersonUtil::postLogOutByApi(
        "logout", [&](const std::string&) { answered = true; }, [&](const base::Error& e) { lost = e; });
    settle();
    EXPECT_FALSE(answered);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->domain(), ServiceError::kTransportDomain);
}

// A logout clears "uid" and the login record only while they are still the ones present when the
// call was made. Here a sign-in in between replaces both, and the late "1" answer leaves the newer
// values alone.
TEST_F(ZPPersonUtilTest, ALateLogoutAnswerLeavesANewerSignInAlone) {
    signIn("sid=abc");
    defaults().setString("uid", "42");
    AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    // Holding the action keeps the reply back until release, so the new sign-in happens while the
    // logout is still pending.
    service.hold("logout");
    service.reply("logout", FakeReply::json(R"({"result":1})"));
    std::optional<std::string> answer;
    ZPPersonUtil::postLogOutByApi("logout", [&](const std::string& a) { answer = a; });
    // Waiting until the request is sent ensures the swap below happens after the call has taken
    // its snapshot.
    ASSERT_TRUE(service.waitForRequests(1));
    // Another account signs in before the service answers the logout.
    defaults().setString("uid", "77");
    auto newer = std::make_shared<ZPPersonLoginInfo>();
    AppState::shared().myPersonLoginInfo = newer;
    service.release("logout");
    settle();
    EXPECT_EQ(answer, "1");
    EXPECT_EQ(defaults().objectForKey("uid"), nlohmann::json("77"));
    EXPECT_EQ(AppState::shared().myPersonLoginInfo, newer);
}

// The profile change sends gender, avatar and class as numbers and calls back exactly once. It
// answers "YES" only for status true; any other outcome answers nullopt, and only a transport
// failure logs "error:".
TEST_F(ZPPersonUtilTest, ProfileChangeSendsNumbersAndAlwaysAnswers) {
    struct Case {
        FakeReply reply;
        std::optional<std::string> answer;
        bool logged;
    } cases[] = {
        {FakeReply::json(R"({"status":true})"), "YES", false},
        {FakeReply::json(R"({"status":false,"error":{"errno":1}})"), std::nullopt, false},
        {FakeReply::text("nope"), std::nullopt, false},
        // A waiting profile editor hears back after a transport failure too.
        {FakeReply::json("{}", 502), std::nullopt, true},
    };
    // When signed in with an empty cookie, the request still carries a Cookie header, but it is
    // empty.
    signIn("");
    for (auto& c : cases) {
        service.queueReply("modify_user_info", c.reply);
        base::LogCapture log;
        int calls = 0;
        // Starts as "unset", so a nullopt afterwards proves the callback wrote it.
        std::optional<std::string> got = "unset";
        ZPPersonUtil::postModifyInfoByApi("modify_user_info", {std::string("2"), std::string("-1"), std::string("1")},
                                          [&](const std::optional<std::string>& answer) {
                                              ++calls;
                                              got = answer;
                                          });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.answer);
        EXPECT_EQ(log.contains("error:"), c.logged);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.valueText, R"({"gender":2,"avatar":-1,"class":1})");
        EXPECT_EQ(sent.cookie, test::CookieHeader::Empty);
    }
}

// A successful fetch hands over the parsed user. A refusal or a non-JSON reply yields an error
// with appBase as its domain, errno as its code (the string "1002" becomes 1002, and a missing
// errno gives 0), and the message in userInfo when there is one. A transport failure keeps the
// transport domain.
TEST_F(ZPPersonUtilTest, CurrentUserInfoResultOrItsOwnErrorRecord) {
    struct Case {
        FakeReply reply;
        bool success;
        std::string domain;
        int64_t code;
        json userInfo;
    } cases[] = {
        {FakeReply::json(R"({"status":true,"result":{"user_id":42,"nickname":"n"}})"), true, "", 0, nullptr},
        {FakeReply::json(R"({"status":false,"error":{"errno":"1002","message":"未登录"}})"), false, "base", 1002,
         {{"message", "未登录"}}},
        {FakeReply::json(R"({"status":false,"error":{"errno":5}})"), false, "base", 5, json::object()},
        {FakeReply::json(R"({"status":false,"error":null})"), false, "base", 0, json::object()},
        {FakeReply::text("oops"), false, "base", 0, json::object()},
        {FakeReply::json("{}", 404), false, ServiceError::kTransportDomain, 0, nullptr},
    };
    signIn("sid=abc");
    for (auto& c : cases) {
        service.queueReply("get_current_user_info", c.reply);
        std::optional<ZPPersonUtil::UserInfo> result;
        std::optional<base::Error> error;
        ZPPersonUtil::getUserInfoTask([&](ZPPersonUtil::UserInfo r) { result = std::move(r); },
                                      [&](const base::Error& e) { error = e; });
        settle();
        EXPECT_EQ(service.lastRequest().cookieValue, "sid=abc");
        // The fetch goes as a GET with the signed-in cookie.
        EXPECT_EQ(service.lastRequest().method, "GET");
        ASSERT_EQ(bool(result), c.success);
        ASSERT_EQ(bool(error), !c.success);
        if (result) {
            EXPECT_EQ(result->user_id, 42);
            EXPECT_EQ(result->nickname, "n");
            continue;
        }
        // Rows marked "base" expect the service's appBase as the domain. Other rows check only the
        // domain and skip the code and userInfo.
        EXPECT_EQ(error->domain(), c.domain == "base" ? service.appBase() : c.domain);
        if (c.domain != "base") continue;
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->userInfo(), c.userInfo);
    }
}

}  // namespace
