#include "service/ZpRequestFrame.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"

namespace {

std::mutex gFrameObserverMutex;
std::function<void(const net::Request&)> gFrameObserver;

void frameNotifyObserver(const net::Request& request) {
    std::function<void(const net::Request&)> observer;
    {
        std::lock_guard lock(gFrameObserverMutex);
        observer = gFrameObserver;
    }
    if (observer) observer(request);
}

// What of a call is still needed once its reply is in.
struct FrameReplyRules {
    ZpRequestFrame::Accept accept;
    ZpRequestFrame::Accept refused;
    std::function<void(const nlohmann::json&)> inspect;
    bool logsTransportFailure = true;
};

// Runs an operation's reading; a reply of a shape it did not expect must not take the app
// down: it reaches failure like any other unreadable reply.
std::function<void()> frameDeliverySafely(const ZpRequestFrame::Accept& read, const nlohmann::json& reply,
                                          const ZpRequestFrame::Failure& failure) {
    try {
        return read ? read(reply) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return [failure] {
            if (failure) failure(ServiceError::jsonParse("the reply has an unexpected shape"));
        };
    }
}

void frameHandleResponse(net::Response response, const FrameReplyRules& rules, const ZpRequestFrame::Failure& failure) {
    if (response.error) {
        base::Error error = ServiceError::transport(*response.error, response.status);
        // The error only: never the request's cookie or body.
        if (rules.logsTransportFailure) base::Log::line("请求错误 " + error.description());
        if (failure) failure(error);
        return;
    }
    std::string why;
    auto reply = base::parseJson(response.body, &why, base::JsonTopLevel::Object);
    if (!reply) {
        base::RunLoop::main().post([failure, error = ServiceError::jsonParse(why)] {
            if (failure) failure(error);
        });
        return;
    }
    if (rules.inspect) rules.inspect(*reply);
    if (base::boolValue(*reply, "status")) {
        if (auto deliver = frameDeliverySafely(rules.accept, *reply, failure)) base::RunLoop::main().post(std::move(deliver));
        return;
    }
    if (rules.refused) {
        if (auto deliver = frameDeliverySafely(rules.refused, *reply, failure)) base::RunLoop::main().post(std::move(deliver));
        return;
    }
    base::RunLoop::main().post([failure, error = ZpApiUtil::zgbServerError(*reply)] {
        if (failure) failure(error);
    });
}

}  // namespace

void ZpRequestFrame::send(Call call, Accept accept, Failure failure) {
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([call = std::move(call), accept = std::move(accept), failure = std::move(failure)]() mutable {
        std::optional<std::string> value;
        if (call.valueText) {
            value = call.valueText();
        } else if (call.parameters) {
            value = base::jsonStringUTF8(call.parameters());
        }
        net::Request request = net::frameRequest(call.method, ServiceAddress::baseAddress(), call.action,
                                                 value ? std::optional<std::string_view>(*value) : std::nullopt);
        if (call.timeout) request.timeout = *call.timeout;
        if (auto user = ZpUser::currentZpUser()) request.setCookieHeader(user->user_cookie.value_or(""));
        frameNotifyObserver(request);
        FrameReplyRules rules{std::move(accept), std::move(call.refused), std::move(call.inspect),
                              call.logsTransportFailure};
        net::HttpClient client;
        net::sendAccepting2xx(client, std::move(request),
                              [rules = std::move(rules), failure = std::move(failure)](net::Response response) {
                                  frameHandleResponse(std::move(response), rules, failure);
                              });
    });
}

void ZpRequestFrame::setRequestObserverForTesting(std::function<void(const net::Request&)> observer) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        base::addResetHook([] {
            std::lock_guard lock(gFrameObserverMutex);
            gFrameObserver = nullptr;
        });
    });
    std::lock_guard lock(gFrameObserverMutex);
    gFrameObserver = std::move(observer);
}
