/*
 * Parses cookies from Set-Cookie header values and from a properties dictionary, and keeps them in
 * one process-wide jar guarded by a mutex. The cookie_detail helpers check names, values and
 * domains and read RFC 6265 dates and Max-Age; Cookie::parseSetCookie and Cookie::fromProperties
 * build a Cookie from them, and properties() writes one back. Each storing method takes the mutex
 * and goes through storeLocked, which validates again, lower-cases the domain, replaces the cookie
 * with the same name, domain and path, and evicts the oldest cookies past the per-domain and total
 * caps. Reads drop expired cookies first, using base::Clock's wall time.
 */
#include "platform/net/CookieJar.h"

#include "platform/base/ResetHooks.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Log.h"
#include "platform/net/Url.h"

namespace net {
namespace cookie_detail {

std::string lower(std::string_view text) {
    std::string out(text);
    // Only ASCII letters change; the cast to unsigned char keeps bytes above 0x7f from reaching
    // tolower as negative values.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only spaces and tabs are stripped, not CR or LF.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A leading '[' is taken as a bracketed IPv6 literal; otherwise only a four-part dotted IPv4
// address that inet_pton accepts counts, so "10.0.0" is a name, not an address.
bool isIpAddress(std::string_view host) {
    // The copy gives inet_pton the NUL-terminated text it needs.
    if (!host.empty() && host.front() == '[') return true;
    in_addr v4{};
    return inet_pton(AF_INET, std::string(host).c_str(), &v4) == 1;
}

// Bytes that may stand in a Cookie header we send: no control characters, no ";".
bool sendable(std::string_view text) {
    for (unsigned char c : text) {
        // Bytes of 0x80 and above pass, so UTF-8 values are kept as they are.
        if (c < 0x20 || c == 0x7f || c == ';') return false;
    }
    return true;
}

bool validName(std::string_view name) {
    if (name.empty() || !sendable(name)) return false;
    // Besides being sendable, a name may not hold '=', space, tab or comma, so "a=b" or "a b" is
    // never a name.
    return name.find_first_of("= \t,") == std::string_view::npos;
}

bool validDomain(std::string_view domain) {
    if (domain.empty()) return false;
    for (unsigned char c : domain) {
        if (c <= 0x20 || c >= 0x7f || c == '/' || c == ';' || c == ',' || c == '\\') return false;
    }
    return true;
}

// RFC 6265 5.1.4: the directory of the request path.
std::string defaultPath(std::string_view uriPath) {
    // Examples: "/a/b/c" gives "/a/b"; "/a" has its last '/' at 0 and gives "/"; an empty or
    // relative path gives "/".
    if (uriPath.empty() || uriPath.front() != '/') return "/";
    size_t last = uriPath.rfind('/');
    if (last == 0) return "/";
    return std::string(uriPath.substr(0, last));
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    // With cookie path "/docs", "/docs/x" matches (next byte '/') but "/docsx" does not; with
    // "/docs/" the cookie path's own trailing '/' is enough.
    if (requestPath.size() > cookiePath.size() && requestPath.substr(0, cookiePath.size()) == cookiePath) {
        return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
    }
    return false;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts years from March so the leap day falls at the end of a year; at the epoch (y 1970, m
    // 1, d 1) the steps give era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 =
    // 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// ':' and every digit and letter are not delimiters, so a time such as "10:18:14" stays one token,
// and bytes of 0x7f and above stay inside tokens.
bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
           (c >= 0x7b && c <= 0x7e);
}

// Reads 1..maxDigits leading digits followed by nothing or a non-digit.
bool leadingNumber(std::string_view token, size_t minDigits, size_t maxDigits, int& value, size_t& used) {
    // `used` reports the digit count so parseTime can look at the byte after it; "12345" fails a
    // 2..4 range instead of being cut to four digits.
    size_t n = 0;
    while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n]))) ++n;
    if (n < minDigits || n > maxDigits) return false;
    value = std::stoi(std::string(token.substr(0, n)));
    used = n;
    return true;
}

// Partial results may be written into h, m and s before a failure; parseCookieDate only trusts
// them once a later token parses completely.
bool parseTime(std::string_view token, int& h, int& m, int& s) {
    size_t used = 0;
    if (!leadingNumber(token, 1, 2, h, used) || used >= token.size() || token[used] != ':') return false;
    token.remove_prefix(used + 1);
    if (!leadingNumber(token, 1, 2, m, used) || used >= token.size() || token[used] != ':') return false;
    token.remove_prefix(used + 1);
    return leadingNumber(token, 1, 2, s, used);
}

