#include "platform/gfx/PangoTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/gfx/internal/LaidOut.h"
#include "platform/gfx/internal/PangoText.h"
#include "platform/gfx/internal/Utf.h"

namespace gfx {

namespace detail {

// The lines of a text being edited (a text view's, whose height and caret are asked after every
// keystroke), as the line-break windows find them: where each starts in the laid-out part, its
// top and its extents. An edit breaks its lines again from the line above it (or from its
// paragraph's start) until a line starts where one started before the edit, past it: from
// there on the lines are the ones found before, moved. A caret is placed in a layout of its
// line and the next alone, and a drawing starts at the line that shows. So a key costs the
// lines about it, not the text. Only texts all in left-to-right order keep a table
// (detail::pangoMayReorder): the order of a line of any other depends on the text above it.
struct PangoLineTable {
    struct Line {
        std::size_t start = 0;  // bytes of the laid-out part
        long long top = 0;      // pango units below the first line's top
        int height = 0, width = 0;
        int inkBottom = 0;    // pango units below the line's top where its ink ends
        bool inWord = false;  // starts inside a word: a zero-width space before it keeps the break
    };
    std::string style;  // what places the lines besides the characters (pangoLinesStyle)
    Font font;
    ParagraphStyle paragraph;
    double width = 0;
    std::string text;  // the laid-out part
    std::vector<Line> lines;
    TextMetrics metrics;

    // The line holding byte `byte` (a line's start belongs to it).
    std::size_t lineAt(std::size_t byte) const {
        const auto it = std::upper_bound(lines.begin(), lines.end(), byte,
                                         [](std::size_t b, const Line& l) { return b < l.start; });
        return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin()) - 1;
    }
    // The line at `y` pango units down: the first above the text, the last below it.
    std::size_t lineAtY(long long y) const {
        const auto it = std::upper_bound(lines.begin(), lines.end(), y,
                                         [](long long v, const Line& l) { return v < l.top; });
        return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin()) - 1;
    }
};

}  // namespace detail

