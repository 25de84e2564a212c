#include "platform/gfx/PangoTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gfx/internal/PangoText.h"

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

    explicit Impl(std::size_t cap) : capacity(cap == 0 ? 1 : cap) {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        detail::preparePangoContext(context);
    }
    ~Impl() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    TextMetrics layoutMetrics(const AttributedString& text, const TextContainer& container) {
        AttributedString storage;
        const AttributedString& laidOut =
            detail::pangoBoundedText(context, text, container.width, container.maxLines, storage);
        // A fresh layout per measurement: pango keeps state (ellipsis, justify) we do not reset.
        PangoLayout* l = pango_layout_new(context);
        detail::configurePangoLayout(l, laidOut, container.width, container.maxLines, false);
        TextMetrics m = detail::pangoLayoutMetrics(l, container.maxLines);
        g_object_unref(l);
        return m;
    }
};

PangoTextMeasurer::PangoTextMeasurer(std::size_t cacheCapacity) : impl_(std::make_unique<Impl>(cacheCapacity)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

TextMetrics PangoTextMeasurer::measureLaidOut(const AttributedString& text, const TextContainer& container) {
    if (text.empty()) return {};
    std::string key = text.key();
    char buf[64];
    std::snprintf(buf, sizeof buf, "#%.17g#%d", container.width, container.maxLines);
    key += buf;

    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (auto it = impl_->index.find(key); it != impl_->index.end()) {
        impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
        return it->second->second;
    }
    const TextMetrics m = impl_->layoutMetrics(text, container);
    impl_->keyBytes += key.size();
    impl_->lru.emplace_front(key, m);
    impl_->index[std::move(key)] = impl_->lru.begin();
    // Long texts make long keys: the cache is bounded by its keys' bytes too.
    while (impl_->lru.size() > 1 && (impl_->lru.size() > impl_->capacity || impl_->keyBytes > Impl::kCacheKeyBytes)) {
        impl_->keyBytes -= impl_->lru.back().first.size();
        impl_->index.erase(impl_->lru.back().first);
        impl_->lru.pop_back();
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

// Byte offset in `s` of UTF-16 unit `index` (rounded down to a character start; the end when past it).
int pangoByteIndex(const std::string& s, std::size_t index) {
    std::size_t pos = 0, units = 0;
    while (pos < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[pos]);
        const std::size_t u = lead >= 0xF0 ? 2 : 1;
        if (units + u > index) break;
        units += u;
        pos += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return static_cast<int>(std::min(pos, s.size()));
}

std::size_t pangoUnitsBefore(const std::string& s, std::size_t bytes) {
    std::size_t pos = 0, units = 0;
    while (pos < bytes && pos < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[pos]);
        units += lead >= 0xF0 ? 2 : 1;
        pos += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return units;
}

}  // namespace

Rect PangoTextMeasurer::caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    PangoLayout* l = pango_layout_new(impl_->context);
    detail::configurePangoLayout(l, text, container.width, container.maxLines, false);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(l, pangoByteIndex(pango_layout_get_text(l), index), &strong, nullptr);
    g_object_unref(l);
    auto pt = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
    return {pt(strong.x), pt(strong.y), 0, pt(strong.height)};
}

std::size_t PangoTextMeasurer::caretIndexAtPoint(const AttributedString& text, const TextContainer& container,
                                                 Point point) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    PangoLayout* l = pango_layout_new(impl_->context);
    detail::configurePangoLayout(l, text, container.width, container.maxLines, false);
    int index = 0, trailing = 0;
    auto pu = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6) * PANGO_SCALE)); };
    pango_layout_xy_to_index(l, pu(point.x), pu(point.y), &index, &trailing);
    // `trailing` counts the characters to step over when the point lies on a character's
    // far half; a line's end (its line break) is never stepped over.
    const std::string laidOut = pango_layout_get_text(l);
    std::size_t bytes = static_cast<std::size_t>(std::max(index, 0));
    for (int i = 0; i < trailing && bytes < laidOut.size() && laidOut[bytes] != '\n'; ++i) {
        const unsigned char lead = static_cast<unsigned char>(laidOut[bytes]);
        bytes += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    g_object_unref(l);
    return pangoUnitsBefore(laidOut, bytes);
}

void PangoTextMeasurer::clearCache() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->lru.clear();
    impl_->index.clear();
    impl_->keyBytes = 0;
}

std::size_t PangoTextMeasurer::cachedCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lru.size();
}

}  // namespace gfx
