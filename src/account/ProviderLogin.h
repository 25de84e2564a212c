#pragma once
#include <functional>
#include <memory>
#include <string>

#include "model/ZPPersonLoginInfo.h"

namespace base {
struct Notification;
}
namespace ext {
class QQAuth;
class QQAuthDelegate;
}  // namespace ext

enum class LoginProvider { WeChat, Weibo, QQ };

// Login through WeChat, Weibo and QQ, shared by both login pages: asking each platform's
// client for an authorisation, turning WeChat's code into the user's openid, and the
// service's "login_provider" with the platform's user id, which saves the signed-in user.
// What a page does with the login record (closing, the profile editor, the notification) is
// the page's own. Failures are silent for the user; the log says only what arrived, never a
// code, an id, a cookie or a reply.
class ProviderLogin {
public:
    static constexpr const char* kWeiXinLoginNotification = "GRWeiXinLoginNotification";
    static constexpr const char* kSinaLoginNotification = "GRSinaLoginNotification";
    // The nickname a record with an unfinished profile shows until the user picks one.
    static constexpr const char* kIncompleteNickname = "点击修改昵称";

    // The application delegate posts the platforms' answers; a page acts on a notification
    // only when the delegate sent it.
    static bool isFromApplicationDelegate(const base::Notification& notification);

    // WeChat's authorisation request ("snsapi_userinfo", state "ZGBCOMICS").
    static void sendWeChatAuthorization();
    static bool isWeChatInstalled();
    // Weibo's authorisation request (the redirect address, scope "all").
    static void sendWeiboAuthorization();
    // A new QQ client object for `delegate`, asked for ["get_user_info", "add_share"] in the
    // browser. The page keeps it until the next attempt.
    static std::shared_ptr<ext::QQAuth> authorizeQQ(std::weak_ptr<ext::QQAuthDelegate> delegate);

    // WeChat's code for the user's openid (GET "access_token" of the OAuth address). `found`
    // runs only for a reply holding an "openid"; the secret goes only over HTTPS (or to a
    // stand-in on this machine), otherwise nothing is sent.
    static void exchangeWeChatCode(const std::string& code, std::function<void(const std::string& openid)> found);

    // The "value" text of "login_provider": WeChat and Weibo send "provider" ("3", "1") and
    // "os_type" "1" as texts, QQ sends provider 2 and os_type 1 as numbers; "j_token" is the
    // push registration id ("" when none is stored).
    static std::string loginValue(LoginProvider provider, const std::string& token, const std::string& pushId);
    // POST "login_provider". On "status" true the user is saved (cookie = the reply's
    // Set-Cookie, "" when none; "cookie_key" is not written) and "uid" set, then `done` gets
    // the login record made from the reply. A refusal, a reply that is not JSON or a lost
    // connection calls nothing.
    static void loginProvider(LoginProvider provider, const std::string& token,
                              std::function<void(std::shared_ptr<ZPPersonLoginInfo>)> done);
};
