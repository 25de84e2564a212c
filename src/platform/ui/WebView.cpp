#include "platform/ui/WebView.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime answers this (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/CookieJar.h"
#include "platform/net/Url.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebTileCache.h"

namespace ui {
namespace webview_detail {

// Set by tests; otherwise the list comes from the settings at each check.
std::optional<std::vector<std::string>>& allowedHostOverride() {
    static std::optional<std::vector<std::string>> hosts;
    return hosts;
}

// Set by tests; otherwise the defaults.
std::optional<HtmlLimits>& pageLimitsOverride() {
    static std::optional<HtmlLimits> limits;
    return limits;
}

void ensureResetHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] {
        allowedHostOverride().reset();
        pageLimitsOverride().reset();
    });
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

// One entry of the allow-list: an origin ("https://host:8443"), a host and port
// ("host:8080", http or https), or a bare host (on its scheme's default port, 80 or 443).
struct WebOriginRule {
    std::string scheme;  // "" for either
    std::string host;
    int port = 0;        // 0: the scheme's default
};

std::optional<WebOriginRule> parseOriginRule(std::string_view entry) {
    WebOriginRule rule;
    std::string text = lower(entry);
    std::string_view rest = text;
    if (const size_t sep = rest.find("://"); sep != std::string_view::npos) {
        rule.scheme = std::string(rest.substr(0, sep));
        if (rule.scheme != "http" && rule.scheme != "https") return std::nullopt;
        rest.remove_prefix(sep + 3);
        rest = rest.substr(0, rest.find('/'));
    }
    size_t hostEnd = rest.starts_with('[') ? rest.find(']') : rest.find(':');
    if (rest.starts_with('[')) hostEnd = hostEnd == std::string_view::npos ? hostEnd : hostEnd + 1;
    rule.host = std::string(rest.substr(0, hostEnd));
    if (rule.host.empty() || rule.host == "[]") return std::nullopt;
    if (hostEnd != std::string_view::npos && hostEnd < rest.size()) {
        const std::string_view port = rest.substr(hostEnd);
        if (port.size() < 2 || port.size() > 6 || port[0] != ':') return std::nullopt;
        for (char c : port.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        }
        rule.port = std::stoi(std::string(port.substr(1)));
        if (rule.port < 1 || rule.port > 65535) return std::nullopt;
    }
    return rule;
}

bool ruleAllows(const WebOriginRule& rule, const net::Url& url) {
    if (!rule.scheme.empty() && rule.scheme != url.scheme) return false;
    if (rule.host != url.host) return false;
    return url.port == (rule.port ? rule.port : url.isSecure() ? 443 : 80);
}

// The service's own origin: the only one web pages reach with the service's cookies.
std::optional<net::Url> serviceOrigin() { return net::Url::parse(base::Settings::shared().serviceBaseAddress()); }

bool originAllowed(const net::Url& url) {
    for (const auto& entry : WebView::allowedHosts()) {
        if (auto rule = parseOriginRule(entry); rule && ruleAllows(*rule, url)) return true;
    }
    return false;
}

// The host whose cookies a request to `url` must not carry (nor set): the service's, unless
// `url` is the service's own origin. Empty when nothing is withheld.
std::string withheldHostFor(const std::string& url) {
    const auto target = net::Url::parse(net::escapeUrl(url));
    const auto service = serviceOrigin();
    if (!target || !service || target->sameOrigin(*service)) return {};
    return service->host;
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
    if (!originAllowed(*parsed)) {
        return WebError{WebError::Kind::HostNotAllowed, url, std::nullopt, "pages from this host are not shown"};
    }
    return std::nullopt;
}

