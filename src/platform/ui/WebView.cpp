#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Url.h"

namespace ui {
namespace webview_detail {

std::vector<std::string>& allowedHostList() {
    static std::vector<std::string> hosts;
    return hosts;
}

void ensureResetHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] { allowedHostList().clear(); });
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The scheme of an address ("http"), or "" when it does not start with one.
std::string schemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower(url.substr(0, colon));
}

struct WebUrlParts {
    std::string origin;  // "scheme://authority", or "scheme:" without an authority
    std::string path;    // still escaped
};

WebUrlParts splitUrl(std::string_view url) {
    WebUrlParts parts;
    const std::string scheme = schemeOf(url);
    std::string_view rest = url;
    if (!scheme.empty()) {
        rest.remove_prefix(scheme.size() + 1);
        parts.origin = std::string(url.substr(0, scheme.size() + 1));
        if (rest.starts_with("//")) {
            const size_t end = rest.find_first_of("/?#", 2);
            const size_t len = end == std::string_view::npos ? rest.size() : end;
            parts.origin += std::string(rest.substr(0, len));
            rest.remove_prefix(len);
        }
    }
    const size_t end = rest.find_first_of("?#");
    parts.path = std::string(rest.substr(0, end));
    return parts;
}

// A redirect's Location against the address that sent it.
std::string resolveLocation(const std::string& base, const std::string& location) {
    if (!schemeOf(location).empty()) return location;
    const std::string scheme = schemeOf(base);
    if (location.starts_with("//")) return scheme + ":" + location;
    const WebUrlParts parts = splitUrl(base);
    if (location.starts_with("/")) return parts.origin + location;
    const size_t slash = parts.path.rfind('/');
    const std::string dir = slash == std::string::npos ? "/" : parts.path.substr(0, slash + 1);
    return parts.origin + dir + location;
}

// Why an address may not be loaded, or nothing when it may.
std::optional<WebError> checkAddress(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        const auto kind = scheme.empty() ? WebError::Kind::InvalidURL : WebError::Kind::UnsupportedScheme;
        return WebError{kind, url, std::nullopt, "only http and https pages load here"};
    }
    net::NetError why;
    const auto parsed = net::Url::parse(net::escapeUrl(url), &why);
    if (!parsed) return WebError{WebError::Kind::InvalidURL, url, why, "the address cannot be read"};
    const auto& hosts = allowedHostList();
    if (!hosts.empty() && std::find(hosts.begin(), hosts.end(), parsed->host) == hosts.end()) {
        return WebError{WebError::Kind::HostNotAllowed, url, std::nullopt, "pages from this host are not shown"};
    }
    return std::nullopt;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace webview_detail

namespace wvd = webview_detail;

std::string WebRequest::scheme() const { return wvd::schemeOf(url); }

std::string WebRequest::mainDocumentPath() const {
    const std::string path = wvd::splitUrl(mainDocumentURL.empty() ? url : mainDocumentURL).path;
    return path.empty() ? "/" : net::percentDecode(path);
}

WebView::WebView(const gfx::Rect& frame) : View(frame) { setBackgroundColor(gfx::Color::white()); }

WebView::~WebView() { cancelTransfer(); }

void WebView::setAllowedHosts(std::vector<std::string> hosts) {
    wvd::ensureResetHook();
    for (auto& host : hosts) host = wvd::lower(host);
    wvd::allowedHostList() = std::move(hosts);
}

const std::vector<std::string>& WebView::allowedHosts() { return wvd::allowedHostList(); }

void WebView::cancelTransfer() {
    auto transfer = std::exchange(transfer_, net::TransferHandle());
    transfer.cancel();
}

void WebView::loadRequest(WebRequest request) { navigate(std::move(request), WebViewNavigationType::Other); }

void WebView::reload() {
    if (!request_.url.empty()) navigate(request_, WebViewNavigationType::Reload);
}