namespace {

using detail::PangoLineTable;

// What places the lines of a laid-out part besides its characters, for a text whose lines a
// table keeps: one font (as pango gets it), lines aligned each on its own (not justified)
// without spacing, at a finite width without a line limit, longer than pango breaks quickly by
// itself. Empty for any other text.
std::string pangoLinesStyle(const AttributedString& part, const TextContainer& container) {
    const ParagraphStyle& p = part.paragraphStyle();
    if (!std::isfinite(container.width) || container.maxLines > 0 || p.alignment == TextAlignment::Justified ||
        p.lineSpacing != 0 || part.text().size() <= detail::kDirectLayoutBytes) {
        return {};
    }
    const auto runs = detail::pangoFontRuns(part);
    if (runs.size() != 1) return {};
    std::string style = detail::pangoFontKey(runs.front().font);
    char buf[64];
    std::snprintf(buf, sizeof buf, "#%a#%d#%d", container.width, p.lineBreakMode == LineBreakMode::CharWrap ? 1 : 0,
                  static_cast<int>(p.alignment));
    style += buf;
    return style;
}

// Bytes at the start of `a` and `b` that are the same (whole characters), and at their ends
// (whole characters, no more than what the start leaves of the shorter).
std::size_t pangoSameStart(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t p = 0;
    while (p + 8 <= n && std::memcmp(a.data() + p, b.data() + p, 8) == 0) p += 8;
    while (p < n && a[p] == b[p]) ++p;
    while (p > 0 && p < n && (static_cast<unsigned char>(a[p]) & 0xC0) == 0x80) --p;
    return p;
}

std::size_t pangoSameEnd(const std::string& a, const std::string& b, std::size_t start) {
    const std::size_t n = std::min(a.size(), b.size()) - start;
    const char* ea = a.data() + a.size();
    const char* eb = b.data() + b.size();
    std::size_t s = 0;
    while (s + 8 <= n && std::memcmp(ea - s - 8, eb - s - 8, 8) == 0) s += 8;
    while (s < n && ea[-1 - static_cast<std::ptrdiff_t>(s)] == eb[-1 - static_cast<std::ptrdiff_t>(s)]) ++s;
    while (s > 0 && (static_cast<unsigned char>(ea[-static_cast<std::ptrdiff_t>(s)]) & 0xC0) == 0x80) --s;
    return s;
}

// Makes `table` hold the lines of `part`: all of them when it holds none, else those about what
// changed (`part` has the first `same` bytes of table.text and its last `sameEnd`). False when a
// line had to be broken at a window's end (a cluster wider than the line): such a text is left
// to the whole layout.
bool pangoBreakLines(PangoContext* context, PangoLineTable& table, const AttributedString& part, std::size_t same,
                     std::size_t sameEnd) {
    using Line = PangoLineTable::Line;
    std::vector<Line>& old = table.lines;
    std::size_t from = 0;  // the first line broken again
    if (!old.empty()) {
        const std::size_t k = table.lineAt(same);
        // From the line above the edit's (a line ends before a word that does not fit, and the
        // first word of the next line may change), two above when the edit is at its line's
        // very start (the line above may end in a word broken there, and the one above that
        // before that word), or from the edit's paragraph's start when that is later.
        const bool nearStart = same - old[k].start < 8;
        from = k >= (nearStart ? 2 : 1) ? k - (nearStart ? 2 : 1) : 0;
        for (std::size_t i = k; i > from; --i) {
            if (table.text[old[i].start - 1] == '\n') {
                from = i;
                break;
            }
        }
        // The empty line after a final line break is laid out with the line it ends.
        while (from > 0 && old[from].start >= part.text().size()) --from;
    }
    struct Walk : detail::PangoWindowWalk {
        const std::vector<Line>& old;
        std::size_t editEnd = 0;  // in the new text
        long long shift = 0;      // bytes the text after the edit moved
        std::vector<Line> fresh;
        bool forced = false;
        std::size_t converged = std::numeric_limits<std::size_t>::max();
        long long convergedTop = 0;
        std::size_t startHeard = 0;
        bool inWordHeard = false;
        explicit Walk(const std::vector<Line>& o) : old(o) {}
        bool lineStart(std::size_t start, long long top, bool inWord, bool forcedHere) override {
            if (forcedHere) {
                forced = true;
                return false;
            }
            startHeard = start;
            inWordHeard = inWord;
            if (old.empty() || start < editEnd) return true;
            // Past the edit, a line that starts where one did: the rest are those lines.
            const std::size_t was = static_cast<std::size_t>(static_cast<long long>(start) - shift);
            const auto it = std::lower_bound(old.begin(), old.end(), was,
                                             [](const Line& l, std::size_t b) { return l.start < b; });
            if (it == old.end() || it->start != was) return true;
            converged = static_cast<std::size_t>(it - old.begin());
            convergedTop = top;
            return false;
        }
        void lineMeasured(std::size_t start, long long top, const PangoRectangle& logical,
                          PangoLayoutIter* line) override {
            PangoRectangle ink;
            pango_layout_iter_get_line_extents(line, &ink, nullptr);
            const int inkBottom = ink.height > 0 ? ink.y + ink.height - logical.y : 0;
            fresh.push_back({start, top, logical.height, logical.width, inkBottom, start == startHeard && inWordHeard});
        }
    } walk(old);
    walk.editEnd = part.text().size() - sameEnd;
    walk.shift = static_cast<long long>(part.text().size()) - static_cast<long long>(table.text.size());
    if (!old.empty()) {
        walk.startHeard = old[from].start;
        walk.inWordHeard = old[from].inWord;
    }
    detail::pangoWalkWindows(context, part, table.width, old.empty() ? 0 : old[from].start,
                             old.empty() ? 0 : old[from].top, false, walk);
    if (walk.forced || walk.fresh.empty()) return false;
    if (walk.converged < old.size()) {
        const long long moved = walk.convergedTop - old[walk.converged].top;
        for (std::size_t j = walk.converged; j < old.size(); ++j) {
            old[j].start = static_cast<std::size_t>(static_cast<long long>(old[j].start) + walk.shift);
            old[j].top += moved;
        }
        old[walk.converged].inWord = walk.inWordHeard;
        old.erase(old.begin() + static_cast<std::ptrdiff_t>(from),
                  old.begin() + static_cast<std::ptrdiff_t>(walk.converged));
    } else {
        old.resize(from);
    }
    old.insert(old.begin() + static_cast<std::ptrdiff_t>(from), walk.fresh.begin(), walk.fresh.end());
    table.text = part.text();
    TextMetrics m;
    int widest = 0;
    for (const Line& l : old) widest = std::max(widest, l.width);
    m.size = {static_cast<double>(widest) / PANGO_SCALE,
              static_cast<double>(old.back().top + old.back().height) / PANGO_SCALE};
    m.lineCount = static_cast<int>(old.size());
    table.metrics = m;
    return true;
}

// Line `k` of `table` laid out with the line after it (so pango sees what follows and ends the
// line where the windows did), with a zero-width space before that line when it starts inside a
// word, as the whole text is laid out. `spaceAt`: where that space stands in the layout's text.
PangoLayout* pangoTableLineLayout(PangoContext* context, const PangoLineTable& table, std::size_t k,
                                  std::size_t& spaceAt) {
    const auto& lines = table.lines;
    const std::size_t begin = lines[k].start;
    const std::size_t next = k + 1 < lines.size() ? lines[k + 1].start : table.text.size();
    const std::size_t end = k + 2 < lines.size() ? lines[k + 2].start : table.text.size();
    std::string shown = table.text.substr(begin, next - begin);
    spaceAt = std::string::npos;
    if (k + 1 < lines.size() && lines[k + 1].inWord) {
        spaceAt = shown.size();
        shown += "\xE2\x80\x8B";
    }
    shown.append(table.text, next, end - next);
    AttributedString slice(shown, table.font);
    slice.setParagraphStyle(table.paragraph);
    PangoLayout* layout = pango_layout_new(context);
    detail::configurePangoLayout(layout, slice, table.width, 0, false, &table.font);
    return layout;
}

}  // namespace

