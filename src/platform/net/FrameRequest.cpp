/*
 * Builds requests in two styles for a web service and narrows replies to 2xx. frameRequest puts at
 * most one form-encoded "value" parameter into the query for GET or into a form body otherwise.
 * operationRequest resolves a method name, joins base and path, sends cookies from the jar, and
 * places all parameters in the query or a form body. acceptOnly2xx turns any status outside
 * 200–299 without a transport error into an HttpStatus error, and sendAccepting2xx applies that
 * rule to every reply before the caller's completion sees it.
 */
#include "platform/base/TurnWatch.h"
#include "platform/net/FrameRequest.h"

#include "platform/base/Strings.h"

namespace net {

Request frameRequest(Method method, std::string_view baseAddress, std::string_view action,
                     std::optional<std::string_view> valueJson) {
    Request request;
    request.method = method;
    request.url = joinUrl(baseAddress, action);
    if (method == Method::Get) {
        if (valueJson) request.url += "?value=" + formEncode(*valueJson);
    } else if (valueJson) {
        request.body = "value=" + formEncode(*valueJson);
        request.setHeader("Content-Type", kFormContentType);
    }
    return request;
}

std::optional<Request> operationRequest(std::string_view base, std::string_view path, std::string_view methodText,
                                        const Params& params) {
    auto method = methodFromName(methodText);
    // An unknown method name yields no request at all.
    if (!method) return std::nullopt;
    Request request;
    request.method = *method;
    request.url = joinUrl(base, path);
    request.cookieMode = CookieMode::Jar;
    if (!params.empty()) {
        if (*method == Method::Get) {
            request.url += request.url.find('?') == std::string::npos ? '?' : '&';
            request.url += formBody(params);
        } else {
            request.body = formBody(params);
            request.setHeader("Content-Type", kFormContentType);
        }
    }
    return request;
}

Response acceptOnly2xx(Response response) {
    // A reply that already carries a transport error keeps that error untouched; the range is
    // inclusive, so 200 and 299 both pass.
    if (!response.error && (response.status < 200 || response.status > 299)) {
        response.error = NetError{ErrorCode::HttpStatus,
                                  base::stringf("request failed with status %d", response.status), 0};
        // The body of a rejected reply is cleared here, so the completion never sees it.
        response.body.clear();
    }
    return response;
}

TransferHandle sendAccepting2xx(HttpClient& client, Request request, HttpClient::Completion completion) {
    return client.send(std::move(request), [completion = std::move(completion)](Response response) {
        if (!completion) return;
        base::creditTurn(completion.target_type());
        completion(acceptOnly2xx(std::move(response)));
    });
}

}  // namespace net
