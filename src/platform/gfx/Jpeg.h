#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"

namespace gfx {

// What a decode did: why it gave no picture, and the scan work it counted.
struct JpegDecodeReport {
    DecodeError error = DecodeError::None;
    int scans = 0;               // scans started
    std::uint64_t work = 0;      // scan work counted (see Jpeg::decode)
    std::uint64_t workLimit = 0; // what the file was allowed
};

struct JpegDecodeOptions {
    // Scaled decode: the smallest DCT scale (n/8) whose result is at least this wide / high
    // (upright sizes); 0 = no demand. Both 0 → full size.
    int minWidth = 0;
    int minHeight = 0;
    // Attach the EXIF orientation to the picture (the pixels are not turned).
    bool applyExifOrientation = true;
    // The pixel cap (of the stored size, whatever the scale).
    PictureUse use = PictureUse::Shown;
    // Filled in when set.
    JpegDecodeReport* report = nullptr;
    // A reservation of the decode budget the caller holds for this decode (at least
    // Jpeg::decodeBytes): the decode takes none of its own, and one too small refuses it as
    // TooLarge. For work that holds its pictures past the decode and reserves for all of it at
    // once, so it never waits for room while holding some.
    const DecodeBudget::Reservation* within = nullptr;
};

// What Jpeg::measure learnt of an encoding.
struct JpegMeasure {
    std::size_t bytes = 0;           // the encoding's length; cut short: the count so far
    bool complete = false;           // false: cut short, longer than `stopAbove`
    std::vector<std::uint8_t> data;  // the encoding itself when it is at most `keepUpTo` bytes
};

// Options of the shrink-to-fit loop (see Jpeg::encodeToFit).
struct JpegFitOptions {
    // The bound: encoded data of at most maxBytes, or whatever `fits` accepts when it is set
    // (for bounds like "size class ≤ 500").
    std::size_t maxBytes = 0;
    std::function<bool(std::size_t bytes)> fits;
    // The lowest quality tried.
    float floorQuality = 0.0f;
    // Past the floor: scale the picture down by `scaleStep` at a time (encoding at the floor
    // quality) until it fits or its longer side would drop below `minSide` pixels; or give up.
    bool scaleDownPastFloor = false;
    double scaleStep = 0.75;
    int minSide = 64;
    // Called after each encode after the first (quality, bytes), e.g. for size log lines.
    std::function<void(float quality, std::size_t bytes)> onStep;
    // The encoder; unset: Jpeg::encode. Tests put one in place to reach exact sizes.
    std::function<std::vector<std::uint8_t>(const Image& image, float quality)> encoder;
};

struct JpegFitResult {
    std::vector<std::uint8_t> data;  // the last encoding (the smallest tried when !fits)
    float quality = 1.0f;            // quality of `data`
    double scale = 1.0;              // < 1 when the picture was scaled down
    int encodes = 0;
    bool fits = false;               // data meets the bound
};

class Jpeg {
public:
    // Decodes a baseline or progressive JPEG (grey, YCbCr, RGB, CMYK or YCCK) to an opaque
    // picture; no picture on any error, on truncated data, beyond the use's pixel cap or the
    // decode budget (DecodeBudget, which it waits for off the main thread). Scan work is
    // bounded by the picture's size and the file's: per scan, each block of its components
    // counts 8 plus its band's coefficients; a file may ask for six times its picture's blocks
    // × 72 plus 64 per byte, and at most 500 scans.
    static Image decode(std::span<const std::uint8_t> data, const JpegDecodeOptions& options = {});
    // What a decode of the file would reserve from the decode budget (its pixels and the
    // decoder's own buffers), from the header alone; 0 when it would give no picture before that.
    static std::size_t decodeBytes(std::span<const std::uint8_t> data, const JpegDecodeOptions& options = {});
    // Stored pixel size from the header alone.
    static std::optional<std::pair<int, int>> dimensions(std::span<const std::uint8_t> data);
    // EXIF orientation tag (1–8) from the APP1 segment; 1 when absent or unreadable.
    static int exifOrientation(std::span<const std::uint8_t> data);