// Only the first three letters count, in any case, so "January" and "JAN" both give 1.
bool monthOf(std::string_view token, int& month) {
    static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3) return false;
    std::string head = lower(token.substr(0, 3));
    for (int k = 0; k < 12; ++k) {
        if (head == kMonths[k]) {
            month = k + 1;
            return true;
        }
    }
    return false;
}

// RFC 6265 5.1.1 cookie-date.
std::optional<double> parseCookieDate(std::string_view text) {
    // Each token fills the first still-empty slot it fits, tried in the order time, day, month,
    // year; tokens that fit none, such as a weekday or "GMT", are skipped.
    bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view token = text.substr(start, i - start);
        if (token.empty()) continue;
        int value = 0;
        size_t used = 0;
        // A four-digit number fails the day's 1..2 digit range and falls through to the year,
        // while the first one- or two-digit number becomes the day and a later one the year.
        if (!haveTime && parseTime(token, hour, minute, second)) {
            haveTime = true;
        } else if (!haveDay && leadingNumber(token, 1, 2, value, used)) {
            haveDay = true;
            day = value;
        } else if (!haveMonth && monthOf(token, month)) {
            haveMonth = true;
        } else if (!haveYear && leadingNumber(token, 2, 4, value, used)) {
            haveYear = true;
            year = value;
        }
    }
    // Two-digit years: 70–99 become 1970–1999 and 0–69 become 2000–2069, so "95" is 1995 and "21"
    // is 2021.
    if (haveYear && year >= 70 && year <= 99) year += 1900;
    if (haveYear && year >= 0 && year <= 69) year += 2000;
    if (!haveTime || !haveDay || !haveMonth || !haveYear) return std::nullopt;
    // Only ranges are checked, not the month's length; a day past the month's end counts on into
    // the following days.
    if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Seconds since 1970 in UTC; no zone token is read.
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}

// Strings compare case-insensitively, so the "TRUE" written by properties() reads back as true;
// null, arrays and objects are false.
bool truthy(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        std::string s = lower(v.get<std::string>());
        return s == "true" || s == "yes" || s == "1";
    }
    return false;
}

// Max-Age: an optional "-" and digits; zero or less expires the cookie at once.
std::optional<double> maxAgeExpiry(std::string_view text, double now) {
    // Examples: "-5" or "0" expire at once (now - 1); "3600" gives now + 3600; "+5", "5s" or an
    // empty value give nullopt and the attribute is ignored.
    text = trim(text);
    bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (negative) return now - 1;
    // More than 12 digits are capped at 1e12 seconds, so stod never sees an out-of-range number.
    double delta = digits.size() > 12 ? 1e12 : std::stod(std::string(digits));
    return delta <= 0 ? now - 1 : now + delta;
}

}  // namespace cookie_detail

using namespace cookie_detail;