namespace detail {

template <class T>
void pangoAppendRaw(std::string& key, T value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What measuring hands pango of a text: its characters, where its fonts change and which (as
// pango gets them), and the paragraph settings that pango is given for this container. Colours
// are not (a label, its highlighted look and a row's height rule share one measure, coloured
// parts or not), nor the line-break mode where it truncates and wraps nothing (without a line
// limit, or at an infinite width, every mode but CharWrap lays out the same). The key holds the
// text and its fonts first (`textBytes` of it): with "#line" after them instead of the rest, it
// is the key under which a text that is one line, untruncated, keeps that line's measure.
// Numbers go in as their bytes.
struct PangoMetricsKey {
    std::string key;
    std::size_t textBytes = 0;

    PangoMetricsKey(const AttributedString& text, const TextContainer& container) {
        const std::string& s = text.text();
        key.reserve(s.size() + 96);
        pangoAppendRaw(key, s.size());
        key += s;
        const auto runs = detail::pangoFontRuns(text);
        if (runs.empty()) key += detail::pangoFontKey(text.fontAt(0));
        for (const auto& r : runs) {
            pangoAppendRaw(key, r.begin);
            pangoAppendRaw(key, r.end);
            key += detail::pangoFontKey(r.font);
        }
        textBytes = key.size();
        const ParagraphStyle& p = text.paragraphStyle();
        const bool finite = std::isfinite(container.width);
        LineBreakMode mode = p.lineBreakMode;
        if (!finite || (container.maxLines <= 0 && mode != LineBreakMode::CharWrap)) mode = LineBreakMode::WordWrap;
        key += '|';
        pangoAppendRaw(key, static_cast<char>(p.alignment));
        pangoAppendRaw(key, static_cast<char>(mode));
        pangoAppendRaw(key, p.lineSpacing);
        pangoAppendRaw(key, container.width);
        pangoAppendRaw(key, container.maxLines);
    }
    std::string lineKey() const { return key.substr(0, textBytes) + "#line"; }
};

}  // namespace detail

using detail::PangoMetricsKey;
using detail::pangoAppendRaw;

struct PangoTextMeasurer::Impl {
    std::mutex mutex;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::size_t capacity;
    std::size_t keyBytes = 0;  // of the kept keys, at most kCacheKeyBytes
    static constexpr std::size_t kCacheKeyBytes = std::size_t{8} << 20;
    std::list<std::pair<std::string, TextMetrics>> lru;  // most recent first
    std::unordered_map<std::string, std::list<std::pair<std::string, TextMetrics>>::iterator> index;
    std::unordered_map<std::string, FontMetrics> fontMetrics;
    // The last text laid out for its carets (a PangoCaretEntry): a caret moves, and is asked for
    // again after every keystroke, in one text.
    std::shared_ptr<void> caretEntry;
    // The lines of the texts being edited, most recent first.
    std::list<detail::PangoLineTable> lineTables;
    static constexpr std::size_t kLineTables = 4;

    explicit Impl(std::size_t cap) : capacity(cap == 0 ? 1 : cap) {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        detail::preparePangoContext(context);
    }
    ~Impl() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    TextMetrics layoutMetrics(const AttributedString& text, const TextContainer& container,
                              double stopBelow = std::numeric_limits<double>::infinity()) {
        AttributedString storage;
        detail::PangoWindowLines lines;
        const bool windowed = detail::pangoWindowsMeasure(text, container.width, container.maxLines);
        const AttributedString& laidOut = detail::pangoBoundedText(context, text, container.width, container.maxLines,
                                                                   storage, nullptr, stopBelow, windowed ? &lines : nullptr);
        // Measured in the windows that found the lines: laid out about once.
        if (auto measured = windowed ? detail::pangoWindowMetrics(lines) : std::nullopt) return *measured;
        // Fresh layouts per measurement: pango keeps state (ellipsis, justify) we do not reset.
        detail::PangoBlocks blocks;
        detail::pangoLayOutBlocks(context, laidOut, container.width, container.maxLines, false, blocks, stopBelow);
        return detail::pangoBlocksMetrics(blocks, container.maxLines);
    }

    // Call with the mutex held.
    // The lines of the laid-out part `part` (of style `style`, not empty) in `container`: a
    // table that holds them, or holds a text that `part` mostly keeps (its lines then broken
    // again about the change), or, when `make`, a new one. Nothing when none is near and not
    // `make`, or when the text is not for a table (a line broken at a window's end).
    const detail::PangoLineTable* linesFor(const std::string& style, const AttributedString& part,
                                           const TextContainer& container, bool make);
    // The measure of `part` from the lines of a table that holds them or a text it mostly keeps,
    // without a new table; nothing at once when no table is of the container's width. Locks the
    // mutex.
    std::optional<TextMetrics> editedMeasure(const AttributedString& part, const TextContainer& container) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (std::none_of(lineTables.begin(), lineTables.end(),
                             [&](const detail::PangoLineTable& t) { return t.width == container.width; })) {
                return std::nullopt;
            }
        }
        const std::string style = pangoLinesStyle(part, container);
        if (style.empty()) return std::nullopt;
        std::lock_guard<std::mutex> lock(mutex);
        if (const detail::PangoLineTable* table = linesFor(style, part, container, false)) return table->metrics;
        return std::nullopt;
    }
    // The whole text's measure in `container`, kept under its key or as one line.
    const TextMetrics* cachedWhole(const PangoMetricsKey& key, const TextContainer& container);
    void keepWhole(PangoMetricsKey key, const TextMetrics& m);
    const TextMetrics* cached(const std::string& key) {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        lru.splice(lru.begin(), lru, it->second);
        return &it->second->second;
    }
    void keep(std::string key, const TextMetrics& m) {
        keyBytes += key.size();
        lru.emplace_front(key, m);
        index[std::move(key)] = lru.begin();
        // Long texts make long keys: the cache is bounded by its keys' bytes too.
        while (lru.size() > 1 && (lru.size() > capacity || keyBytes > kCacheKeyBytes)) {
            keyBytes -= lru.back().first.size();
            index.erase(lru.back().first);
            lru.pop_back();
        }
    }
};

