#pragma once
// A picture scaled while its rows arrive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Image.h"

namespace gfx::detail {

// Scales a picture whose rows arrive one at a time from the top to exactly the pixels
// scalePicture gives for the whole picture, keeping only the source rows the next new row still
// needs (a reduction by k keeps about k + 2). A decoder that hands over its rows in order thus
// never holds the picture at its own size.
class RowScaler {
public:
    // nullptr for sizes beyond the caps or memory refused.
    static std::unique_ptr<RowScaler> create(int sourceWidth, int sourceHeight, int width, int height);
    // What one would hold besides the picture it makes (for the decode budget).
    static std::size_t workBytes(int sourceWidth, int sourceHeight, int width, int height);
    ~RowScaler();
    RowScaler(const RowScaler&) = delete;
    RowScaler& operator=(const RowScaler&) = delete;

    // Where the next source row goes (sourceWidth premultiplied ARGB words); rowDone() once
    // it is written. Never more rows than the source height.
    std::uint32_t* nextRow();
    void rowDone();
    int rowsTaken() const { return taken_; }
    // The scaled picture once every source row is in; nullptr before.
    std::shared_ptr<Bitmap> finish();

private:
    RowScaler() = default;
    struct Axes;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int taken_ = 0;
    int nextOut_ = 0;
    std::unique_ptr<Axes> axes_;
    std::vector<std::uint32_t> ring_;  // the last `taps` source rows
    std::vector<std::int16_t> mid_;
    std::shared_ptr<Bitmap> out_;
};

}  // namespace gfx::detail