// Both sides are lower-cased first; an IP-address host matches only an identical domain.
bool domainMatches(std::string_view hostIn, std::string_view domainIn) {
    std::string host = lower(hostIn), domain = lower(domainIn);
    if (host == domain) return true;
    if (domain.empty() || isIpAddress(host)) return false;
    // "a.example.com" matches "example.com", but "badexample.com" does not, because the byte
    // before the suffix must be '.'.
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool Cookie::reachesHost(std::string_view host) const {
    // The host-only case compares bytes exactly, so the caller must pass a lower-case host.
    return hostOnly ? host == domain : domainMatches(host, domain);
}

bool Cookie::matches(const Url& url, double wallNow) const {
    // Ports play no part: a cookie goes to any port of a matching host.
    if (isExpired(wallNow)) return false;
    if (!reachesHost(url.host)) return false;
    if (secure && !url.isSecure()) return false;
    return pathMatches(url.path, path);
}

nlohmann::json Cookie::properties() const {
    nlohmann::json p = nlohmann::json::object();
    p["Name"] = name;
    p["Value"] = value;
    // fromProperties reads this leading dot back as hostOnly = false, so a round trip keeps the
    // flag.
    p["Domain"] = hostOnly ? domain : "." + domain;
    p["Path"] = path;
    if (expires) p["Expires"] = base::dateToJson(*expires);
    if (secure) p["Secure"] = "TRUE";
    if (httpOnly) p["HttpOnly"] = "TRUE";
    p["Created"] = created;
    return p;
}

std::optional<Cookie> Cookie::fromProperties(const nlohmann::json& p) {
    if (!p.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = p.find(key);
        if (it == p.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    Cookie c;
    auto name = text("Name");
    auto value = text("Value");
    // Name and Value must both be strings and pass the same checks a Set-Cookie line does.
    if (!name || !value || !validName(*name) || !sendable(*value)) return std::nullopt;
    c.name = *name;
    c.value = *value;
    // An empty "Domain" counts as absent and falls through to OriginURL; only one leading dot is
    // removed.
    if (auto domain = text("Domain"); domain && !domain->empty()) {
        c.hostOnly = domain->front() != '.';
        c.domain = lower(c.hostOnly ? *domain : domain->substr(1));
    } else if (auto origin = text("OriginURL")) {
        auto url = Url::parse(*origin);
        if (!url) return std::nullopt;
        // The host is not lower-cased here; storeLocked lower-cases it before storing.
        c.domain = url->host;
        c.hostOnly = true;
    } else {
        return std::nullopt;
    }
    if (!validDomain(c.domain)) return std::nullopt;
    // Unlike parseSetCookie, a missing or unusable Path leaves the default "/" rather than the
    // directory of a request path.
    if (auto path = text("Path"); path && !path->empty() && path->front() == '/' && sendable(*path)) c.path = *path;
    const double now = base::Clock::shared().wallNow();
    // Max-Age wins over Expires. A number is turned into its JSON text first, so 3600 gives
    // "3600", while 1.5 gives "1.5", fails the digit check and leaves Expires to decide.
    if (auto it = p.find("Max-Age"); it != p.end() && (it->is_string() || it->is_number())) {
        c.expires = maxAgeExpiry(it->is_string() ? it->get<std::string>() : it->dump(), now);
    }
    if (!c.expires) {
        if (auto it = p.find("Expires"); it != p.end()) {
            // Tried in order: the JSON date form, raw seconds, then cookie-date text; text that
            // fails leaves expires empty and the cookie session-only.
            if (auto date = base::jsonToDate(*it)) {
                c.expires = *date;
            } else if (it->is_number()) {
                c.expires = it->get<double>();
            } else if (it->is_string()) {
                c.expires = parseCookieDate(it->get<std::string>());
            }
        }
    }
    if (auto it = p.find("Secure"); it != p.end()) c.secure = truthy(*it);
    if (auto it = p.find("HttpOnly"); it != p.end()) c.httpOnly = truthy(*it);
    if (auto it = p.find("Created"); it != p.end() && it->is_number()) c.created = it->get<double>();
    // Created stays 0 when absent; storeLocked then fills in the time of storing.
    return c;
}

std::optional<Cookie> Cookie::parseSetCookie(std::string_view line, const Url& url, double wallNow) {
    // Only the first ';' and then the first '=' split, so "a=b=c" gives name "a" and value "b=c",
    // and a pair without '=' yields no cookie.
    size_t semi = line.find(';');
    std::string_view pair = line.substr(0, semi);
    std::string_view attributes = semi == std::string_view::npos ? std::string_view() : line.substr(semi + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    Cookie c;
    c.name = std::string(trim(pair.substr(0, eq)));
    c.value = std::string(trim(pair.substr(eq + 1)));
    if (!validName(c.name) || !sendable(c.value)) return std::nullopt;
    // The receipt time becomes the creation time that orders cookies of equal path length.
    c.created = wallNow;

    std::optional<double> expires, maxAge;
    std::optional<std::string> domainAttr;
    std::optional<std::string> pathAttr;
    // Attribute keys are trimmed and lower-cased and unknown ones ignored; a later valid Expires,
    // Max-Age or Domain replaces an earlier one, while an invalid value keeps the earlier one.
    while (!attributes.empty()) {
        size_t next = attributes.find(';');
        std::string_view av = attributes.substr(0, next);
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        size_t aeq = av.find('=');
        std::string key = lower(trim(av.substr(0, aeq)));
        std::string_view val = aeq == std::string_view::npos ? std::string_view() : trim(av.substr(aeq + 1));
        if (key == "expires") {
            if (auto date = parseCookieDate(val)) expires = date;
        } else if (key == "max-age") {
            if (auto e = maxAgeExpiry(val, wallNow)) maxAge = e;
        } else if (key == "domain") {
            if (!val.empty()) domainAttr = lower(val.front() == '.' ? val.substr(1) : val);
        } else if (key == "path") {
            pathAttr = std::string(val);
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.httpOnly = true;
        }
    }
    // Max-Age wins whatever the order of the attributes.
    c.expires = maxAge ? maxAge : expires;

    if (domainAttr && !domainAttr->empty()) {
        // A domain cookie only for the host itself or a parent with a dot in it: a single
        // label ("com") would reach every site under it.
        if (!validDomain(*domainAttr) || !domainMatches(url.host, *domainAttr)) return std::nullopt;
        if (*domainAttr != url.host && domainAttr->find('.') == std::string::npos) return std::nullopt;
        c.domain = *domainAttr;
        // For an IP-address host domainMatches only accepts the address itself, and hostOnly is
        // forced on so the cookie never spreads to other hosts.
        c.hostOnly = isIpAddress(url.host);
    } else {
        c.domain = url.host;
        c.hostOnly = true;
    }
    // An empty, relative or unsendable Path falls back to the directory of the request path.
    if (pathAttr && !pathAttr->empty() && pathAttr->front() == '/' && sendable(*pathAttr)) {
        c.path = *pathAttr;
    } else {
        c.path = defaultPath(url.path);
    }
    return c;
}

// ---- CookieJar ----

CookieJar& CookieJar::shared() {
    // The function-local static is initialised once even with concurrent first calls, and the
    // reset hook is registered only that once.
    static CookieJar* jar = [] {
        auto* j = new CookieJar();  // lives for the whole process
        base::addResetHook([j] { j->removeAll(); });
        return j;
    }();
    return *jar;
}

void CookieJar::dropExpiredLocked(double now) const {
    // const, yet it changes the mutable vector; the caller must hold mutex_.
    std::erase_if(cookies_, [now](const Cookie& c) { return c.isExpired(now); });
}

void CookieJar::storeLocked(Cookie cookie, double now) {
    // Checked again here because setCookie takes any Cookie unchecked; a rejected cookie is
    // dropped without a word.
    if (cookie.name.size() + cookie.value.size() > kMaxNameValueBytes) return;
    if (!validName(cookie.name) || !sendable(cookie.value) || !validDomain(cookie.domain)) return;
    cookie.domain = lower(cookie.domain);
    if (cookie.created == 0) cookie.created = now;
    // The identity key is name, domain (already lower-cased) and path; hostOnly is not part of it,
    // so a host-only and a domain cookie with the same key replace each other.
    auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    // An already expired cookie deletes its stored twin, which is how Max-Age=0 or a past Expires
    // removes a cookie.
    if (cookie.isExpired(now)) {
        if (same != cookies_.end()) cookies_.erase(same);
        return;
    }
    base::Log::addSecret(cookie.value);
    if (same != cookies_.end()) {
        // A replacement keeps the first creation time, so its place among cookies of equal path
        // length does not change.
        cookie.created = same->created;
        *same = std::move(cookie);
        return;
    }
    // Copied before the move below empties cookie.
    const std::string domain = cookie.domain;
    cookies_.push_back(std::move(cookie));
    // Removes the in-scope cookie with the smallest created time; on a tie, the earliest in the
    // vector.
    auto evictOldest = [this](auto&& inScope) {
        auto oldest = cookies_.end();
        for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
            if (inScope(*it) && (oldest == cookies_.end() || it->created < oldest->created)) oldest = it;
        }
        if (oldest != cookies_.end()) cookies_.erase(oldest);
    };
    auto sameDomain = [&domain](const Cookie& c) { return c.domain == domain; };
    // Past the per-domain cap, expired cookies are dropped first, then the oldest of that domain
    // go; a new cookie whose created time is older than all others is itself the one evicted.
    if (static_cast<size_t>(std::count_if(cookies_.begin(), cookies_.end(), sameDomain)) > kMaxPerDomain) {
        dropExpiredLocked(now);
        while (static_cast<size_t>(std::count_if(cookies_.begin(), cookies_.end(), sameDomain)) > kMaxPerDomain)
            evictOldest(sameDomain);
    }
    while (cookies_.size() > kMaxTotal) evictOldest([](const Cookie&) { return true; });
}

// A URL that does not parse gives no cookies; matching runs under the lock on copies, and sorting
// happens after it is released.
std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view urlText, std::string_view withheldHost) const {
    auto url = Url::parse(urlText);
    if (!url) return {};
    const double now = base::Clock::shared().wallNow();
    std::vector<Cookie> out;
    {
        std::lock_guard lock(mutex_);
        dropExpiredLocked(now);
        for (const auto& c : cookies_) {
            if (c.matches(*url, now) && (withheldHost.empty() || !c.reachesHost(withheldHost))) out.push_back(c);
        }
    }
    // stable_sort keeps stored order for cookies equal in both path length and creation time.
    std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    return out;
}

std::string CookieJar::cookieHeaderForUrl(std::string_view url, std::string_view withheldHost) const {
    std::string header;
    for (const auto& c : cookiesForUrl(url, withheldHost)) {
        // Stored names and values hold no ';' or control bytes and names hold no '=', so no stored
        // cookie can split this header.
        if (!header.empty()) header += "; ";
        header += c.name;
        header += '=';
        header += c.value;
    }
    return header;
}

void CookieJar::setCookie(Cookie cookie) {
    // The clock is read before the lock, so waiting for the mutex does not change which cookies
    // count as expired.
    const double now = base::Clock::shared().wallNow();
    std::lock_guard lock(mutex_);
    storeLocked(std::move(cookie), now);
}

size_t CookieJar::setCookies(const std::vector<Cookie>& cookies, std::string_view urlText) {
    auto url = Url::parse(urlText);
    if (!url) return 0;
    const double now = base::Clock::shared().wallNow();
    size_t stored = 0;
    std::lock_guard lock(mutex_);
    for (const auto& c : cookies) {
        std::string domain = lower(c.domain);
        // The cookie's own hostOnly flag decides: a host-only cookie needs its lower-cased domain
        // to equal the URL's host exactly.
        bool allowed = c.hostOnly ? domain == url->host : domainMatches(url->host, domain);
        if (!allowed) continue;
        storeLocked(c, now);
        ++stored;
    }
    return stored;
}

size_t CookieJar::storeSetCookieHeaders(const std::vector<std::string>& lines, std::string_view urlText,
                                        std::string_view withheldHost) {
    auto url = Url::parse(urlText);
    if (!url) return 0;
    const double now = base::Clock::shared().wallNow();
    size_t stored = 0;
    std::lock_guard lock(mutex_);
    for (const auto& line : lines) {
        if (auto c = Cookie::parseSetCookie(line, *url, now)) {
            // A cookie that would reach the withheld host is skipped whatever domain it names, so
            // it cannot replace that host's cookies.
            if (!withheldHost.empty() && c->reachesHost(withheldHost)) continue;
            storeLocked(std::move(*c), now);
            ++stored;
        }
    }
    return stored;
}

void CookieJar::deleteCookie(const Cookie& cookie) {
    // Only the domain is lower-cased; name and path must match byte for byte, and hostOnly is
    // ignored.
    std::string domain = lower(cookie.domain);
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == domain && c.path == cookie.path;
    });
}

size_t CookieJar::deleteCookiesForHost(std::string_view hostOrUrl) {
    std::string host;
    // Text containing "://" is read as a URL and its host used; anything else is a bare host and
    // is lower-cased.
    if (hostOrUrl.find("://") != std::string_view::npos) {
        auto url = Url::parse(hostOrUrl);
        if (!url) return 0;
        host = url->host;
    } else {
        host = lower(hostOrUrl);
    }
    std::lock_guard lock(mutex_);
    // reachesHost catches host-only cookies for exactly this host and domain cookies for the host
    // or any parent of it; the count removed is returned.
    return std::erase_if(cookies_, [&](const Cookie& c) { return c.reachesHost(host); });
}

void CookieJar::removeAll() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

std::vector<Cookie> CookieJar::cookies() const {
    const double now = base::Clock::shared().wallNow();
    std::lock_guard lock(mutex_);
    // Expired cookies are removed from the jar itself, not only left out of the returned copy.
    dropExpiredLocked(now);
    return cookies_;
}

}  // namespace net