// Page text of a reply: HTML as it came, plain text shown as it is; anything else is no page.
std::optional<std::string> pageTextOf(const net::Response& response) {
    std::string type = lower(response.header("Content-Type").value_or(""));
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (type == "text/plain") {
        std::string out = "<pre>";
        for (char c : response.body) {
            if (c == '<') out += "&lt;";
            else if (c == '&') out += "&amp;";
            else out += c;
        }
        return out + "</pre>";
    }
    if (type.empty() || type.starts_with("text/") || type == "application/xhtml+xml") return response.body;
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

namespace webview_detail {

// A page left keeps at most this much of its memory with the allocator for the next page (a
// long page of articles and its pictures held 74–100 MB; one styled to its budgets, 146 MB).
constexpr size_t kPageMemoryKept = size_t{128} << 20;

// Bytes the allocator has handed out and not had back (in the address sanitizer's builds, its
// allocator's: the system allocator's figures stay still there).
size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What a page left keeps with the allocator for the next page, only while a web view lives
// and for kPageMemoryGrace seconds on the app's clock after the last has gone (a page left for
// the next one opened keeps it): then it goes back to the system, on a worker, so an app that
// showed pages comes back to what it held before them. Web views come and go on the main
// thread; pages are freed on workers, which run on through the process's exit.
class PageMemory {
public:
    static PageMemory& shared() {
        static PageMemory* memory = [] {
            auto* made = new PageMemory;
            base::addResetHook([made] { made->reset(); });
            return made;
        }();
        return *memory;
    }

    // Main thread.
    void viewCame() {
        ++views_;
        if (release_) std::exchange(release_, nullptr)->invalidate();
        keeping_ = true;
    }
    void viewWent() {
        if (views_ > 0) --views_;
        if (views_ > 0) return;
        if (release_) release_->invalidate();
        release_ = base::RunLoop::main().after(WebView::kPageMemoryGrace, [] { shared().releaseSoon(); });
    }

    // Frees a page on this thread (a worker) when this is its last holder, and gives memory
    // back to the system: a page is parsed on whichever worker is free, and the memory
    // allocator keeps what a thread freed for that thread (six pages of 150 MB opened in turn
    // held 800 MB). What earlier pages left and later work did not take goes back first; the
    // page's own memory is kept for the next page while pages are kept (fresh memory costs
    // the system a clearing of each 4 KB page at its first touch, and the next page's parse,
    // pictures and layouts would take it all again), unless it held more than kPageMemoryKept.
    void freePage(std::shared_ptr<HtmlDocument>& page) {
        if (!page) return;
        if (page.use_count() > 1) {
            page.reset();
            return;
        }
        malloc_trim(0);
        kept_ = 0;
        const size_t before = heapBytesInUse();
        page.reset();
        const size_t after = heapBytesInUse();
        const size_t freed = before > after ? before - after : 0;
        if (!keeping_ || freed > kPageMemoryKept) {
            malloc_trim(0);
            return;
        }
        kept_ = freed;
        // The release may have run since keeping_ was read: what it did not see goes too.
        if (!keeping_) trim();
    }

    size_t keptBytes() const { return kept_; }

    // Back to the start (tests): nothing kept unless a web view lives.
    void reset() {
        if (release_) std::exchange(release_, nullptr)->invalidate();
        if (views_ == 0) {
            keeping_ = false;
            trim();
        }
    }

private:
    // Main thread, once the last web view has been gone kPageMemoryGrace seconds.
    void releaseSoon() {
        release_.reset();
        if (views_ > 0) return;
        keeping_ = false;
        base::DispatchQueue::global()->async([] {
            PageMemory& memory = shared();
            if (!memory.keeping_) memory.trim();
        });
    }
    void trim() {
        kept_ = 0;
        malloc_trim(0);
    }

    int views_ = 0;                          // main thread
    std::shared_ptr<base::Timer> release_;   // main thread
    std::atomic<bool> keeping_{false};
    std::atomic<size_t> kept_{0};
};

void freePageHere(std::shared_ptr<HtmlDocument>& page) { PageMemory::shared().freePage(page); }

// A page let go off the main thread: a large one takes a while to free. Only the last holder
// hands it over.
void letPageGo(std::shared_ptr<HtmlDocument> page) {
    if (!page || page.use_count() > 1) return;
    base::DispatchQueue::global()->async([page = std::move(page)]() mutable { freePageHere(page); });
}

}  // namespace webview_detail

// The web view's scroll view: a scroll asks for the tiles ahead of it.
class WebScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    WebView* owner = nullptr;  // cleared when the web view goes

protected:
    void didScroll() override {
        if (owner) owner->wantTiles();
    }
};

