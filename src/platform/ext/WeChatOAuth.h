#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/net/HttpClient.h"

namespace ext {

// WeChat's public OAuth endpoint ("…/sns/oauth2/"): the setting "wechatOAuthAddress", by
// default WeChat's own host over HTTPS.
std::string weChatOAuthBaseAddress();

struct WeChatTokenReply {
    std::string openid;
    std::string accessToken;  // not used by the app; never logged
};

struct WeChatTokenResult {
    // A reply with a 2xx status arrived (any content type).
    bool replied = false;
    // The reply parsed as a non-empty JSON object holding "openid"; else nothing.
    std::optional<WeChatTokenReply> token;
    // No reply, or a status outside 200–299. The description names the cause, never the
    // address (which carries the secret and the code).
    std::optional<base::Error> error;
};

// The code exchange: GET <base>access_token?appid=…&secret=…&code=…&grant_type=authorization_code.
// The application secret travels from the client, as the login flow requires; it is
// registered with the log's secret filter and appears nowhere else. No cookies go along.
// The completion runs on the main thread.
net::TransferHandle requestWeChatAccessToken(const std::string& appId, const std::string& appSecret,
                                             const std::string& code,
                                             std::function<void(WeChatTokenResult)> completion);

}  // namespace ext
