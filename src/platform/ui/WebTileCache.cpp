#include "platform/ui/WebTileCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/Device.h"
#include "platform/ui/WebView.h"

namespace ui {
namespace webview_detail {

// A cell's picture: device pixels between the grid lines around it, each line rounded to
// the nearest pixel, so neighbours meet without a gap or an overlap.
struct TilePixels {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return static_cast<int>(x1 - x0); }
    int height() const { return static_cast<int>(y1 - y0); }
};

TilePixels tilePixelsOf(const gfx::Rect& r, double density) {
    return {std::lround(r.minX() * density), std::lround(r.minY() * density), std::lround(r.maxX() * density),
            std::lround(r.maxY() * density)};
}

TileGrid TileGrid::of(const gfx::Rect& bounds, double density) {
    TileGrid grid;
    grid.bounds = bounds;
    if (!(bounds.width() > 0) || !std::isfinite(bounds.width())) return grid;
    grid.columnWidth = bounds.width() / std::max(1.0, std::ceil(bounds.width() / kTilePoints));
    if (!(density > 0) || !std::isfinite(density)) return grid;
    // The narrowest column's pixels (each edge rounded to the nearest pixel): its tiles reach the
    // bytes too, the widest exceed them by less than a row.
    const double narrowest = std::max(1.0, std::floor(grid.columnWidth * density));
    const double rows = std::ceil(static_cast<double>(kTileBytes) / (4 * narrowest));
    grid.rowHeight = std::min(rows / density, kMaxTileRowPoints);
    return grid;
}

gfx::Rect TileGrid::cellRect(TileCell cell) const {
    return gfx::Rect(cell.column * columnWidth, cell.row * rowHeight, columnWidth, rowHeight).intersection(bounds);
}

std::vector<TileCell> TileGrid::cellsIn(const gfx::Rect& area) const {
    std::vector<TileCell> cells;
    const gfx::Rect r = area.intersection(bounds);
    if (r.isNull() || r.isEmpty()) return cells;
    const int x0 = static_cast<int>(std::floor(r.minX() / columnWidth));
    const int y0 = static_cast<int>(std::floor(r.minY() / rowHeight));
    const int x1 = static_cast<int>(std::ceil(r.maxX() / columnWidth));
    const int y1 = static_cast<int>(std::ceil(r.maxY() / rowHeight));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!cellRect({x, y}).isEmpty()) cells.push_back({x, y});
        }
    }
    return cells;
}

size_t TileGrid::bytesOf(TileCell cell, double density) const {
    const TilePixels p = tilePixelsOf(cellRect(cell), density);
    return p.width() > 0 && p.height() > 0 ? size_t(p.width()) * size_t(p.height()) * 4 : 0;
}

namespace {

// Pictures of tiles let go, kept to be drawn over by the next tiles of their size: a fresh
// picture costs the system a clearing of its memory at the first touch and a mapping of its
// own (gfx puts it on a huge page), and a scroll through a long page lets a tile go for about
// each one it draws once the allowance is full. At most kSpareBytes are kept beside the
// allowance (about a job's tiles ahead: they are let go only once the tiles drawn in their
// place have come), the oldest going first; none once no page view is left. Tiles are let go
// on the main thread and drawn on workers.
class TileSpares {
public:
    static constexpr size_t kSpareBytes = size_t{16} << 20;

    static TileSpares& shared() {
        static TileSpares* spares = new TileSpares;  // outlives pictures let go at exit
        return *spares;
    }

    // Cleared pixels of this size, or nothing.
    std::shared_ptr<gfx::Bitmap> take(int width, int height) {
        std::shared_ptr<gfx::Bitmap> pixels;
        {
            std::lock_guard lock(mutex_);
            for (auto it = spares_.begin(); it != spares_.end(); ++it) {
                if ((*it)->width() != width || (*it)->height() != height) continue;
                pixels = std::move(*it);
                spares_.erase(it);
                bytes_ -= pixels->byteSize();
                ++taken_;
                break;
            }
        }
        if (pixels) std::memset(pixels->data(), 0, pixels->byteSize());
        return pixels;
    }

