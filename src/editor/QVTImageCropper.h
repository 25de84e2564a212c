#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/media/PhotoLibrary.h"

// The crop modes of the square crop controller; the camera flow uses only the square.
enum QVTImageCropMode : std::uint64_t { QVTImageCropModeCircle = 0, QVTImageCropModeSquare = 1, QVTImageCropModeCustom = 2 };

// What the controller captures on the main thread when a crop is asked for. The pipeline
// reads nothing else, so it can run on a worker.
struct QVTCropRequest {
    gfx::Image originalImage;  // the screen-size picture shown (upright, scale 1)
    media::AssetPtr asset;     // whose full-resolution bitmap is cut when allowed
    bool useScreenPicture = false;  // older devices cut the screen picture
    gfx::Rect cropRect;        // in screen-picture points
    double rotationAngle = 0;
    double zoomScale = 1;
    std::uint64_t cropMode = QVTImageCropModeSquare;
    gfx::Path maskPath;
    bool applyMaskToCroppedImage = false;
    long selectBackColor = 0;  // 1 white, anything else black
};

struct QVTCropResult {
    gfx::Image image;  // square; no picture when the photo had no bitmap
    gfx::Rect cropRect;  // what was cut, in the source picture's points
    double rotationAngle = 0;
};

namespace qvt_cropper {

// A cut larger than this on its shorter side comes from the screen picture instead.
inline constexpr double kMaxFullResolutionSide = 4000;

// An upright copy (orientation up); an upright picture comes back itself.
gfx::Image fixOrientation(const gfx::Image& image);

// The window `rect` (points of the upright picture) mapped into the stored bitmap's own
// coordinates, for a picture of upright size W × H shown with `orientation`.
gfx::Rect rectInStoredBitmap(const gfx::Rect& rect, gfx::ImageOrientation orientation, double W, double H);

// The stored bitmap's pixels inside `storedPixels` (grown to whole pixels, clipped to the
// bitmap), turned upright in the same pass; the picture's scale is kept.
gfx::Image cutUpright(const gfx::Image& image, const gfx::Rect& storedPixels);

// The same cut decoded straight from a baseline JPEG's bytes (only the window's rows and
// block columns are decoded). No picture for other files, broken or cut-short data, or
// pictures over the pixel cap; the caller then takes the plain decode.
gfx::Image decodeUprightCut(std::span<const std::uint8_t> jpeg, const gfx::Rect& storedPixels,
                            gfx::ImageOrientation orientation);

// The window `cropRect` (points of the photo as seen) cut from a library photo at full
// resolution, upright: straight from the JPEG when it can, else from the decoded bitmap.
gfx::Image cutFromAsset(const media::Asset& asset, const gfx::Rect& cropRect);

// The window cut out of the stored bitmap, upright. A window larger than the picture gives
// the part inside it.
gfx::Image croppedImage(const gfx::Image& image, std::uint64_t cropMode, const gfx::Rect& cropRect,
                        double rotationAngle, double zoomScale, const gfx::Path& maskPath,
                        bool applyMaskToCroppedImage);

// A non-square picture centred on a square of its longer side, white for 1, else black.
gfx::Image paddedSquare(const gfx::Image& image, long selectBackColor);

// The whole pipeline: source choice, scaling of the window, the 4000 cap, the cut, padding.
QVTCropResult run(const QVTCropRequest& request);

}  // namespace qvt_cropper
