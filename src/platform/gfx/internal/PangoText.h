#pragma once
// Shared by PangoTextMeasurer and Context, so drawn text breaks exactly where it was
// measured to break. Only .cpp files of this module include it.
#include <pango/pangocairo.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/LaidOut.h"

namespace gfx::detail {

// Unhinted metrics, unrounded glyph positions and Chinese as the language for fallback
// choices: measurements then scale exactly with the drawing transform.
void preparePangoContext(PangoContext* context);

// Caller frees with pango_font_description_free.
PangoFontDescription* pangoFontDescription(const Font& font);

// What pango is given of a font (its families, size and weight): fonts of other names that
// resolve to the same description lay text out alike.
std::string pangoFontKey(const Font& font);

// The runs of a text as pango gets their fonts: neighbouring runs in one font (apart only in
// colour) joined. Pango shapes each font attribute on its own, so a colour change must not
// start one: kerning and ligatures go on across it, and a text measures as it does in one
// colour.
struct PangoFontRun {
    std::size_t begin = 0, end = 0;  // bytes
    Font font;
};
std::vector<PangoFontRun> pangoFontRuns(const AttributedString& text);

// Text, attributes and paragraph settings. `width` infinite → no wrapping. `maxLines` > 0
// with a truncating mode ellipsizes the last line (pango then stops at maxLines).
// `withColors` adds colour attributes (drawing only). `baseFont` (default: the text's first)
// sets the height of an empty last line.
void configurePangoLayout(PangoLayout* layout, const AttributedString& text, double width, int maxLines,
                          bool withColors, const Font* baseFont = nullptr);

// Size and line count of a configured layout, keeping only the first maxLines lines (0: all).
TextMetrics pangoLayoutMetrics(PangoLayout* layout, int maxLines);

// Texts up to this many bytes are given to pango as they are.
inline constexpr std::size_t kDirectLayoutBytes = 512;

// The text pango lays out for at most `maxLines` lines (0: all) at `width`, in time linear in
// what those lines hold. Pango breaks a long paragraph with a cost that grows with the square
// of the paragraph (each line shapes the rest again; a word longer than a line much worse), so
// a text over kDirectLayoutBytes is broken into lines in short windows instead: each window
// starts at a known line start, and all its lines but the last are final (a line's break
// depends only on the text from its start to just past the break). A window that holds less
// than a line grows (doubling, so a long line costs about twice its length); one whose text is
// wider than the line and still one line has no break opportunity in it (a cluster that
// cannot be broken), and the line is broken at the window's end as a word too long for the
// line, without shaping more of it. The next window has the first size again. The result is
// the text up to the end of line maxLines + 1 (so pango still sees that more follows and
// truncates as it would), with a zero-width space at every break made inside a word (no break
// opportunity there), so laying the result out needs no such break again and gives the same
// lines. Without a line limit, paragraphs up to kDirectLayoutBytes are left to pango (unless
// `measured` asks for every line). Gives `text` itself when nothing changes, else fills and gives `storage`. `spaces`,
// when given, gets the bytes of `text` before which a zero-width space went, in order.
// With a finite width, `stopBelow` (points) also ends the text: at the end of the line after
// the first line found to start below it, so what shows down to there is laid out as in the
// whole text and no more (a long text in a short box costs the box).
// The lines the windows of pangoBoundedText find, measured where they are found: every line of
// a window but its last is final, so each line of the text is laid out about once, where
// laying out the bounded text again would lay all of it out a second time.
struct PangoWindowLines {
    bool exact = true;      // false: a line was broken at a window's end (its window was wider)
    bool complete = false;  // every line of the text is in (else lines down past stopBelow)
    int lines = 0;
    long long bottom = 0;  // pango units: the last line's bottom below the first line's top
    int width = 0;         // the widest line's
};

const AttributedString& pangoBoundedText(PangoContext* context, const AttributedString& text, double width,
                                         int maxLines, AttributedString& storage,
                                         std::vector<std::size_t>* spaces = nullptr,
                                         double stopBelow = std::numeric_limits<double>::infinity(),
                                         PangoWindowLines* measured = nullptr);

// The windows of pangoBoundedText, from `pos`, a line start whose top is `top` (pango units),
// to the text's end: `lineStart` hears of each line start found after `pos` (final, in order)
// with its top, whether it falls inside a word (no break opportunity there) and whether a
// window's end forced it (`inWord` too); false stops the walk. `lineMeasured` gets each line's
// logical extents once they are final, the line at `pos` first (every line that the walk
// reaches but the one of a forced start), with the window's iterator at the line (for its
// ink). A line's break depends only on the text from its start, so a walk from any line start
// finds the lines that a walk from the text's start finds there (but where a window's end forced
// a break). `skipShortParagraphs`: paragraphs of at most kDirectLayoutBytes are passed over
// unheard (pango breaks them quickly by itself).
struct PangoWindowWalk {
    virtual ~PangoWindowWalk() = default;
    virtual bool lineStart(std::size_t start, long long top, bool inWord, bool forced) = 0;
    virtual void lineMeasured(std::size_t start, long long top, const PangoRectangle& logical,
                              PangoLayoutIter* line) = 0;
};
void pangoWalkWindows(PangoContext* context, const AttributedString& text, double width, std::size_t pos,
                      long long top, bool skipShortParagraphs, PangoWindowWalk& walk);

// Whether `s` holds a character that can take text out of left-to-right order: a strong
// right-to-left letter or mark, an Arabic number, or an explicit embedding, override or
// isolate. Such a paragraph is ordered as a whole, so a part of it laid out alone (a window, a
// kept line) may be ordered otherwise than in the whole text.
bool pangoMayReorder(std::string_view s);

// Whether the windows of pangoBoundedText can measure `text` (PangoWindowLines): a left-aligned
// text over kDirectLayoutBytes at a finite width without a line limit, all in left-to-right
// order (a window's lines take the direction of the window's own first letter).
bool pangoWindowsMeasure(const AttributedString& text, double width, int maxLines);
// The measure the windows found, down to a little past the `stopBelow` they were given
// (truncated when lines were left out below): the same size and lines as laying out the
// bounded text in blocks. Nothing when they cannot tell (a line broken at a window's end: the
// bounded text is then made as without `measured`, to be laid out).
std::optional<TextMetrics> pangoWindowMetrics(const PangoWindowLines& lines);

// Paragraphs laid out in blocks of about this many bytes, one layout each.
inline constexpr std::size_t kBlockBytes = 1024;

// A text laid out by pango as blocks of whole paragraphs, one under the other. Pango counts
// the place of each paragraph of a layout from the layout's start, so one layout of many short
// paragraphs costs their number times the text; blocks keep that to a block. Lines, heights
// and widths are those of one layout of the whole text.
struct PangoBlocks {
    struct Block {
        PangoLayout* layout = nullptr;
        std::size_t begin = 0;  // where its text starts in the laid-out text (bytes)
        int top = 0;            // pango units below the first block's top
        int lines = 0;
        // What the block's ink covers, from its top (found when its box first misses a clip).
        mutable bool inked = false;
        mutable int inkTop = 0, inkBottom = 0;
    };
    std::vector<Block> blocks;
    int spacing = 0;       // between blocks, as between lines
    bool complete = true;  // false: laid out only down to `stopBelow`, more text follows
    // Where laying out goes on when not complete: the next block's text, its top, the lines
    // above it.
    bool started = false;
    std::size_t resumeAt = 0;
    int resumeTop = 0;
    int linesBefore = 0;