WebView::WebView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::white());
    auto scroll = std::make_shared<WebScrollView>(bounds());
    scroll->owner = this;
    scrollView_ = scroll;
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setBackgroundColor(gfx::Color::clear());
    scrollView_->setAlwaysBounceVertical(true);
    addSubview(scrollView_);
    pageView_ = std::make_shared<WebPageView>(gfx::Rect(0, 0, bounds().width(), 0));
    pageView_->setBackgroundColor(gfx::Color::clear());
    pageView_->setOpaque(false);
    scrollView_->addSubview(pageView_);
    pageView_->owner = this;
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([page = std::weak_ptr<WebPageView>(pageView_)](GestureRecognizer& recognizer) {
        auto view = page.lock();
        if (!view || !view->owner || recognizer.state() != GestureRecognized) return;
        view->owner->pageTapped(recognizer.locationInView(view.get()));
    });
    pageView_->addGestureRecognizer(tap);
    wvd::PageMemory::shared().viewCame();
}

WebView::~WebView() {
    pageView_->owner = nullptr;
    static_cast<WebScrollView&>(*scrollView_).owner = nullptr;
    cancelTransfer();
    cancelPictures();
    if (parseStop_) parseStop_->stop();
    wvd::PageMemory::shared().viewWent();
    letPageGo();
}

void WebView::setAllowedHosts(std::vector<std::string> hosts) {
    wvd::ensureResetHook();
    for (auto& host : hosts) host = wvd::lower(host);
    wvd::allowedHostOverride() = std::move(hosts);
}

std::vector<std::string> WebView::allowedHosts() {
    if (const auto& hosts = wvd::allowedHostOverride()) return *hosts;
    const auto& settings = base::Settings::shared();
    std::vector<std::string> hosts;
    if (auto service = wvd::serviceOrigin()) {
        hosts.push_back(service->scheme + "://" + service->host + ":" + std::to_string(service->port));
    }
    for (const auto& host : settings.webAllowedHosts()) hosts.push_back(wvd::lower(host));
    return hosts;
}

const HtmlLimits& WebView::pageLimits() {
    static const HtmlLimits limits;
    const auto& override = wvd::pageLimitsOverride();
    return override ? *override : limits;
}

void WebView::setPageLimits(std::optional<HtmlLimits> limits) {
    wvd::ensureResetHook();
    wvd::pageLimitsOverride() = std::move(limits);
}

void WebView::setScalesPageToFit(bool scales) {
    if (scalesPageToFit_ == scales) return;
    scalesPageToFit_ = scales;
    if (document_ && laidOutWidth_ > 0) {
        showPageOfSize(laidOutSize_);
        wantTiles();
    }
}

gfx::Size WebView::pageSize() const { return document_ ? pageView_->frame().size : gfx::Size(); }

std::string WebView::pageTitle() const { return document_ ? document_->title() : std::string(); }

std::string WebView::linkAtPoint(const gfx::Point& point) const {
    if (!document_ || pageScale_ <= 0 || isPageBusy()) return {};
    const gfx::Point inPage = convertPointToView(point, pageView_.get());
    return document_->linkAt(gfx::Point{inPage.x / pageScale_, inPage.y / pageScale_});
}

size_t WebView::pageDrawCount() const { return pageView_->pageDraws; }

size_t WebView::pageTilesReused() const { return pageView_->tilesReused; }

size_t WebView::tileBytes() { return WebPageView::heldBytes(); }

size_t WebView::pageMemoryKept() { return wvd::PageMemory::shared().keptBytes(); }

void WebView::layoutSubviews() {
    View::layoutSubviews();
    scheduleRelayout();
    wantTiles();
}

