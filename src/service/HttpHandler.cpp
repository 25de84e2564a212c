/*
 * Sends the sticker shop's requests and turns each reply into a task for later, or nullptr when
 * there is nothing to run. Every request is built by httpHandlerRequest and sent with
 * sendReadingJson, which accepts any top-level JSON. For a GET, get picks an error in a fixed
 * order, then calls the caller's reader or sends a ServiceError to failure. postTickerRecorderTask
 * sends the usage record and only logs what happens.
 */
#include "service/HttpHandler.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZpUser.h"
#include "platform/base/TurnWatch.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "service/ServiceError.h"

namespace {

// The current user is looked up on every call, not kept, so a sign-in or sign-out applies from the
// next request on.
net::Request httpHandlerRequest(net::Method method, std::string_view action, const std::string& value) {
    net::Request request = net::frameRequest(method, ServiceAddress::baseAddress(), action, value);
    auto user = ZpUser::currentZpUser();
    request.setCookieHeader(user ? user->user_cookie.value_or("") : "");
    return request;
}

}  // namespace

void HttpHandler::get(std::string_view action, const std::string& value, Reader read, Failure failure) {
    net::HttpClient client;
    // Any JSON, even a list: the readers judge the shape.
    net::JsonReplyLimits limits;
    limits.top = base::JsonTopLevel::Any;
    net::sendReadingJson(
        client, httpHandlerRequest(net::Method::Get, action, value), std::string(action),
        [read = std::move(read), failure = std::move(failure)](net::Response response,
                                                                net::JsonReply reply) -> std::function<void()> {
            // A transport error from the response wins over the reply's refusal of its body; only
            // one of them is reported.
            const std::optional<net::NetError>& error = response.error ? response.error : reply.refused;
            if (error) {
                // With no failure callback the error is dropped and no task is scheduled.
                if (!failure) return nullptr;
                // The ServiceError is built here, so the task holds only the error value and the
                // callback.
                return [failure, error = ServiceError::transport(*error, response.status)] {
                    base::creditTurn(failure.target_type());
                    failure(error);
                };
            }
            // With no reader there is nothing to deliver, even for a good reply.
            if (!read) return nullptr;
            try {
                // The pointer is null when the body is not JSON; the reader must handle that case.
                return read(reply.value.get());
            } catch (const nlohmann::json::exception&) {
                // A reader that finds the reply of a shape it cannot take (a page whose rows
                // are no list) fails the request, as the service's other requests do.
                if (!failure) return nullptr;
                return [failure] {
                    base::creditTurn(failure.target_type());
                    failure(ServiceError::jsonParse("the reply has an unexpected shape"));
                };
            }
        },
        limits);
}

// ordered_json keeps insertion order, not the parameter order: listValue(3, 2, 1) gives
// {"view":1,"page":2,"kind_id":3}.
std::string HttpHandler::listValue(int64_t kindId, int64_t pageNumber, int64_t viewType) {
    nlohmann::ordered_json value;
    value["view"] = viewType;
    value["page"] = pageNumber;
    value["kind_id"] = kindId;
    return base::jsonStringUTF8(value);
}

// For example, detailValue(42) gives {"exp_cat_id":42}.
std::string HttpHandler::detailValue(int64_t expPackageId) {
    nlohmann::ordered_json value;
    value["exp_cat_id"] = expPackageId;
    return base::jsonStringUTF8(value);
}

void HttpHandler::postTickerRecorderTask(int64_t articleId, const std::optional<std::vector<int64_t>>& exp_id_arr,
                                         const std::optional<std::vector<int64_t>>& exp_cat_id_arr,
                                         const std::optional<std::vector<int64_t>>& textarea_id_arr,
                                         const std::optional<std::vector<int64_t>>& frame_id_arr,
                                         const std::optional<std::vector<int64_t>>& filter_id_arr) {
    nlohmann::ordered_json value;
    // The id is sent as a string, so 12345 goes out as "12345".
    value["article_id"] = std::to_string(articleId);
    value["ostype"] = "1";
    // The table pairs each key with its parameter, and its order sets the key order of the body.
    const std::pair<const char*, const std::optional<std::vector<int64_t>>*> lists[] = {
        {"exp_id_arr", &exp_id_arr},
        {"exp_cat_id_arr", &exp_cat_id_arr},
        {"textarea_id_arr", &textarea_id_arr},
        {"frame_id_arr", &frame_id_arr},
        {"filter_id_arr", &filter_id_arr},
    };
    for (const auto& [name, list] : lists) {
        // Only lists that are present are added. A present but empty list is still sent, as [].
        if (*list) value[name] = **list;
    }
    net::HttpClient client;
    net::JsonReplyLimits limits;
    limits.top = base::JsonTopLevel::Any;
    net::sendReadingJson(
        client, httpHandlerRequest(net::Method::Post, "post_sticker_record", base::jsonStringUTF8(value)),
        "post_sticker_record",
        [](net::Response response, net::JsonReply read) -> std::function<void()> {
            // The same priority as in get: the response error first, then the body refusal.
            const std::optional<net::NetError>& error = response.error ? response.error : read.refused;
            if (error) {
                // The log line is built on the worker, and the task only carries the finished
                // text.
                return [line = "请求错误 " + ServiceError::transport(*error, response.status).description()] {
                    base::Log::line(line);
                };
            }
            // Nothing is logged when the body is not JSON or "status" does not read as true.
            if (read.value && base::boolValue(*read.value, "status")) {
                return [recorded = base::boolValue(*read.value, "result")] {
                    base::Log::linef("post_sticker_record: %d", recorded ? 1 : 0);
                };
            }
            return nullptr;
        },
        limits);
}
