#pragma once
#include <optional>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "platform/net/Request.h"
#include "platform/net/Url.h"

namespace net {

inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

// The service's request frame: the base address followed by the action ("show_article",
// "admin/add_theme_admin"), and at most one parameter "value" holding JSON text.
// GET puts it into the query ("?value=<form-encoded>"); POST sends the body
// "value=<form-encoded>" typed application/x-www-form-urlencoded; charset=utf-8. Without a
// value, GET has no query and POST an empty body. The caller adds the Cookie header and the
// timeout of its own.
Request frameRequest(Method method, std::string_view baseAddress, std::string_view action,
                     std::optional<std::string_view> valueJson = std::nullopt);

// The operation-manager style: the address is `base` and `path` joined as they are ("%@%@"),
// the method is compared without regard to case and only GET and POST are sent (nothing for
// any other: the caller drops the call). Parameters go into the query (GET) or a form body
// (POST), in the given order. No Cookie header of its own: the shared jar's cookies go along.
std::optional<Request> operationRequest(std::string_view base, std::string_view path,
                                        std::string_view methodText, const Params& params = {});

// The raw-bytes reply rule of both styles: a 2xx reply is handed over with its body; any other
// status becomes an HttpStatus error and its body is dropped unread. Headers stay readable.
Response acceptOnly2xx(Response response);
TransferHandle sendAccepting2xx(HttpClient& client, Request request, HttpClient::Completion completion);

}  // namespace net
