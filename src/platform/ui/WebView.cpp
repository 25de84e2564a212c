#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Context.h"
#include "platform/net/CookieJar.h"
#include "platform/net/Url.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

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

// The page's surface inside the scroll view: paints the laid-out page, scaled when it was
// fitted to the view, through tiles kept while nothing changes. A frame draws the page once at
// most, for the tiles it lacks (together, so the engine walks the page once); while a worker
// lays the page out, only the tiles kept show.
class WebPageView : public View {
public:
    using View::View;
    std::shared_ptr<HtmlDocument> document;
    double scale = 1;
    bool busy = false;  // the page is being laid out on a worker
    WebView* owner = nullptr;  // cleared when the web view goes
    size_t pageDraws = 0;
    size_t tilesReused = 0;

    // Tiles are squares of this many points of the page view, kept up to kTileBytes (a few
    // screens at the screen's scale), the least recently drawn let go first.
    static constexpr double kTile = 256;
    static constexpr size_t kTileBytes = size_t{24} << 20;

    void dropTiles() {
        tiles_.clear();
        tileBytes_ = 0;
    }

    void draw(gfx::Context& context, const gfx::Rect& rect) override {
        if (!document || scale <= 0) return;
        const gfx::Rect clip = context.clipBoundingBox().intersection(rect).intersection(bounds());
        if (clip.isEmpty()) return;
        const gfx::AffineTransform toPixels = context.pixelTransform();
        const double pixelsPerPoint = std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
        if (!(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint)) return;
        if (pixelsPerPoint != tileScale_) {
            dropTiles();
            tileScale_ = pixelsPerPoint;
        }
        ++frame_;
        const int x0 = static_cast<int>(std::floor(clip.minX() / kTile));
        const int y0 = static_cast<int>(std::floor(clip.minY() / kTile));
        const int x1 = static_cast<int>(std::ceil(clip.maxX() / kTile));
        const int y1 = static_cast<int>(std::ceil(clip.maxY() / kTile));
        // The cells no kept tile covers, as one rectangle drawn at once.
        int mx0 = x1, my0 = y1, mx1 = x0, my1 = y0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const gfx::Rect cell = gfx::Rect(x * kTile, y * kTile, kTile, kTile).intersection(bounds());
                const bool kept = std::any_of(tiles_.begin(), tiles_.end(), [&](const Tile& t) {
                    return t.rect.contains(cell);
                });
                if (kept) continue;
                mx0 = std::min(mx0, x), my0 = std::min(my0, y), mx1 = std::max(mx1, x + 1), my1 = std::max(my1, y + 1);
            }
        }
        if (mx0 < mx1 && !busy) {
            const gfx::Rect area =
                gfx::Rect(mx0 * kTile, my0 * kTile, (mx1 - mx0) * kTile, (my1 - my0) * kTile).intersection(bounds());
            if (!area.isEmpty()) addTile(area, pixelsPerPoint);
        }
        // A tile lands on whole device pixels (a scroll offset may be fractional), so it is
        // copied, not resampled: at most half a pixel off, never blurred.
        const bool upright = toPixels.b == 0 && toPixels.c == 0;
        for (auto& tile : tiles_) {
            if (!tile.rect.intersects(clip)) continue;
            if (tile.drawnInFrame != frame_) ++tilesReused;
            tile.usedInFrame = frame_;
            gfx::Rect at = tile.rect;
            if (upright) {
                const double x = toPixels.a * at.x() + toPixels.tx;
                const double y = toPixels.d * at.y() + toPixels.ty;
                at = gfx::Rect(at.x() + (std::round(x) - x) / toPixels.a, at.y() + (std::round(y) - y) / toPixels.d,
                               at.width(), at.height());
            }
            context.drawImage(tile.image, at);
        }
        trimTiles();
    }
    const char* typeName() const override { return "WebPageView"; }

