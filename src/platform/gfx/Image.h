#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/PictureUse.h"

namespace gfx {

// Decoders and contexts refuse anything larger, before allocating: a hostile header must not
// make us reserve gigabytes.
inline constexpr std::int64_t kMaxImagePixels = 100'000'000;
inline constexpr int kMaxImageSide = 32767;  // the drawing library's own limit

// The phone platform's numbering: how the stored pixels must be turned to be seen upright.
enum class ImageOrientation : int {
    Up = 0,             // as stored
    Down = 1,           // turned 180°
    Left = 2,           // stored pixels are shown turned 90° anticlockwise
    Right = 3,          // stored pixels are shown turned 90° clockwise (portrait camera photos)
    UpMirrored = 4,     // mirrored left-right
    DownMirrored = 5,   // mirrored top-bottom
    LeftMirrored = 6,   // mirrored across the main diagonal
    RightMirrored = 7,  // mirrored across the other diagonal
};

// EXIF orientation tag values 1–8 ↔ the numbering above (anything else → Up / 1).
ImageOrientation orientationFromExif(int exifValue);
int exifFromOrientation(ImageOrientation orientation);
// Left, Right and their mirrors show the stored width as the height.
bool orientationSwapsSides(ImageOrientation orientation);
// Pixel transform (stored → upright) for an image whose stored size is w × h pixels.
AffineTransform orientationTransform(ImageOrientation orientation, double w, double h);

// Frees a bitmap's pixels: a big buffer has a mapping of its own (of mappedBytes), which may
// be kept for reuse.
struct BitmapPixelsFree {
    std::size_t mappedBytes = 0;
    void operator()(std::uint32_t* pixels) const;
};

// Pixels of a huge page (2 MiB) or more have a buffer of their own: made fresh, or one given
// back by an earlier picture of about their size and kept for reuse (up to 16 MiB of them).
struct BigPixelCounts {
    std::uint64_t made = 0;    // fresh buffers, since the start
    std::uint64_t reused = 0;  // kept buffers taken again, since the start
    std::size_t keptBytes = 0;  // held for reuse now
};
BigPixelCounts bigPixelCounts();
// Gives every kept buffer back to the system (tests start from none).
void releaseSparePixels();

// Premultiplied ARGB32 pixels in the drawing library's layout: one native-endian 32-bit word
// per pixel, alpha in the top byte, rows `stride` bytes apart. Written only while it is being
// made; an Image shares it read-only.
class Bitmap {
public:
    // Zero-filled (transparent). nullptr for non-positive sizes or beyond the caps.
    static std::shared_ptr<Bitmap> create(int width, int height);
    // The same without clearing: for decoders and copies that write every pixel before
    // anyone reads one (clearing 48 MB of a camera photo first costs a third of its decode).
    static std::shared_ptr<Bitmap> createUninitialized(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(pixels_.get()); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(pixels_.get()); }
    std::uint32_t* row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    std::size_t byteSize() const { return static_cast<std::size_t>(width_) * height_ * 4; }

private:
    Bitmap() = default;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint32_t[], BitmapPixelsFree> pixels_;
};

// A size in whole pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelSize&) const = default;
};

// The size a width × height picture is kept at to cover `cover` pixels (a view's device pixels
// in any content mode that fills it): scaled down by one factor, the larger of the two sides'
// ratios, so both sides still cover it; never enlarged, and kept as it is when that would save
// less than about half its pixels (every scaling softens a little). An empty cover keeps it.
PixelSize coveringSize(int width, int height, PixelSize cover);

// Whether a picture decoded at `decoded` pixels (a JPEG's DCT scale) is kept as it is rather
// than resampled to `wanted`: no smaller, and larger by at most 1 % on each side. Resampling
// that little costs more than the scaled decode did and changes nothing a view that scales the
// picture shows; where an exact size is needed (a square cell's thumbnail) it is still made.
bool keepsDecodedSize(PixelSize decoded, PixelSize wanted);

enum class ImageFormat { Unknown, Jpeg, Png, Gif };
ImageFormat sniffImageFormat(std::span<const std::uint8_t> data);

// A picture: a shared immutable bitmap plus the scale (pixels per point) and orientation it
// is shown with, and optional stretch caps. Cheap to copy. A default-constructed Image is
// "no picture"; every failing operation returns one instead of throwing.
class Image {
public:
    Image() = default;
    explicit Image(std::shared_ptr<const Bitmap> bitmap, double scale = 1.0,
                   ImageOrientation orientation = ImageOrientation::Up);