namespace {
// Carets depend on everything that places the text (its alignment too).
std::string pangoMeasureKey(const AttributedString& text, const TextContainer& container) {
    std::string key = text.key();
    char buf[64];
    std::snprintf(buf, sizeof buf, "#%.17g#%d", container.width, container.maxLines);
    key += buf;
    return key;
}

// Whether a line `lineWidth` points wide is laid out whole, on one line, at `width` (as pango
// compares them, in its units).
bool pangoLineFits(double lineWidth, double width) {
    if (!std::isfinite(width)) return true;
    const double units = std::round(std::clamp(width, 0.0, 1e6) * PANGO_SCALE);
    return lineWidth * PANGO_SCALE <= units;
}
}  // namespace

PangoTextMeasurer::PangoTextMeasurer(std::size_t cacheCapacity) : impl_(std::make_unique<Impl>(cacheCapacity)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

const TextMetrics* PangoTextMeasurer::Impl::cachedWhole(const PangoMetricsKey& key, const TextContainer& container) {
    if (const TextMetrics* m = cached(key.key)) return m;
    // A text measured as one line before (a label's own size, a row's single-line width) is
    // that line in any container at least as wide: no line limit or width breaks it.
    const TextMetrics* line = cached(key.lineKey());
    if (line && pangoLineFits(line->size.width, container.width)) return line;
    return nullptr;
}

void PangoTextMeasurer::Impl::keepWhole(PangoMetricsKey key, const TextMetrics& m) {
    if (m.lineCount == 1 && !m.truncated) {
        keep(key.lineKey(), m);
    } else {
        keep(std::move(key.key), m);
    }
}

const detail::PangoLineTable* PangoTextMeasurer::Impl::linesFor(const std::string& style,
                                                                const AttributedString& part,
                                                                const TextContainer& container, bool make) {
    const std::string& text = part.text();
    auto best = lineTables.end();
    std::size_t bestSame = 0, bestSameEnd = 0;
    for (auto it = lineTables.begin(); it != lineTables.end(); ++it) {
        if (it->style != style) continue;
        if (it->text == text) {
            lineTables.splice(lineTables.begin(), lineTables, it);
            return &lineTables.front();
        }
        const std::size_t same = pangoSameStart(it->text, text);
        const std::size_t sameEnd = pangoSameEnd(it->text, text, same);
        if (best == lineTables.end() || same + sameEnd > bestSame + bestSameEnd) {
            best = it;
            bestSame = same;
            bestSameEnd = sameEnd;
        }
    }
    // An edit of a text kept (typing, a paste): its lines broken again about the edit. What the
    // edit brought is read for characters that reorder a line (the rest was read before).
    if (best != lineTables.end() && 2 * (bestSame + bestSameEnd) >= std::min(best->text.size(), text.size())) {
        if (detail::pangoMayReorder(std::string_view(text).substr(bestSame, text.size() - bestSame - bestSameEnd))) {
            lineTables.erase(best);
            return nullptr;
        }
        lineTables.splice(lineTables.begin(), lineTables, best);
        if (pangoBreakLines(context, lineTables.front(), part, bestSame, bestSameEnd)) return &lineTables.front();
        lineTables.pop_front();
        return nullptr;
    }
    // A text that may be ordered right to left is laid out whole: its lines' order depends on
    // the text above them.
    if (!make || detail::pangoMayReorder(text)) return nullptr;
    PangoLineTable made;
    made.style = style;
    made.font = part.runs().front().font;
    made.paragraph = part.paragraphStyle();
    made.width = container.width;
    if (!pangoBreakLines(context, made, part, 0, 0)) return nullptr;
    lineTables.push_front(std::move(made));
    if (lineTables.size() > kLineTables) lineTables.pop_back();
    return &lineTables.front();
}

TextMetrics PangoTextMeasurer::measureLaidOut(const AttributedString& text, const TextContainer& container) {
    if (text.empty()) return {};
    // A text being edited: its lines answer (a keystroke's measure is kept no longer than its text).
    if (const auto measured = impl_->editedMeasure(text, container)) return *measured;
    PangoMetricsKey key(text, container);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (const TextMetrics* m = impl_->cachedWhole(key, container)) return *m;
    const TextMetrics m = impl_->layoutMetrics(text, container);
    impl_->keepWhole(std::move(key), m);
    return m;
}

TextMetrics PangoTextMeasurer::measureLaidOutWithin(const AttributedString& text, const TextContainer& container,
                                                    double maxHeight) {
    if (text.empty()) return {};
    PangoMetricsKey key(text, container);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Measured whole before (a row's height rule, a label sized to fit): that answers.
    if (const TextMetrics* m = impl_->cachedWhole(key, container)) return *m;
    std::string within = key.key + "#within";
    pangoAppendRaw(within, maxHeight);
    if (const TextMetrics* m = impl_->cached(within)) return *m;
    TextMetrics m = impl_->layoutMetrics(text, container, maxHeight);
    if (m.size.height <= maxHeight) {
        // Nothing was left out below: the whole text's measure.
        impl_->keepWhole(std::move(key), m);
    } else {
        m.truncated = true;
        impl_->keep(std::move(within), m);
    }
    return m;
}

FontMetrics PangoTextMeasurer::fontMetrics(const Font& font) {
    const std::string key = font.key();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (auto it = impl_->fontMetrics.find(key); it != impl_->fontMetrics.end()) return it->second;
    // An empty line in the font: its height and baseline are the font's own line metrics.
    PangoLayout* l = pango_layout_new(impl_->context);
    PangoFontDescription* desc = detail::pangoFontDescription(font);
    pango_layout_set_font_description(l, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(l, "", 0);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE;
    g_object_unref(l);
    FontMetrics m{baseline, height - baseline, 0, height};
    impl_->fontMetrics.emplace(key, m);
    return m;
}

namespace {

// Byte `b` of a text in its laid-out part (what `cut` leaves, with a zero-width space before
// each of the part's bytes `spaces`, `partBytes` long): a byte left out stands at the cut
// before it.
std::size_t pangoPartByte(const detail::LaidOutCut& cut, const std::vector<std::size_t>& spaces, std::size_t b,
                          std::size_t partBytes) {
    b = std::min(b, cut.keptBytes);
    std::size_t shift = 0;
    for (const auto& [from, to] : cut.dropped) {
        if (to <= b) {
            shift += to - from;
        } else {
            if (from < b) b = from;
            break;
        }
    }
    std::size_t q = b - shift;
    q += 3 * static_cast<std::size_t>(std::upper_bound(spaces.begin(), spaces.end(), q) - spaces.begin());
    return std::min(q, partBytes);
}

// Byte `q` of the laid-out part in the text: past the cut is the text's end.
std::size_t pangoTextByte(const detail::LaidOutCut& cut, const std::vector<std::size_t>& spaces, std::size_t q,
                          std::size_t textBytes) {
    std::size_t k = 0;
    while (k < spaces.size() && spaces[k] + 3 * k < q) ++k;
    std::size_t r = q - 3 * k;
    std::size_t dropped = 0;
    for (const auto& [from, to] : cut.dropped) dropped += to - from;
    if (cut.ellipsis && r >= cut.keptBytes - dropped) return textBytes;
    std::size_t shift = 0;
    for (const auto& [from, to] : cut.dropped) {
        if (r + shift < from) break;
        shift += to - from;  // at or past the run left out: after it
    }
    return std::min(r + shift, textBytes);
}

// A text laid out for its carets as it is drawn (the laid-out part, broken in windows, in
// blocks), with the way back from its bytes to the text's.
struct PangoCaretText {
    detail::LaidOutCut cut;
    std::vector<std::size_t> spaces;  // bytes of the part before which a zero-width space went
    AttributedString partStorage, boundedStorage;
    const AttributedString* bounded = nullptr;
    detail::PangoBlocks blocks;

    PangoCaretText(PangoContext* context, const AttributedString& text, const TextContainer& container)
        : cut(detail::laidOutCut(text)) {
        const AttributedString& part = detail::laidOutPart(text, cut, partStorage);
        bounded = &detail::pangoBoundedText(context, part, container.width, std::max(0, container.maxLines),
                                            boundedStorage, &spaces);
        detail::pangoLayOutBlocks(context, *bounded, container.width, std::max(0, container.maxLines), false, blocks);
    }

    std::size_t laidOutByte(std::size_t b) const { return pangoPartByte(cut, spaces, b, bounded->text().size()); }
    std::size_t textByte(std::size_t q, std::size_t textBytes) const {
        return pangoTextByte(cut, spaces, q, textBytes);
    }

    // The block holding laid-out byte `q`.
    const detail::PangoBlocks::Block& blockAt(std::size_t q) const {
        std::size_t i = 0;
        while (i + 1 < blocks.blocks.size() && blocks.blocks[i + 1].begin <= q) ++i;
        return blocks.blocks[i];
    }
};

// A text laid out for its carets, with its own copy of the text (the layout refers to it).
struct PangoCaretEntry {
    std::string key;
    AttributedString text;
    PangoCaretText laidOut;
    PangoCaretEntry(PangoContext* context, std::string k, const AttributedString& t, const TextContainer& container)
        : key(std::move(k)), text(t), laidOut(context, text, container) {}
};

std::size_t pangoUnitsBefore(const std::string& s, std::size_t bytes) {
    return detail::utf16LengthOf(std::string_view(s).substr(0, std::min(bytes, s.size())));
}

// The text laid out for its carets, the last one again when it is asked for again. Call with
// the measurer's mutex held.
template <class MeasurerImpl>
const PangoCaretText& pangoCaretText(MeasurerImpl& impl, const AttributedString& text, const TextContainer& container) {
    std::string key = pangoMeasureKey(text, container);
    auto* entry = static_cast<PangoCaretEntry*>(impl.caretEntry.get());
    if (!entry || entry->key != key) {
        auto made = std::make_shared<PangoCaretEntry>(impl.context, std::move(key), text, container);
        entry = made.get();
        impl.caretEntry = std::move(made);
    }
    return entry->laidOut;
}

// A text's laid-out part for its carets: the text itself or `storage`, with what was left out.
struct PangoCaretPart {
    detail::LaidOutCut cut;
    AttributedString storage;
    const AttributedString* part = nullptr;
    explicit PangoCaretPart(const AttributedString& text) : cut(detail::laidOutCut(text)) {
        part = &detail::laidOutPart(text, cut, storage);
    }
};

int pangoUnits(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6) * PANGO_SCALE)); }
double pangoPoints(long long v) { return static_cast<double>(v) / PANGO_SCALE; }

}  // namespace

