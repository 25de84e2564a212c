#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {
class Context;
}

namespace ui {

// What a page may hold before it is handed to the layout engine. Pages are outside input:
// the engine builds one object per element and per word and walks the tree recursively, so
// size, nesting and element count are checked on the raw text first.
struct HtmlLimits {
    size_t maxBytes = size_t{2} << 20;
    // Nesting as the page's tags open and close (void elements and the tags a browser closes
    // by itself, such as a <p> before the next <p>, do not nest).
    int maxDepth = 256;
    size_t maxElements = 20000;
    // Words, spaces and CJK characters: each becomes an object of its own (a few hundred
    // bytes each).
    size_t maxTextPieces = 200000;
    // Distinct picture addresses fetched; further ones stay empty.
    size_t maxPictures = 200;
};

// One HTML page laid out and painted by litehtml through our own document container: text
// with pango and the app's font table (CJK included, wrapping between CJK characters), boxes,
// borders and pictures with gfx. No scripts run, no outside style sheets are fetched (<style>
// and style attributes apply). Coordinates are points; one CSS pixel is one point.
// Main thread only.
class HtmlDocument {
public:
    // Checks the page against `limits` and parses it; nullptr with a reason in `error` when
    // the page is over a limit or cannot be read. `pageURL` resolves relative addresses.
    static std::unique_ptr<HtmlDocument> parse(std::string_view html, const std::string& pageURL,
                                               std::string* error, const HtmlLimits& limits = {});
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
    gfx::Size size() const;
    // Paints the parts of the page inside `clip` (page coordinates), origin at the top left.
    void draw(gfx::Context& context, const gfx::Rect& clip);

    // The resolved address of the link under `point`, or "" (a click on the page).
    std::string linkAt(gfx::Point point);
    // Where the element with this id starts (a "#name" link), or nothing.
    std::optional<double> anchorTop(std::string_view id);
    const std::string& title() const;
    // The address relative links resolve against (the page's, or its <base href>).
    const std::string& baseURL() const;

    // Picture addresses the page asked for since the last call, resolved, each once.
    std::vector<std::string> takePictureRequests();
    // A picture arrived; lay the page out again afterwards (its size may change the layout).
    void setPicture(const std::string& url, const gfx::Image& image);
    bool hasPicture(const std::string& url) const;

private:
    struct Impl;
    explicit HtmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
