#pragma once
#include "platform/gfx/Image.h"

namespace editor {

// `image` drawn stretched into a side × side picture at scale 1, upright. A picture at least
// that large on both axes is shrunk by averaging the pixels each new pixel covers (in a few
// threads, as the editor gets full-resolution cuts of camera photos); a smaller one is drawn
// by the drawing library.
gfx::Image redrawSquare(const gfx::Image& image, int side);

}  // namespace editor
