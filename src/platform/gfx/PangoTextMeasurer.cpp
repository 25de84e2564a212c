#include "platform/gfx/PangoTextMeasurer.h"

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