    PangoBlocks() = default;
    PangoBlocks(const PangoBlocks&) = delete;
    PangoBlocks& operator=(const PangoBlocks&) = delete;
    PangoBlocks(PangoBlocks&& other) noexcept;
    PangoBlocks& operator=(PangoBlocks&& other) noexcept;
    ~PangoBlocks();
    void clear();
    int lineCount() const;
};

// Lays out `text` (as pangoBoundedText gives it for `maxLines`) at `width`, at most `maxLines`
// lines (0: all), into `out`; blocks that would start below `stopBelow` points are left out.
void pangoLayOutBlocks(PangoContext* context, const AttributedString& text, double width, int maxLines,
                       bool withColors, PangoBlocks& out,
                       double stopBelow = std::numeric_limits<double>::infinity());
// Goes on laying out blocks that pangoLayOutBlocks (or an earlier call) left out, down to
// `stopBelow`; the same text, width, limit and colours.
void pangoExtendBlocks(PangoContext* context, const AttributedString& text, double width, int maxLines,
                       bool withColors, PangoBlocks& out,
                       double stopBelow = std::numeric_limits<double>::infinity());

// Size and line count of laid-out blocks, keeping only the first maxLines lines (0: all).
TextMetrics pangoBlocksMetrics(const PangoBlocks& blocks, int maxLines);

// Draws the first maxLines lines (0: all) of `blocks` with their top-left at (x, y), only
// those whose ink or box reaches between clipTop and clipBottom (user space); gives how many
// were drawn.
int pangoShowBlocks(cairo_t* cr, const PangoBlocks& blocks, double x, double y, int maxLines, double clipTop,
                    double clipBottom);

}  // namespace gfx::detail
