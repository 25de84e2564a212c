/*
 * Connects WeiboApi::shared and WeiboApi::install to a detail::SharedSlot typed on WeiboApi and
 * StandInWeiboApi, and implements StandInWeiboApi's authorisation round trip. sendRequest picks an
 * answer and opens "wb<appKey>://response?kind=...&statusCode=...". handleOpenURL decodes that
 * address into a WeiboResponse for the delegate. Both need a non-empty key from registerApp.
 */
#include "platform/ext/WeiboApi.h"

#include "platform/base/Log.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/Shared.h"
#include "platform/ext/StandInWeiboApi.h"
#include "platform/net/Url.h"

namespace ext {

using WeiboSlot = detail::SharedSlot<WeiboApi, StandInWeiboApi>;

std::shared_ptr<WeiboApi> WeiboApi::shared() { return WeiboSlot::get(); }
void WeiboApi::install(std::shared_ptr<WeiboApi> api) { WeiboSlot::install(std::move(api)); }

bool StandInWeiboApi::registerApp(const std::string& appKey) {
    CallLog::shared().record("weibo", "registerApp", {keyArg("appKey", appKey, "weiboAppKey")});
    appKey_ = appKey;
    return !appKey.empty();
}

bool StandInWeiboApi::sendRequest(const WeiboAuthorizeRequest& request) {
    CallLog::shared().record("weibo", "sendRequest",
                             {textArg("redirectURI", request.redirectURI), textArg("scope", request.scope)});
    // Only the key is checked; unlike WeChat, there is no installed flag.
    if (appKey_.empty()) {
        base::Log::line("Weibo is not registered");
        return false;
    }
    std::optional<Answer> answer;
    if (!queued_.empty()) {
        answer = queued_.front();
        queued_.pop_front();
    } else {
        answer = standing_;
    }
    // With no queued or standing answer, an Authorize answer with WeiboStatusUnsupport (-99) is
    // sent, so the delegate still receives a response.
    if (!answer) {
        base::Log::line("Weibo is not available on this system");
        answer = Answer{WeiboResponse::Kind::Authorize, WeiboStatusUnsupport, {}};
    }
    net::Params query = {
        {"kind", answer->kind == WeiboResponse::Kind::Authorize ? "authorize" : "other"},
        {"statusCode", std::to_string(answer->statusCode)},
    };
    // An empty userID is left out of the address, and it reads back as empty.
    if (!answer->userID.empty()) {
        query.emplace_back("userID", answer->userID);
    }
    ReturnAddress::open("wb" + appKey_ + "://response?" + net::formBody(query));
    return true;
}

bool StandInWeiboApi::handleOpenURL(const std::string& url, WeiboApiDelegate* delegate) {
    const auto parts = ReturnAddress::parse(url);
    // The scheme must equal "wb" plus the key, e.g. key "123" needs scheme "wb123".
    const bool ours = parts && !appKey_.empty() && parts->scheme == "wb" + appKey_ && parts->host == "response";
    if (!ours) {
        CallLog::shared().record("weibo", "handleOpenURL", {flagArg("handled", false)});
        return false;
    }
    WeiboResponse response;
    // Any kind other than "authorize", including a missing one, reads as Other.
    response.kind = parts->value("kind") == "authorize" ? WeiboResponse::Kind::Authorize : WeiboResponse::Kind::Other;
    // A missing statusCode reads as WeiboStatusUnknown (-100).
    response.statusCode = int(parts->intValue("statusCode", WeiboStatusUnknown));
    response.userID = parts->value("userID").value_or("");
    CallLog::shared().record("weibo", "handleOpenURL",
                             {flagArg("handled", true), numberArg("statusCode", response.statusCode)});
    if (delegate) {
        delegate->didReceiveWeiboResponse(response);
    }
    return true;
}

}  // namespace ext
