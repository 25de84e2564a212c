#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/HtmlLimits.h"

namespace gfx {
class Context;
}

namespace ui {

// The pixel size a page keeps one of its pictures at; 0 × 0 keeps none.
struct HtmlPictureSize {
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool scaledDown = false;  // smaller than the picture came
};

// What the last draw of a page did, counted so drawing can be checked without timing.
struct HtmlDrawWork {
    size_t textRuns = 0;          // runs of text shaped and drawn
    size_t textRunsSketched = 0;  // runs too small to read at the scale drawn: a stroke of their colour instead
    size_t textRunsSkipped = 0;   // runs with nothing to show (direction and other format marks alone)
    // Elements of the page the drawing walked: those whose painting may reach the area drawn,
    // and the elements around them (the rest are left out of the walk); 0 when the page's
    // elements could not be measured (the whole page is walked then).
    size_t elementsWalked = 0;
};

// One HTML page laid out and painted by litehtml through our own document container: text
// with pango and the app's font table (CJK included, wrapping between CJK characters), boxes,
// borders and pictures with gfx. No scripts run, no outside style sheets are fetched (<style>
// and style attributes apply). Coordinates are points; one CSS pixel is one point.
// One thread at a time: a web view parses, lays out and draws a page on a worker, and leaves
// it alone on the main thread until the worker is done with it. Only an HtmlStop it was
// parsed with may be set from another thread.
class HtmlDocument {
public:
    // Checks the page against `limits` and parses it; nullptr with a reason in `error` when
    // the page is over a limit or cannot be read, or when `stop` was set meanwhile. `pageURL`
    // resolves relative addresses. The page keeps `stop` for its later work.
    static std::unique_ptr<HtmlDocument> parse(std::string_view html, const std::string& pageURL,
                                               std::string* error, const HtmlLimits& limits = {},
                                               std::shared_ptr<const HtmlStop> stop = nullptr);
    // The limits check alone: a reason, or nothing when the page is within them.
    static std::optional<std::string> checkLimits(std::string_view html, const HtmlLimits& limits);
    // `relative` (a link, a picture) against `base`, the way a browser resolves it.
    static std::string resolveURL(const std::string& base, const std::string& relative);

    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Lays the page out `width` points wide for a viewport `viewportHeight` high; answers the
    // page's size (wider than `width` when the content does not fit).
    gfx::Size layout(double width, double viewportHeight);
    // Layouts and drawings of any page run on the main thread so far, and bytes of page text
    // parsed there (tests: a web view parses, lays pages out and draws them on workers).
    static size_t mainThreadLayouts();
    static size_t mainThreadDraws();
    static size_t mainThreadParsedBytes();
    // Pages alive now (those being parsed too), in the whole process (tests: a page left is
    // let go).
    static size_t alive();
    gfx::Size size() const;
    // Paints the parts of the page inside `clip` (page coordinates), origin at the top left,
    // walking only the elements whose painting may reach it (and those around them): a square
    // of a long page costs what is near it, and paints what a drawing of the whole page paints
    // there. Text smaller than a few device pixels (a wide page scaled to fit) is sketched as a
    // stroke of its colour rather than shaped.
    void draw(gfx::Context& context, const gfx::Rect& clip);
    const HtmlDrawWork& drawWork() const;

    // The resolved address of the link under `point`, or "" (a click on the page).
    std::string linkAt(gfx::Point point);
    // Where the element with this id starts (a "#name" link), or nothing.
    std::optional<double> anchorTop(std::string_view id);
    const std::string& title() const;
    // The address relative links resolve against (the page's, or its <base href>).
    const std::string& baseURL() const;

    // Picture addresses the page asked for since the last call, resolved, each once.
    std::vector<std::string> takePictureRequests();
    // A picture arrived: its natural size is taken for the layout now (lay the page out again
    // afterwards), and the size to keep it at is answered, reserving its memory: at most the
    // size the page shows it at in device pixels (`screenScale` per point), never more than it
    // came with. 0 × 0 when the page's pictures already hold maxPictureBytes: it then shows as
    // an empty box of its size. Once per address.
    HtmlPictureSize admitPicture(const std::string& url, const gfx::Image& image, double screenScale);
    // The copy to draw, at the size admitPicture answered (no picture gives back its memory).
    void keepPicture(const std::string& url, const gfx::Image& kept);
    // `image` at that size; any thread (a worker scales a picture while the page waits).
    static gfx::Image pictureAtSize(const gfx::Image& image, HtmlPictureSize size);
    // All three at once.
    void setPicture(const std::string& url, const gfx::Image& image, double screenScale = 2);
    // Whether the picture is drawn (it arrived and is kept), and the copy kept to draw it.
    bool hasPicture(const std::string& url) const;
    gfx::Image keptPicture(const std::string& url) const;
    // Memory of the pictures kept (or being scaled to be kept), bytes.
    size_t pictureBytes() const;
    // Whether a picture has found no room in the page's picture memory: the rest need not be
    // fetched (they show as empty boxes of their declared size).
    bool pictureMemoryFull() const;

    // The work counted so far (styling at parse, the last layout).
    const HtmlWork& work() const;

private:
    struct Impl;
    explicit HtmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