    // Encodes the upright picture (orientation applied: no metadata is written, so nothing
    // else could say how to turn it) at quality q in 0…1, mapped to the encoder's quality
    // round(q × 100) clamped to 1…100; 4:2:0 chroma. Transparent pixels come out over black.
    // Empty on failure.
    static std::vector<std::uint8_t> encode(const Image& image, double quality);
    static int encoderQuality(double quality);
    // Pixels given to encode and measure on the main thread so far: counted, for tests (a whole
    // photo is encoded on a worker, never there).
    static std::uint64_t pixelsEncodedOnMainThread();
    // The length of encode(image, quality) without holding it: the bytes are counted as they
    // come and let go, except that an encoding of at most `keepUpTo` bytes is kept whole
    // (`data`, the bytes of encode). Counting stops once it passes `stopAbove`. Nothing when
    // the picture does not encode.
    static std::optional<JpegMeasure> measure(const Image& image, double quality, std::size_t keepUpTo,
                                              std::size_t stopAbove);
    // The most bytes encode can give for a picture of this pixel size, at any quality.
    static std::size_t maxEncodedBytes(int width, int height);

    // The quality loop: encode at 1.0; while the data does not fit, lower the quality by 0.05
    // (kept in single precision: 0.95, 0.9, 0.85, …) and encode again, never below the floor.
    static JpegFitResult encodeToFit(const Image& image, const JpegFitOptions& options);
};

// Compresses a picture row by row as its rows are ready, top to bottom: the bytes of
// Jpeg::encode(picture, quality) for an upright picture of the same pixels, while the rows
// below are still being drawn. Reads premultiplied ARGB32 rows as they lie (no conversion
// pass; alpha ignored, so transparent pixels come out over black). One thread at a time.
class JpegRowEncoder {
public:
    JpegRowEncoder(int width, int height, double quality);
    ~JpegRowEncoder();
    JpegRowEncoder(const JpegRowEncoder&) = delete;
    JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

    // The next `count` rows, `stride` bytes apart from `firstRow`. False once anything failed
    // or more rows than the height were given.
    bool writeRows(const std::uint8_t* firstRow, int stride, int count);
    int rowsWritten() const;
    // The JPEG once every row is in; empty on failure or when rows are missing.
    std::vector<std::uint8_t> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Compresses a picture in horizontal bands, several at once on different threads, and joins
// them into one baseline JPEG with a restart marker between bands (a restart starts the
// entropy coding afresh, so a band's data does not depend on the band above). The picture
// decodes to exactly the pixels of Jpeg::encode(picture, quality): the same blocks with the
// same coefficients; the bytes differ by the restart markers.
class JpegBandEncoder {
public:
    // `bandHeight` rows per band (the last one may be shorter): a positive multiple of 16, the
    // 4:2:0 block rows. Nothing is encoded when !supports(width, height, bandHeight).
    JpegBandEncoder(int width, int height, int bandHeight, double quality);
    ~JpegBandEncoder();
    JpegBandEncoder(const JpegBandEncoder&) = delete;
    JpegBandEncoder& operator=(const JpegBandEncoder&) = delete;

    // A size the encoder takes: within the picture caps, bands of whole block rows, and a
    // band's blocks countable in the 16-bit restart interval.
    static bool supports(int width, int height, int bandHeight);
    int bandCount() const;

    // Band `index`: its rows (bandHeight of them, fewer for the last band), `stride` bytes
    // apart from `firstRow`, premultiplied ARGB32 as JpegRowEncoder reads them. Different
    // bands may be written on different threads at the same time; each band once.
    bool writeBand(int index, const std::uint8_t* firstRow, int stride);
    // The JPEG once every band is in; empty on failure or when a band is missing.
    std::vector<std::uint8_t> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
