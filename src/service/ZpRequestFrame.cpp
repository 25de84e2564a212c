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
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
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
    ZpRequestFrame::ShapedAccept accept;
    ZpRequestFrame::Accept refused;
    std::function<void(const nlohmann::json&)> inspect;
    bool logsTransportFailure = true;
    bool wholeLists = false;
    bool fitListsToValues = false;
};

// Runs an operation's reading, on the worker; a reply of a shape it did not expect must not
// take the app down: it reaches failure like any other unreadable reply.
std::function<void()> frameDeliverySafely(const ZpRequestFrame::ShapedAccept& read, nlohmann::json& reply,
                                          const ZpRequestFrame::ReplyShape& shape, const ZpRequestFrame::Failure& failure) {
    try {
        return read ? read(reply, shape) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return [failure] {
            if (failure) failure(ServiceError::jsonParse("the reply has an unexpected shape"));
        };
    }
}

std::function<void()> frameFails(const ZpRequestFrame::Failure& failure, std::optional<base::Error> error) {
    return [failure, error = std::move(error)] {
        if (failure) failure(error);
    };
}

std::function<void()> frameTransportFailure(const FrameReplyRules& rules, const ZpRequestFrame::Failure& failure,
                                            const net::NetError& netError, int status) {
    return [logs = rules.logsTransportFailure, failure, error = ServiceError::transport(netError, status)] {
        // The error only: never the request's cookie or body.
        if (logs) base::Log::line("请求错误 " + error.description());
        if (failure) failure(error);
    };
}

// On a pool worker: the reply is read there and the operation makes its records from it
// there (whatever the reply's size, the main thread only gets the finished records, moved); the
// tree goes on the worker, and the task returned hands the records over on the main thread. The
// tree's charge on the memory budget is kept until that task has run: the records hold what
// the tree held.
std::function<void()> frameReadResponse(net::Response response, const std::string& action, const FrameReplyRules& rules,
                                        const ZpRequestFrame::Failure& failure) {
    if (response.error) return frameTransportFailure(rules, failure, *response.error, response.status);
    net::JsonReplyLimits limits = rules.wholeLists ? net::JsonReplyLimits::wholeLists() : net::JsonReplyLimits{};
    limits.fitListsToValues = rules.fitListsToValues;
    net::JsonReply reply = net::readJsonReply(response.body, action, limits);
    std::string().swap(response.body);
    if (reply.refused) return frameTransportFailure(rules, failure, *reply.refused, response.status);
    if (!reply) return frameFails(failure, ServiceError::jsonParse(reply.error));
    if (rules.inspect) rules.inspect(*reply.value);
    const bool accepted = base::boolValue(*reply.value, "status");
    if (!accepted && !rules.refused) return frameFails(failure, ZpApiUtil::zgbServerError(*reply.value));
    const ZpRequestFrame::ReplyShape shape{reply.listsCutTo};
    auto deliver = accepted ? frameDeliverySafely(rules.accept, *reply.value, shape, failure)
                            : frameDeliverySafely(
                                  [&refused = rules.refused](nlohmann::json& tree, const ZpRequestFrame::ReplyShape&) {
                                      return refused(tree);
                                  },
                                  *reply.value, shape, failure);
    reply.value.reset();
    if (!deliver) return nullptr;
    return [deliver = std::move(deliver), charge = std::move(reply.charge)] {
        // The turn is the delivery of the operation's records: named after the callback.
        base::creditTurn(deliver.target_type());
        deliver();
    };
}

}  // namespace

void ZpRequestFrame::send(Call call, Accept accept, Failure failure) {
    ShapedAccept shaped;
    if (accept) {
        shaped = [accept = std::move(accept)](nlohmann::json& reply, const ReplyShape&) { return accept(reply); };
    }
    send(std::move(call), std::move(shaped), std::move(failure));
}

void ZpRequestFrame::send(Call call, ShapedAccept accept, Failure failure) {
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
                              call.logsTransportFailure, call.wholeLists, call.fitListsToValues};
        net::HttpClient client;
        client.sendReading(std::move(request), [action = std::move(call.action), rules = std::move(rules),
                                                failure = std::move(failure)](net::Response response) {
            return frameReadResponse(net::acceptOnly2xx(std::move(response)), action, rules, failure);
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