private:
    struct Tile {
        gfx::Rect rect;  // points of this view, on the grid of kTile
        gfx::Image image;
        size_t bytes = 0;
        uint64_t drawnInFrame = 0;
        uint64_t usedInFrame = 0;
    };

    void addTile(const gfx::Rect& area, double pixelsPerPoint) {
        const int pixelWidth = static_cast<int>(std::ceil(area.width() * pixelsPerPoint));
        const int pixelHeight = static_cast<int>(std::ceil(area.height() * pixelsPerPoint));
        auto surface = gfx::Context::create(gfx::Size{pixelWidth / pixelsPerPoint, pixelHeight / pixelsPerPoint}, pixelsPerPoint);
        if (!surface) return;
        surface->translateBy(-area.x(), -area.y());
        surface->scaleBy(scale, scale);
        ++pageDraws;
        document->draw(*surface, gfx::Rect(area.x() / scale, area.y() / scale, area.width() / scale, area.height() / scale));
        Tile tile;
        tile.image = surface->makeImage();
        tile.rect = gfx::Rect(area.x(), area.y(), tile.image.size().width, tile.image.size().height);
        tile.bytes = size_t(pixelWidth) * size_t(pixelHeight) * 4;
        tile.drawnInFrame = frame_;
        tileBytes_ += tile.bytes;
        tiles_.push_back(std::move(tile));
    }

    // Past the allowance, the tiles this frame did not draw go, least recently drawn first.
    void trimTiles() {
        while (tileBytes_ > kTileBytes) {
            auto oldest = tiles_.end();
            for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
                if (it->usedInFrame == frame_) continue;
                if (oldest == tiles_.end() || it->usedInFrame < oldest->usedInFrame) oldest = it;
            }
            if (oldest == tiles_.end()) return;
            tileBytes_ -= oldest->bytes;
            tiles_.erase(oldest);
        }
    }

    std::vector<Tile> tiles_;
    size_t tileBytes_ = 0;
    double tileScale_ = 0;
    uint64_t frame_ = 0;
};

WebView::WebView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::white());
    scrollView_ = std::make_shared<ScrollView>(bounds());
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
}

WebView::~WebView() {
    pageView_->owner = nullptr;
    cancelTransfer();
    cancelPictures();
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
    if (document_ && laidOutWidth_ > 0) showPageOfSize(laidOutSize_);
}

gfx::Size WebView::pageSize() const { return document_ ? pageView_->frame().size : gfx::Size(); }

std::string WebView::pageTitle() const { return document_ ? document_->title() : std::string(); }

std::string WebView::linkAtPoint(const gfx::Point& point) const {
    if (!document_ || pageScale_ <= 0 || isLayingOutPage()) return {};
    const gfx::Point inPage = convertPointToView(point, pageView_.get());
    return document_->linkAt(gfx::Point{inPage.x / pageScale_, inPage.y / pageScale_});
}

size_t WebView::pageDrawCount() const { return pageView_->pageDraws; }

size_t WebView::pageTilesReused() const { return pageView_->tilesReused; }

HtmlDrawWork WebView::lastPageDrawWork() const {
    return document_ && !isLayingOutPage() ? document_->drawWork() : HtmlDrawWork();
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    scheduleRelayout();
}

void WebView::showPageOfSize(const gfx::Size& page) {
    const double width = laidOutWidth_;
    laidOutSize_ = page;
    pageScale_ = scalesPageToFit_ && page.width > width ? width / page.width : 1.0;
    const gfx::Size shown{page.width * pageScale_, page.height * pageScale_};
    pageView_->document = document_;
    pageView_->scale = pageScale_;
    pageView_->dropTiles();
    pageView_->setFrame(gfx::Rect(0, 0, shown.width, shown.height));
    pageView_->setNeedsDisplay();
    scrollView_->setContentSize(shown);
}

void WebView::relayoutForPictures() {
    picturesChanged_ = true;
    scheduleRelayout();
}

