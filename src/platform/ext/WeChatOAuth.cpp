/*
 * Exchanges a WeChat authorisation code for an openid and access token with one GET to the
 * configured OAuth base address, and turns the outcome into a WeChatTokenResult. The app secret
 * and any received access token are registered with base::Log::addSecret. The reply is read in the
 * callback given to net::sendReadingJson. That callback builds the result and returns a closure
 * that hands it to the completion.
 */
#include "platform/ext/WeChatOAuth.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/net/JsonReply.h"
#include "platform/net/Url.h"

namespace ext {

std::string weChatOAuthBaseAddress() {
    // The setting replaces the default; the caller appends "access_token?", so a configured base
    // must end with "/".
    return base::Settings::shared().string("wechatOAuthAddress", "https://api.weixin.qq.com/sns/oauth2/");
}

net::TransferHandle requestWeChatAccessToken(const std::string& appId, const std::string& appSecret,
                                             const std::string& code,
                                             std::function<void(WeChatTokenResult)> completion) {
    base::Log::addSecret(appSecret);
    CallLog::shared().record("wechatOAuth", "access_token",
                             {keyArg("appid", appId, "wechatAppId"), keyArg("secret", appSecret, "wechatAppSecret")});
    net::Request request;
    request.method = net::Method::Get;
    request.url = weChatOAuthBaseAddress() + "access_token?" +
                  net::formBody({{"appid", appId},
                                 {"secret", appSecret},
                                 {"code", code},
                                 {"grant_type", "authorization_code"}});
    // Cookies stored from earlier replies are not sent, and none from this reply are kept.
    request.cookieMode = net::CookieMode::None;
    request.storeReplyCookies = false;
    // The answer is read on a worker (net::sendReadingJson) like every reply, and the token
    // taken out of it there.
    return net::sendReadingJson(
        net::HttpClient::shared(), std::move(request), "access_token",
        [completion = std::move(completion)](net::Response response, net::JsonReply reply) -> std::function<void()> {
            WeChatTokenResult result;
            // A bad HTTP status is not treated as a transport failure here. It falls through to
            // the status branch, so the error code becomes the status itself.
            const bool statusRefused = response.error && response.error->code == net::ErrorCode::HttpStatus;
            if ((response.error && !statusRefused) || reply.refused) {
                // A transport error wins over reply.refused. The code is -1 minus the error code,
                // so code 0 gives -1 and code 3 gives -4. Non-negative codes therefore give
                // negative values, which stay apart from HTTP statuses. The description is the
                // code's name, never the address.
                const net::NetError& error = response.error && !statusRefused ? *response.error : *reply.refused;
                result.error = base::Error("WeChatOAuth", -1 - static_cast<int64_t>(error.code),
                                           nlohmann::json{{base::Error::kLocalizedDescriptionKey, net::errorCodeName(error.code)}});
            } else if (response.status < 200 || response.status > 299) {
                // The error code is the status, e.g. 404 with the text "HTTP status 404".
                result.error = base::Error("WeChatOAuth", response.status,
                                           nlohmann::json{{base::Error::kLocalizedDescriptionKey,
                                                           "HTTP status " + std::to_string(response.status)}});
            } else {
                // replied is set for any 2xx status, even when the body is not JSON or has no
                // openid; token then stays empty.
                result.replied = true;
                const nlohmann::json* json = reply ? reply.value.get() : nullptr;
                if (json && json->is_object() && !json->empty() && json->contains("openid")) {
                    WeChatTokenReply token;
                    const auto& openid = (*json)["openid"];
                    // A non-string openid, such as a number, is converted to text with
                    // base::jsonStringUTF8.
                    token.openid = openid.is_string() ? openid.get<std::string>() : base::jsonStringUTF8(openid);
                    if (const auto it = json->find("access_token"); it != json->end() && it->is_string()) {
                        token.accessToken = it->get<std::string>();
                        base::Log::addSecret(token.accessToken);
                    }
                    // If the openid ends up empty, token stays unset while replied is still true.
                    if (!token.openid.empty()) {
                        result.token = std::move(token);
                    }
                }
            }
            // The closure owns the result and checks for an empty completion before calling it.
            return [completion, result = std::move(result)]() mutable {
                if (completion) completion(std::move(result));
            };
    });
}

}  // namespace ext
