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
    if (!request) return false;
    net::HttpClient client;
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

bool sendJson(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
              JsonCompletion completion, base::JsonTopLevel top) {
    auto request = net::operationRequest(base, path, method, params);
    if (!request) return false;
    net::HttpClient client;
    net::JsonReplyLimits limits;
    limits.top = top;
    net::sendForJson(
        client, std::move(*request), std::string(path),
        [completion = std::move(completion)](net::Response response, net::JsonReply read) {
            if (!completion) return;
            base::creditTurn(completion.target_type());
            if (response.error) return completion(std::nullopt, ServiceError::transport(*response.error, response.status));
            if (read.refused) return completion(std::nullopt, ServiceError::transport(*read.refused, response.status));
            std::optional<nlohmann::json> reply;
            if (read.value) reply = std::move(*read.value);
            completion(reply, std::nullopt);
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

std::optional<std::string> fetchBlocking(std::string_view address, double seconds) {
    net::Request request;
    request.url = net::escapeUrl(address);
    request.timeout = seconds;
    request.connectTimeout = seconds;
    request.noProgressTimeout = seconds;
    auto transfer = [request] { return net::HttpClient().sendSynchronously(request); };
    net::Response response;
    if (!base::RunLoop::isMainThread()) {
        response = transfer();
    } else {
        // The transfer keeps its own state alive, so giving up on it here is safe; its own
        // limit ends it soon after.
        auto task = std::make_shared<std::packaged_task<net::Response()>>(transfer);
        auto result = task->get_future();
        base::DispatchQueue::global()->async([task] { (*task)(); });
        if (result.wait_for(std::chrono::duration<double>(seconds + 0.5)) != std::future_status::ready) return std::nullopt;
        response = result.get();
    }
    if (response.error || response.body.empty()) return std::nullopt;
    return std::move(response.body);
}

}  // namespace service_transport
