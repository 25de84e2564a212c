#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace net {

struct Url;

// One stored cookie (RFC 6265 model).
struct Cookie {
    std::string name;
    std::string value;
    std::string domain;           // lower case, no leading dot
    std::string path = "/";
    std::optional<double> expires;  // seconds since 1970; unset: ends with the process
    bool hostOnly = true;         // only the exact host, never its subdomains
    bool secure = false;          // https only
    bool httpOnly = false;
    double created = 0;           // wall seconds; orders cookies of equal path length

    bool isSessionOnly() const { return !expires.has_value(); }
    bool isExpired(double wallNow) const { return expires && *expires <= wallNow; }
    // Would this cookie go with a request to `url` at `wallNow`?
    bool matches(const Url& url, double wallNow) const;
    // Would it go to `host` (lower case) on some path, port or scheme?
    bool reachesHost(std::string_view host) const;

    // The properties dictionary: "Name", "Value", "Domain" (".example.com" for a domain
    // cookie, the bare host for a host-only one), "Path", "Expires" (a date, base/JsonDate.h;
    // absent for a session cookie), "Secure" and "HttpOnly" ("TRUE" when set), "Created".
    nlohmann::json properties() const;
    // The reverse. Needs "Name", "Value" and "Domain" (or "OriginURL"); "Path" defaults to "/";
    // "Expires" may be a date, seconds since 1970 or a cookie date text; "Max-Age" is also read.
    // Nothing when a required entry is missing or a name, value or domain could not be sent.
    static std::optional<Cookie> fromProperties(const nlohmann::json& properties);

    // One Set-Cookie header value received from `url`, read at `wallNow`. Nothing when the
    // line is malformed or names a domain that `url`'s host may not set.
    static std::optional<Cookie> parseSetCookie(std::string_view line, const Url& url, double wallNow);
};

// The one cookie store of the process, shared by every transfer (asynchronous, synchronous,
// downloads, picture fetches). Thread safe. Expiry is read from base::Clock's wall time.
class CookieJar {
public:
    static CookieJar& shared();
    CookieJar() = default;
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Cookies to send to `url`: longest path first, then oldest first. Empty for an address
    // that is not http(s). With `withheldHost`, every cookie that reaches that host is left
    // out (cookies know no ports: a web page on another port or another subdomain must not get
    // the service's session).
    std::vector<Cookie> cookiesForUrl(std::string_view url, std::string_view withheldHost = {}) const;
    // "a=1; b=2" for `url`, or empty.
    std::string cookieHeaderForUrl(std::string_view url, std::string_view withheldHost = {}) const;

    // Stores `cookie` as it is (replacing the one with the same name, domain and path); an
    // expired cookie removes that one instead.
    void setCookie(Cookie cookie);
    // Stores each cookie that `url`'s host may hold (its domain matches the host); the others
    // are skipped. Returns how many were stored.
    size_t setCookies(const std::vector<Cookie>& cookies, std::string_view url);
    // Reads Set-Cookie header values received from `url` and stores the valid ones; with
    // `withheldHost`, not those that would reach that host (another origin may not replace the
    // service's session).
    size_t storeSetCookieHeaders(const std::vector<std::string>& lines, std::string_view url,
                                 std::string_view withheldHost = {});

    void deleteCookie(const Cookie& cookie);  // by name, domain and path
    // Removes every cookie that would be sent to `host` on any path: its host-only cookies
    // and the domain cookies covering it.
    size_t deleteCookiesForHost(std::string_view host);
    void removeAll();

    // Every cookie not yet expired.
    std::vector<Cookie> cookies() const;

    // Caps that keep a hostile reply from filling memory.
    static constexpr size_t kMaxPerDomain = 50;
    static constexpr size_t kMaxTotal = 3000;
    static constexpr size_t kMaxNameValueBytes = 4096;

private:
    void storeLocked(Cookie cookie, double now);
    void dropExpiredLocked(double now) const;

    mutable std::mutex mutex_;
    mutable std::vector<Cookie> cookies_;
};

// True when `host` equals `domain` or is a subdomain of it (never for an IP address).
bool domainMatches(std::string_view host, std::string_view domain);

}  // namespace net
