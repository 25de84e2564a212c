/*
 * Reads headers from a reply. Names are compared byte by byte in ASCII case, and header order is
 * kept, so first, all or last values can be asked for.
 */
#include "platform/net/Response.h"

#include <cctype>

namespace net {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes differ means no match, with no folding of multibyte text: "Set-Cookie" matches
    // "set-cookie", but not with a trailing blank.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (equalsIgnoringCase(n, name)) return v;
    }
    return std::nullopt;
}

std::vector<std::string> Response::headerValues(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : headers) {
        if (equalsIgnoringCase(n, name)) out.push_back(v);
    }
    return out;
}

std::string Response::mimeType() const {
    // " Text/HTML ; charset=utf-8" keeps " Text/HTML " before the semicolon, loses both blanks,
    // and becomes "text/html".
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    size_t start = type.find_first_not_of(" \t");
    // A value made only of blanks gives an empty type.
    type = start == std::string::npos ? std::string() : type.substr(start);
    for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

std::optional<std::string> Response::setCookieJoined() const {
    auto values = headerValues("Set-Cookie");
    if (values.empty()) return std::nullopt;
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        // Two values "a=1" and "b=2" give "a=1, b=2"; a single value comes back unchanged.
        if (i) joined += ", ";
        joined += values[i];
    }
    return joined;
}

std::optional<std::string> Response::lastSetCookie() const {
    auto values = headerValues("Set-Cookie");
    if (values.empty()) return std::nullopt;
    // The last Set-Cookie in arrival order, where header() would give the first.
    return values.back();
}

}  // namespace net
