#pragma once
#include <memory>
#include <string>

namespace ext {

// Error codes of a WeChat response.
enum WeChatErrCode : int {
    WeChatSuccess = 0,
    WeChatErrCommon = -1,
    WeChatErrUserCancel = -2,
    WeChatErrSentFail = -3,
    WeChatErrAuthDeny = -4,
    WeChatErrUnsupport = -5,
};

// The login request: scope and state as the app sends them.
struct WeChatAuthRequest {
    std::string scope;
    std::string state;
};

struct WeChatAuthResponse {
    int errCode = WeChatErrCommon;
    std::string code;  // the authorisation code, on success
    std::string state;
    std::string errStr;
};

// Receives what WeChat hands back through the return address.
class WeChatApiDelegate {
public:
    virtual ~WeChatApiDelegate() = default;
    virtual void onResp(const WeChatAuthResponse& response) {}
};

// The WeChat login client.
class WeChatApi {
public:
    virtual ~WeChatApi() = default;
    static std::shared_ptr<WeChatApi> shared();
    static void install(std::shared_ptr<WeChatApi> api);

    virtual bool registerApp(const std::string& appId) = 0;
    virtual bool isWXAppInstalled() = 0;
    // Sends the request to the WeChat app; its answer comes back through the return address.
    virtual bool sendReq(const WeChatAuthRequest& request) = 0;
    // The return address whose scheme is the app id; the response goes to `delegate` before
    // this returns. True when it was a WeChat answer.
    virtual bool handleOpenURL(const std::string& url, WeChatApiDelegate* delegate) = 0;
};

}  // namespace ext
