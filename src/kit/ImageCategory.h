#pragma once
#include <string_view>

#include "platform/gfx/Image.h"

// The UIImage(Category) category: the named picture made stretchable with a left cap of half
// its width and a top cap of half its height (cut to whole points), so only its middle
// stretches. No picture of that name gives no picture.
gfx::Image stretchableImage(std::string_view name);
