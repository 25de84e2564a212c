/*
 * Finds a JPEG encoding within a byte bound by re-encoding at falling quality. The Encoder
 * overload runs the loop and keeps the smallest encoding it has seen. The Image overload only
 * wraps gfx::Jpeg::encode as that encoder.
 */
#include "service/UploadJpeg.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"

namespace {

// A step that would land within half a step of 0 is no quality at all: the loop ends there.
constexpr float kUploadJpegStep = 0.05f;
constexpr float kUploadJpegLowest = kUploadJpegStep / 2;

}  // namespace

UploadJpeg::Result UploadJpeg::fit(const Encoder& encode, const Step& onStep, std::size_t maxBytes) {
    Result result;
    if (!encode) return result;
    float quality = 1.0f;
    result.data = encode(quality);
    result.quality = quality;
    result.encodes = 1;
    // A failed first encode returns empty data with encodes 1 and fits false. A later failure only
    // stops the loop, and the last good data is kept.
    if (result.data.empty()) return result;
    Result smallest = result;
    while (result.data.size() > maxBytes) {
        const float next = static_cast<float>(static_cast<double>(quality) - 0.05);
        // From about 0.05 the next step is about 0, which is below kUploadJpegLowest (0.025), so
        // the twentieth encode is the last.
        if (next < kUploadJpegLowest) break;
        quality = next;
        auto data = encode(quality);
        ++result.encodes;
        if (data.empty()) break;
        result.data = std::move(data);
        result.quality = quality;
        if (onStep) onStep(quality, result.data.size());
        if (result.data.size() < smallest.data.size()) {
            smallest.data = result.data;
            smallest.quality = quality;
        }
    }
    // The loop exits early once data fits, so a fitting result is the last encode and is returned
    // as is.
    if (result.data.size() <= maxBytes) {
        result.fits = true;
        return result;
    }
    // Encoders are not strictly monotonic: send the smallest one made.
    smallest.encodes = result.encodes;
    smallest.fits = smallest.data.size() <= maxBytes;
    return smallest;
}

UploadJpeg::Result UploadJpeg::fit(const gfx::Image& image, const Step& onStep, std::size_t maxBytes) {
    return fit([&image](float quality) { return gfx::Jpeg::encode(image, quality); }, onStep, maxBytes);
}
