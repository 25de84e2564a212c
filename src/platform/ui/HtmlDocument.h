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
    // Words, runs of blanks, other white space characters and CJK characters: each becomes an
    // object of its own (a few hundred bytes each).
    size_t maxTextPieces = 200000;
    // Text pieces, each counted once for every element around it: the engine looks inherited
    // styles up through them all for every piece.
    size_t maxNestedText = 5000000;
    // Distinct picture addresses fetched; further ones stay empty.
    size_t maxPictures = 200;

    // The engine's own costs, bounded while it styles and lays the page out (a page over them
    // shows what fits):
    // Spans clamped as browsers clamp them (the engine makes a grid position for each).
    int maxColspan = 1000;
    int maxRowspan = 65534;
    // Tables inside tables: a table measures its cells several times, so the work multiplies
    // with each level. Deeper tables are laid out as plain blocks.
    int maxTableDepth = 4;
    // Inline elements inside inline elements: the engine walks up through them for every word
    // it places or draws. Deeper ones are laid out as blocks.
    int maxInlineDepth = 8;
    // Grid positions of all the page's tables together (each table: rows × its widest row); a
    // table that would go past is laid out as plain blocks.
    size_t maxTableCells = 200000;
    // Compound selectors in one CSS selector ("div p > a" has three); longer ones are ignored.
    int maxSelectorSteps = 16;
    // Ancestors and siblings tried while matching one selector against one element; a
    // selector that costs more is ignored for the rest of the page (descendant selectors over
    // deep nesting try every chain of ancestors).
    size_t maxMatchStepsPerSelector = 20000;
    // Selector matches for the whole page while it is styled (and for each look-up); past it
    // nothing more matches.
    size_t maxMatchWork = 20000000;
    // Element layouts and placements in one layout; past it the rest of the page is left out
    // (not placed, not drawn).
    size_t maxLayoutWork = 1000000;
};

// What the engine did for a page: counted, so limits can be checked without timing.
struct HtmlWork {
    size_t spansClamped = 0;       // colspan / rowspan values over the limits
    size_t tableCells = 0;         // grid positions of the tables laid out as tables
    size_t tablesAsBlocks = 0;     // tables too deep or too large, laid out as blocks
    size_t inlinesAsBlocks = 0;    // inline elements too deep, laid out as blocks
    size_t matchSteps = 0;         // selector matches tried, styling and look-ups together
    size_t selectorsIgnored = 0;   // selectors too long or too costly
    bool matchingCut = false;      // the matching budget ran out
    bool generatedTextCut = false; // ::before / ::after text over its allowance was left out
    size_t layoutSteps = 0;        // layout work done by the last layout (at most maxLayoutWork)
    bool layoutCut = false;        // the last layout ran out of budget and left the rest out
};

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
