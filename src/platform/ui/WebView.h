#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/NetError.h"
#include "platform/net/Response.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

class HtmlDocument;
class ScrollView;
class WebView;
class WebPageView;
class WebScrollView;
namespace webview_detail {
struct DrawnTiles;
struct ShownArea;
struct TileCell;
}  // namespace webview_detail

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
        UnreadablePage,    // over the page limits (size, nesting, elements), not a page, or unparseable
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

// A web view: it asks the delegate about each navigation, fetches the page over http/https
// with the shared HTTP client (redirects followed here so each one is asked about too), and
// reports start, finish or failure on the main loop, never inside the call that started the
// load. Any reply, whatever its status, finishes the load, as a browser shows an error page.
// Cookies come from the shared jar, but only the service's own origin (scheme, host and port)
// gets the cookies that reach the service's host (its session): cookies know no ports, so a
// page of any other origin gets none of them and cannot set them.
//
// The page is parsed, first laid out and its first screen drawn on a worker (the load
// finishes when it is back), and scrolls in `scrollView()`; its pictures and CSS backgrounds
// come through net::ImageLoader from the page's own origin or an allowed one (others stay
// empty). Every later layout (a new width, pictures arrived) runs on a worker too, and so does
// every drawing of the page: tiles of what shows and of a screen ahead of the scroll. One
// worker holds the page at a time, and the main thread leaves it alone meanwhile (a tap or a
// picture waits for it): frames only show the tiles kept, of all web views within one
// allowance. Pictures arriving cost a relayout at most every kRelayoutInterval seconds, and
// one when the last has come. A page left (the web view gone, another page shown, the load
// stopped) stops the work under way at its next step and is let go on a worker. No scripts
// run. A tap on a link asks the delegate (LinkClicked) and then loads it; a "#name" link to
// the same page scrolls there instead. A reply over the page limits, or one that is no page
// at all, fails with UnreadablePage and the page shown before stays.
//
// Every event comes in a later turn: start, then exactly one of finish or fail. Addresses
// other than http/https, and origins outside the allow-list (see allowedHosts), fail without
// a start.
class WebView : public View {
public:
    static constexpr int kMaxRedirects = 10;
    // Pictures fetched at once, at most; fewer while those already on their way may hold more
    // than the page's picture memory (see startPictures).
    static constexpr size_t kMaxPicturesInFlight = 16;
    // Pictures arriving lay the page out again at most this often (seconds; the last one at once).
    static constexpr double kRelayoutInterval = 0.5;
    // A page left keeps its memory with the allocator for the next page while a web view
    // lives, and this long after the last has gone (seconds on the app's clock); then it goes
    // back to the system.
    static constexpr double kPageMemoryGrace = 0.5;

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

    // A page wider than the view is scaled down to the view's width.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);

    // The page scrolls in this view (content size = the laid-out page).
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    // Where pages may come from, for the whole app, compared as origins (scheme, host, port;
    // lower case): by default the service's origin (serviceBaseAddress, given as
    // "http://host:port") and the settings' `webAllowedHosts`, each an origin
    // ("https://host:8443"), a host and port ("host:8080", http or https) or a bare host (on
    // the scheme's default port, 80 or 443). Setting a list replaces them all (tests); the test
    // reset goes back to the settings.
    static void setAllowedHosts(std::vector<std::string> hosts);
    static std::vector<std::string> allowedHosts();

    // Limits for the pages this view shows (outside input). Tests may set others; the test
    // reset goes back to the defaults.
    static const HtmlLimits& pageLimits();
    static void setPageLimits(std::optional<HtmlLimits> limits);

    void layoutSubviews() override;

