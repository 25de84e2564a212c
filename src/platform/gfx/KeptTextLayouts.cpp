#include "platform/gfx/KeptTextLayouts.h"

#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/ResetHooks.h"
#include "platform/gfx/internal/KeptText.h"

namespace gfx {

namespace detail {

std::size_t keptTextBytes(const KeptTextLayout& layout) {
    std::size_t bytes = sizeof(KeptTextLayout) + layout.key.size() + 2 * layout.text.text().size();
    for (const PangoBlocks::Block& b : layout.blocks.blocks) {
        bytes += 1024 + 50 * static_cast<std::size_t>(pango_layout_get_character_count(b.layout)) +
                 350 * static_cast<std::size_t>(b.lines);
    }
    return bytes;
}

std::string keptTextResolution(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    char buf[160];
    std::snprintf(buf, sizeof buf, "@%a,%a,%a,%a/%lx", m.xx, m.yx, m.xy, m.yy, cairo_font_options_hash(options));
    cairo_font_options_destroy(options);
    return buf;
}

namespace {

struct KeptTextEntry {
    KeptTextLayout layout;
    std::size_t bytes = 0;
    std::size_t resolution = 0;  // serial of the pango context it was made in
};

struct KeptTextStore {
    std::mutex mutex;
    std::size_t capacity = KeptTextLayouts::kDefaultCapacity;
    std::size_t bytes = 0;
    PangoFontMap* fontMap = nullptr;
    // One pango context per resolution, made from the first cairo context of it and never
    // brought up to date again: updating a pango context lays out every layout made in it
    // again at its next use, and one of the same scale, turn and font options would change
    // nothing. A few of them (a frame's scale; a zoom in progress passes through others): the
    // least recently used goes, with its layouts.
    static constexpr std::size_t kResolutions = 4;
    struct Resolution {
        std::string key;
        PangoContext* context = nullptr;
        std::size_t serial = 0;
    };
    std::list<Resolution> resolutions;  // most recent first
    std::size_t nextSerial = 1;
    std::list<KeptTextEntry> entries;  // most recently drawn first
    std::unordered_map<std::string, std::list<KeptTextEntry>::iterator> index;

    ~KeptTextStore() {
        entries.clear();
        for (auto& r : resolutions) g_object_unref(r.context);
        if (fontMap) g_object_unref(fontMap);
    }

    void drop(std::list<KeptTextEntry>::iterator it) {
        bytes -= it->bytes;
        index.erase(it->layout.key);
        entries.erase(it);
    }

    Resolution& resolutionFor(cairo_t* cr) {
        const std::string key = keptTextResolution(cr);
        for (auto it = resolutions.begin(); it != resolutions.end(); ++it) {
            if (it->key != key) continue;
            resolutions.splice(resolutions.begin(), resolutions, it);
            return resolutions.front();
        }
        if (resolutions.size() >= kResolutions) {
            const std::size_t gone = resolutions.back().serial;
            for (auto it = entries.begin(); it != entries.end();) {
                auto here = it++;
                if (here->resolution == gone) drop(here);
            }
            g_object_unref(resolutions.back().context);
            resolutions.pop_back();
        }
        if (!fontMap) fontMap = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(fontMap);
        preparePangoContext(context);
        pango_cairo_update_context(cr, context);
        resolutions.push_front({key, context, nextSerial++});
        return resolutions.front();
    }
};

KeptTextStore& keptTextStore() {
    static KeptTextStore* store = [] {
        auto* made = new KeptTextStore();  // never destroyed: frames may be drawn while the process ends
        base::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->entries.clear();
            made->index.clear();
            made->bytes = 0;
            made->capacity = KeptTextLayouts::kDefaultCapacity;
        });
        return made;
    }();
    return *store;
}

}  // namespace

void withKeptTextLayout(cairo_t* cr, std::string key,
                        const std::function<void(PangoContext* context, KeptTextLayout& layout)>& draw) {
    KeptTextStore& s = keptTextStore();
    std::lock_guard lock(s.mutex);
    auto& resolution = s.resolutionFor(cr);
    key += resolution.key;
    auto found = s.index.find(key);
    std::list<KeptTextEntry>::iterator it;
    if (found != s.index.end()) {
        it = found->second;
        s.entries.splice(s.entries.begin(), s.entries, it);
    } else {
        s.entries.emplace_front();
        it = s.entries.begin();
        it->layout.key = key;
        it->resolution = resolution.serial;
        s.index.emplace(std::move(key), it);
    }
    draw(resolution.context, it->layout);
    s.bytes -= it->bytes;
    it->bytes = keptTextBytes(it->layout);
    s.bytes += it->bytes;
    // One text that would take half the store is drawn but not kept.
    if (it->bytes > s.capacity / 2) s.drop(it);
    while (s.bytes > s.capacity && !s.entries.empty()) s.drop(std::prev(s.entries.end()));
}

}  // namespace detail

std::size_t KeptTextLayouts::capacity() {
    auto& s = detail::keptTextStore();
    std::lock_guard lock(s.mutex);
    return s.capacity;
}

void KeptTextLayouts::setCapacity(std::size_t bytes) {
    auto& s = detail::keptTextStore();
    std::lock_guard lock(s.mutex);
    s.capacity = bytes;
    while (s.bytes > s.capacity && !s.entries.empty()) s.drop(std::prev(s.entries.end()));
}

std::size_t KeptTextLayouts::byteSize() {
    auto& s = detail::keptTextStore();
    std::lock_guard lock(s.mutex);
    return s.bytes;
}

std::size_t KeptTextLayouts::count() {
    auto& s = detail::keptTextStore();
    std::lock_guard lock(s.mutex);
    return s.entries.size();
}

void KeptTextLayouts::removeAll() {
    auto& s = detail::keptTextStore();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.index.clear();
    s.bytes = 0;
}

}  // namespace gfx