void WebView::showPageOfSize(const gfx::Size& page) {
    const double width = laidOutWidth_;
    laidOutSize_ = page;
    pageScale_ = scalesPageToFit_ && page.width > width ? width / page.width : 1.0;
    const gfx::Size shown{page.width * pageScale_, page.height * pageScale_};
    ++shownLayout_;
    ++jobsHeld_;  // the offset the new size moves asks for no tiles before the layout's own
    pageView_->scale = pageScale_;
    pageView_->dropTiles();
    pageView_->setFrame(gfx::Rect(0, 0, shown.width, shown.height));
    pageView_->grid = wvd::TileGrid::of(pageView_->bounds(), pageView_->density());
    pageView_->setNeedsDisplay();
    scrollView_->setContentSize(shown);
    --jobsHeld_;
}

void WebView::relayoutForPictures() {
    picturesChanged_ = true;
    scheduleRelayout();
}

uint64_t WebView::sendPageOut(bool forLayout) {
    pageOut_ = document_.get();
    pageOutLayout_ = forLayout;
    return ++pageJob_;
}

wvd::ShownArea WebView::shownArea(bool fromTop) const {
    wvd::ShownArea area;
    area.minimumOffset = scrollView_->minimumContentOffset();
    area.offset = fromTop ? area.minimumOffset : scrollView_->contentOffset();
    area.viewport = scrollView_->bounds().size;
    area.insets = scrollView_->contentInset();
    area.density = pageView_->density();
    area.scalesToFit = scalesPageToFit_;
    return area;
}

// One layout at a time, on a worker: at the view's width when it changed (at once), or for the
// pictures arrived since the last (at most every kRelayoutInterval, and at once when none is
// left to come). A request while the page is out is taken up when it is back. The layout's
// first tiles are drawn with it.
void WebView::scheduleRelayout() {
    const double width = bounds().width();
    if (!document_ || width <= 0 || pageOut_ || jobsHeld_ > 0) return;
    const bool newWidth = width != laidOutWidth_;
    if (!newWidth && !picturesChanged_) return;
    const double now = base::Clock::shared().now();
    const double due = lastRelayoutAt_ + kRelayoutInterval;
    if (!newWidth && pendingPictureCount() > 0 && now < due) {
        if (!relayoutTimer_) {
            relayoutTimer_ = base::RunLoop::main().after(due - now, [weak = weak_from_this()] {
                auto strong = std::static_pointer_cast<WebView>(weak.lock());
                if (!strong) return;
                strong->relayoutTimer_.reset();
                strong->scheduleRelayout();
            });
        }
        return;
    }
    if (relayoutTimer_) std::exchange(relayoutTimer_, nullptr)->invalidate();
    picturesChanged_ = false;
    lastRelayoutAt_ = now;
    ++relayouts_;
    const uint64_t job = sendPageOut(true);
    base::DispatchQueue::global()->async([weak = weak_from_this(), page = document_, stop = pageStop_, job, width,
                                          height = bounds().height(), shown = shownArea(false)]() mutable {
        const gfx::Size size = page->layout(width, height);
        wvd::DrawnTiles drawn = stop->stopped() ? wvd::DrawnTiles{} : wvd::drawFirstTiles(*page, size, width, shown);
        // A page left: it goes here, with the worker's last hold on it.
        if (stop->stopped()) return wvd::freePageHere(page);
        base::RunLoop::main().post([weak, page = std::move(page), job, width, size, drawn = std::move(drawn)]() mutable {
            if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) {
                strong->layoutLanded(job, width, size, std::move(drawn));
            }
            wvd::letPageGo(std::move(page));
        });
    });
}

void WebView::layoutLanded(uint64_t job, double width, const gfx::Size& size, wvd::DrawnTiles drawn) {
    if (job != pageJob_ || !pageOut_) return;  // the page was replaced meanwhile
    pageOut_ = nullptr;
    laidOutWidth_ = width;
    showPageOfSize(size);
    pageView_->pageDraws += drawn.draws;
    if (drawn.draws) lastDrawWork_ = drawn.work;
    if (drawn.pageScale == pageScale_ && drawn.grid == pageView_->grid) {
        pageView_->beginWish();
        pageView_->takeTiles(std::move(drawn.tiles));
    }
    pageBack();
}

void WebView::pageBack() {
    // What waited for the page runs before any new work takes it away again.
    ++jobsHeld_;
    for (auto& task : std::exchange(whenFree_, {})) task();
    --jobsHeld_;
    requestPictures();
    scheduleRelayout();
    wantTiles();
}

