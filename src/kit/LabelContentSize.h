#pragma once
#include "platform/gfx/Geometry.h"

namespace ui {
class Label;
}

// The UILabel(ContentSize) category: the size of the label's text in the label's font, with
// its line-break mode and alignment, wrapped at the label's frame width with unbounded height
// (line-fragment origin, font leading). Screens measure one line's height this way.
gfx::Size contentSize(const ui::Label& label);
