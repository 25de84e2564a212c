#pragma once
#include <memory>
#include <string>

namespace ext {

// Status codes of a Weibo response.
enum WeiboStatusCode : int {
    WeiboStatusSuccess = 0,
    WeiboStatusUserCancel = -1,
    WeiboStatusSentFail = -2,
    WeiboStatusAuthDeny = -3,
    WeiboStatusUserCancelInstall = -4,
    WeiboStatusUnsupport = -99,
    WeiboStatusUnknown = -100,
};

// The authorisation request: where Weibo sends the user after the web step, and the scope.
struct WeiboAuthorizeRequest {
    std::string redirectURI;
    std::string scope;
};

struct WeiboResponse {
    enum class Kind { Authorize, Other };
    Kind kind = Kind::Other;
    int statusCode = WeiboStatusUnknown;
    std::string userID;  // an authorisation's user id
};

class WeiboApiDelegate {
public:
    virtual ~WeiboApiDelegate() = default;
    virtual void didReceiveWeiboRequest() {}
    virtual void didReceiveWeiboResponse(const WeiboResponse& response) {}
};

// The Weibo login client.
class WeiboApi {
public:
    virtual ~WeiboApi() = default;
    static std::shared_ptr<WeiboApi> shared();
    static void install(std::shared_ptr<WeiboApi> api);

    virtual bool registerApp(const std::string& appKey) = 0;
    // The answer comes back through the return address "wb" + app key.
    virtual bool sendRequest(const WeiboAuthorizeRequest& request) = 0;
    // Hands the answer to `delegate` before returning; true when it was a Weibo answer.
    virtual bool handleOpenURL(const std::string& url, WeiboApiDelegate* delegate) = 0;
};

}  // namespace ext
