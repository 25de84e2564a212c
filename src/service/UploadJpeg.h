#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gfx {
class Image;
}

// The size rule of every picture the app uploads as an avatar or a comic: JPEG of at most
// 205,823 bytes (under 201 KiB). Encode at quality 1.0; while the data is larger, lower the
// quality by 0.05 (the subtraction in double precision, the result kept in single precision:
// 0.95, 0.9, 0.85, ...) and encode again. The loop stops at the last quality above 0 (the
// twentieth encode, at about 0.05) and then sends the smallest encoding it made, so a
// picture that never fits still ends the loop with something to send.
class UploadJpeg {
public:
    static constexpr std::size_t kMaxBytes = 205823;

    // Encodes the picture at a quality in 0...1; empty data means the encoder failed.
    using Encoder = std::function<std::vector<std::uint8_t>(float quality)>;
    // After each encode after the first: the quality just used and the size it gave.
    using Step = std::function<void(float quality, std::size_t bytes)>;

    struct Result {
        std::vector<std::uint8_t> data;  // what to send
        float quality = 1.0f;            // the quality `data` was made at
        bool fits = false;               // data.size() <= the bound
        int encodes = 0;
    };

    static Result fit(const Encoder& encode, const Step& onStep = nullptr, std::size_t maxBytes = kMaxBytes);
    // The same with libjpeg-turbo on the upright picture.
    static Result fit(const gfx::Image& image, const Step& onStep = nullptr, std::size_t maxBytes = kMaxBytes);
};
