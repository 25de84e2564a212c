/*
 * Holds the process-wide text measurer and the tallies of layout work, and cuts every text down to
 * the part that is laid out before a measurer sees it. laidOutCut plans the cut: a byte limit from
 * the UTF-16 cap, then the byte ranges of marks past kMaxLaidOutMarks in a row within that limit.
 * laidOutPart applies the plan by slicing, dropping the ranges run by run and appending "…"; it
 * hands back the input itself when nothing goes. measure and measureWithin send every text through
 * that part before the virtual layout calls and set truncated when anything was cut.
 */
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <glib.h>

#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/internal/LaidOut.h"
#include "platform/gfx/internal/Utf.h"

namespace gfx {

namespace {
// Both never destroyed: page layouts measure on pool workers, which run through the app's exit.
std::mutex& measurerMutex() {
    static auto& m = *new std::mutex;
    return m;
}
std::shared_ptr<TextMeasurer>& measurerSlot() {
    static auto& slot = *new std::shared_ptr<TextMeasurer>;
    return slot;
}
// Relaxed order: each is a standalone tally read only as a total, and nothing else is published
// through it.
std::atomic<std::uint64_t> gLaidOutBytes{0};
std::atomic<std::uint64_t> gShownTextLines{0};
std::atomic<std::uint64_t> gPangoLayouts{0};
}  // namespace

namespace detail {
void countLaidOutBytes(std::size_t bytes) { gLaidOutBytes.fetch_add(bytes, std::memory_order_relaxed); }
// Marks, format characters and unassigned code points (default ignorables among them): the
// shaper looks past them all for a mark's base.
bool extendsCharacter(char32_t c) {
    // Below U+0300 only the soft hyphen (U+00AD, a format character) extends, so Latin text never
    // reaches the glib lookup.
    if (c < 0x300) return c == 0xAD;
    if ((c >= 0x3400 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4)) return false;  // CJK ideographs, Hangul syllables
    switch (g_unichar_type(static_cast<gunichar>(c))) {
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED: return true;
        default: return false;
    }
}

void countShownTextLines(std::size_t lines) { gShownTextLines.fetch_add(lines, std::memory_order_relaxed); }
std::uint64_t shownTextLines() { return gShownTextLines.load(std::memory_order_relaxed); }
void countPangoLayout() { gPangoLayouts.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t pangoLayoutsMade() { return gPangoLayouts.load(std::memory_order_relaxed); }
}  // namespace detail

std::uint64_t TextMeasurer::laidOutBytes() { return gLaidOutBytes.load(std::memory_order_relaxed); }

std::shared_ptr<TextMeasurer> TextMeasurer::current() {
    std::lock_guard<std::mutex> lock(measurerMutex());
    auto& slot = measurerSlot();
    // An empty slot gets the pango measurer, which is also how setCurrent(nullptr) restores it;
    // the returned copy keeps the measurer alive even if setCurrent replaces it meanwhile.
    if (!slot) slot = std::make_shared<PangoTextMeasurer>();
    return slot;
}

void TextMeasurer::setCurrent(std::shared_ptr<TextMeasurer> measurer) {
    std::lock_guard<std::mutex> lock(measurerMutex());
    measurerSlot() = std::move(measurer);
}

namespace {

// Byte ranges of characters that belong to the one before them past kMaxLaidOutMarks in a row,
// in the first `bytes` of `s`, in order.
std::vector<std::pair<std::size_t, std::size_t>> laidOutExcessMarks(const std::string& s, std::size_t bytes) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t run = 0;
    for (std::size_t pos = 0; pos < bytes;) {
        // A block that eightAsciiAt accepts is stepped over whole and, like any byte below 0x80,
        // ends a run.
        if (pos + 8 <= bytes && detail::eightAsciiAt(s, pos)) {
            run = 0;
            pos += 8;
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(s[pos]);
        if (lead < 0x80) {
            run = 0;
            ++pos;
            continue;
        }
        if (lead >= 0xE4 && lead <= 0xE9) {
            // U+4000 to U+9FFF: CJK ideographs, none of them a mark.
            run = 0;
            pos += 3;
            continue;
        }
        const std::size_t n = detail::utf8LengthForLead(lead);
        if (!detail::extendsCharacter(detail::decodeUtf8At(s, pos))) {
            run = 0;
        } else if (++run > kMaxLaidOutMarks) {
            // A dropped character right after the last range joins it, so the ranges stay ordered
            // and apart.
            if (!out.empty() && out.back().second == pos) {
                out.back().second = pos + n;
            } else {
                out.emplace_back(pos, pos + n);
            }
        }
        pos += n;
    }
    return out;
}

// `text` without the byte ranges `dropped` (ordered, apart), each kept part in its own look.
AttributedString laidOutWithout(const AttributedString& text, const std::vector<std::pair<std::size_t, std::size_t>>& dropped) {
    AttributedString out;
    const std::string& s = text.text();
    std::size_t next = 0;
    for (const auto& run : text.runs()) {
        std::string kept;
        std::size_t from = run.begin;
        // `next` carries over between runs. For example, with runs [0,10) and [10,20) and range
        // [8,14): the first run keeps 0–8 and breaks without advancing; the second clips the range
        // to 10–14 and then moves past it.
        for (; next < dropped.size() && dropped[next].first < run.end; ++next) {
            const std::size_t b = std::max(dropped[next].first, from), e = std::min(dropped[next].second, run.end);
            if (b > from) kept.append(s, from, b - from);
            from = std::max(from, e);
            if (dropped[next].second > run.end) break;  // goes on into the next run
        }
        if (from < run.end) kept.append(s, from, run.end - from);
        // A run whose bytes were all dropped adds nothing, so no empty run is appended.
        if (kept.empty()) continue;
        const std::size_t at = out.length();
        out.append(kept, run.font, run.color);
        // The background is set again over the kept part's new span in `out`, because drops shift
        // every later position.
        if (run.background) out.addBackgroundColor(*run.background, {at, out.length() - at});
    }
    out.setParagraphStyle(text.paragraphStyle());
    return out;
}

}  // namespace

namespace detail {

LaidOutCut laidOutCut(const AttributedString& text) {
    LaidOutCut cut;
    cut.keptBytes = text.text().size();
    // length() counts UTF-16 units. Keeping kMaxLaidOutUnits − 1 of them leaves room for the
    // one-unit "…"; a 12,000-unit text keeps 9,999 units.
    if (text.length() > kMaxLaidOutUnits) {
        cut.keptBytes = byteOffsetForUtf16(text.text(), kMaxLaidOutUnits - 1, false);
        cut.ellipsis = true;
    }
    // Marks are scanned only within keptBytes, so every dropped range lies inside the slice that
    // laidOutPart later makes.
    cut.dropped = laidOutExcessMarks(text.text(), cut.keptBytes);
    return cut;
}

}  // namespace detail

const AttributedString& laidOutPart(const AttributedString& text, AttributedString& storage, bool& cut) {
    const detail::LaidOutCut plan = detail::laidOutCut(text);
    cut = plan.ellipsis || !plan.dropped.empty();
    return detail::laidOutPart(text, plan, storage);
}

const AttributedString& detail::laidOutPart(const AttributedString& text, const LaidOutCut& plan,
                                            AttributedString& storage) {
    if (!plan.ellipsis && plan.dropped.empty()) return text;
    // Slicing from byte 0 keeps the original byte offsets, so the planned ranges still apply to
    // the slice.
    AttributedString kept = plan.ellipsis ? text.slice(0, plan.keptBytes) : text;
    if (!plan.dropped.empty()) kept = laidOutWithout(kept, plan.dropped);
    if (plan.ellipsis) {
        // In the look of the last kept character.
        const std::size_t last = detail::utf16LengthOf(std::string_view(text.text()).substr(0, plan.keptBytes));
        const std::size_t at = last == 0 ? 0 : last - 1;
        kept.append("\xE2\x80\xA6", text.fontAt(at), text.colorAt(at));
    }
    storage = std::move(kept);
    return storage;
}

std::string_view laidOutSource(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = detail::utf8SequenceLength(text, pos);
        // A 4-byte sequence is a surrogate pair (two units). An invalid byte (length 0) advances
        // by one and counts as one unit.
        units += n == 4 ? 2 : 1;
        pos += n == 0 ? 1 : n;
        // This returns once the cap is passed, which keeps the character that crosses it. For
        // example, 10,000 ASCII bytes come back whole, while 10,001 come back as 10,001 bytes that
        // laidOutCut then cuts to 9,999 and "…", exactly as it cuts the whole text.
        if (units > kMaxLaidOutUnits) return text.substr(0, pos);
    }
    return text;
}

AttributedString laidOutPart(const AttributedString& text) {
    AttributedString storage;
    bool cut = false;
    laidOutPart(text, storage, cut);
    if (!cut) return text;
    return storage;
}

TextMetrics TextMeasurer::measure(const AttributedString& text, const TextContainer& container) {
    TextContainer laidOut = container;
    // A negative maxLines becomes 0, which means every line.
    laidOut.maxLines = std::max(0, container.maxLines);
    AttributedString storage;
    bool cut = false;
    const AttributedString& part = laidOutPart(text, storage, cut);
    TextMetrics m = measureLaidOut(part, laidOut);
    m.truncated = m.truncated || cut;
    return m;
}

TextMetrics TextMeasurer::measureWithin(const AttributedString& text, const TextContainer& container,
                                        double maxHeight) {
    // The negated test also catches NaN, not only infinity. Both go to the unbounded measure, and
    // a negative height is clamped to 0 below.
    if (!(maxHeight < std::numeric_limits<double>::infinity())) return measure(text, container);
    TextContainer laidOut = container;
    laidOut.maxLines = std::max(0, container.maxLines);
    AttributedString storage;
    bool cut = false;
    const AttributedString& part = laidOutPart(text, storage, cut);
    TextMetrics m = measureLaidOutWithin(part, laidOut, std::max(0.0, maxHeight));
    m.truncated = m.truncated || cut;
    return m;
}

// By default the height is ignored: a measurer without a bounded layout measures the whole part,
// which still meets measureWithin's promise.
TextMetrics TextMeasurer::measureLaidOutWithin(const AttributedString& text, const TextContainer& container, double) {
    return measureLaidOut(text, container);
}

// By default the answer is the text's start, byte 0 at top 0.
TextMeasurer::LineStart TextMeasurer::lineStartAbove(const AttributedString&, const TextContainer&, double) {
    return {};
}

Size TextMeasurer::boundingSize(std::string_view text, const Font& font, double width, int maxLines,
                                LineBreakMode mode) {
    // The start that laying out reads gives the same size: a row's height rule over a 1 MiB
    // text costs what its first 10,000 units do.
    AttributedString s(laidOutSource(text), font);
    ParagraphStyle style;
    style.lineBreakMode = mode;
    s.setParagraphStyle(style);
    return measure(s, TextContainer{width, maxLines}).size;
}

Size TextMeasurer::boundingSize(const AttributedString& text, double width, int maxLines) {
    // Nothing is trimmed here: measure's laidOutPart makes the cut on the full string.
    return measure(text, TextContainer{width, maxLines}).size;
}

Size TextMeasurer::singleLineSize(std::string_view text, const Font& font) {
    // The default container has infinite width and maxLines 0, so only explicit line breaks start
    // new lines.
    return measure(AttributedString(laidOutSource(text), font), TextContainer{}).size;
}

}  // namespace gfx
