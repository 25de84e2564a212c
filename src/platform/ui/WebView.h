#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/Response.h"
#include "platform/ui/View.h"

namespace ui {

class WebView;

// What a web view is asked to load.
struct WebRequest {
    std::string url;
    // The address of the page the navigation belongs to; the request's own address for a
    // top-level load (all loads here are top-level).
    std::string mainDocumentURL;
    double timeoutInterval = 60;

    WebRequest() = default;
    explicit WebRequest(std::string address) : url(std::move(address)) {}

    // Lower-case scheme of `url` ("" when it has none).
    std::string scheme() const;
    // Path of the main document's address, percent-decoded ("/" when it has none).
    std::string mainDocumentPath() const;
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
    enum class Kind {
        InvalidURL,        // unparseable address
        UnsupportedScheme, // anything but http and https
        HostNotAllowed,    // a host outside the app's allow-list
        Cancelled,         // stopped, replaced by another load, or refused on a redirect
        TooManyRedirects,
        Transfer,          // the transfer failed (see `transfer`)
    };
    Kind kind = Kind::Transfer;
    std::string url;
    std::optional<net::NetError> transfer;
    std::string message;
};

// Optional answers of a web view's delegate (empty defaults allow every navigation).
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation: the first load, every redirect, and every navigation the
    // page starts. false cancels it (the current page stays).
    virtual bool shouldStartLoadWithRequest(WebView& webView, const WebRequest& request,
                                            WebViewNavigationType navigationType) {
        return true;
    }
    // Once per navigation that was allowed and started.
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const WebError& error) {}
};

// A web view without a page renderer: it asks the delegate about each navigation, fetches the
// page over http/https with the shared HTTP client (cookies from the shared jar, redirects
// followed here so each one is asked about too), and reports start, finish or failure on the
// main loop, never inside the call that started the load. Any reply, whatever its status,
// finishes the load, as a browser shows an error page. It runs no scripts and draws nothing
// but its background colour: pages are not rendered on this platform.
//
// Every event comes in a later turn: start, then exactly one of finish or fail. Addresses
// other than http/https, and hosts outside the app's allow-list, fail without a start.
class WebView : public View {
public:
    static constexpr int kMaxRedirects = 10;

    explicit WebView(const gfx::Rect& frame = {});
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(WebRequest request);
    void loadRequest(std::string_view url) { loadRequest(WebRequest(std::string(url))); }
    // Loads the current request again.
    void reload();
    // Stops the running load; it fails with Cancelled.
    void stopLoading();
    bool isLoading() const { return loading_; }
    // The request being loaded or last loaded (after redirects: the address that answered).
    const WebRequest& request() const { return request_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    // The hosts pages may come from, for the whole app (lower case compared); empty allows
    // every host.
    static void setAllowedHosts(std::vector<std::string> hosts);
    static const std::vector<std::string>& allowedHosts();

    // ---- test probe
    // The reply of the last finished load (status, body), or nothing.
    const std::optional<net::Response>& lastResponse() const { return response_; }
    const std::optional<WebError>& lastError() const { return error_; }
    // A navigation the page itself starts (a link tapped in it): asks the delegate and, when
    // allowed, loads it.
    void startPageNavigation(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);

    const char* typeName() const override { return "WebView"; }

private:
    void navigate(WebRequest request, WebViewNavigationType type);
    // Checks the address and fetches it; `hops` counts redirects so far.
    void fetch(uint64_t generation, int hops);
    void received(uint64_t generation, int hops, net::Response response);
    void fail(uint64_t generation, WebError error);
    void finish(uint64_t generation, net::Response response);
    bool current(uint64_t generation) const { return generation == generation_ && loading_; }
    void cancelTransfer();

    std::weak_ptr<WebViewDelegate> delegate_;
    WebRequest request_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    uint64_t generation_ = 0;
    net::TransferHandle transfer_;
    std::optional<net::Response> response_;
    std::optional<WebError> error_;
};

}  // namespace ui
