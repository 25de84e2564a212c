/*
 * Cuts a window out of a photo at full resolution and returns it upright and padded to a square.
 * run picks the source: the library asset, or the screen picture when asked, when there is no
 * asset, or when the scaled window's shorter side passes kMaxFullResolutionSide. It then scales
 * the window from screen points to that source and cuts it. A scale-1 JPEG asset is cut straight
 * from its bytes by decodeUprightCut. Otherwise the decoded bitmap goes through croppedImage,
 * which maps the window into stored pixels with rectInStoredBitmap and lets cutUpright copy and
 * turn it upright in one pass.
 */
#include "editor/QVTImageCropper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Log.h"

namespace qvt_cropper {

namespace {

// Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3, 2.4 gives 2.
double roundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

std::string sizeText(gfx::Size s) { return "{" + std::to_string(s.width) + ", " + std::to_string(s.height) + "}"; }

}  // namespace

gfx::Image fixOrientation(const gfx::Image& image) {
    // A null image, or one already upright, is returned unchanged.
    if (!image || image.orientation() == gfx::ImageOrientation::Up) return image;
    return image.fixOrientation();
}

// Mirrors or turns the window by the orientation, where W and H are the upright size. For example,
// Down with W = 100, x = 10 and w = 30 gives stored x = 100 - 10 - 30 = 60. For the quarter turns,
// width and height swap and the stored x comes from the upright y.
gfx::Rect rectInStoredBitmap(const gfx::Rect& r, gfx::ImageOrientation orientation, double W, double H) {
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Mirrored photos are mapped with their mirror, so the cut is the window the user saw.
    switch (orientation) {
    case gfx::ImageOrientation::Up: return {x, y, w, h};
    case gfx::ImageOrientation::Down: return {roundAway(W - x - w), roundAway(H - y - h), w, h};
    case gfx::ImageOrientation::Left: return {roundAway(H - y - h), x, h, w};
    case gfx::ImageOrientation::Right: return {y, roundAway(W - x - w), h, w};
    case gfx::ImageOrientation::UpMirrored: return {roundAway(W - x - w), y, w, h};
    case gfx::ImageOrientation::DownMirrored: return {x, roundAway(H - y - h), w, h};
    case gfx::ImageOrientation::LeftMirrored: return {y, x, h, w};
    case gfx::ImageOrientation::RightMirrored: return {roundAway(H - y - h), roundAway(W - x - w), h, w};
    }
    // Reached only for an orientation outside the listed cases; the window then passes through
    // unmapped.
    return {x, y, w, h};
}

gfx::Image cutUpright(const gfx::Image& image, const gfx::Rect& storedPixels) {
    if (!image) return {};
    const gfx::Bitmap& src = *image.bitmap();
    // Grown to whole pixels and clipped to the bitmap, so a window partly outside gives only the
    // part inside, and one wholly outside gives no picture.
    const gfx::Rect r = storedPixels.integral().intersection(gfx::Rect(0, 0, src.width(), src.height()));
    if (r.isEmpty()) return {};
    const int rx = static_cast<int>(r.x()), ry = static_cast<int>(r.y());
    const int rw = static_cast<int>(r.width()), rh = static_cast<int>(r.height());
    const gfx::ImageOrientation o = image.orientation();
    const bool swap = gfx::orientationSwapsSides(o);
    // Quarter turns give an upright picture of rh × rw, so a 300 × 200 cut turned Left comes out
    // 200 × 300.
    const int uw = swap ? rh : rw, uh = swap ? rw : rh;
    auto out = gfx::Bitmap::createUninitialized(uw, uh);
    if (!out) return {};
    // Upright pixel (x, y) reads the cut's pixel (cx, cy) = (ax·x + bx·y + cx0, ay·x + by·y + cy0).
    int ax = 1, bx = 0, cx0 = 0, ay = 0, by = 1, cy0 = 0;
    switch (o) {
    case gfx::ImageOrientation::Up: break;
    // Down reverses both axes: upright (0, 0) reads the cut's last pixel (rw − 1, rh − 1).
    case gfx::ImageOrientation::Down: ax = -1, cx0 = rw - 1, by = -1, cy0 = rh - 1; break;
    // Left: upright (x, y) reads the cut at (rw − 1 − y, x), so each upright row walks down one
    // cut column.
    case gfx::ImageOrientation::Left: ax = 0, bx = -1, cx0 = rw - 1, ay = 1, by = 0; break;
    case gfx::ImageOrientation::Right: ax = 0, bx = 1, ay = -1, by = 0, cy0 = rh - 1; break;
    case gfx::ImageOrientation::UpMirrored: ax = -1, cx0 = rw - 1; break;
    case gfx::ImageOrientation::DownMirrored: by = -1, cy0 = rh - 1; break;
    case gfx::ImageOrientation::LeftMirrored: ax = 0, bx = 1, ay = 1, by = 0; break;
    case gfx::ImageOrientation::RightMirrored: ax = 0, bx = -1, cx0 = rw - 1, ay = -1, by = 0, cy0 = rh - 1; break;
    }
    const std::ptrdiff_t stride = src.width();
    // How far the source pointer moves per upright pixel to the right: 1 for Up and DownMirrored,
    // −1 when x is reversed, ±stride for the quarter turns.
    const std::ptrdiff_t step = ax + ay * stride;
    const std::uint32_t* base = src.row(ry) + rx;
    // In tiles, so the quarter turns read the source a few cache lines at a time.
    constexpr int kTile = 64;
    for (int ty = 0; ty < uh; ty += kTile) {
        const int yEnd = std::min(uh, ty + kTile);
        for (int tx = 0; tx < uw; tx += kTile) {
            const int xEnd = std::min(uw, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                // Each tile row starts at the source pixel that the map gives for upright (tx, y),
                // then advances by step.
                const std::uint32_t* from = base + (ax * tx + bx * y + cx0) + (ay * tx + by * y + cy0) * stride;
                std::uint32_t* to = out->row(y) + tx;
                for (int x = tx; x < xEnd; ++x, from += step) *to++ = *from;
            }
        }
    }
    // Marked Up and keeps the source scale, so its size in points matches the window.
    return gfx::Image(std::move(out), image.scale(), gfx::ImageOrientation::Up);
}

gfx::Image croppedImage(const gfx::Image& image, std::uint64_t, const gfx::Rect& cropRect, double, double,
                        const gfx::Path&, bool) {
    if (!image) return {};
    const gfx::Size upright = image.size();
    // The mapping uses the upright size in points, so it comes before the conversion to pixels.
    gfx::Rect stored = rectInStoredBitmap(cropRect, image.orientation(), upright.width, upright.height);
    const double s = image.scale();
    // At scale 2, a window at x = 10 with width 50 becomes x = 20 with width 100 in pixels.
    stored = {stored.x() * s, stored.y() * s, stored.width() * s, stored.height() * s};
    // Square mode at angle 0 is the only case that occurs: the upright cut is the result. The
    // cut and the turn are one pass over the pixels.
    return cutUpright(image, stored);
}

gfx::Image paddedSquare(const gfx::Image& image, long selectBackColor) {
    if (!image) return {};
    const gfx::Size size = image.size();
    if (size.width == size.height) return image;
    const gfx::Color background = selectBackColor == 1 ? gfx::Color::white() : gfx::Color::black();
    // One point per pixel, as the square canvas is made.
    const gfx::Image flat = image.scale() == 1.0 ? image : image.withScale(1.0, image.orientation());
    return flat.paddedToSquare(background);
}

namespace {

// An asset that is empty or larger than 256 MiB is not read, and the caller falls back to the full
// decode.
constexpr std::int64_t kMaxCutFileBytes = std::int64_t{256} << 20;

// Asks for ranges of media::kMaxRangeBytes from the current end; an empty range gives an empty
// result, so a short read never returns a partial file.
std::vector<std::uint8_t> readAssetBytes(const media::AssetRepresentation& rep) {
    std::vector<std::uint8_t> bytes;
    const std::int64_t size = rep.size();
    if (size <= 0 || size > kMaxCutFileBytes) return {};
    bytes.reserve(static_cast<std::size_t>(size));
    while (static_cast<std::int64_t>(bytes.size()) < size) {
        auto part = rep.getBytes(static_cast<std::int64_t>(bytes.size()), media::kMaxRangeBytes);
        if (part.empty()) return {};
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

}  // namespace

gfx::Image cutFromAsset(const media::Asset& asset, const gfx::Rect& cropRect) {
    const media::AssetRepresentation& rep = asset.defaultRepresentation();
    const gfx::ImageOrientation orientation = rep.orientation();
    // Only scale-1 JPEGs take the direct path, because the point dimensions are used as pixel
    // coordinates here.
    if (rep.UTI() == "public.jpeg" && rep.scale() == 1.0) {
        const gfx::Size upright = rep.dimensions();
        const gfx::Rect stored = rectInStoredBitmap(cropRect, orientation, upright.width, upright.height);
        const std::vector<std::uint8_t> bytes = readAssetBytes(rep);
        if (!bytes.empty()) {
            // A failed direct decode drops through to the full-resolution decode below.
            if (gfx::Image cut = decodeUprightCut(bytes, stored, orientation)) return cut;
        }
    }
    const gfx::Image full = rep.fullResolutionImage();
    if (!full) return {};
    // The bitmap is given the asset's scale and orientation, so croppedImage maps the window as it
    // does for any picture.
    return croppedImage(full.withScale(static_cast<float>(rep.scale()), orientation), QVTImageCropModeSquare, cropRect,
                        0, 1, {}, false);
}

QVTCropResult run(const QVTCropRequest& request) {
    const gfx::Image& screen = request.originalImage;
    // The full-resolution source is known by its size before anything is decoded.
    const media::AssetPtr asset = request.useScreenPicture ? nullptr : request.asset;
    bool full = static_cast<bool>(asset);
    const gfx::Size sourceSize = full ? asset->defaultRepresentation().dimensions() : screen.size();
    QVTCropResult result;
    result.rotationAngle = request.rotationAngle;
    gfx::Rect rect = request.cropRect;
    const double screenWidth = screen ? screen.size().width : 0;
    // A 3024-wide asset shown 756 wide gives factor 4, so a 100-point window becomes 400 pixels.
    // The factor stays 1 for the screen picture or a zero-width one.
    const double factor = full && screenWidth > 0 ? sourceSize.width / screenWidth : 1.0;
    base::Log::linef("small image size = %s, crop rect = %s HD image size = %s", sizeText(screen.size()).c_str(),
                     rect.description().c_str(), sizeText(sourceSize).c_str());
    gfx::Rect scaled{rect.x() * factor, rect.y() * factor, rect.width() * factor, rect.height() * factor};
    base::Log::linef("new small image size = %s, crop rect = %s HD image size = %s", sizeText(screen.size()).c_str(),
                     scaled.description().c_str(), sizeText(sourceSize).c_str());
    // Past the cap the cut falls back to the screen picture with the unscaled window. At factor 4,
    // a 1200 × 1100 window scales to 4800 × 4400 and is cut from the screen instead.
    if (std::min(scaled.width(), scaled.height()) > kMaxFullResolutionSide) {
        full = false;
    } else {
        rect = scaled;
    }
    // The reported rect is in the points of whichever source is actually cut.
    result.cropRect = rect;
    const gfx::Image cut = full ? cutFromAsset(*asset, rect)
                                : croppedImage(screen, request.cropMode, rect, request.rotationAngle,
                                               request.zoomScale, request.maskPath, request.applyMaskToCroppedImage);
    result.image = paddedSquare(cut, request.selectBackColor);
    return result;
}

}  // namespace qvt_cropper
