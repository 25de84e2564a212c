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

net::Request httpHandlerRequest(net::Method method, std::string_view action, const std::string& value) {
    net::Request request = net::frameRequest(method, ServiceAddress::baseAddress(), action, value);
    auto user = ZpUser::currentZpUser();
    request.setCookieHeader(user ? user->user_cookie.value_or("") : "");
    return request;
}

void httpHandlerGet(std::string_view action, const std::string& value, HttpHandler::Success success,
                    HttpHandler::Failure failure) {
    net::HttpClient client;
    // Any JSON, even a list: the screens judge the shape.
    net::JsonReplyLimits limits;
    limits.top = base::JsonTopLevel::Any;
    net::sendForJson(
        client, httpHandlerRequest(net::Method::Get, action, value), std::string(action),
        [success = std::move(success), failure = std::move(failure)](net::Response response, net::JsonReply read) {
            const std::optional<net::NetError>& error = response.error ? response.error : read.refused;
            if (error) {
                if (!failure) return;
                base::creditTurn(failure.target_type());
                failure(ServiceError::transport(*error, response.status));
                return;
            }
            std::optional<nlohmann::json> reply;
            if (read.value) reply = std::move(*read.value);
            if (!success) return;
            base::creditTurn(success.target_type());
            success(reply);
        },
        limits);
}

}  // namespace

void HttpHandler::getExpressionKindSuccess(Success success, Failure failure) {
    httpHandlerGet("list_expression_kind", R"({"view":1,"exp_cat_id":0})", std::move(success), std::move(failure));
}

void HttpHandler::getExpressionListWithKindID(int64_t kindId, int64_t pageNumber, int64_t viewType, Success success,
                                              Failure failure) {
    nlohmann::ordered_json value;
    value["view"] = viewType;
    value["page"] = pageNumber;
    value["kind_id"] = kindId;
    httpHandlerGet("list_expression_cat", base::jsonStringUTF8(value), std::move(success), std::move(failure));
}

void HttpHandler::getExpressionDetailWithExpPackageID(int64_t expPackageId, Success success, Failure failure) {
    nlohmann::ordered_json value;
    value["exp_cat_id"] = expPackageId;
    httpHandlerGet("show_expression_cat", base::jsonStringUTF8(value), std::move(success), std::move(failure));
}

void HttpHandler::postTickerRecorderTask(int64_t articleId, const std::optional<std::vector<int64_t>>& exp_id_arr,
                                         const std::optional<std::vector<int64_t>>& exp_cat_id_arr,
                                         const std::optional<std::vector<int64_t>>& textarea_id_arr,
                                         const std::optional<std::vector<int64_t>>& frame_id_arr,
                                         const std::optional<std::vector<int64_t>>& filter_id_arr) {
    nlohmann::ordered_json value;
    value["article_id"] = std::to_string(articleId);
    value["ostype"] = "1";
    const std::pair<const char*, const std::optional<std::vector<int64_t>>*> lists[] = {
        {"exp_id_arr", &exp_id_arr},
        {"exp_cat_id_arr", &exp_cat_id_arr},
        {"textarea_id_arr", &textarea_id_arr},
        {"frame_id_arr", &frame_id_arr},
        {"filter_id_arr", &filter_id_arr},
    };
    for (const auto& [name, list] : lists) {
        if (*list) value[name] = **list;
    }
    net::HttpClient client;
    net::JsonReplyLimits limits;
    limits.top = base::JsonTopLevel::Any;
    net::sendForJson(
        client, httpHandlerRequest(net::Method::Post, "post_sticker_record", base::jsonStringUTF8(value)),
        "post_sticker_record",
        [](net::Response response, net::JsonReply read) {
            const std::optional<net::NetError>& error = response.error ? response.error : read.refused;
            if (error) {
                base::Log::line("请求错误 " + ServiceError::transport(*error, response.status).description());
                return;
            }
            if (read.value && base::boolValue(*read.value, "status")) {
                base::Log::linef("post_sticker_record: %d", base::boolValue(*read.value, "result") ? 1 : 0);
            }
        },
        limits);
}
