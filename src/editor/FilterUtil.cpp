/*
 * Maps a filter row index to a display name and a gfx::ImageEffects effect name from one fixed
 * table, and applies that effect to a picture. initFilter fills filtersList from the table, so the
 * name list and the effect lookups share the same indices.
 */
#include "editor/FilterUtil.h"

#include <array>

#include "platform/gfx/ImageEffects.h"

namespace {

// One table row: its display name and the gfx::ImageEffects name used for it.
struct EditorFilter {
    const char* name;
    const char* effect;
};

// The position in this table is the filter index used by every lookup below. Row 0's empty effect
// is never passed to ImageEffects, because imageByFilter returns the input unchanged for that row.
constexpr std::array<EditorFilter, 9> kEditorFilters = {{
    {"刚拍哒", ""},
    {"亮亮哒", "bright"},
    {"灰灰哒", "mono"},
    {"白白哒", "fade"},
    {"黄黄哒", "warm"},
    {"旧旧哒", "sepia"},
    {"冷冷哒", "cool"},
    {"酷酷哒", "noir"},
    {"偷偷哒", "vignette"},
}};

}  // namespace

std::shared_ptr<FilterUtil> FilterUtil::initFilter() {
    auto util = std::make_shared<FilterUtil>();
    util->initVignetteFilter();
    // The names are copied in table order, so filtersList[i] names the row whose effect is
    // kEditorFilters[i].effect.
    for (const auto& f : kEditorFilters) util->filtersList.emplace_back(f.name);
    return util;
}

std::string FilterUtil::filterName(long index) const {
    // Any negative index or one at or past the end gives an empty string rather than reading out
    // of range.
    if (index < 0 || index >= static_cast<long>(filtersList.size())) return {};
    return filtersList[index];
}

std::string FilterUtil::effectName(long index) {
    if (index < 0 || index >= static_cast<long>(kEditorFilters.size())) return {};
    return kEditorFilters[index].effect;
}

gfx::Image FilterUtil::imageByFilter(const gfx::Image& image, long index) const {
    // Both an empty picture and an out-of-range index give an empty picture. The index is checked
    // against the fixed table.
    if (!image || index < 0 || index >= static_cast<long>(kEditorFilters.size())) return {};
    // Row 0 is the unfiltered shot, so the same image is returned without going through
    // ImageEffects.
    if (index == 0) return image;
    return gfx::ImageEffects::applyFilter(image, kEditorFilters[index].effect);
}
