#pragma once
#include <string>
#include <unordered_map>

#include "platform/gfx/Image.h"
#include "platform/gfx/PlacedPicture.h"

namespace ui {
class Layer;
}

namespace canvas {

// What a canvas keeps from one merge for the next: each sticker and speech bubble drawn once
// at its place in the merged picture, under a key holding everything that drawing depends
// on (the layer's pictures, text, geometry and the merge's size). A layer whose key is
// unchanged at the next merge is composited from its picture instead of being drawn again;
// any change draws it anew. Only the layers of the last merge are kept. Used by the merge
// alone, on the thread that merges.
class MergeLayerPictures {
public:
    struct Kept {
        std::string key;
        gfx::PlacedPicture picture;
        gfx::Image source;  // a sticker's picture, held so that its key stays its own
    };
    std::unordered_map<const ui::Layer*, Kept> kept;
};

}  // namespace canvas
