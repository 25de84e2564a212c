/*
 * Single-precision helpers for the item side and the page count, with counts below 1 and
 * non-finite results guarded.
 */
#include "kit/PagedGridMetrics.h"

#include <algorithm>
#include <cmath>

namespace paged_grid {

double itemSide(double width, double leftInset, double rightInset, double interitemSpacing, int64_t itemCountPerRow) {
    const float perRow = static_cast<float>(std::max<int64_t>(1, itemCountPerRow));
    const float room = static_cast<float>(width) - static_cast<float>(leftInset) - static_cast<float>(rightInset) -
                       static_cast<float>(interitemSpacing) * (perRow - 1);
    // 320 wide, insets and spacing of 7, 5 to a row: ceil(278 / 5) = 56.
    const float side = std::ceil(room / perRow);
    return std::isfinite(side) ? std::max(0.0f, side) : 0.0;
}

int64_t pageCount(int64_t items, int64_t capacity) {
    if (items <= 0) return 0;
    // 23 items at 10 to a page: ceil(2.3) = 3 pages.
    const float pages = std::ceil(static_cast<float>(items) / static_cast<float>(std::max<int64_t>(1, capacity)));
    return static_cast<int64_t>(pages);
}

}  // namespace paged_grid
