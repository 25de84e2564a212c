/*
 * Parses and builds addresses. Url::parse first refuses control characters, blanks, non-ASCII
 * bytes, schemes other than http(s) and user information by its own text checks. It then lets
 * libcurl split the address and repeats the scheme and user-information checks on libcurl's parts.
 * The remaining functions do form encoding (spaces as '+'), percent decoding, escaping a whole
 * address, and taking a file name from a path, all byte by byte.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace net {
namespace {

struct UrlHandleFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// The part's text, or empty when the address has none.
std::string urlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    // A failed lookup and a missing part both give empty text, so callers cannot tell them apart.
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::string lowerAscii(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Only called after isHexDigit accepted the character, so a letter here is a to f in either
    // case: 'B' gives 11.
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

const char kUrlHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += kUrlHex[byte >> 4];
    out += kUrlHex[byte & 15];
}

bool failWith(NetError* why, ErrorCode code, std::string message) {
    // A null `why` is allowed: the reason is then dropped and only the failure is returned.
    if (why) *why = NetError{code, std::move(message), 0};
    return false;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text, NetError* why) {
    for (unsigned char c : text) {
        // A blank (0x20) is refused as well as control bytes, and any byte from 0x80 up is
        // refused, so raw non-ASCII text must go through escapeUrl first.
        if (c <= 0x20 || c >= 0x7f) {
            failWith(why, ErrorCode::InvalidUrl,
                     c < 0x20 || c == 0x7f ? "address holds a control character"
                                           : "address holds blanks or unescaped non-ASCII text");
            return std::nullopt;
        }
    }
    // A leading "scheme:" that is not http(s) is refused as such, whatever follows it.
    size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        std::string_view scheme = text.substr(0, colon);
        bool isScheme = std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        std::string lowered = lowerAscii(std::string(scheme));
        if (isScheme && lowered != "http" && lowered != "https") {
            failWith(why, ErrorCode::UnsupportedScheme, "only http and https addresses are fetched");
            return std::nullopt;
        }
    }
    // User information ("user:pass@host") would be sent as an authorization header and
    // lets an address show one host while naming another: no address may carry it.
    if (size_t slashes = text.find("//"); slashes != std::string_view::npos) {
        std::string_view authority = text.substr(slashes + 2);
        authority = authority.substr(0, authority.find_first_of("/?#\\"));
        if (authority.find('@') != std::string_view::npos) {
            failWith(why, ErrorCode::InvalidUrl, "address holds user information");
            return std::nullopt;
        }
    }
    std::unique_ptr<CURLU, UrlHandleFree> u(curl_url());
    if (!u) {
        failWith(why, ErrorCode::Other, "out of memory");
        return std::nullopt;
    }
    std::string owned(text);
    // Any scheme is let through libcurl here, so that the scheme check below gives
    // UnsupportedScheme rather than a parse failure.
    if (curl_url_set(u.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        failWith(why, ErrorCode::InvalidUrl, "malformed address");
        return std::nullopt;
    }
    Url url;
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        char* value = nullptr;
        // CURLUE_OK means the part is present, even when it is empty, which catches user
        // information that the text check above did not.
        const CURLUcode got = curl_url_get(u.get(), part, &value, 0);
        curl_free(value);
        if (got == CURLUE_OK) {
            failWith(why, ErrorCode::InvalidUrl, "address holds user information");
            return std::nullopt;
        }
    }
    url.scheme = lowerAscii(urlPart(u.get(), CURLUPART_SCHEME));
    if (url.scheme != "http" && url.scheme != "https") {
        failWith(why, ErrorCode::UnsupportedScheme, "only http and https addresses are fetched");
        return std::nullopt;
    }
    url.host = lowerAscii(urlPart(u.get(), CURLUPART_HOST));
    if (url.host.empty()) {
        failWith(why, ErrorCode::InvalidUrl, "address has no host");
        return std::nullopt;
    }
    std::string port = urlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    url.port = port.empty() ? (url.scheme == "https" ? 443 : 80) : std::atoi(port.c_str());
    url.path = urlPart(u.get(), CURLUPART_PATH);
    if (url.path.empty()) url.path.push_back('/');
    url.query = urlPart(u.get(), CURLUPART_QUERY);
    url.text = urlPart(u.get(), CURLUPART_URL);
    // libcurl's normalized form of the address is preferred; the text as given is used only if
    // libcurl returns none.
    if (url.text.empty()) url.text = owned;
    return url;
}

bool Url::sameOrigin(const Url& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
}

std::string formEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // Letters, digits and "*-._" pass as they are and a space becomes '+'; everything else,
        // '+' and each byte of UTF-8 included, is written as %XX: "a b&c" gives "a+b%26c".
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded: "%4" and "%zz" are copied as they are,
        // and "%41" becomes "A".
        if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string formDecode(std::string_view text) {
    // '+' becomes a space before percent decoding, so an escaped "%2B" still decodes to a literal
    // '+'.
    std::string plus(text);
    for (auto& c : plus) {
        if (c == '+') c = ' ';
    }
    return percentDecode(plus);
}

std::string formBody(const Params& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        if (!out.empty()) out += '&';
        out += formEncode(name);
        out += '=';
        out += formEncode(value);
    }
    return out;
}

Params parseForm(std::string_view text) {
    Params out;
    size_t pos = 0;
    // The loop runs while pos <= size so that the text after the last '&' is read; empty segments
    // are skipped: "a=1&&b" gives ("a","1") and ("b",""), and "" gives nothing.
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view segment = text.substr(pos, end - pos);
        if (!segment.empty()) {
            size_t eq = segment.find('=');
            if (eq == std::string_view::npos) {
                out.emplace_back(formDecode(segment), std::string());
            } else {
                // The split is at the first '=', so "k=a=b" gives the value "a=b".
                out.emplace_back(formDecode(segment.substr(0, eq)), formDecode(segment.substr(eq + 1)));
            }
        }
        pos = end + 1;
    }
    return out;
}

std::string escapeUrl(std::string_view text, std::string_view alsoEscape) {
    // The unreserved and reserved characters of an address are kept, so the address keeps its
    // structure; `alsoEscape` removes characters from the kept set.
    static constexpr std::string_view kKept = "-._~:/?#[]@!$&'()*+,;=";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // An existing %XX escape is copied as it is, so escaping an escaped address changes
        // nothing, while a lone '%' becomes "%25".
        if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            out.append(text.substr(i, 3));
            i += 2;
        } else if (c < 0x80 && (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) &&
                   alsoEscape.find(static_cast<char>(c)) == std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            // Each byte of non-ASCII text is escaped separately: the UTF-8 bytes E4 B8 AD become
            // "%E4%B8%AD".
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string joinUrl(std::string_view base, std::string_view relative) {
    std::string out(base);
    out.append(relative);
    return out;
}

std::optional<std::string> lastPathComponent(std::string_view address) {
    std::string_view path = address;
    path = path.substr(0, path.find('#'));
    path = path.substr(0, path.find('?'));
    if (size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        size_t slash = path.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t last = path.rfind('/');
    std::string name = percentDecode(last == std::string_view::npos ? path : path.substr(last + 1));
    // A name that decodes to "..", or to a '/' or control byte through %2F or %00, is refused, so
    // the result can be used as a single file name.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return std::nullopt;
    }
    return name;
}

}  // namespace net
