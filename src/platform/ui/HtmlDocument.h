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

// One HTML page laid out and painted by litehtml through our own document container: text
// with pango and the app's font table (CJK included, wrapping between CJK characters), boxes,
// borders and pictures with gfx. No scripts run, no outside style sheets are fetched (<style>
// and style attributes apply). Coordinates are points; one CSS pixel is one point.
// One thread at a time: a page may be parsed and first laid out on a worker, then handed to
// the main thread.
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

    // The work counted so far (styling at parse, the last layout).
    const HtmlWork& work() const;

private:
    struct Impl;
    explicit HtmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