void WebView::startPageNavigation(const std::string& url, WebViewNavigationType type) {
    WebRequest request(url);
    request.mainDocumentURL = url;
    navigate(std::move(request), type);
}

void WebView::stopLoading() {
    if (!loading_) return;
    cancelTransfer();
    ++generation_;
    fail(generation_, WebError{WebError::Kind::Cancelled, request_.url, std::nullopt, "the load was stopped"});
}

void WebView::navigate(WebRequest request, WebViewNavigationType type) {
    if (request.mainDocumentURL.empty()) request.mainDocumentURL = request.url;
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock()) {
        if (!d->shouldStartLoadWithRequest(*this, request, type)) return;
    }
    stopLoading();
    const uint64_t generation = ++generation_;
    request_ = std::move(request);
    response_.reset();
    error_.reset();
    loading_ = true;

    if (auto refused = wvd::checkAddress(request_.url)) {
        fail(generation, std::move(*refused));
        return;
    }
    base::RunLoop::main().post([weak = weak_from_this()] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (!strong) return;
        if (auto d = strong->delegate_.lock()) d->webViewDidStartLoad(*strong);
    });
    fetch(generation, 0);
}

void WebView::fetch(uint64_t generation, int hops) {
    net::Request request;
    request.method = net::Method::Get;
    request.url = net::escapeUrl(request_.url);
    request.followRedirects = false;
    if (request_.timeoutInterval > 0) request.timeout = request_.timeoutInterval;
    request.setHeader("Accept", "text/html,application/xhtml+xml,*/*;q=0.8");
    std::weak_ptr<View> weak = weak_from_this();
    transfer_ = net::HttpClient::shared().send(std::move(request), [weak, generation, hops](net::Response response) {
        if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) {
            strong->received(generation, hops, std::move(response));
        }
    });
}

void WebView::received(uint64_t generation, int hops, net::Response response) {
    if (!current(generation)) return;
    transfer_ = net::TransferHandle();
    if (response.error) {
        fail(generation, WebError{WebError::Kind::Transfer, request_.url, response.error, response.error->message});
        return;
    }
    const auto location = response.header("Location");
    if (!wvd::isRedirect(response.status) || !location || location->empty()) {
        finish(generation, std::move(response));
        return;
    }
    if (hops + 1 > kMaxRedirects) {
        fail(generation, WebError{WebError::Kind::TooManyRedirects, request_.url, std::nullopt, "too many redirects"});
        return;
    }
    WebRequest next(wvd::resolveLocation(response.url.empty() ? request_.url : response.url, *location));
    next.mainDocumentURL = next.url;
    next.timeoutInterval = request_.timeoutInterval;
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock()) {
        if (!d->shouldStartLoadWithRequest(*this, next, WebViewNavigationType::Other)) {
            fail(generation, WebError{WebError::Kind::Cancelled, next.url, std::nullopt, "the redirect was refused"});
            return;
        }
        if (!current(generation)) return;  // the delegate started another load
    }
    if (auto refused = wvd::checkAddress(next.url)) {
        fail(generation, std::move(*refused));
        return;
    }
    request_ = std::move(next);
    fetch(generation, hops + 1);
}

// The outcome is decided now (isLoading turns false at once); the delegate hears of it in a
// later turn, so it never runs inside the call that started or stopped the load.
void WebView::fail(uint64_t generation, WebError error) {
    if (generation != generation_) return;
    loading_ = false;
    error_ = error;
    base::RunLoop::main().post([weak = weak_from_this(), error = std::move(error)] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (!strong) return;
        if (auto d = strong->delegate_.lock()) d->didFailLoadWithError(*strong, error);
    });
}

void WebView::finish(uint64_t generation, net::Response response) {
    if (generation != generation_) return;
    loading_ = false;
    response_ = std::move(response);
    base::RunLoop::main().post([weak = weak_from_this()] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (!strong) return;
        if (auto d = strong->delegate_.lock()) d->webViewDidFinishLoad(*strong);
    });
}

}  // namespace ui