void WebView::whenPageFree(std::function<void()> task) {
    if (isPageBusy()) {
        whenFree_.push_back(std::move(task));
    } else {
        task();
    }
}

void WebView::wantTiles() {
    if (!document_ || pageOut_ || jobsHeld_ > 0 || laidOutWidth_ <= 0 || pageScale_ <= 0) return;
    const wvd::TileGrid& grid = pageView_->grid;
    const gfx::Rect bounds = grid.bounds;
    const gfx::Rect shown = scrollView_->bounds();
    const gfx::Rect visible = shown.intersection(bounds);
    if (bounds.isEmpty() || visible.isNull() || visible.isEmpty()) return;
    const double density = pageView_->density();
    const double w = shown.width(), h = shown.height();
    // What shows first, then a screen below and above, then half a screen either side.
    const gfx::Rect parts[] = {
        visible,
        gfx::Rect(visible.x(), visible.maxY(), visible.width(), h),
        gfx::Rect(visible.x(), visible.minY() - h, visible.width(), h),
        gfx::Rect(visible.minX() - w / 2, visible.y(), w / 2, visible.height()),
        gfx::Rect(visible.maxX(), visible.y(), w / 2, visible.height()),
    };
    const uint64_t wish = pageView_->beginWish();
    std::vector<wvd::TileCell> seen, next;
    size_t wanted = 0;
    // While pictures are on their way, what shows only: each layout they bring drops the tiles,
    // and a picture to take in waits for the page while a worker draws.
    const size_t partsWanted = pendingPictureCount() > 0 ? 1 : std::size(parts);
    for (size_t part = 0; part < partsWanted; ++part) {
        std::vector<wvd::TileCell> missing;
        bool full = false;
        for (const auto& cell : grid.cellsIn(parts[part])) {
            if (std::find(seen.begin(), seen.end(), cell) != seen.end()) continue;
            seen.push_back(cell);
            const size_t bytes = grid.bytesOf(cell, density);
            // Tiles ahead only while those wanted fit in the allowance; what shows always.
            if (part > 0 && wanted + bytes > WebPageView::kTileAllowance) {
                full = true;
                break;
            }
            wanted += bytes;
            if (auto* tile = pageView_->tileAt(cell, density)) {
                tile->lastUsed = wish;
            } else {
                missing.push_back(cell);
            }
        }
        if (next.empty()) next = std::move(missing);
        if (full) break;
    }
    if (!next.empty()) startTiles(std::move(next));
}

void WebView::startTiles(std::vector<wvd::TileCell> cells) {
    const uint64_t job = sendPageOut(false);
    base::DispatchQueue::global()->async([weak = weak_from_this(), page = document_, stop = pageStop_, job,
                                          shown = shownLayout_, cells = std::move(cells), grid = pageView_->grid,
                                          scale = pageScale_, density = pageView_->density()]() mutable {
        wvd::DrawnTiles drawn;
        if (!stop->stopped()) drawn = wvd::drawPageTiles(*page, cells, grid, scale, density);
        if (stop->stopped()) return wvd::freePageHere(page);
        base::RunLoop::main().post([weak, page = std::move(page), job, shown, drawn = std::move(drawn)]() mutable {
            if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) {
                strong->tilesLanded(job, shown, std::move(drawn));
            }
            wvd::letPageGo(std::move(page));
        });
    });
}

void WebView::tilesLanded(uint64_t job, uint64_t shownLayout, wvd::DrawnTiles drawn) {
    if (job != pageJob_ || !pageOut_) return;
    pageOut_ = nullptr;
    pageView_->pageDraws += drawn.draws;
    if (drawn.draws) lastDrawWork_ = drawn.work;
    if (shownLayout == shownLayout_ && drawn.pageScale == pageScale_) pageView_->takeTiles(std::move(drawn.tiles));
    pageBack();
}

void WebView::letPageGo() {
    if (pageStop_) pageStop_->stop();
    pageStop_.reset();
    pageOut_ = nullptr;
    wvd::letPageGo(std::exchange(document_, nullptr));
}

