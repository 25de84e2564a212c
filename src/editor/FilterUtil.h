#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"

// The editor's nine filters: their names and the filtering itself. Row 0 ("刚拍哒") is the
// picture as taken; the others are gfx::ImageEffects filters (docs/editor.md has the table).
class FilterUtil {
public:
    static std::shared_ptr<FilterUtil> initFilter();

    // The filters need no preparation; kept as the one place to add some.
    void initVignetteFilter() {}
    std::size_t filterCount() const { return filtersList.size(); }
    // "" outside the list.
    std::string filterName(long index) const;
    // The same-size picture under filter `index`; row 0 is `image` itself. No picture for an
    // index outside the list or no picture in.
    gfx::Image imageByFilter(const gfx::Image& image, long index) const;
    // The gfx::ImageEffects name behind row `index` ("" for row 0 and outside the list).
    static std::string effectName(long index);

    std::vector<std::string> filtersList;
};
