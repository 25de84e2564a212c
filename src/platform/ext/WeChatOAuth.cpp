#include "platform/ext/WeChatOAuth.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/net/Url.h"

namespace ext {

std::string weChatOAuthBaseAddress() {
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
    request.cookieMode = net::CookieMode::None;
    request.storeReplyCookies = false;
    return net::HttpClient::shared().send(std::move(request), [completion = std::move(completion)](net::Response response) {
        WeChatTokenResult result;
        if (!response.ok2xx()) {
            std::string why;
            int64_t code = response.status;
            if (response.error) {
                why = net::errorCodeName(response.error->code);
                code = -1 - static_cast<int64_t>(response.error->code);
            } else {
                why = "HTTP status " + std::to_string(response.status);
            }
            result.error = base::Error("WeChatOAuth", code, nlohmann::json{{base::Error::kLocalizedDescriptionKey, why}});
        } else {
            result.replied = true;
            const auto json = nlohmann::json::parse(response.body, nullptr, false);
            if (json.is_object() && !json.empty() && json.contains("openid")) {
                WeChatTokenReply token;
                const auto& openid = json["openid"];
                token.openid = openid.is_string() ? openid.get<std::string>() : openid.dump();
                if (const auto it = json.find("access_token"); it != json.end() && it->is_string()) {
                    token.accessToken = it->get<std::string>();
                    base::Log::addSecret(token.accessToken);
                }
                if (!token.openid.empty()) {
                    result.token = std::move(token);
                }
            }
        }
        if (completion) {
            completion(std::move(result));
        }
    });
}

}  // namespace ext