// Pictures and backgrounds come from the page's own origin or the allowed ones; other
// addresses (another port of the same host, the machine's own services) stay empty.
void WebView::requestPictures() {
    if (!document_ || isPageBusy()) return;
    const auto page = net::Url::parse(net::escapeUrl(pageURL_));
    for (auto& url : document_->takePictureRequests()) {
        const auto address = net::Url::parse(net::escapeUrl(url));
        if (!address || !((page && address->sameOrigin(*page)) || wvd::originAllowed(*address))) continue;
        pictureQueue_.push_back(std::move(url));
    }
    startPictures();
}

// A picture is decoded no larger than it takes to cover the view's width on the screen (a
// page shows it at most that wide unless it says otherwise), then scaled to what the page
// shows, which lets the decode go. Until then it holds its decode, so pictures are fetched
// at once only while the decodes arrived and not let go, and those expected of the pictures
// on their way (each as large as the largest the page has had, or the cover), stay within the
// page's picture memory; and never more than kMaxPicturesInFlight.
void WebView::startPictures() {
    const double screenScale = Device::screenScale();
    const int side = std::max(1, static_cast<int>(std::ceil(std::max(bounds().width(), 1.0) * screenScale)));
    const size_t coverBytes = size_t(side) * size_t(side) * 4;
    const size_t expected = std::max(coverBytes, largestPictureBytes_);
    const size_t allowance = pageLimits().maxPictureBytes;
    while (document_ && !pictureQueue_.empty() && picturesInFlight() < kMaxPicturesInFlight &&
           (picturesInFlight() == 0 || heldPictureBytes_ + (pictureLoads_.size() + 1) * expected <= allowance)) {
        std::string url = std::move(pictureQueue_.front());
        pictureQueue_.pop_front();
        std::weak_ptr<View> weak = weak_from_this();
        std::weak_ptr<HtmlDocument> page = document_;
        net::ImageOptions options;
        options.cover = gfx::PixelSize{side, side};
        auto token = net::ImageLoader::shared().load(
            url, options, [weak, page, url](const gfx::Image& image, const std::optional<net::ImageError>& error, net::ImageSource) {
                auto strong = std::static_pointer_cast<WebView>(weak.lock());
                auto document = page.lock();
                if (!strong || !document || strong->document_ != document) return;
                auto& loads = strong->pictureLoads_;
                loads.erase(std::remove_if(loads.begin(), loads.end(), [&](const auto& l) { return l.first == url; }),
                            loads.end());
                if (!error) strong->pictureArrived(document, url, image);
                strong->startPictures();
            });
        pictureLoads_.emplace_back(std::move(url), std::move(token));
    }
}

// A picture arrived: it holds its decode until its copy is kept; taken in now, or once the
// layout running on a worker is back.
void WebView::pictureArrived(const std::shared_ptr<HtmlDocument>& document, const std::string& url, const gfx::Image& image) {
    const size_t bytes = size_t(image.pixelWidth()) * size_t(image.pixelHeight()) * 4;
    heldPictureBytes_ += bytes;
    largestPictureBytes_ = std::max(largestPictureBytes_, bytes);
    ++picturesScaling_;
    whenPageFree([weak = std::weak_ptr<View>(weak_from_this()), page = std::weak_ptr<HtmlDocument>(document), url, image] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        auto document = page.lock();
        if (!strong) return;
        --strong->picturesScaling_;
        if (document && strong->document_ == document) strong->keepPicture(document, url, image);
    });
}

void WebView::pictureLetGo(size_t bytes) {
    heldPictureBytes_ -= std::min(heldPictureBytes_, bytes);
    // Past the page's picture memory the rest would only be fetched to be let go.
    if (document_ && document_->pictureMemoryFull()) pictureQueue_.clear();
    startPictures();
}

