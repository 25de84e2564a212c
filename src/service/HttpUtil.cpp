/*
 * Runs one blocking HTTP exchange built by a sequence of setters. transfer refuses a bad address
 * or method before anything is sent. Otherwise it uses a scripted transport if one is set, or else
 * a synchronous client. The three getters differ only in how they hand over the body or error. The
 * transport is process-wide, guarded by a mutex and cleared by a reset hook.
 */
#include "service/HttpUtil.h"

#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SyncRequest.h"
#include "platform/net/Url.h"
#include "service/ServiceError.h"

namespace {

std::mutex gHttpUtilTransportMutex;
HttpUtil::Transport gHttpUtilTransport;

// Returns a copy, so the transfer runs after the lock is released, and a transport can call
// setTransportForTesting without deadlocking.
HttpUtil::Transport httpUtilTransport() {
    std::lock_guard lock(gHttpUtilTransportMutex);
    return gHttpUtilTransport;
}

}  // namespace

HttpUtil::HttpUtil(std::string_view address) { setHttpUrl(address); }

// The request is replaced before the flags are reset, so an earlier method, body or header is
// dropped and an earlier refusal is cleared.
void HttpUtil::setHttpUrl(std::string_view address) {
    std::string escaped = net::escapeUrl(address);
    request_ = net::syncRequest(escaped, kNoProgressSeconds);
    httpUrl_ = escaped;
    addressRefused_.reset();
    methodRefused_ = false;
    net::NetError why;
    // Addresses can come from replies (a picture to save): only http and https go out.
    if (!net::Url::parse(escaped, &why)) {
        addressRefused_ = why;
        httpUrl_.reset();
    }
}

void HttpUtil::setHTTPShouldHandleCookies(bool handle) {
    // One flag decides both whether stored cookies are sent and whether reply cookies are kept.
    request_.cookieMode = handle ? net::CookieMode::Jar : net::CookieMode::None;
    request_.storeReplyCookies = handle;
}

void HttpUtil::setHttpMethod(std::string_view method) {
    // An unknown name such as "PUT" leaves the previous method in place, but marks the transfer as
    // refused.
    auto known = net::methodFromName(method);
    methodRefused_ = !known;
    if (known) request_.method = *known;
}

void HttpUtil::setHttpBody(std::string bytes) {
    // The method is checked when this is called, so setHttpMethod("POST") must come first.
    if (request_.method != net::Method::Post) {
        base::Log::line("http request method is get");
        return;
    }
    request_.body = std::move(bytes);
}

void HttpUtil::setHttpBodyByString(std::string_view text) { setHttpBody(std::string(text)); }

void HttpUtil::setHttpHead(std::string name, std::string value) { request_.setHeader(std::move(name), std::move(value)); }

net::Response HttpUtil::transfer() {
    net::Response response;
    // The address refusal is checked before the method refusal, and both are checked before any
    // transport is tried.
    if (addressRefused_) {
        response.error = addressRefused_;
    } else if (methodRefused_) {
        response.error = net::NetError{net::ErrorCode::InvalidRequest, "only GET and POST are sent", 0};
    } else if (auto scripted = httpUtilTransport()) {
        response = scripted(request_);
    } else {
        net::HttpClient client;
        response = client.sendSynchronously(request_);
    }
    // This is taken from every transfer, refused ones included, so it describes the last call
    // only.
    cookie_ = response.setCookieJoined();
    return response;
}

void HttpUtil::getStringFromHttpFailure(const Success& success, const Failure& failure) {
    net::Response response = transfer();
    if (response.error) {
        if (failure) failure(ServiceError::transport(*response.error, response.status));
    } else if (success) {
        success(response.body);
    }
}

void HttpUtil::getStringFromHttp(const Completion& completion) {
    net::Response response = transfer();
    // The transfer still happens when there is no completion callback.
    if (!completion) return;
    if (response.error) {
        completion(std::nullopt, ServiceError::transport(*response.error, response.status));
    } else {
        completion(response.body, std::nullopt);
    }
}

std::optional<std::string> HttpUtil::getDataFromHTTP() {
    net::Response response = transfer();
    if (response.error) return std::nullopt;
    return std::move(response.body);
}

void HttpUtil::setTransportForTesting(Transport transport) {
    // The reset hook is registered only the first time, so each reset clears whatever transport
    // was set last.
    static std::once_flag registered;
    std::call_once(registered, [] {
        base::addResetHook([] {
            std::lock_guard lock(gHttpUtilTransportMutex);
            gHttpUtilTransport = nullptr;
        });
    });
    std::lock_guard lock(gHttpUtilTransportMutex);
    gHttpUtilTransport = std::move(transport);
}
