/*
 * Connects QQAuth client objects to the process-wide QQLogin service, which is a StandInQQLogin
 * made on first use unless another service has been installed. QQAuth::authorize forwards to the
 * service. StandInQQLogin::authorize records the call, remembers the auth weakly as pending, takes
 * an answer and opens a "tencent<appId>://qzapp?..." return address. When that address reaches
 * QQAuth::HandleOpenURL, the service matches it to the pending auth and calls didLogin,
 * didNotLogin or didNotNetWork, which pass it on to the delegate if it is still alive. A later
 * authorize replaces the pending auth, so only the latest one can receive an answer.
 */
#include "platform/ext/QQLogin.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/Shared.h"
#include "platform/ext/StandInQQLogin.h"
#include "platform/net/Url.h"

namespace ext {

using QQLoginSlot = detail::SharedSlot<QQLogin, StandInQQLogin>;

// When nothing is installed, the first call creates the StandInQQLogin. install(nullptr) makes the
// next call create a fresh one.
std::shared_ptr<QQLogin> QQLogin::shared() { return QQLoginSlot::get(); }
void QQLogin::install(std::shared_ptr<QQLogin> login) { QQLoginSlot::install(std::move(login)); }

QQAuth::QQAuth(std::string appId, std::weak_ptr<QQAuthDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

QQAuth::~QQAuth() = default;

// The constructor is private, so this is the only way to get a QQAuth, and it is always owned by a
// shared_ptr. That ownership is what lets authorize take weak_from_this.
std::shared_ptr<QQAuth> QQAuth::create(std::string appId, std::weak_ptr<QQAuthDelegate> delegate) {
    CallLog::shared().record("qq", "initWithAppId",
                             {keyArg("appId", appId, "qqAppId"), flagArg("delegate", !delegate.expired())});
    return std::shared_ptr<QQAuth>(new QQAuth(std::move(appId), std::move(delegate)));
}

bool QQAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    return QQLogin::shared()->authorize(*this, permissions, inSafari);
}

bool QQAuth::HandleOpenURL(const std::string& url) { return QQLogin::shared()->handleOpenURL(url); }

void QQAuth::didLogin(std::string openId, std::string accessToken) {
    openId_ = std::move(openId);
    accessToken_ = std::move(accessToken);
    base::Log::addSecret(accessToken_);
    // The delegate is held weakly. If the screen is already gone, the ids are still stored but
    // nobody is told.
    if (auto d = delegate()) {
        d->tencentDidLogin();
    }
}

void QQAuth::didNotLogin(bool cancelled) {
    if (auto d = delegate()) {
        d->tencentDidNotLogin(cancelled);
    }
}

void QQAuth::didNotNetWork() {
    if (auto d = delegate()) {
        d->tencentDidNotNetWork();
    }
}

// The permissions are joined with commas for the record, e.g. {"get_user_info","add_share"}
// becomes "get_user_info,add_share".
bool StandInQQLogin::authorize(QQAuth& auth, const std::vector<std::string>& permissions, bool inSafari) {
    std::string joined;
    for (const auto& p : permissions) {
        joined += (joined.empty() ? "" : ",") + p;
    }
    CallLog::shared().record("qq", "authorize", {textArg("permissions", joined), flagArg("inSafari", inSafari)});
    // With an empty app id there is nothing to address. The call returns false, sets nothing
    // pending and opens no address.
    if (auth.appId().empty()) {
        return false;
    }
    pending_ = auth.weak_from_this();
    std::optional<Answer> answer;
    // Queued answers are used first, one per authorize, in FIFO order. After that the standing
    // answer is used, and it may be unset.
    if (!queued_.empty()) {
        answer = queued_.front();
        queued_.pop_front();
    } else {
        answer = standing_;
    }
    net::Params query;
    if (!answer) {
        base::Log::line("QQ is not available on this system");
        query.emplace_back("result", "fail");
    } else {
        switch (answer->outcome) {
            case Outcome::Login:
                query.emplace_back("result", "login");
                query.emplace_back("openid", answer->openId);
                break;
            case Outcome::Cancel:
                query.emplace_back("result", "cancel");
                break;
            case Outcome::Fail:
                query.emplace_back("result", "fail");
                break;
            case Outcome::NoNetwork:
                query.emplace_back("result", "nonetwork");
                break;
        }
    }
    ReturnAddress::open("tencent" + auth.appId() + "://qzapp?" + net::formBody(query));
    return true;
}

bool StandInQQLogin::handleOpenURL(const std::string& url) {
    const auto parts = ReturnAddress::parse(url);
    auto auth = pending_.lock();
    // The URL counts as ours only if it parses, the pending auth is still alive, the host is
    // "qzapp", and the scheme is exactly "tencent"+appId or starts with "QQ". Otherwise the
    // pending auth is kept for a later address.
    const bool ours = parts && auth && parts->host == "qzapp" &&
                      (parts->scheme == "tencent" + auth->appId() || parts->scheme.rfind("QQ", 0) == 0);
    if (!ours) {
        CallLog::shared().record("qq", "handleOpenURL", {flagArg("handled", false)});
        return false;
    }
    // Pending is cleared before the callbacks. This way a repeated delivery is not handled twice,
    // and an authorize started from inside a callback keeps its new pending auth.
    pending_.reset();
    // A missing result is handled like "fail".
    const std::string result = parts->value("result").value_or("fail");
    CallLog::shared().record("qq", "handleOpenURL", {flagArg("handled", true), textArg("result", result)});
    if (result == "login") {
        const std::string openId = parts->value("openid").value_or("");
        // A login answer without an openid is reported as a failure that was not cancelled.
        if (openId.empty()) {
            auth->didNotLogin(false);
        } else {
            auth->didLogin(openId, {});
        }
    } else if (result == "cancel") {
        auth->didNotLogin(true);
    } else if (result == "nonetwork") {
        auth->didNotNetWork();
    } else {
        // Covers "fail" and any unknown result.
        auth->didNotLogin(false);
    }
    return true;
}

}  // namespace ext