    // A tile's pixels, kept unless something else still holds them.
    void give(std::shared_ptr<gfx::Bitmap> pixels) {
        if (!pixels || pixels.use_count() > 1 || pixels->byteSize() > kSpareBytes) return;
        // Copies scaled from these pixels would stand for what is drawn over them next.
        gfx::ScaledPictures::shared().forget(pixels.get());
        std::vector<std::shared_ptr<gfx::Bitmap>> gone;
        std::lock_guard lock(mutex_);
        while (bytes_ + pixels->byteSize() > kSpareBytes) {
            bytes_ -= spares_.front()->byteSize();
            gone.push_back(std::move(spares_.front()));
            spares_.erase(spares_.begin());
        }
        bytes_ += pixels->byteSize();
        spares_.push_back(std::move(pixels));
    }
    void clear() {
        std::vector<std::shared_ptr<gfx::Bitmap>> gone;
        std::lock_guard lock(mutex_);
        gone.swap(spares_);
        bytes_ = 0;
    }

    size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    size_t taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<gfx::Bitmap>> spares_;
    size_t bytes_ = 0;
    size_t taken_ = 0;
};

// A tile leaves the cache: its pixels are kept to be drawn over.
void letTileGo(PageTile& tile) {
    tile.image = gfx::Image();
    TileSpares::shared().give(std::move(tile.pixels));
}

}  // namespace

size_t spareTileBytes() { return TileSpares::shared().bytes(); }

size_t spareTilesTaken() { return TileSpares::shared().taken(); }

// Draws `cells` of `page` (laid out; shown at `pageScale` in a page view cut by `grid`) at
// `density`, each straight into its own picture: a drawing walks only the elements whose
// painting reaches its tile (see HtmlDocument::draw), so drawing a row at once would only
// add a copy of its pixels. Runs on the worker that holds the page.
DrawnTiles drawPageTiles(HtmlDocument& page, const std::vector<TileCell>& cells, const TileGrid& grid,
                         double pageScale, double density) {
    DrawnTiles out;
    out.pageScale = pageScale;
    out.grid = grid;
    if (!(density > 0) || !(pageScale > 0)) return out;
    for (const auto& cell : cells) {
        const gfx::Rect area = grid.cellRect(cell);
        const TilePixels p = tilePixelsOf(area, density);
        if (area.isNull() || area.isEmpty() || p.width() <= 0 || p.height() <= 0) continue;
        auto pixels = TileSpares::shared().take(p.width(), p.height());
        if (!pixels) pixels = gfx::Bitmap::create(p.width(), p.height());
        if (!pixels) continue;
        {
            auto context =
                gfx::Context::wrapPixels(pixels->data(), pixels->width(), pixels->height(), pixels->stride(), density);
            if (!context) continue;
            context->translateBy(-static_cast<double>(p.x0) / density, -static_cast<double>(p.y0) / density);
            context->scaleBy(pageScale, pageScale);
            page.draw(*context, gfx::Rect(area.x() / pageScale, area.y() / pageScale, area.width() / pageScale,
                                          area.height() / pageScale));
        }
        ++out.draws;
        const HtmlDrawWork& work = page.drawWork();
        out.work.textRuns += work.textRuns;
        out.work.textRunsSketched += work.textRunsSketched;
        out.work.textRunsSkipped += work.textRunsSkipped;
        out.work.elementsWalked += work.elementsWalked;
        PageTile tile;
        tile.cell = cell;
        tile.density = density;
        tile.rect = gfx::Rect(static_cast<double>(p.x0) / density, static_cast<double>(p.y0) / density,
                              p.width() / density, p.height() / density);
        tile.bytes = size_t(p.width()) * size_t(p.height()) * 4;
        tile.image = gfx::Image(pixels, density);
        tile.pixels = std::move(pixels);
        out.tiles.push_back(std::move(tile));
    }
    return out;
}

// The tiles a layout shows first, drawn with it: those of the area the scroll view will show
// (its offset kept within the page laid out, as the scroll view keeps it).
DrawnTiles drawFirstTiles(HtmlDocument& page, const gfx::Size& laidOut, double width, const ShownArea& shown) {
    const double scale = shown.scalesToFit && laidOut.width > width ? width / laidOut.width : 1.0;
    const gfx::Rect bounds(0, 0, laidOut.width * scale, laidOut.height * scale);
    const double maxX = std::max(shown.minimumOffset.x, bounds.width() + shown.insets.right - shown.viewport.width);
    const double maxY = std::max(shown.minimumOffset.y, bounds.height() + shown.insets.bottom - shown.viewport.height);
    const gfx::Point at{std::clamp(shown.offset.x, shown.minimumOffset.x, maxX),
                        std::clamp(shown.offset.y, shown.minimumOffset.y, maxY)};
    const TileGrid grid = TileGrid::of(bounds, shown.density);
    const auto cells = grid.cellsIn(gfx::Rect(at.x, at.y, shown.viewport.width, shown.viewport.height));
    DrawnTiles drawn = drawPageTiles(page, cells, grid, scale, shown.density);
    drawn.pageScale = scale;
    return drawn;
}

}  // namespace webview_detail