// A picture's size is taken for the layout at once, and a copy no larger than the page shows
// it is kept. Scaling a large picture runs on a worker, which lets the decode go as soon as
// the copy is made.
void WebView::keepPicture(const std::shared_ptr<HtmlDocument>& document, const std::string& url, const gfx::Image& image) {
    const size_t bytes = size_t(image.pixelWidth()) * size_t(image.pixelHeight()) * 4;
    const HtmlPictureSize size = document->admitPicture(url, image, Device::screenScale());
    if (size.pixelWidth == 0 || !size.scaledDown) {
        if (size.pixelWidth > 0) document->keepPicture(url, image);
        relayoutForPictures();
        pictureLetGo(bytes);
        return;
    }
    ++picturesScaling_;
    base::DispatchQueue::global()->async([weak = weak_from_this(), page = std::weak_ptr<HtmlDocument>(document), url,
                                          image = gfx::Image(image), size, bytes]() mutable {
        gfx::Image kept = HtmlDocument::pictureAtSize(image, size);
        image = gfx::Image();
        base::RunLoop::main().post([weak, page, url, kept = std::move(kept), bytes] {
            auto strong = std::static_pointer_cast<WebView>(weak.lock());
            if (!strong) return;
            strong->whenPageFree([weak, page, url, kept, bytes] {
                auto strong = std::static_pointer_cast<WebView>(weak.lock());
                if (!strong) return;
                --strong->picturesScaling_;
                auto document = page.lock();
                if (document && strong->document_ == document) {
                    document->keepPicture(url, kept);
                    strong->relayoutForPictures();
                    strong->pictureLetGo(bytes);
                }
            });
        });
    });
}

void WebView::cancelPictures() {
    for (auto& [url, token] : pictureLoads_) token.cancel();
    pictureLoads_.clear();
    pictureQueue_.clear();
    heldPictureBytes_ = 0;
    largestPictureBytes_ = 0;
}

// A tap while the page is being laid out is looked up once the layout is back.
void WebView::pageTapped(const gfx::Point& pointInPage) {
    if (!document_ || pageScale_ <= 0) return;
    const gfx::Point inPage{pointInPage.x / pageScale_, pointInPage.y / pageScale_};
    whenPageFree([weak = weak_from_this(), page = std::weak_ptr<HtmlDocument>(document_), inPage] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (strong && strong->document_ && strong->document_ == page.lock()) strong->linkTapped(inPage);
    });
}

void WebView::linkTapped(const gfx::Point& inPage) {
    const std::string url = document_->linkAt(inPage);
    if (url.empty()) return;
    // A "#name" link within the page shown scrolls to the name once the delegate agrees.
    const size_t hash = url.find('#');
    const std::string shown = request_.url.substr(0, request_.url.find('#'));
    if (hash != std::string::npos && url.substr(0, hash) == shown && !loading_) {
        WebRequest request(url);
        request.mainDocumentURL = url;
        auto keep = weak_from_this().lock();
        if (auto d = delegate_.lock()) {
            if (!d->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::LinkClicked)) return;
        }
        if (auto top = document_->anchorTop(std::string_view(url).substr(hash + 1))) {
            const double maxY = std::max(scrollView_->minimumContentOffset().y, scrollView_->maximumContentOffset().y);
            const double y = std::clamp(*top * pageScale_, scrollView_->minimumContentOffset().y, maxY);
            scrollView_->setContentOffset(gfx::Point{scrollView_->contentOffset().x, y}, false);
        }
        return;
    }
    startPageNavigation(url, WebViewNavigationType::LinkClicked);
}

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
    if (parseStop_) std::exchange(parseStop_, nullptr)->stop();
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
    // Pages are outside input: a reply past the page limit fails here rather than in memory.
    request.maxBodyBytes = pageLimits().maxBytes;
    // Cookies know no ports: a page of another origin (even on the service's host) gets none
    // of the cookies the service's host receives, and what it sets is stored in received().
    if (const std::string withheld = wvd::withheldHostFor(request_.url); !withheld.empty()) {
        const std::string cookies = net::CookieJar::shared().cookieHeaderForUrl(request.url, withheld);
        if (cookies.empty()) {
            request.cookieMode = net::CookieMode::None;
        } else {
            request.setCookieHeader(cookies);
        }
        request.storeReplyCookies = false;
    }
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
    if (const std::string withheld = wvd::withheldHostFor(request_.url); !withheld.empty()) {
        net::CookieJar::shared().storeSetCookieHeaders(response.headerValues("Set-Cookie"),
                                                       net::escapeUrl(request_.url), withheld);
    }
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
    WebRequest next(HtmlDocument::resolveURL(response.url.empty() ? request_.url : response.url, *location));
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

