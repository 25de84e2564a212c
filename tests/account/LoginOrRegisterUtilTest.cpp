/*
 * Checks the static account request helpers against the fixture's fake service. The tests cover
 * which body text each action posts, which cookie header goes with it, how replies become yes/no
 * answers, failures or a stored user, and how the avatar upload is sent as one multipart part.
 * Callbacks are only observed after the main run loop drains, so every test calls settle before it
 * checks what was sent or answered. Tests that need a different reply for each call queue those
 * replies in order.
 */
#include "AccountFixture.h"

#include "account/LoginOrRegisterUtil.h"
#include "platform/base/Log.h"
#include "service/ServiceError.h"

namespace {

using nlohmann::json;
using test::CookieHeader;
using test::FakeReply;

class LoginOrRegisterUtilTest : public AccountTest {
protected:
    // Runs queued main-loop work until idle, and the expectation fails if the loop does not reach
    // idle.
    void settle() { EXPECT_TRUE(base::RunLoop::main().runUntilIdle()); }

    // Sends `action` through its operation with fixed arguments.
    void send(const std::string& action, LoginOrRegisterUtil::Answer answer = nullptr,
              LoginOrRegisterUtil::Failure failure = nullptr) {
        // Each `if` stands alone and at most one matches, so an unknown action sends nothing,
        // which the callers' request-count assertions catch. Only the three question actions get
        // the given answer callback; the others pass nullptr for success, so those sends can be
        // checked only by what reaches the service. The fixed arguments hold quotes, blanks and
        // non-ASCII text to show how they are escaped.
        if (action == "captcha") LoginOrRegisterUtil::phoneRegisterNum("13800138000", answer, failure);
        if (action == "check_captcha") LoginOrRegisterUtil::checkCaptchaNum("13800138000", "0 42\"", answer, failure);
        if (action == "find_user_by_phone") LoginOrRegisterUtil::checkPhoneNum("13800138000", answer, failure);
        if (action == "change_password") LoginOrRegisterUtil::resetPassWordNum("13800138000", "新\"密码", nullptr, failure);
        if (action == "register_phone") {
            LoginOrRegisterUtil::phoneRegisterNumPassword("13800138000", "pa\"ss", 12, "小新", 2, "rid-1", nullptr, failure);
        }
        if (action == "upload_avatar") LoginOrRegisterUtil::postAvatarByApi("upload_avatar", {"JPEGBYTES"}, nullptr, failure);
    }
};

TEST_F(LoginOrRegisterUtilTest, EachActionSendsItsValueAsAPostWithTheWriterOrder) {
    const struct {
        const char* action;
        const char* value;
    } cases[] = {
        {"captcha", R"({"phone":"13800138000"})"},
        {"check_captcha", R"({"phone":"13800138000","captcha":"0 42\""})"},
        {"find_user_by_phone", R"({"phone":"13800138000"})"},
        {"change_password", R"({"phone":"13800138000","password":"新\"密码"})"},
        // Numbers stay numbers, "os_type" is a text and " j_token" keeps its blank.
        {"register_phone",
         R"({"phone":"13800138000","password":"pa\"ss","avatar_id":12,"nickname":"小新","gender":2,"os_type":"1"," j_token":"rid-1"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.clearRequests();
        // Every reply is a refusal. This test looks only at the request, so the answer does not
        // matter.
        service.reply(c.action, FakeReply::json(R"({"status":false})"));
        send(c.action);
        settle();
        ASSERT_EQ(service.requestCount(), 1u);
        auto sent = service.lastRequest();
        // Each action is a POST whose body is the exact text from the JSON writer, so keys keep
        // the order the helper wrote them in and numbers stay unquoted.
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.action, c.action);
        EXPECT_EQ(sent.valueText, c.value);
    }
}

TEST_F(LoginOrRegisterUtilTest, CookieHeaderPerActionAndSignedInState) {
    // Nobody means no stored user. EmptyCookie and Cookie sign in with an empty or a real cookie
    // string.
    enum class Who { Nobody, EmptyCookie, Cookie };
    const struct {
        const char* action;
        Who who;
        bool jarHasCookie;
        CookieHeader header;
    } cases[] = {
        {"captcha", Who::Nobody, false, CookieHeader::Absent},
        {"check_captcha", Who::EmptyCookie, false, CookieHeader::Empty},
        {"find_user_by_phone", Who::Cookie, false, CookieHeader::Valued},
        {"change_password", Who::Nobody, false, CookieHeader::Absent},
        {"change_password", Who::EmptyCookie, true, CookieHeader::Empty},
        {"register_phone", Who::Nobody, false, CookieHeader::Empty},
        {"register_phone", Who::Cookie, true, CookieHeader::Empty},
        // Not even the shared jar's cookies go with the upload.
        {"upload_avatar", Who::Cookie, true, CookieHeader::Absent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(c.who)));
        // Each case starts with no stored user and an empty shared jar, so no state leaks in from
        // earlier cases.
        defaults().removeObjectForKey("ZpUSer");
        net::CookieJar::shared().removeAll();
        // jarHasCookie puts an unrelated cookie in the shared jar for the app's base.
        if (c.jarHasCookie) net::CookieJar::shared().storeSetCookieHeaders({"jar=1; Path=/"}, service.appBase());
        if (c.who == Who::EmptyCookie) signIn("");
        if (c.who == Who::Cookie) signIn("sid=abc");
        service.clearRequests();
        service.reply(c.action, FakeReply::text(R"({"status":false})"));
        send(c.action);
        settle();
        ASSERT_EQ(service.requestCount(), 1u);
        auto sent = service.lastRequest();
        // The header is absent, present but empty, or carries the signed-in cookie, and the table
        // shows it depends on both the action and who is signed in. For example, register_phone
        // sends an empty header even when a real cookie is signed in.
        EXPECT_EQ(sent.cookie, c.header);
        if (c.header == CookieHeader::Valued) {
            EXPECT_EQ(sent.cookieValue, "sid=abc");
        }
    }
}