namespace wvd = webview_detail;

WebPageView::WebPageView(const gfx::Rect& frame) : View(frame) { all().push_back(this); }

WebPageView::~WebPageView() {
    dropTiles();
    auto& views = all();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    if (views.empty()) wvd::TileSpares::shared().clear();
}

double WebPageView::density() const { return density_ > 0 ? density_ : Device::screenScale(); }

void WebPageView::dropTiles() {
    for (auto& tile : tiles_) {
        allowance().bytes -= tile.bytes;
        wvd::letTileGo(tile);
    }
    tiles_.clear();
}

wvd::PageTile* WebPageView::tileAt(wvd::TileCell cell, double density) {
    for (auto& tile : tiles_) {
        if (tile.cell == cell && tile.density == density) return &tile;
    }
    return nullptr;
}

// Tiles of the layout shown now: each replaces what was kept of its cell; then the
// allowance is kept, sparing this view's wish.
void WebPageView::takeTiles(std::vector<wvd::PageTile> tiles) {
    for (auto& tile : tiles) {
        for (auto it = tiles_.begin(); it != tiles_.end();) {
            if (it->cell == tile.cell) {
                allowance().bytes -= it->bytes;
                wvd::letTileGo(*it);
                it = tiles_.erase(it);
            } else {
                ++it;
            }
        }
        tile.lastUsed = pass_;
        allowance().bytes += tile.bytes;
        tiles_.push_back(std::move(tile));
    }
    trimAll(this);
    setNeedsDisplay();
}

void WebPageView::draw(gfx::Context& context, const gfx::Rect& rect) {
    if (scale <= 0 || tiles_.empty()) {
        askForTiles(context);
        return;
    }
    const gfx::Rect clip = context.clipBoundingBox().intersection(rect).intersection(bounds());
    if (clip.isEmpty()) return;
    const gfx::AffineTransform toPixels = context.pixelTransform();
    const double pixelsPerPoint = std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    if (!(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint)) return;
    const uint64_t pass = context.isDrawingToScreen() ? beginWish() : 0;
    // A tile lands on whole device pixels (a scroll offset may be fractional), so it is
    // copied, not resampled: at most half a pixel off, never blurred.
    const bool upright = toPixels.b == 0 && toPixels.c == 0;
    for (const auto& cell : grid.cellsIn(clip)) {
        if (auto* tile = tileAt(cell, pixelsPerPoint)) {
            ++tilesReused;
            if (pass) tile->lastUsed = pass;
            gfx::Rect at = tile->rect;
            if (upright) {
                const double x = toPixels.a * at.x() + toPixels.tx;
                const double y = toPixels.d * at.y() + toPixels.ty;
                at = gfx::Rect(at.x() + (std::round(x) - x) / toPixels.a, at.y() + (std::round(y) - y) / toPixels.d,
                               at.width(), at.height());
            }
            context.drawImage(tile->image, at);
            continue;
        }
        // Drawn at another scale: shown resampled until its own comes.
        for (const auto& tile : tiles_) {
            if (tile.cell == cell) {
                context.drawImage(tile.image, tile.rect);
                break;
            }
        }
    }
    askForTiles(context);
}

// Past the allowance, tiles go: drawn at a scale their view no longer shows first, then the
// least recently shown or wanted, from any view, but not those of `wishing`'s last wish.
void WebPageView::trimAll(WebPageView* wishing) {
    auto& a = allowance();
    while (a.bytes > kTileAllowance) {
        WebPageView* from = nullptr;
        size_t index = 0;
        uint64_t oldest = 0;
        for (WebPageView* view : a.views) {
            for (size_t i = 0; i < view->tiles_.size(); ++i) {
                const auto& tile = view->tiles_[i];
                if (view == wishing && tile.lastUsed == view->pass_ && tile.density == view->density()) continue;
                const uint64_t used = tile.density == view->density() ? tile.lastUsed : 0;
                if (!from || used < oldest) {
                    from = view;
                    index = i;
                    oldest = used;
                }
            }
        }
        if (!from) return;
        a.bytes -= from->tiles_[index].bytes;
        wvd::letTileGo(from->tiles_[index]);
        from->tiles_.erase(from->tiles_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void WebPageView::askForTiles(gfx::Context& context) {
    if (!context.isDrawingToScreen() || !owner) return;
    const gfx::AffineTransform toPixels = context.pixelTransform();
    const double pixelsPerPoint = std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    if (pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint)) density_ = pixelsPerPoint;
    owner->wantTiles();
}

}  // namespace ui