Rect PangoTextMeasurer::caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) {
    const PangoCaretPart caret(text);
    const std::string style = pangoLinesStyle(*caret.part, container);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (const PangoLineTable* table = style.empty() ? nullptr : impl_->linesFor(style, *caret.part, container, true)) {
        // In the caret's line, laid out alone.
        const std::size_t q =
            pangoPartByte(caret.cut, {}, detail::byteOffsetForUtf16(text.text(), index, false), table->text.size());
        const std::size_t k = table->lineAt(q);
        std::size_t spaceAt = 0;
        PangoLayout* layout = pangoTableLineLayout(impl_->context, *table, k, spaceAt);
        PangoRectangle strong;
        pango_layout_get_cursor_pos(layout, static_cast<int>(q - table->lines[k].start), &strong, nullptr);
        g_object_unref(layout);
        return {pangoPoints(strong.x), pangoPoints(table->lines[k].top + strong.y), 0, pangoPoints(strong.height)};
    }
    const PangoCaretText& laidOut = pangoCaretText(*impl_, text, container);
    const std::size_t q = laidOut.laidOutByte(detail::byteOffsetForUtf16(text.text(), index, false));
    const detail::PangoBlocks::Block& block = laidOut.blockAt(q);
    const int local = static_cast<int>(std::min<std::size_t>(q - block.begin, std::strlen(pango_layout_get_text(block.layout))));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(block.layout, local, &strong, nullptr);
    return {pangoPoints(strong.x), pangoPoints(block.top + strong.y), 0, pangoPoints(strong.height)};
}

