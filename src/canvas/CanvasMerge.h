#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {
class Context;
}
namespace ui {
class View;
}
class VidOraEditView;

namespace canvas {

// Draws `view` and its subtree into `rect` of the context, scaled from the view's bounds:
// the layers drawn at the picture's size rather than copied from the screen.
void drawViewHierarchyInRect(const ui::View& view, gfx::Context& context, const gfx::Rect& rect);

// Threads that draw a merge: 0 follows the cores (at most 4; one core draws on the calling
// thread), 1 draws on the calling thread, more split the picture into bands drawn side by side.
struct MergeOptions {
    int workers = 0;
};

// The editors' merge: every layer leaves edit mode, then the photo (`photo`, or the canvas's
// own when there is none), the frame picture and the layer view's tree are drawn, each into
// (0, 0, width, height) of a new bitmap at scale 1. No picture when the size is empty
// or too large. Called on the main thread (the views are read, never changed, by workers).
gfx::Image mergeCanvas(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const gfx::Image& photo = {},
                       const MergeOptions& options = {});

// The merge and its JPEG at `quality`: the picture is compressed band by band as the bands are
// drawn, on the drawing threads (gfx::JpegBandEncoder: the pixels gfx::Jpeg::encode gives,
// with a restart marker between bands; the same bytes for any number of workers). Both empty
// when the merge is not possible.
struct MergedJpeg {
    gfx::Image image;
    std::vector<std::uint8_t> jpeg;
};
MergedJpeg mergeCanvasJpeg(VidOraEditView& canvas, int pixelWidth, int pixelHeight, double quality,
                           const gfx::Image& photo = {}, const MergeOptions& options = {});

// Draws, ahead of a merge of `canvas` at this size, the layer pictures that merge would draw:
// each sticker and speech bubble changed since its picture was drawn, as the merge draws it
// (without handles; a text being edited excepted). The merge then only composites them. Called
// on the main thread while the canvas is edited, when an edit has ended; the canvas is left
// as it was.
void prepareMergePictures(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const MergeOptions& options = {});

// The worker count `options` resolves to on this machine.
int mergeWorkerCount(const MergeOptions& options);

}  // namespace canvas
