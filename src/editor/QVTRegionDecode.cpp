// The full-resolution cut straight from a baseline JPEG: only the rows and (whole-block)
// columns of the window are decoded, and each band of rows is written turned into the upright
// cut, so neither the whole bitmap nor a second turned copy is ever made.
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "editor/QVTImageCropper.h"

namespace qvt_cropper {

namespace {

struct RegionJpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void regionJpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<RegionJpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Messages stay quiet; warnings (a file cut short among them) are still counted.
void regionJpegSilent(j_common_ptr cinfo, int level) {
    if (level < 0) cinfo->err->num_warnings++;
}

// Everything libjpeg touches between setjmp and the end lives here, made before the jump point.
struct RegionDecode {
    jpeg_decompress_struct cinfo;
    RegionJpegError err;
    std::vector<std::uint8_t> band;
    std::vector<JSAMPROW> rows;
    std::shared_ptr<gfx::Bitmap> out;
};

constexpr int kBandRows = 16;

// Writes the band's cut pixels (rows cy0 … cy0 + n of the cut, `skip` pixels into each decoded
// row) into the upright picture.
void placeBand(const RegionDecode& d, int n, int skip, int cy0, int rw, int rh, gfx::ImageOrientation o,
               gfx::Bitmap& out) {
    using O = gfx::ImageOrientation;
    const std::uint32_t* rows[kBandRows];
    for (int i = 0; i < n; ++i) rows[i] = reinterpret_cast<const std::uint32_t*>(d.rows[i]) + skip;
    switch (o) {
    case O::Up:
    case O::Down:
    case O::UpMirrored:
    case O::DownMirrored: {
        const bool flipX = o == O::Down || o == O::UpMirrored;
        const bool flipY = o == O::Down || o == O::DownMirrored;
        for (int i = 0; i < n; ++i) {
            const int cy = cy0 + i;
            std::uint32_t* to = out.row(flipY ? rh - 1 - cy : cy);
            const std::uint32_t* from = rows[i];
            if (!flipX) {
                std::copy(from, from + rw, to);
            } else {
                for (int cx = 0; cx < rw; ++cx) to[rw - 1 - cx] = from[cx];
            }
        }
        return;
    }
    default: break;
    }
    // Quarter turns: cut column cx becomes an upright row, the band's rows n pixels along it.
    const bool rowFromEnd = o == O::Left || o == O::RightMirrored;  // upright y = rw − 1 − cx
    const bool colFromEnd = o == O::Right || o == O::RightMirrored;  // upright x = rh − 1 − cy
    const int step = colFromEnd ? -1 : 1;
    const int first = colFromEnd ? rh - 1 - cy0 : cy0;
    for (int cx = 0; cx < rw; ++cx) {
        std::uint32_t* to = out.row(rowFromEnd ? rw - 1 - cx : cx) + first;
        for (int i = 0; i < n; ++i, to += step) *to = rows[i][cx];
    }
}

}  // namespace

gfx::Image decodeUprightCut(std::span<const std::uint8_t> jpeg, const gfx::Rect& storedPixels,
                            gfx::ImageOrientation orientation) {
    if (jpeg.size() < 4 || jpeg.size() > 0xFFFFFFFFu) return {};
    RegionDecode d;
    d.cinfo.err = jpeg_std_error(&d.err.base);
    d.err.base.error_exit = regionJpegFail;
    d.err.base.emit_message = regionJpegSilent;
    jpeg_create_decompress(&d.cinfo);
    if (setjmp(d.err.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return {};
    }
    jpeg_mem_src(&d.cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d.cinfo);
        return {};
    }
    const int w = static_cast<int>(d.cinfo.image_width), h = static_cast<int>(d.cinfo.image_height);
    // Progressive files (whose scans could repeat without end) and colour spaces other than
    // grey and YCbCr take the plain decode.
    const bool plain = d.cinfo.progressive_mode ||
                       (d.cinfo.jpeg_color_space != JCS_YCbCr && d.cinfo.jpeg_color_space != JCS_GRAYSCALE);
    const gfx::Rect r = storedPixels.integral().intersection(gfx::Rect(0, 0, w, h));
    if (plain || w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > gfx::kMaxImagePixels || r.isEmpty()) {
        jpeg_destroy_decompress(&d.cinfo);
        return {};
    }
    const int rx = static_cast<int>(r.x()), ry = static_cast<int>(r.y());
    const int rw = static_cast<int>(r.width()), rh = static_cast<int>(r.height());
    const bool swap = gfx::orientationSwapsSides(orientation);
    d.out = gfx::Bitmap::createUninitialized(swap ? rh : rw, swap ? rw : rh);
    if (!d.out) {
        jpeg_destroy_decompress(&d.cinfo);
        return {};
    }
    d.cinfo.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&d.cinfo);
    JDIMENSION xOffset = static_cast<JDIMENSION>(rx), width = static_cast<JDIMENSION>(rw);
    jpeg_crop_scanline(&d.cinfo, &xOffset, &width);
    const int skip = rx - static_cast<int>(xOffset);
    d.band.resize(static_cast<std::size_t>(width) * 4 * kBandRows);
    d.rows.resize(kBandRows);
    for (int i = 0; i < kBandRows; ++i) d.rows[i] = d.band.data() + static_cast<std::size_t>(i) * width * 4;
    if (ry > 0 && jpeg_skip_scanlines(&d.cinfo, static_cast<JDIMENSION>(ry)) != static_cast<JDIMENSION>(ry)) {
        jpeg_destroy_decompress(&d.cinfo);
        return {};
    }
    for (int done = 0; done < rh;) {
        const int want = std::min(kBandRows, rh - done);
        int got = 0;
        while (got < want) {
            const JDIMENSION n = jpeg_read_scanlines(&d.cinfo, d.rows.data() + got, static_cast<JDIMENSION>(want - got));
            if (n == 0) break;
            got += static_cast<int>(n);
        }
        // A file cut short gives no picture, as the plain decode does.
        if (got < want || d.err.base.num_warnings > 0) {
            jpeg_destroy_decompress(&d.cinfo);
            return {};
        }
        placeBand(d, got, skip, done, rw, rh, orientation, *d.out);
        done += got;
    }
    jpeg_abort_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    return gfx::Image(std::move(d.out), 1.0, gfx::ImageOrientation::Up);
}

}  // namespace qvt_cropper