// The page is parsed, first laid out and its first screen drawn on a worker (styling
// measures every word of it); the load ends when it is back on the main thread. A load stopped
// or replaced meanwhile stops the parse at its next step, and the page goes on the worker.
void WebView::finish(uint64_t generation, net::Response response) {
    if (generation != generation_) return;
    auto text = wvd::pageTextOf(response);
    if (!text) {
        fail(generation, WebError{WebError::Kind::UnreadablePage, request_.url, std::nullopt, "the reply is not a page"});
        return;
    }
    const double width = bounds().width();
    const double height = bounds().height();
    auto reply = std::make_shared<net::Response>(std::move(response));
    parseStop_ = std::make_shared<HtmlStop>();
    base::DispatchQueue::global()->async([weak = weak_from_this(), generation, text = std::move(*text), url = request_.url,
                                          width, height, reply, limits = pageLimits(), stop = parseStop_,
                                          shown = shownArea(true)] {
        auto why = std::make_shared<std::string>();
        std::shared_ptr<HtmlDocument> page = HtmlDocument::parse(text, url, why.get(), limits, stop);
        wvd::DrawnTiles drawn;
        if (page && width > 0) {
            const gfx::Size size = page->layout(width, height);
            if (!stop->stopped()) drawn = wvd::drawFirstTiles(*page, size, width, shown);
        }
        if (stop->stopped()) {
            // What the parse made is gone already when it stopped half way.
            if (!page) malloc_trim(0);
            return wvd::freePageHere(page);
        }
        base::RunLoop::main().post([weak, generation, page, why, width, reply, drawn = std::move(drawn)]() mutable {
            if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) {
                strong->pageParsed(generation, page, *why, width, std::move(drawn), std::move(*reply));
            }
            wvd::letPageGo(std::move(page));
        });
    });
}

void WebView::pageParsed(uint64_t generation, std::shared_ptr<HtmlDocument> page, const std::string& why,
                         double laidOutWidth, wvd::DrawnTiles drawn, net::Response response) {
    if (!current(generation)) return;
    auto stop = std::exchange(parseStop_, nullptr);
    if (!page) {
        fail(generation, WebError{WebError::Kind::UnreadablePage, request_.url, std::nullopt, why});
        return;
    }
    cancelPictures();
    // The page before goes, with any work on it; what waited for it finds its page gone.
    letPageGo();
    document_ = std::move(page);
    pageStop_ = stop ? std::move(stop) : std::make_shared<HtmlStop>();
    pageURL_ = request_.url;
    ++jobsHeld_;
    for (auto& task : std::exchange(whenFree_, {})) task();
    picturesChanged_ = false;
    lastRelayoutAt_ = -1e18;
    if (relayoutTimer_) std::exchange(relayoutTimer_, nullptr)->invalidate();
    // Shown as the worker laid it out, with the tiles it drew of the top; laid out again on a
    // worker when the view's width has changed meanwhile.
    laidOutWidth_ = laidOutWidth > 0 ? laidOutWidth : -1;
    showPageOfSize(laidOutWidth > 0 ? document_->size() : gfx::Size());
    scrollView_->setContentOffset(scrollView_->minimumContentOffset(), false);
    pageView_->pageDraws += drawn.draws;
    lastDrawWork_ = drawn.work;
    if (drawn.draws && drawn.pageScale == pageScale_ && drawn.grid == pageView_->grid) {
        pageView_->beginWish();
        pageView_->takeTiles(std::move(drawn.tiles));
    }
    --jobsHeld_;
    requestPictures();
    scheduleRelayout();
    wantTiles();
    loading_ = false;
    response_ = std::move(response);
    base::RunLoop::main().post([weak = weak_from_this()] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (!strong) return;
        if (auto d = strong->delegate_.lock()) d->webViewDidFinishLoad(*strong);
    });
}

}  // namespace ui