TEST_F(LoginOrRegisterUtilTest, QuestionsAnswerYesOnlyWhenStatusAndResultAreTrue) {
    enum Outcome { Yes, No, Fails };
    const struct {
        FakeReply reply;
        Outcome outcome;
        const char* domain;
    } cases[] = {
        {FakeReply::json(R"({"status":true,"result":true})"), Yes, ""},
        {FakeReply::json(R"({"status":true,"result":1})"), Yes, ""},
        {FakeReply::json(R"({"status":true,"result":false})"), No, ""},
        {FakeReply::json(R"({"status":false,"result":true,"error":{"errno":5,"message":"x"}})"), No, ""},
        {FakeReply::json(R"({"status":true})"), No, ""},
        {FakeReply::json(R"({"status":true,"result":null})"), No, ""},
        {FakeReply::json(R"({"status":true,"result":{"a":1}})"), No, ""},
        {FakeReply::json(R"({"status":{},"result":true})"), No, ""},
        {FakeReply::json(R"({"status":[1],"result":true})"), No, ""},
        {FakeReply::text("<html>busy</html>"), Fails, ServiceError::kJsonDomain},
        {FakeReply::json(R"({"status":true,"result":true})", 500), Fails, ServiceError::kTransportDomain},
    };
    // The same table runs for all three question actions, so they must read replies the same way.
    for (const char* action : {"captcha", "check_captcha", "find_user_by_phone"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(action) + " " + c.reply.body);
            // Each case queues its own reply, and that reply is consumed by this case's single
            // request.
            service.queueReply(action, c.reply);
            std::optional<bool> answer;
            // failed stays empty unless the failure callback runs, and its inner optional holds
            // whatever error came with the call, so a call with no error is told apart from no
            // call at all.
            std::optional<std::optional<base::Error>> failed;
            send(action, [&](bool yes) { answer = yes; }, [&](const std::optional<base::Error>& e) { failed = e; });
            settle();
            // Only non-JSON text and an HTTP 500 reach the failure callback, in the JSON and
            // transport domains. Every other reply calls the answer callback, with true only for
            // status true and result true or 1. Because an empty optional never equals false, the
            // "No" cases must really answer false.
            EXPECT_EQ(bool(failed), c.outcome == Fails);
            if (c.outcome == Fails) {
                ASSERT_TRUE(failed && *failed);
                EXPECT_EQ((*failed)->domain(), c.domain);
                EXPECT_FALSE(answer);
            } else {
                EXPECT_EQ(answer, c.outcome == Yes);
            }
        }
    }
}

TEST_F(LoginOrRegisterUtilTest, PasswordChangeAnswersSuccessOrTheServiceRecord) {
    // The three queued replies are consumed one per call: a success, a refusal with error number
    // 1003, and a refusal with a null error, which calls the failure callback with no error at
    // all.
    service.queueReply("change_password", FakeReply::json(R"({"status":true,"result":1})"));
    service.queueReply("change_password", FakeReply::json(R"({"status":false,"error":{"errno":1003,"message":"不存在"}})"));
    service.queueReply("change_password", FakeReply::json(R"({"status":false,"error":null})"));
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        LoginOrRegisterUtil::resetPassWordNum(
            "13800138000", "12345678", [&] { seen.push_back("ok"); },
            [&](const std::optional<base::Error>& e) {
                seen.push_back(e ? "failed " + std::to_string(e->code()) : "failed without record");
            });
        settle();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "failed 1003", "failed without record"}));
}

