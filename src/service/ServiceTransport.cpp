/*
 * Starts requests through net::HttpClient and turns their failures into ServiceError transport
 * errors. send hands a 2xx body or the error to a completion. sendReading and sendJson hand them
 * to a reader on the receiving worker, with sendJson first parsing JSON under reply limits, and
 * the reader's task runs afterwards. Each starter returns false without sending when
 * net::operationRequest builds no request. The blocking fetches send synchronously; on the main
 * thread they run on a global-queue worker while the caller waits for a bounded time.
 */
#include "service/ServiceTransport.h"

#include <chrono>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "service/ServiceError.h"

namespace service_transport {

bool send(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
          Completion completion) {
    auto request = net::operationRequest(base, path, method, params);
    // An unbuildable request, such as one with a method other than GET or POST, sends nothing and
    // never calls completion.
    if (!request) return false;
    net::HttpClient client;
    // Statuses outside 200-299 arrive as response.error, so completion gets a body only for a 2xx
    // reply.
    net::sendAccepting2xx(client, std::move(*request), [completion = std::move(completion)](net::Response response) {
        if (!completion) return;
        base::creditTurn(completion.target_type());
        if (response.error) {
            completion(std::nullopt, ServiceError::transport(*response.error, response.status));
            return;
        }
        completion(std::move(response.body), std::nullopt);
    });
    return true;
}

bool sendReading(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
                 Reader read) {
    auto request = net::operationRequest(base, path, method, params);
    if (!request) return false;
    net::HttpClient client;
    client.sendReading(std::move(*request), [read = std::move(read)](net::Response response) -> std::function<void()> {
        if (!read) return {};
        // The 2xx filter runs on the worker before read sees anything: a 404 becomes
        // response.error, so read gets the transport error and never the body.
        response = net::acceptOnly2xx(std::move(response));
        if (response.error) return read(std::nullopt, ServiceError::transport(*response.error, response.status));
        return read(std::move(response.body), std::nullopt);
    });
    return true;
}

bool sendJson(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
              JsonReader read, base::JsonTopLevel top, bool wholeLists) {
    auto request = net::operationRequest(base, path, method, params);
    if (!request) return false;
    net::HttpClient client;
    // Whole-list limits let unpaged lists through with every element, and the requested top level
    // then overrides the one in the chosen limit set.
    net::JsonReplyLimits limits = wholeLists ? net::JsonReplyLimits::wholeLists() : net::JsonReplyLimits{};
    limits.top = top;
    net::sendReadingJson(
        client, std::move(*request), std::string(path),
        [read = std::move(read)](net::Response response, net::JsonReply reply) -> std::function<void()> {
            if (!read) return {};
            if (response.error) return read(nullptr, ServiceError::transport(*response.error, response.status));
            // A reply the limits refused, such as one over the memory budget, is reported as a
            // transport error that carries the reply's status.
            if (reply.refused) return read(nullptr, ServiceError::transport(*reply.refused, response.status));
            // The value is null when the body is not JSON of the kind asked, and the tree lives
            // only until read returns.
            return read(reply.value.get(), std::nullopt);
        },
        limits);
    return true;
}

net::Params valueParameter(std::string valueJson) { return net::Params{{"value", std::move(valueJson)}}; }

std::optional<nlohmann::json> readObject(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    net::JsonReply read = net::readJsonReply(*bytes, "reply");
    if (!read.value) return std::nullopt;
    return std::move(*read.value);
}

namespace {

// `work` on this thread, or, on the main thread, on a worker while this thread waits at most
// `seconds` and a short margin for the hand-over. The work keeps its own state alive, so giving
// up on it is safe; its transfer's own limit ends it soon after.
template <class Result>
Result transportWithin(double seconds, std::function<Result()> work) {
    // Off the main thread, blocking is acceptable, so the work runs inline with no extra wait
    // limit.
    if (!base::RunLoop::isMainThread()) return work();
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto result = task->get_future();
    base::DispatchQueue::global()->async([task] { (*task)(); });
    // For example, seconds 10 waits up to 10.5 s; on time-out the default Result (nullopt or
    // nullptr) comes back while the worker finishes alone.
    if (result.wait_for(std::chrono::duration<double>(seconds + 0.5)) != std::future_status::ready) return Result{};
    return result.get();
}

// All three limits share one value, so a stalled connect, a slow transfer or a silent peer each
// end within seconds.
net::Request transportBlockingRequest(std::string_view address, double seconds) {
    net::Request request;
    request.url = net::escapeUrl(address);
    request.timeout = seconds;
    request.connectTimeout = seconds;
    request.noProgressTimeout = seconds;
    return request;
}

}  // namespace

std::optional<std::string> fetchBlocking(std::string_view address, double seconds) {
    return transportWithin<std::optional<std::string>>(seconds, [request = transportBlockingRequest(address, seconds)] {
        net::Response response = net::HttpClient().sendSynchronously(request);
        if (response.error || response.body.empty()) return std::optional<std::string>();
        return std::optional<std::string>(std::move(response.body));
    });
}

std::shared_ptr<void> fetchJsonBlockingErased(std::string_view address, double seconds, std::string what,
                                              std::function<std::shared_ptr<void>(const nlohmann::json& reply)> read) {
    return transportWithin<std::shared_ptr<void>>(
        seconds, [request = transportBlockingRequest(address, seconds), what = std::move(what),
                  read = std::move(read)]() -> std::shared_ptr<void> {
            net::Response response = net::HttpClient().sendSynchronously(request);
            if (response.error || response.body.empty()) return nullptr;
            net::JsonReply reply = net::readJsonReply(response.body, what);
            // Frees the raw bytes before read runs, so only the parsed tree stays in memory.
            std::string().swap(response.body);  // read: the tree is what is kept
            if (!reply) return nullptr;
            // The record read gives, possibly null, is the answer; a body that is not a JSON
            // object already stopped at the check above.
            return read(*reply.value);
        });
}

}  // namespace service_transport
