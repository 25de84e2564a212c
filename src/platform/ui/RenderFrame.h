#pragma once
#include <functional>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

namespace ui {

// A frame of pixelWidth × pixelHeight pixels at `scale`, cleared (black when opaque, then
// kept opaque) and drawn by `paint`. It is drawn straight into the pixels it is handed out in
// (no copy), and those are the last frame's pixels when nobody holds that frame any more: a
// screen redrawn again and again faults in no fresh memory. renderView and the screen's
// snapshot draw through it.
gfx::Image renderFrame(int pixelWidth, int pixelHeight, double scale, bool opaque,
                       const std::function<void(gfx::Context&)>& paint);

}  // namespace ui