// One layout at a time, on a worker: at the view's width when it changed (at once), or for the
// pictures arrived since the last (at most every kRelayoutInterval, and at once when none is
// left to come). A request while one runs is taken up when it is back.
void WebView::scheduleRelayout() {
    const double width = bounds().width();
    if (!document_ || width <= 0 || layingOut_) return;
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
    layingOut_ = document_;
    pageView_->busy = true;
    base::DispatchQueue::global()->async([weak = weak_from_this(), page = document_, width, height = bounds().height()] {
        const gfx::Size size = page->layout(width, height);
        base::RunLoop::main().post([weak, page, width, size] {
            if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) strong->layoutLanded(page, width, size);
        });
    });
}

void WebView::layoutLanded(const std::shared_ptr<HtmlDocument>& document, double width, const gfx::Size& size) {
    if (layingOut_ != document) return;
    layingOut_.reset();
    pageView_->busy = false;
    if (document != document_) {
        scheduleRelayout();
        return;
    }
    laidOutWidth_ = width;
    showPageOfSize(size);
    for (auto& task : std::exchange(whenFree_, {})) task();
    requestPictures();
    scheduleRelayout();
}

void WebView::whenPageFree(std::function<void()> task) {
    if (isLayingOutPage()) {
        whenFree_.push_back(std::move(task));
    } else {
        task();
    }
}

// Pictures and backgrounds come from the page's own origin or the allowed ones; other
// addresses (another port of the same host, the machine's own services) stay empty.
void WebView::requestPictures() {
    if (!document_ || isLayingOutPage()) return;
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

// The page is parsed and first laid out on a worker (styling measures every word of it); the
// load ends when it is back on the main thread. A load stopped or replaced meanwhile drops it.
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
    base::DispatchQueue::global()->async([weak = weak_from_this(), generation, text = std::move(*text), url = request_.url,
                                          width, height, reply, limits = pageLimits()] {
        auto why = std::make_shared<std::string>();
        std::shared_ptr<HtmlDocument> page = HtmlDocument::parse(text, url, why.get(), limits);
        if (page && width > 0) page->layout(width, height);
        base::RunLoop::main().post([weak, generation, page, why, width, reply] {
            if (auto strong = std::static_pointer_cast<WebView>(weak.lock())) {
                strong->pageParsed(generation, page, *why, width, std::move(*reply));
            }
        });
    });
}

void WebView::pageParsed(uint64_t generation, std::shared_ptr<HtmlDocument> page, const std::string& why,
                         double laidOutWidth, net::Response response) {
    if (!current(generation)) return;
    if (!page) {
        fail(generation, WebError{WebError::Kind::UnreadablePage, request_.url, std::nullopt, why});
        return;
    }
    cancelPictures();
    document_ = std::move(page);
    pageURL_ = request_.url;
    // A layout of the page before goes on alone; what waited for it finds its page gone.
    layingOut_.reset();
    pageView_->busy = false;
    for (auto& task : std::exchange(whenFree_, {})) task();
    picturesChanged_ = false;
    lastRelayoutAt_ = -1e18;
    if (relayoutTimer_) std::exchange(relayoutTimer_, nullptr)->invalidate();
    // Shown as the worker laid it out; laid out again on a worker when the view's width has
    // changed meanwhile.
    laidOutWidth_ = laidOutWidth > 0 ? laidOutWidth : -1;
    showPageOfSize(laidOutWidth > 0 ? document_->size() : gfx::Size());
    requestPictures();
    scheduleRelayout();
    scrollView_->setContentOffset(scrollView_->minimumContentOffset(), false);
    loading_ = false;
    response_ = std::move(response);
    base::RunLoop::main().post([weak = weak_from_this()] {
        auto strong = std::static_pointer_cast<WebView>(weak.lock());
        if (!strong) return;
        if (auto d = strong->delegate_.lock()) d->webViewDidFinishLoad(*strong);
    });
}

}  // namespace ui
