/*
 * Connects WeChatApi::shared and WeChatApi::install to a detail::SharedSlot typed on WeChatApi and
 * StandInWeChatApi, and implements StandInWeChatApi's login round trip. registerApp stores the app
 * id. sendReq picks an answer and opens "<appId>://oauth?..." through ReturnAddress. handleOpenURL
 * parses that address back into a WeChatAuthResponse for the delegate. A non-empty app id must be
 * registered first; otherwise sendReq and handleOpenURL refuse. Each method records its call in
 * CallLog.
 */
#include "platform/ext/WeChatApi.h"

#include "platform/base/Log.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/Shared.h"
#include "platform/ext/StandInWeChatApi.h"
#include "platform/net/Url.h"

namespace ext {

using WeChatSlot = detail::SharedSlot<WeChatApi, StandInWeChatApi>;

std::shared_ptr<WeChatApi> WeChatApi::shared() { return WeChatSlot::get(); }
void WeChatApi::install(std::shared_ptr<WeChatApi> api) { WeChatSlot::install(std::move(api)); }

// The id is stored even when empty, and then false comes back; an empty id also makes later
// sendReq and handleOpenURL calls refuse.
bool StandInWeChatApi::registerApp(const std::string& appId) {
    CallLog::shared().record("wechat", "registerApp", {keyArg("appId", appId, "wechatAppId")});
    appId_ = appId;
    return !appId.empty();
}

bool StandInWeChatApi::isWXAppInstalled() {
    CallLog::shared().record("wechat", "isWXAppInstalled", {flagArg("installed", installed_)});
    return installed_;
}

bool StandInWeChatApi::sendReq(const WeChatAuthRequest& request) {
    CallLog::shared().record("wechat", "sendReq", {textArg("scope", request.scope), textArg("state", request.state)});
    if (!installed_ || appId_.empty()) {
        base::Log::line("WeChat is not available on this system");
        return false;
    }
    // Queued answers are used first, in order, one per request; once the queue is empty the
    // standing answer is reused, and it may itself be empty.
    std::optional<Answer> answer;
    if (!queued_.empty()) {
        answer = queued_.front();
        queued_.pop_front();
    } else {
        answer = standing_;
    }
    net::Params query;
    // On success only the code goes into the address; otherwise errCode goes in, and a missing
    // answer gives WeChatErrUnsupport, e.g. "errCode=-5&state=xyz".
    if (answer && answer->errCode == WeChatSuccess) {
        query.emplace_back("code", answer->code);
    } else {
        query.emplace_back("errCode", std::to_string(answer ? answer->errCode : int(WeChatErrUnsupport)));
    }
    query.emplace_back("state", request.state);
    // True only means the address was opened, not that the login succeeded.
    ReturnAddress::open(appId_ + "://oauth?" + net::formBody(query));
    return true;
}

bool StandInWeChatApi::handleOpenURL(const std::string& url, WeChatApiDelegate* delegate) {
    const auto parts = ReturnAddress::parse(url);
    const bool ours = parts && !appId_.empty() && parts->scheme == appId_ && parts->host == "oauth";
    if (!ours) {
        CallLog::shared().record("wechat", "handleOpenURL", {flagArg("handled", false)});
        return false;
    }
    WeChatAuthResponse response;
    response.state = parts->value("state").value_or("");
    // A non-empty code means success whatever errCode says; an empty "code=" falls through to the
    // error branch.
    if (const auto code = parts->value("code"); code && !code->empty()) {
        response.errCode = WeChatSuccess;
        response.code = *code;
    } else {
        // A missing errCode reads as WeChatErrCommon (-1); only -5 gets an error text.
        response.errCode = int(parts->intValue("errCode", WeChatErrCommon));
        if (response.errCode == WeChatErrUnsupport) {
            response.errStr = "WeChat is not available on this system";
        }
    }
    CallLog::shared().record("wechat", "handleOpenURL",
                             {flagArg("handled", true), numberArg("errCode", response.errCode)});
    // The delegate may be null; the address still counts as handled.
    if (delegate) {
        delegate->onResp(response);
    }
    return true;
}

}  // namespace ext
