#pragma once
#include <memory>

#include "platform/gfx/Image.h"

namespace media {
class Asset;
}
namespace ui {
class ViewController;
}

// One picked picture of the multi-picture flow, from the library picker through the editor
// to the upload. Lists hold std::shared_ptr<PictureItem>: the picker, the editor's strip and
// the shared utilities change the same items in place.
//
// Two items stand for the same picture when their assets' description texts are equal
// (Utility::checkContianObject); an item without an asset matches nothing.
struct PictureItem {
    // The full-size picture; empty while the item only stands for a ticked library picture.
    gfx::Image image;
    std::shared_ptr<media::Asset> imageAsset;
    // The thumbnail wiggles in the editor's delete mode.
    bool bShowShake = false;
    // The picture the editor shows large.
    bool bSelected = false;
    // The per-picture editor holding this picture's stickers and speech bubbles, or nothing.
    std::shared_ptr<ui::ViewController> subVC;
};
