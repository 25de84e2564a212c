#pragma once
#include <cstdint>

// Arithmetic of the sticker panel's paged grids: square items in a fixed number of columns,
// sections cut into pages of a fixed capacity. Computed in single precision, as the panel
// always has, so the sides and counts match it point for point.
namespace paged_grid {

// ceil((width − left − right − spacing × (perRow − 1)) / perRow); never below 0, and a row
// of fewer than one item counts as one.
double itemSide(double width, double leftInset, double rightInset, double interitemSpacing, int64_t itemCountPerRow);

// ceil(items / capacity); 0 for an empty section; a capacity below 1 counts as 1.
int64_t pageCount(int64_t items, int64_t capacity);

}  // namespace paged_grid
