#include "account/AccountSettings.h"

#include "model/ServiceAddress.h"
#include "platform/base/Settings.h"
#include "platform/ext/WeChatOAuth.h"
#include "platform/net/Url.h"

namespace {

std::string accountSetting(const char* key, const std::string& fallback) {
    std::string value = base::Settings::shared().string(key);
    return value.empty() ? fallback : value;
}

std::string accountLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The app's registrations with the platforms come from the settings (the bundled ones ship the
// app's own; an operator may replace them), never from code.
std::string AccountSettings::weChatAppId() { return base::Settings::shared().string("wechatAppId"); }

std::string AccountSettings::weChatAppSecret() { return base::Settings::shared().string("wechatAppSecret"); }

std::string AccountSettings::qqAppId() { return base::Settings::shared().string("qqAppId"); }

std::string AccountSettings::weiboRedirectURI() {
    return accountSetting("weiboRedirectURI", ServiceAddress::rootAddress() + "/sina2/callback");
}

bool AccountSettings::maySendSecretTo(const std::string& address) {
    const std::string lower = accountLower(address);
    if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
    if (lower.rfind("http://", 0) != 0) return false;
    // Plain HTTP only to a stand-in on this machine: the secret never crosses a network.
    const std::string rest = lower.substr(7);
    const std::string host = rest.substr(0, rest.find_first_of("/?#"));
    std::string name = host;
    if (!name.empty() && name.front() == '[') {
        name = name.substr(0, name.find(']') + 1);
    } else if (auto colon = name.rfind(':'); colon != std::string::npos) {
        name = name.substr(0, colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

std::optional<std::string> AccountSettings::secureWeChatOAuthAddress() {
    std::string address = ext::weChatOAuthBaseAddress();
    if (!maySendSecretTo(address)) return std::nullopt;
    return address;
}