    // ---- test probe
    // The reply of the last finished load (status, body), or nothing.
    const std::optional<net::Response>& lastResponse() const { return response_; }
    const std::optional<WebError>& lastError() const { return error_; }
    // A navigation the page itself starts (a link tapped in it): asks the delegate and, when
    // allowed, loads it.
    void startPageNavigation(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    // The page shown: its laid-out size in points (scaled when it was fitted), its <title>;
    // zero / "" while none is shown.
    gfx::Size pageSize() const;
    std::string pageTitle() const;
    bool hasPage() const { return document_ != nullptr; }
    // The resolved address of the link at `point` (the web view's own coordinates), or "".
    std::string linkAtPoint(const gfx::Point& point) const;
    // Memory of the pictures the page shown keeps, bytes.
    size_t pagePictureBytes() const { return document_ ? document_->pictureBytes() : 0; }
    // The copy the page shown keeps of the picture at `url` (null when none is kept, and while
    // a worker holds the page).
    gfx::Image pagePicture(const std::string& url) const {
        return document_ && !isPageBusy() ? document_->keptPicture(url) : gfx::Image();
    }
    // Pictures of the page still to come: waiting, being fetched, or being scaled to be kept.
    size_t pendingPictureCount() const { return pictureQueue_.size() + pictureLoads_.size() + picturesScaling_; }
    // Work waiting for the page while a worker holds it (pictures to take in, taps).
    size_t tasksWaitingForPage() const { return whenFree_.size(); }
    // Pictures fetched or scaled at once: each may hold its decode until its copy is kept.
    size_t picturesInFlight() const { return pictureLoads_.size() + picturesScaling_; }
    // Layouts of the pages shown after their first (each on a worker).
    size_t relayoutCount() const { return relayouts_; }
    // Whether a layout of the page shown runs on a worker now; whether any work on it does (a
    // layout or a drawing of tiles).
    bool isLayingOutPage() const { return pageOut_ != nullptr && pageOutLayout_ && pageOut_ == document_.get(); }
    bool isPageBusy() const { return pageOut_ != nullptr && pageOut_ == document_.get(); }
    // Drawing of the page (on workers): times the page was drawn (once for each tile), tiles
    // shown from what was kept, and what the last job's drawings did (text, elements walked).
    size_t pageDrawCount() const;
    size_t pageTilesReused() const;
    HtmlDrawWork lastPageDrawWork() const { return lastDrawWork_; }
    // Memory of the tiles all web views alive keep, bytes.
    static size_t tileBytes();
    // Memory the last page freed left with the allocator for the next page, bytes.
    static size_t pageMemoryKept();

    const char* typeName() const override { return "WebView"; }

private:
    friend class WebPageView;
    friend class WebScrollView;
    void navigate(WebRequest request, WebViewNavigationType type);
    // Checks the address and fetches it; `hops` counts redirects so far.
    void fetch(uint64_t generation, int hops);
    void received(uint64_t generation, int hops, net::Response response);
    void fail(uint64_t generation, WebError error);
    void finish(uint64_t generation, net::Response response);
    bool current(uint64_t generation) const { return generation == generation_ && loading_; }
    void cancelTransfer();
    // The page parsed (and laid out `laidOutWidth` wide) on a worker: shown, and the load
    // finishes; or nothing, and it fails with `why`.
    void pageParsed(uint64_t generation, std::shared_ptr<HtmlDocument> page, const std::string& why,
                    double laidOutWidth, webview_detail::DrawnTiles drawn, net::Response response);
    // Stops the page shown (its work ends at the next step) and lets it go.
    void letPageGo();
    void showPageOfSize(const gfx::Size& page);
    // Asks for a layout of the page (pictures arrived); scheduleRelayout starts it when due.
    void relayoutForPictures();
    void scheduleRelayout();
    void layoutLanded(uint64_t job, double width, const gfx::Size& size, webview_detail::DrawnTiles drawn);
    // Asks a worker for the tiles the scroll view shows and lacks, else for those of the first
    // part ahead of it that lacks any (a screen below, above, then half a screen either side;
    // none while pictures are on their way), within the tiles' allowance; nothing while the
    // page is out with a worker.
    void wantTiles();
    void startTiles(std::vector<webview_detail::TileCell> cells);
    void tilesLanded(uint64_t job, uint64_t shownLayout, webview_detail::DrawnTiles drawn);
    // Hands the page shown to a worker for one job; answers the job's number.
    uint64_t sendPageOut(bool forLayout);
    // The page is back from its worker: what waited for it runs, then the next job starts.
    void pageBack();
    // What the scroll view shows now, for a layout's first tiles.
    webview_detail::ShownArea shownArea(bool fromTop) const;
    // Runs `task` on the page shown now, or once the work running on a worker is back.
    void whenPageFree(std::function<void()> task);
    void requestPictures();
    void startPictures();
    void pictureArrived(const std::shared_ptr<HtmlDocument>& document, const std::string& url, const gfx::Image& image);
    void keepPicture(const std::shared_ptr<HtmlDocument>& document, const std::string& url, const gfx::Image& image);
    void pictureLetGo(size_t bytes);
    void cancelPictures();
    void pageTapped(const gfx::Point& pointInPage);
    void linkTapped(const gfx::Point& inPage);

    std::weak_ptr<WebViewDelegate> delegate_;
    WebRequest request_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    uint64_t generation_ = 0;
    net::TransferHandle transfer_;
    std::optional<net::Response> response_;
    std::optional<WebError> error_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<WebPageView> pageView_;
    std::shared_ptr<HtmlDocument> document_;
    // Stops the parse of the load under way, and the work on the page shown.
    std::shared_ptr<HtmlStop> parseStop_;
    std::shared_ptr<HtmlStop> pageStop_;
    std::string pageURL_;  // the address the page shown came from
    double laidOutWidth_ = -1;
    gfx::Size laidOutSize_;
    double pageScale_ = 1;
    // The page a worker holds now (the main thread leaves it alone until it is back), for a
    // layout or for tiles, and its job's number; the work waiting for it; while held, no job
    // starts (what waited runs first); whether pictures changed since the last layout began.
    const HtmlDocument* pageOut_ = nullptr;
    bool pageOutLayout_ = false;
    uint64_t pageJob_ = 0;
    int jobsHeld_ = 0;
    // Each layout shown (or page scale) has its number: tiles of another are not taken.
    uint64_t shownLayout_ = 0;
    HtmlDrawWork lastDrawWork_;
    std::vector<std::function<void()>> whenFree_;
    bool picturesChanged_ = false;
    double lastRelayoutAt_ = -1e18;
    std::shared_ptr<base::Timer> relayoutTimer_;
    size_t relayouts_ = 0;
    std::deque<std::string> pictureQueue_;
    std::vector<std::pair<std::string, net::ImageLoadToken>> pictureLoads_;
    size_t picturesScaling_ = 0;
    // Bytes of the decodes arrived and not yet let go (their copies not yet kept), and the
    // largest decode the page has had: what each picture on its way is expected to hold.
    size_t heldPictureBytes_ = 0;
    size_t largestPictureBytes_ = 0;
};

}  // namespace ui