namespace {

// The byte after the character at `index` of a layout's text, stepped over `trailing` times
// (a point on a character's far half), never over a line's end (its line break).
std::size_t pangoSteppedIndex(PangoLayout* layout, int index, int trailing) {
    const std::string_view shown = pango_layout_get_text(layout);
    std::size_t bytes = static_cast<std::size_t>(std::max(index, 0));
    for (int t = 0; t < trailing && bytes < shown.size() && shown[bytes] != '\n'; ++t) {
        bytes += detail::utf8LengthForLead(static_cast<unsigned char>(shown[bytes]));
    }
    return bytes;
}

}  // namespace

std::size_t PangoTextMeasurer::caretIndexAtPoint(const AttributedString& text, const TextContainer& container,
                                                 Point point) {
    const PangoCaretPart caret(text);
    const std::string style = pangoLinesStyle(*caret.part, container);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (const PangoLineTable* table = style.empty() ? nullptr : impl_->linesFor(style, *caret.part, container, true)) {
        // The line under the point (the first above the text, the last below it), laid out alone.
        const std::size_t k = table->lineAtY(pangoUnits(point.y));
        const PangoLineTable::Line& line = table->lines[k];
        std::size_t spaceAt = 0;
        PangoLayout* layout = pangoTableLineLayout(impl_->context, *table, k, spaceAt);
        const long long y = std::clamp<long long>(pangoUnits(point.y) - line.top, 0, std::max(0, line.height - 1));
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(layout, pangoUnits(point.x), static_cast<int>(y), &index, &trailing);
        std::size_t bytes = pangoSteppedIndex(layout, index, trailing);
        g_object_unref(layout);
        if (spaceAt != std::string::npos && bytes > spaceAt) bytes = std::max(spaceAt, bytes - 3);
        const std::size_t b = pangoTextByte(caret.cut, {}, line.start + bytes, text.text().size());
        return pangoUnitsBefore(text.text(), b);
    }
    const PangoCaretText& laidOut = pangoCaretText(*impl_, text, container);
    const int y = pangoUnits(point.y);
    std::size_t i = 0;
    const auto& blocks = laidOut.blocks.blocks;
    while (i + 1 < blocks.size() && blocks[i + 1].top <= y) ++i;
    const detail::PangoBlocks::Block& block = blocks[i];
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(block.layout, pangoUnits(point.x), y - block.top, &index, &trailing);
    const std::size_t bytes = pangoSteppedIndex(block.layout, index, trailing);
    const std::size_t b = laidOut.textByte(block.begin + bytes, text.text().size());
    return pangoUnitsBefore(text.text(), b);
}

TextMeasurer::LineStart PangoTextMeasurer::lineStartAbove(const AttributedString& text, const TextContainer& container,
                                                          double y) {
    const PangoCaretPart caret(text);
    const std::string style = pangoLinesStyle(*caret.part, container);
    if (style.empty()) return {};
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const PangoLineTable* table = impl_->linesFor(style, *caret.part, container, false);
    if (!table) return {};
    // The line at y, or the first line above it whose ink reaches down to y (marks stacked
    // below a line may reach past the lines under it).
    const long long at = pangoUnits(y);
    std::size_t k = table->lineAtY(at);
    for (std::size_t j = 0; j < k; ++j) {
        if (table->lines[j].top + table->lines[j].inkBottom > at) {
            k = j;
            break;
        }
    }
    return {table->lines[k].start, pangoPoints(table->lines[k].top)};
}

void PangoTextMeasurer::clearCache() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->lru.clear();
    impl_->index.clear();
    impl_->keyBytes = 0;
    impl_->caretEntry.reset();
    impl_->lineTables.clear();
}

std::size_t PangoTextMeasurer::cachedCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lru.size();
}

}  // namespace gfx
