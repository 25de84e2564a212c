#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/View.h"

// The web view's tile cache: the page's squares drawn on workers, kept by the page view that
// shows them, within one allowance for every web view alive. Only the web view uses it.
namespace ui {

class WebView;

namespace webview_detail {

// The page view (the page as shown, scaled when fitted) is drawn in tiles: columns of equal
// width, at most this many points wide...
constexpr double kTilePoints = 256;
// ...and rows of whole device pixels at the density the grid is made for, as many as make a
// tile of the widest column hold at least this many bytes, by less than a row: one huge page
// of the system (2 MiB), on which gfx puts pictures of that size, so that a fresh tile costs
// the system one fault and one clearing instead of one for every 4 KB page of it.
constexpr size_t kTileBytes = size_t{2} << 20;
// Rows are never higher than this (a narrow page at few pixels a point).
constexpr double kMaxTileRowPoints = 1024;

struct TileCell {
    int column = 0;
    int row = 0;
    bool operator==(const TileCell&) const = default;
};

// How a page view of `bounds` is cut into tiles (see kTilePoints and kTileBytes).
struct TileGrid {
    gfx::Rect bounds;
    double columnWidth = kTilePoints;
    double rowHeight = kTilePoints;

    // The grid of a page view of `bounds` whose tiles are drawn at `density` device pixels a
    // point.
    static TileGrid of(const gfx::Rect& bounds, double density);
    // A cell's rectangle (points of the page view), cut to the bounds.
    gfx::Rect cellRect(TileCell cell) const;
    // The cells meeting `area` (points of the page view), row by row.
    std::vector<TileCell> cellsIn(const gfx::Rect& area) const;
    // Memory of a cell's picture at `density`, bytes.
    size_t bytesOf(TileCell cell, double density) const;
    bool operator==(const TileGrid&) const = default;
};

// A square of the page drawn at `density` device pixels a point, its picture landing on whole
// device pixels at `rect` (points of the page view).
struct PageTile {
    TileCell cell;
    double density = 0;
    gfx::Rect rect;
    gfx::Image image;
    std::shared_ptr<gfx::Bitmap> pixels;  // the image's, drawn over by a later tile once this one goes
    size_t bytes = 0;
    uint64_t lastUsed = 0;  // the allowance's clock when it was last shown or wanted
};

// What a worker drew of one layout, at one page scale, on one grid.
struct DrawnTiles {
    std::vector<PageTile> tiles;
    double pageScale = 1;
    TileGrid grid;
    size_t draws = 0;
    HtmlDrawWork work;
};

// What the scroll view shows when a job starts: where a layout's first tiles are drawn.
struct ShownArea {
    gfx::Point offset;
    gfx::Point minimumOffset;
    gfx::Size viewport;
    gfx::Insets insets;
    double density = 2;
    bool scalesToFit = false;
};

// Draws `cells` of `page` (laid out; shown at `pageScale` in a page view cut by `grid`) at
// `density`, each straight into its own picture (the pixels of a tile let go when there are
// some of its size). Runs on the worker that holds the page.
DrawnTiles drawPageTiles(HtmlDocument& page, const std::vector<TileCell>& cells, const TileGrid& grid,
                         double pageScale, double density);
// The tiles a layout shows first, drawn with it: those of the area the scroll view will show.
DrawnTiles drawFirstTiles(HtmlDocument& page, const gfx::Size& laidOut, double width, const ShownArea& shown);

// Pixels of tiles let go, kept to be drawn over by later tiles of their size (see TileSpares in
// the source): their bytes now, and the pictures they gave since the start.
size_t spareTileBytes();
size_t spareTilesTaken();

}  // namespace webview_detail

// The page's surface inside the scroll view: shows the laid-out page (scaled when it was
// fitted to the view) through tiles that workers draw; the main thread never draws the page.
// A frame shows the tiles kept (one drawn at another scale stands in, resampled, until its
// own comes), and a frame of the screen asks the web view for those it lacks and those ahead.
// The tiles of every page view alive share one allowance (kTileAllowance): past it the tiles
// shown or wanted least recently go first, from any view, but never those the view asking
// shows or wants now. The pixels of tiles that go are drawn over by later tiles.
class WebPageView : public View {
public:
    static constexpr size_t kTileAllowance = size_t{48} << 20;

    explicit WebPageView(const gfx::Rect& frame);
    ~WebPageView() override;

    double scale = 1;          // the page's scale as shown
    webview_detail::TileGrid grid;  // how it is cut into tiles (set with each size shown)
    WebView* owner = nullptr;  // cleared when the web view goes
    size_t pageDraws = 0;
    size_t tilesReused = 0;

    // Device pixels a point of the last frame of the screen, or the screen's.
    double density() const;

    static size_t heldBytes() { return allowance().bytes; }

    void dropTiles();
    webview_detail::PageTile* tileAt(webview_detail::TileCell cell, double density);

    // A new wish: the tiles marked with it are the ones this view shows or wants now.
    uint64_t beginWish() { return pass_ = ++allowance().clock; }

    // Tiles of the layout shown now: each replaces what was kept of its cell; then the
    // allowance is kept, sparing this view's wish.
    void takeTiles(std::vector<webview_detail::PageTile> tiles);

    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "WebPageView"; }

private:
    struct Allowance {
        size_t bytes = 0;
        uint64_t clock = 0;
        std::vector<WebPageView*> views;
    };
    static Allowance& allowance() {
        static Allowance shared;
        return shared;
    }
    static std::vector<WebPageView*>& all() { return allowance().views; }

    // Only a frame of the screen sets the scale tiles are drawn at and asks for them; a
    // picture of the view (a snapshot made to be kept) shows what there is.
    void askForTiles(gfx::Context& context);

    // Past the allowance, tiles go: drawn at a scale their view no longer shows first, then the
    // least recently shown or wanted, from any view, but not those of `wishing`'s last wish.
    static void trimAll(WebPageView* wishing);

    std::vector<webview_detail::PageTile> tiles_;
    double density_ = 0;
    uint64_t pass_ = 0;
};

}  // namespace ui
