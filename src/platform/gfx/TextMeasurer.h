#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

// Text views inset their text by this much on each side of a line.
inline constexpr double kLineFragmentPadding = 5.0;

struct FontMetrics {
    double ascender = 0;   // baseline below the line top
    double descender = 0;  // positive, below the baseline
    double leading = 0;
    double lineHeight = 0;  // ascender + descender + leading
};

// What any view shows of one text at most. Outside texts (replies, typed texts) come in any
// size, and no screen shows more than a few screens of one; measuring and drawing lay out no
// more than this, so a text's cost grows linearly with it up to these caps and stops there:
//  - its first kMaxLaidOutUnits UTF-16 units (cut at a character, the last one "…");
//  - at most kMaxLaidOutLines lines: a container that asks for more, or for no limit, gets
//    this many, and the lines past it are left out as past any line limit (truncated).
inline constexpr std::size_t kMaxLaidOutUnits = 10000;
inline constexpr int kMaxLaidOutLines = 200;

class AttributedString;
// The container's line limit as laid out: `maxLines`, or kMaxLaidOutLines for 0 (no limit)
// and anything above it.
int laidOutLineLimit(int maxLines);
// The part of a text that is laid out: the text itself up to kMaxLaidOutUnits, else its
// first kMaxLaidOutUnits − 1 units and "…" (in the look of the last kept character).
AttributedString laidOutPart(const AttributedString& text);

// Where text is laid out: lines wrap at `width` (infinite: only explicit line breaks end a
// line); at most `maxLines` lines (0: as many as are laid out), the last one truncated as the
// paragraph's line-break mode says. Height is never limited: measuring answers "how tall is it".
struct TextContainer {
    double width = std::numeric_limits<double>::infinity();
    int maxLines = 0;
};

struct TextMetrics {
    // Width of the widest line, height of the lines (line spacing between them). Fractional;
    // callers round up where the platform did. Empty text → 0 × 0.
    Size size;
    int lineCount = 0;
    bool truncated = false;  // lines were cut off by maxLines
};

// Everything that measures text goes through the current measurer: the pango one in the app,
// a fixed-metric one in tests whose expected numbers are then plain arithmetic.
// Implementations are safe to call from any thread.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Measures the laid-out part of the text (laidOutPart, laidOutLineLimit); `truncated` when
    // anything was left out.
    TextMetrics measure(const AttributedString& text, const TextContainer& container);
    virtual FontMetrics fontMetrics(const Font& font) = 0;

    // Carets in text laid out in `container` as it is drawn (wrapped, aligned), in points from
    // the container's top-left. `index` and the answers are UTF-16 units of the text; an index
    // past the end is the end.
    // Where the caret before `index` stands: x on its line, the line's top and height (width 0).
    // Empty text has its caret where the paragraph's alignment puts it (x 0 for left, the
    // middle of a finite width for centred).
    virtual Rect caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) = 0;
    // The caret position nearest to `point`: on the line under it (the first or last line when
    // the point lies above or below the text), before or after the character under it,
    // whichever edge is nearer.
    virtual std::size_t caretIndexAtPoint(const AttributedString& text, const TextContainer& container,
                                          Point point) = 0;

    // Bounding size at `width` with unbounded height, measured from the line-fragment origin
    // with the font's leading (the platform's usual multi-line measure).
    Size boundingSize(std::string_view text, const Font& font, double width, int maxLines = 0,
                      LineBreakMode mode = LineBreakMode::WordWrap);
    Size boundingSize(const AttributedString& text, double width, int maxLines = 0);
    // Size on one line (explicit line breaks still start new lines).
    Size singleLineSize(std::string_view text, const Font& font);
    double lineHeight(const Font& font) { return fontMetrics(font).lineHeight; }

    // The process-wide measurer; the pango one until another is set. Passing nullptr
    // restores the pango one.
    static std::shared_ptr<TextMeasurer> current();
    static void setCurrent(std::shared_ptr<TextMeasurer> measurer);

    // Bytes of text handed to a layout (measuring and drawing, every measurer) in this
    // process so far: the work that outside text costs, counted rather than timed.
    static std::uint64_t laidOutBytes();

protected:
    // The measurer's own layout of a text within the caps: at most kMaxLaidOutUnits units and a
    // container whose maxLines is between 1 and kMaxLaidOutLines.
    virtual TextMetrics measureLaidOut(const AttributedString& text, const TextContainer& container) = 0;
};

}  // namespace gfx
