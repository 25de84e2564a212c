#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/NetError.h"

namespace net {

// An address as the transfer library itself reads it, so the host that cookies are matched
// against is always the host the request goes to.
struct Url {
    std::string text;    // normalised text handed to the transfer
    std::string scheme;  // lower case
    std::string host;    // lower case; IPv6 literals keep their brackets
    int port = 0;        // explicit or the scheme's default
    std::string path;    // "/" when empty, still escaped
    std::string query;   // without "?"

    // Only http and https, with a host and without user information ("user:pass@host", even
    // an empty "@host"). Refuses control characters, blanks and raw non-ASCII bytes (escape
    // them first, see escapeUrl). `why` receives the reason on failure.
    static std::optional<Url> parse(std::string_view text, NetError* why = nullptr);

    bool isSecure() const { return scheme == "https"; }
    // Same scheme, host and port.
    bool sameOrigin(const Url& other) const;
};

using Params = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded field rule: letters, digits and "*-._" stay, a blank
// becomes "+", every other byte (UTF-8 of non-ASCII included) becomes %XX.
std::string formEncode(std::string_view text);
// "+" -> blank, %XX -> byte; a "%" without two hex digits stays as it is.
std::string formDecode(std::string_view text);
// "k1=v1&k2=v2", each side form-encoded, in the given order.
std::string formBody(const Params& params);
// Parses a query or form body into decoded pairs, in order.
Params parseForm(std::string_view text);

// Whole-address escaping (addresses written with raw JSON in their query): keeps letters,
// digits, "-._~", the address separators ":/?#[]@!$&'()*+,;=" and every already valid %XX;
// escapes everything else as UTF-8 %XX: blanks, quotes, braces, "<>\^`|", control characters,
// non-ASCII bytes and a "%" that does not start an escape. Escaping twice changes nothing.
// `alsoEscape` names separators to escape too (",").
std::string escapeUrl(std::string_view text, std::string_view alsoEscape = {});

// %XX -> byte, nothing else ("+" stays).
std::string percentDecode(std::string_view text);

// Base address + relative path by plain concatenation: no separator is added or removed.
std::string joinUrl(std::string_view base, std::string_view relative);

// The last path component of an (escaped) address, decoded, for use as a file name: nothing
// when it is empty, ".", "..", or would hold "/", "\" or a control character once decoded.
std::optional<std::string> lastPathComponent(std::string_view address);

}  // namespace net
