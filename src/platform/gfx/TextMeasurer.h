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

// What any view lays out of one text at most. Outside texts (replies, typed texts) come in
// any size; measuring and drawing lay out no more than this, so a text's cost grows linearly
// with it up to these caps and stops there:
//  - its first kMaxLaidOutUnits UTF-16 units (cut at a character, the last one "…");
//  - at most kMaxLaidOutMarks characters in a row that do not start a character of their own
//    after the one they belong to: combining marks (general categories Mn, Mc, Me), format
//    characters (Cf: joiners, prefixed signs) and unassigned code points; the rest of such a
//    run is left out. The shaper looks back past all of them for a mark's base, so a long run
//    costs its square, and one that pango cannot break is shaped again and again. Real texts
//    stack a few; the stream-safe text format of Unicode allows 30 in a row.
// Every line within them is laid out: a text within the caps shows all its lines, however
// tall (a container's maxLines still limits them).
inline constexpr std::size_t kMaxLaidOutUnits = 10000;
inline constexpr std::size_t kMaxLaidOutMarks = 30;

class AttributedString;
// The part of a text that is laid out: the text itself when it is within the caps, else its
// first kMaxLaidOutUnits − 1 units and "…" (in the look of the last kept character), without
// the marks and format characters past kMaxLaidOutMarks in a row.
AttributedString laidOutPart(const AttributedString& text);
// The same without a copy when nothing is left out: `text` itself, or `storage` filled with
// the part. `cut` says whether anything was left out.
const AttributedString& laidOutPart(const AttributedString& text, AttributedString& storage, bool& cut);
// The start of a text that laying it out reads: the whole text within kMaxLaidOutUnits units,
// else its first kMaxLaidOutUnits units and one character more (so it is cut where the whole
// text is, with the same "…"). Measuring, drawing or placing carets in this start gives what the
// whole text gives, at its cost: a view holding a long text hands on only this. An invalid
// byte counts as the one unit it is shown as.
std::string_view laidOutSource(std::string_view text);

// Where text is laid out: lines wrap at `width` (infinite: only explicit line breaks end a
// line); at most `maxLines` lines (0: every line), the last one truncated as the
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
    bool truncated = false;  // lines were cut off by maxLines, or the text by the caps
};

// Everything that measures text goes through the current measurer: the pango one in the app,
// a fixed-metric one in tests whose expected numbers are then plain arithmetic.
// Implementations are safe to call from any thread.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Measures the laid-out part of the text (laidOutPart); `truncated` when anything was left
    // out.
    TextMetrics measure(const AttributedString& text, const TextContainer& container);
    // The same for a box `maxHeight` points tall: lines are laid out down to a little past it
    // and no further. The answer is measure's when the text is no taller; else its height is
    // at least maxHeight and `truncated` is set. A long text in a short view costs the view.
    TextMetrics measureWithin(const AttributedString& text, const TextContainer& container, double maxHeight);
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

    // Where drawing `text` laid out in `container` may start to show what lies `y` points down
    // and below: the start of the line at `y` (or of the first line above it whose ink reaches
    // down to `y`) as a byte of the text's laidOutPart, and the line's top. The laid-out part
    // drawn from that byte, its top that far down, draws from `y` on what the whole text draws.
    // The text's start (0, 0) when the measurer knows no line of the text (the default; the
    // pango measurer knows the lines of a text being edited).
    struct LineStart {
        std::size_t byte = 0;
        double top = 0;
    };
    virtual LineStart lineStartAbove(const AttributedString& text, const TextContainer& container, double y);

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
    // The measurer's own layout of a text within the caps (as laidOutPart gives it); maxLines 0
    // lays out every line.
    virtual TextMetrics measureLaidOut(const AttributedString& text, const TextContainer& container) = 0;
    // The same down to a little past maxHeight (measureWithin); by default the whole text.
    virtual TextMetrics measureLaidOutWithin(const AttributedString& text, const TextContainer& container,
                                             double maxHeight);
};

}  // namespace gfx
