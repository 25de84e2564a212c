/*
 * Names the two HTTP methods and edits a request's header list and cookie source.
 */
#include "platform/net/Request.h"

#include "platform/net/Response.h"

namespace net {

std::optional<Method> methodFromName(std::string_view name) {
    if (equalsIgnoringCase(name, "GET")) return Method::Get;
    if (equalsIgnoringCase(name, "POST")) return Method::Post;
    return std::nullopt;
}

// Any value other than Post is named "GET".
const char* methodName(Method method) { return method == Method::Post ? "POST" : "GET"; }

void Request::setHeader(std::string name, std::string value) {
    // Replaces the value of the first name that matches in any case, keeping that entry's spelling
    // and place; only a new name is appended.
    for (auto& [n, v] : headers) {
        if (equalsIgnoringCase(n, name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void Request::setCookieHeader(std::string value) {
    // Setting a cookie text also switches the request to Explicit, so the jar is no longer
    // consulted.
    cookieMode = CookieMode::Explicit;
    cookieHeader = std::move(value);
}

}  // namespace net
