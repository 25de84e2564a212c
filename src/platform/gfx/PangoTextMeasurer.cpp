#include "platform/gfx/PangoTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gfx/internal/LaidOut.h"
#include "platform/gfx/internal/PangoText.h"
#include "platform/gfx/internal/Utf.h"

namespace gfx {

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
    // The whole text's measure in `container`, kept under its key or as one line.
    const TextMetrics* cachedWhole(const std::string& key, const std::string& lineKey, const TextContainer& container);
    void keepWhole(std::string key, std::string lineKey, const TextMetrics& m);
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

// What measuring hands pango of a text: its characters, where its fonts change and which (as
// pango gets them), and the paragraph settings that pango is given for this container. Colours
// are not (a label, its highlighted look and a row's height rule share one measure, coloured
// parts or not), nor the line-break mode where it truncates and wraps nothing (without a line
// limit, or at an infinite width, every mode but CharWrap lays out the same). `line` leaves out
// the paragraph and the container: the key under which a text that is one line, untruncated,
// keeps that line's measure.
std::string pangoMetricsKey(const AttributedString& text, const TextContainer& container, bool line) {
    std::string key = text.text();
    key += '\x1f';
    char buf[96];
    const auto runs = detail::pangoFontRuns(text);
    if (runs.empty()) key += detail::pangoFontKey(text.fontAt(0));
    for (const auto& r : runs) {
        std::snprintf(buf, sizeof buf, "%zu-%zu:", r.begin, r.end);
        key += buf;
        key += detail::pangoFontKey(r.font);
        key += ';';
    }
    if (line) {
        key += "#line";
        return key;
    }
    const ParagraphStyle& p = text.paragraphStyle();
    const bool finite = std::isfinite(container.width);
    LineBreakMode mode = p.lineBreakMode;
    if (!finite || (container.maxLines <= 0 && mode != LineBreakMode::CharWrap)) mode = LineBreakMode::WordWrap;
    std::snprintf(buf, sizeof buf, "|%d,%d,%.17g#%.17g#%d", static_cast<int>(p.alignment), static_cast<int>(mode),
                  p.lineSpacing, container.width, container.maxLines);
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

const TextMetrics* PangoTextMeasurer::Impl::cachedWhole(const std::string& key, const std::string& lineKey,
                                                        const TextContainer& container) {
    if (const TextMetrics* m = cached(key)) return m;
    // A text measured as one line before (a label's own size, a row's single-line width) is
    // that line in any container at least as wide: no line limit or width breaks it.
    const TextMetrics* line = cached(lineKey);
    if (line && pangoLineFits(line->size.width, container.width)) return line;
    return nullptr;
}

void PangoTextMeasurer::Impl::keepWhole(std::string key, std::string lineKey, const TextMetrics& m) {
    if (m.lineCount == 1 && !m.truncated) {
        keep(std::move(lineKey), m);
    } else {
        keep(std::move(key), m);
    }
}

TextMetrics PangoTextMeasurer::measureLaidOut(const AttributedString& text, const TextContainer& container) {
    if (text.empty()) return {};
    std::string key = pangoMetricsKey(text, container, false);
    std::string lineKey = pangoMetricsKey(text, container, true);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (const TextMetrics* m = impl_->cachedWhole(key, lineKey, container)) return *m;
    const TextMetrics m = impl_->layoutMetrics(text, container);
    impl_->keepWhole(std::move(key), std::move(lineKey), m);
    return m;
}

TextMetrics PangoTextMeasurer::measureLaidOutWithin(const AttributedString& text, const TextContainer& container,
                                                    double maxHeight) {
    if (text.empty()) return {};
    std::string key = pangoMetricsKey(text, container, false);
    std::string lineKey = pangoMetricsKey(text, container, true);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Measured whole before (a row's height rule, a label sized to fit): that answers.
    if (const TextMetrics* m = impl_->cachedWhole(key, lineKey, container)) return *m;
    char buf[48];
    std::snprintf(buf, sizeof buf, "#within%a", maxHeight);
    std::string within = key + buf;
    if (const TextMetrics* m = impl_->cached(within)) return *m;
    TextMetrics m = impl_->layoutMetrics(text, container, maxHeight);
    if (m.size.height <= maxHeight) {
        // Nothing was left out below: the whole text's measure.
        impl_->keepWhole(std::move(key), std::move(lineKey), m);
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
        bool cutAny = false;
        const AttributedString& part = laidOutPart(text, partStorage, cutAny);
        bounded = &detail::pangoBoundedText(context, part, container.width, std::max(0, container.maxLines),
                                            boundedStorage, &spaces);
        detail::pangoLayOutBlocks(context, *bounded, container.width, std::max(0, container.maxLines), false, blocks);
    }

    // Byte `b` of the text in the laid-out text: a byte left out stands at the cut before it.
    std::size_t laidOutByte(std::size_t b) const {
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
        return std::min(q, bounded->text().size());
    }

    // Byte `q` of the laid-out text in the text: past the cut is the text's end.
    std::size_t textByte(std::size_t q, std::size_t textBytes) const {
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

}  // namespace

namespace {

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

}  // namespace

Rect PangoTextMeasurer::caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const PangoCaretText& laidOut = pangoCaretText(*impl_, text, container);
    const std::size_t q = laidOut.laidOutByte(detail::byteOffsetForUtf16(text.text(), index, false));
    const detail::PangoBlocks::Block& block = laidOut.blockAt(q);
    const int local = static_cast<int>(std::min<std::size_t>(q - block.begin, std::strlen(pango_layout_get_text(block.layout))));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(block.layout, local, &strong, nullptr);
    auto pt = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
    return {pt(strong.x), pt(block.top + strong.y), 0, pt(strong.height)};
}

std::size_t PangoTextMeasurer::caretIndexAtPoint(const AttributedString& text, const TextContainer& container,
                                                 Point point) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const PangoCaretText& laidOut = pangoCaretText(*impl_, text, container);
    auto pu = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6) * PANGO_SCALE)); };
    const int y = pu(point.y);
    std::size_t i = 0;
    const auto& blocks = laidOut.blocks.blocks;
    while (i + 1 < blocks.size() && blocks[i + 1].top <= y) ++i;
    const detail::PangoBlocks::Block& block = blocks[i];
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(block.layout, pu(point.x), y - block.top, &index, &trailing);
    // `trailing` counts the characters to step over when the point lies on a character's
    // far half; a line's end (its line break) is never stepped over.
    const std::string_view shown = pango_layout_get_text(block.layout);
    std::size_t bytes = static_cast<std::size_t>(std::max(index, 0));
    for (int t = 0; t < trailing && bytes < shown.size() && shown[bytes] != '\n'; ++t) {
        bytes += detail::utf8LengthForLead(static_cast<unsigned char>(shown[bytes]));
    }
    const std::size_t b = laidOut.textByte(block.begin + bytes, text.text().size());
    return pangoUnitsBefore(text.text(), b);
}

void PangoTextMeasurer::clearCache() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->lru.clear();
    impl_->index.clear();
    impl_->keyBytes = 0;
    impl_->caretEntry.reset();
}

std::size_t PangoTextMeasurer::cachedCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lru.size();
}

}  // namespace gfx