    // JPEG (with its EXIF orientation), PNG or the first GIF frame, by content, within the
    // use's pixel cap and the decode budget; `error`, when given, says why there is no picture.
    static Image fromData(std::span<const std::uint8_t> data, double scale = 1.0, PictureUse use = PictureUse::Shown,
                          DecodeError* error = nullptr);
    static Image fromData(std::string_view data, double scale = 1.0, PictureUse use = PictureUse::Shown,
                          DecodeError* error = nullptr);
    // The same for a picture shown over at most `cover` device pixels: kept at
    // coveringSize(its size, cover), scaled on this thread as it decodes (a JPEG at a reduced
    // DCT scale first — kept at that scale when keepsDecodedSize says so —, PNG rows as they
    // arrive, so a large PNG is never held whole), upright,
    // with its scale set so that its size in points stays the picture's own (`scale` as for
    // fromData). An empty cover decodes as fromData does.
    static Image fromDataCovering(std::span<const std::uint8_t> data, PixelSize cover, double scale = 1.0,
                                  PictureUse use = PictureUse::Shown, DecodeError* error = nullptr);
    // Reads a file; a name ending in "@2x"/"@3x" before the extension sets the scale.
    static Image fromFile(const std::filesystem::path& path, PictureUse use = PictureUse::Shown,
                          DecodeError* error = nullptr);
    // The same for a picture shown over at most `cover` device pixels (as fromDataCovering).
    static Image fromFileCovering(const std::filesystem::path& path, PixelSize cover, PictureUse use = PictureUse::Shown,
                                  DecodeError* error = nullptr);
    // A w × h pixel picture of one colour (test pictures, placeholders).
    static Image filled(int pixelWidth, int pixelHeight, const Color& color, double scale = 1.0);

    // Named pictures from the resources folder: "tab_home", "frame_16", "water.png",
    // "shuiYin@2x.png". Without an extension ".png" then ".jpg" are tried, "@2x" first (the
    // screen scale). Files in sub-folders are found by name too. Loaded once, then cached.
    static Image named(std::string_view name);
    static void setResourcesRoot(const std::filesystem::path& root);  // default: the source tree's resources/
    static std::filesystem::path resourcesRoot();
    static void clearNamedCache();

    bool isNull() const { return !bitmap_; }
    explicit operator bool() const { return static_cast<bool>(bitmap_); }
    const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
    bool sameBitmap(const Image& other) const { return bitmap_ == other.bitmap_; }

    int pixelWidth() const { return bitmap_ ? bitmap_->width() : 0; }    // stored
    int pixelHeight() const { return bitmap_ ? bitmap_->height() : 0; }  // stored
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // Size in points as shown: oriented pixel size / scale. No picture → 0 × 0.
    Size size() const;
    // Stretch caps in points; zero when the picture is not stretchable.
    const Insets& capInsets() const { return caps_; }
    bool isStretchable() const { return !caps_.isZero(); }

    // The same pixels shown with another scale and orientation (no redraw).
    Image withScale(double scale, ImageOrientation orientation) const;
    // Only the middle stretches when drawn larger. `stretchable` is the platform's
    // left-cap/top-cap form: the stretching middle is one point wide and high.
    Image resizable(const Insets& capInsets) const;
    Image stretchable(double leftCapWidth, double topCapHeight) const;

    // The part of the stored bitmap inside `pixelRect` (grown to whole pixels and clipped to
    // the bitmap), with this picture's scale and orientation. Outside the bitmap → no picture.
    Image cropped(const Rect& pixelRect) const;
    // An upright copy with every pixel and the scale kept; an upright picture returns itself.
    Image fixOrientation() const;
    // Upright copies mirrored top-bottom / left-right.
    Image flippedVertically() const;
    Image flippedHorizontally() const;
    // Drawn stretched into exactly `size` points at `scale` (the platform's plain image
    // context is scale 1).
    Image scaledToSize(Size size, double scale = 1.0) const;
    // A non-square picture centred (on whole pixels) on an upright square of its longer side
    // filled with `background`, at the picture's scale so no pixel is lost; a square one comes
    // back unchanged. With maxSide > 0 a longer side beyond maxSide pixels is scaled down to
    // it first.
    Image paddedToSquare(const Color& background, int maxSide = 0) const;

    // Stored pixel (x, y), premultiplied 0xAARRGGBB; 0 outside.
    std::uint32_t pixelARGB(int x, int y) const;
    // Stored pixel (x, y) as a straight colour; clear outside.
    Color colorAt(int x, int y) const;
    // Pixel of the upright picture at point p (honours scale and orientation).
    Color colorAtPoint(Point p) const;

    // JPEG at quality 0…1 (see Jpeg::encode), no metadata; empty on failure.
    std::vector<std::uint8_t> jpegData(double quality) const;
    // PNG with alpha; empty on failure.
    std::vector<std::uint8_t> pngData() const;

private:
    std::shared_ptr<const Bitmap> bitmap_;
    double scale_ = 1.0;
    ImageOrientation orientation_ = ImageOrientation::Up;
    Insets caps_;
};

}  // namespace gfx
