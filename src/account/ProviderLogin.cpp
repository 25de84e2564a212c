/*
 * Signs users in through WeChat, Weibo and QQ for the login pages. It asks each platform's client
 * for an authorisation, and it turns a WeChat code into the user's openid. It then posts the
 * platform's token to the service's "login_provider". The reply is read on a worker.
 * providerLoginStore builds the user and the login record there and returns the task that saves
 * them on the main thread before `done` runs. Only a "status" true reply stores anything. Other
 * outcomes only log.
 */
#include "account/ProviderLogin.h"

#include <nlohmann/json.hpp>

#include "account/AccountSettings.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonParser.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/QQLogin.h"
#include "platform/ext/WeChatApi.h"
#include "platform/ext/WeChatOAuth.h"
#include "platform/ext/WeiboApi.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/ui/Application.h"
#include "service/ServiceError.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// On the worker that read the reply: the user and the login record it describes; the task
// returned saves them on the main thread.
std::function<void()> providerLoginStore(const net::Response& response, const json& reply,
                                         const std::function<void(std::shared_ptr<ZPPersonLoginInfo>)>& done) {
    // Both the user and the login record are parsed from the same reply on the worker. The cookie
    // is the reply's joined Set-Cookie, or "" when there is none.
    auto user = ZpUser::fromLoginReply(reply, response.setCookieJoined().value_or(""));
    auto info = ZPPersonParser::parseLoginInfoByDic(reply);
    // The task captures only parsed objects, so the reply itself does not outlive the worker.
    return [user, info, done] {
        base::Log::line(!user->user_cookie->empty() ? "cookie = (received)" : "cookie = (none)");
        user->synchronize();
        auto& defaults = base::UserDefaults::standard();
        // Unlike the phone registration, "uid" is written from the login record's uid, not from
        // the user's id.
        defaults.setString("uid", base::stringf("%d", info->uid));
        defaults.synchronize();
        // `done` runs after the user and the defaults are written, so the page can act on a saved
        // login.
        if (done) done(info);
    };
}

}  // namespace

// A notification counts only when its sender is the very delegate object that is currently
// installed. With no delegate, nothing matches.
bool ProviderLogin::isFromApplicationDelegate(const base::Notification& notification) {
    const auto& delegate = ui::Application::shared().delegate();
    return delegate && notification.object == delegate.get();
}

void ProviderLogin::sendWeChatAuthorization() {
    ext::WeChatApi::shared()->sendReq(ext::WeChatAuthRequest{"snsapi_userinfo", "ZGBCOMICS"});
}

bool ProviderLogin::isWeChatInstalled() { return ext::WeChatApi::shared()->isWXAppInstalled(); }

void ProviderLogin::sendWeiboAuthorization() {
    ext::WeiboApi::shared()->sendRequest(ext::WeiboAuthorizeRequest{AccountSettings::weiboRedirectURI(), "all"});
}

std::shared_ptr<ext::QQAuth> ProviderLogin::authorizeQQ(std::weak_ptr<ext::QQAuthDelegate> delegate) {
    auto auth = ext::QQAuth::create(AccountSettings::qqAppId(), std::move(delegate));
    // Keeping the returned object alive is the caller's job. The authorisation answer goes to
    // `delegate`.
    auth->authorize({"get_user_info", "add_share"}, true);
    return auth;
}

void ProviderLogin::exchangeWeChatCode(const std::string& code, std::function<void(const std::string& openid)> found) {
    base::Log::line("CurrentWeiXinCode : (received)");
    // Without an HTTPS OAuth address the exchange stops before any request, and `found` is never
    // called.
    if (!AccountSettings::secureWeChatOAuthAddress()) {
        base::Log::line("微信二次请求失败 : the OAuth address is not HTTPS; the secret is not sent");
        return;
    }
    ext::requestWeChatAccessToken(AccountSettings::weChatAppId(), AccountSettings::weChatAppSecret(), code,
                                  [found = std::move(found)](ext::WeChatTokenResult result) {
                                      if (result.error) {
                                          base::Log::line("微信二次请求失败 :" + result.error->description());
                                          return;
                                      }
                                      // A reply without an error and without a token calls
                                      // nothing.
                                      if (!result.token) return;
                                      base::Log::line("微信OPENID : (received)");
                                      if (found) found(result.token->openid);
                                  });
}

// For example, Weibo with token "t" and no push id gives
// {"token":"t","provider":"1","os_type":"1","j_token":""}, with the keys in that order.
std::string ProviderLogin::loginValue(LoginProvider provider, const std::string& token, const std::string& pushId) {
    ordered_json value;
    switch (provider) {
    case LoginProvider::WeChat:
        value = {{"token", token}, {"provider", "3"}, {"os_type", "1"}, {"j_token", pushId}};
        break;
    case LoginProvider::Weibo:
        value = {{"token", token}, {"provider", "1"}, {"os_type", "1"}, {"j_token", pushId}};
        break;
    case LoginProvider::QQ:
        // QQ's provider and os_type are numbers, not text, so its JSON differs from the other two.
        value = {{"token", token}, {"provider", 2}, {"os_type", 1}, {"j_token", pushId}};
        break;
    }
    return base::jsonStringUTF8(value);
}

void ProviderLogin::loginProvider(LoginProvider provider, const std::string& token,
                                  std::function<void(std::shared_ptr<ZPPersonLoginInfo>)> done) {
    // The push registration id goes as "j_token", or "" when none is stored.
    const std::string pushId = base::UserDefaults::standard().stringForKey("PushDeviceToken").value_or("");
    net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), "login_provider",
                                             loginValue(provider, token, pushId));
    // Only the log text differs by provider. The request is the same.
    const char* arrived = provider == LoginProvider::QQ ? "QQ-得到: login_provider answered" : "得到: login_provider answered";
    net::HttpClient client;
    // Read on a worker; the headers (the cookie) come along.
    net::sendReadingJson(client, std::move(request), "login_provider",
                         [done = std::move(done), arrived](net::Response response, net::JsonReply reply) -> std::function<void()> {
                             // A lost connection or refused reply is logged with its description,
                             // and `done` is not called.
                             if (response.error || reply.refused) {
                                 return [line = "失败" + ServiceError::transport(response.error ? *response.error : *reply.refused,
                                                                                 response.status)
                                                           .description()] { base::Log::line(line); };
                             }
                             // A reply that is not JSON returns no task, so nothing at all runs on
                             // the main thread.
                             if (!reply) return nullptr;
                             // A refusal logs only that the answer arrived.
                             if (!base::boolValue(*reply.value, "status")) {
                                 return [arrived] { base::Log::line(arrived); };
                             }
                             // The saving task is built on the worker. The returned task logs,
                             // then saves, then calls `done`.
                             auto store = providerLoginStore(response, *reply.value, done);
                             return [arrived, store] {
                                 base::Log::line(arrived);
                                 store();
                             };
                         });
}
