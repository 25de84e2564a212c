#pragma once
#include <cstddef>

namespace gfx::detail {

// Adds to TextMeasurer::laidOutBytes(): every measurer and the drawing context call it with the
// bytes of each text they lay out.
void countLaidOutBytes(std::size_t bytes);

}  // namespace gfx::detail
