#pragma once
#include <optional>
#include <string>

// The outside platforms' values the login pages use, from the settings (never from code
// alone): the WeChat application id and secret, the QQ application id, the Weibo redirect
// address and WeChat's OAuth address. Unset keys fall back to the app's registered values.
class AccountSettings {
public:
    static std::string weChatAppId();
    static std::string weChatAppSecret();
    static std::string qqAppId();
    // Default: the service host followed by "/sina2/callback".
    static std::string weiboRedirectURI();
    // WeChat's OAuth address ("…/sns/oauth2/") when the secret may travel to it: HTTPS, or
    // plain HTTP to this machine's loopback (a local stand-in). Nothing otherwise.
    static std::optional<std::string> secureWeChatOAuthAddress();
    // The same test on any address.
    static bool maySendSecretTo(const std::string& address);
};