TEST_F(LoginOrRegisterUtilTest, RegistrationSavesTheUserItsCookieAndUidBeforeAnswering) {
    FakeReply reply = FakeReply::json(
        R"({"status":true,"result":{"uid":10077,"gender":1,"avatar_path":"a1.jpg","nickname":"新人","privilege":0,)"
        R"("finished_register":1,"avatar":-1,"phone":"13800138000"}})");
    // Both Set-Cookie headers end up in the user's cookie string, joined by ", ", while the stored
    // host cookie is the later one.
    reply.header("Set-Cookie", "first=1; Path=/").header("Set-Cookie", "ZGBSESSION=s3cret; Path=/");
    service.reply("register_phone", reply);
    base::LogCapture log;
    bool savedBeforeSuccess = false;
    LoginOrRegisterUtil::phoneRegisterNumPassword(
        "13800138000", "password1", 0, "新人", 1, "",
        [&](std::shared_ptr<ZPPersonLoginInfo> info) {
            // Checked at the moment the callback runs: the user is already saved, the logged-in
            // flag is set, and the info carries the reply's uid.
            savedBeforeSuccess = ZpUser::currentZpUser() && app().glUserLogined && info && info->uid == 10077;
        },
        nullptr);
    settle();
    EXPECT_TRUE(savedBeforeSuccess);
    auto user = ZpUser::currentZpUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user_id, 10077);
    EXPECT_EQ(user->user_nick, "新人");
    EXPECT_EQ(user->finished_register, 1);
    EXPECT_EQ(user->user_portrait, service.appBase() + "a1.jpg");  // nothing added between them
    EXPECT_EQ(user->user_cookie, "first=1; Path=/, ZGBSESSION=s3cret; Path=/");
    // The uid is stored as the string "10077", not as a number.
    EXPECT_EQ(defaults().objectForKey("uid"), json("10077"));
    // The last cookie of the host is the one kept.
    auto saved = defaults().dictionaryForKey("cookie_key");
    ASSERT_TRUE(saved);
    std::string root = service.appBase();
    // The saved cookie dictionary is keyed by the app base with its last five characters cut, and
    // the entry under that key names the session cookie.
    root.resize(root.size() - 5);
    EXPECT_EQ((*saved)[root]["Name"], "ZGBSESSION");
    // No log line may contain the session cookie's value.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(LoginOrRegisterUtilTest, RefusedRegistrationStoresNothing) {
    // A refusal passes the service's error number to the failure callback and leaves no user, no
    // uid and no login flag.
    service.reply("register_phone", FakeReply::json(R"({"status":false,"error":{"errno":1009,"message":"已注册"}})"));
    std::optional<base::Error> failed;
    LoginOrRegisterUtil::phoneRegisterNumPassword("13800138000", "password1", 0, "新人", 1, "", nullptr,
                                                  [&](const std::optional<base::Error>& e) { failed = e; });
    settle();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code(), 1009);
    EXPECT_FALSE(ZpUser::currentZpUser());
    EXPECT_FALSE(defaults().objectForKey("uid"));
    EXPECT_FALSE(app().glUserLogined);
}

TEST_F(LoginOrRegisterUtilTest, AvatarUploadNeedsTextHtmlAndAnswersNothingOnRefusal) {
    enum Outcome { Success, Failure, Silent };
    const struct {
        FakeReply reply;
        Outcome outcome;
    } cases[] = {
        {FakeReply::text(R"({"status":true,"result":{"avatar":"upload/a/9.jpg","id":9}})"), Success},
        {FakeReply::json(R"({"status":true,"result":{"avatar":"upload/a/9.jpg","id":9}})"), Failure},
        {FakeReply::text("<html>oops</html>"), Failure},
        {FakeReply::text(R"({"status":true})", "text/html", 502), Failure},
        {FakeReply::text(R"({"status":false,"error":{"errno":2,"message":"太大"}})"), Silent},
    };
    // Only a text reply with a success body succeeds. The same body sent as JSON fails, as do
    // non-JSON text and a 502, while a refusal body calls neither callback.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        service.clearRequests();
        service.queueReply("upload_avatar", c.reply);
        std::vector<Outcome> seen;
        LoginOrRegisterUtil::postAvatarByApi(
            "upload_avatar", {"\xff\xd8JPEG"}, [&](const json& result) {
                // The success callback gets the result object, and its id is checked.
                EXPECT_EQ(result["id"], 9);
                seen.push_back(Success);
            },
            [&](const std::optional<base::Error>&) { seen.push_back(Failure); });
        settle();
        if (c.outcome == Silent) {
            EXPECT_TRUE(seen.empty());
        } else {
            EXPECT_EQ(seen, std::vector<Outcome>{c.outcome});
        }
        // Whatever the reply, the request carries exactly one part, named "uploadfile" with
        // filename "uploadfile.jpeg", content type "file" and the bytes unchanged, and it has no
        // JSON body.
        auto sent = service.lastRequest();
        ASSERT_EQ(sent.parts.size(), 1u);
        EXPECT_EQ(sent.parts[0].name, "uploadfile");
        EXPECT_EQ(sent.parts[0].filename, "uploadfile.jpeg");
        EXPECT_EQ(sent.parts[0].contentType, "file");
        EXPECT_EQ(sent.parts[0].bytes, "\xff\xd8JPEG");
        EXPECT_FALSE(sent.valueText);
    }
}

}  // namespace
