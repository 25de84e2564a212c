// The full-resolution cut straight from a baseline JPEG: only the rows and (whole-block)
// columns of the window are decoded, and each band of rows is written turned into the upright
// cut, so neither the whole bitmap nor a second turned copy is ever made.
//
// A large window is decoded as up to three bands of rows at once, one decoder each. A decoder
// has to read the codes of every row above its band (a baseline file has no way to jump), but
// reading them costs about a quarter of decoding them, so the bands shrink downward until all
// decoders end together. Column strips instead read every row's codes once per strip: a third
// more work in all for the same wall time.
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <memory>
#include <thread>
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
};

constexpr int kBandRows = 16;

// Where a band of the cut goes: its first row in the cut and its rows, of a cut rw × rh.
struct RegionStrip {
    int y0, rows, rw, rh;
};

// Writes a band of the strip (rows cy0 … cy0 + n of the cut, `skip` pixels into each decoded
// row) into the upright picture.
void placeBand(const RegionDecode& d, int n, int skip, int cy0, const RegionStrip& strip, gfx::ImageOrientation o,
               gfx::Bitmap& out) {
    using O = gfx::ImageOrientation;
    const int rw = strip.rw, rh = strip.rh;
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

void regionStart(RegionDecode& d, std::span<const std::uint8_t> jpeg) {
    d.cinfo.err = jpeg_std_error(&d.err.base);
    d.err.base.error_exit = regionJpegFail;
    d.err.base.emit_message = regionJpegSilent;
    jpeg_create_decompress(&d.cinfo);
}

// The file's size when it is a baseline grey or YCbCr JPEG within the pixel cap.
bool regionHeader(std::span<const std::uint8_t> jpeg, int& w, int& h) {
    RegionDecode d;
    regionStart(d, jpeg);
    if (setjmp(d.err.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    jpeg_mem_src(&d.cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    const bool read = jpeg_read_header(&d.cinfo, TRUE) == JPEG_HEADER_OK;
    w = static_cast<int>(d.cinfo.image_width);
    h = static_cast<int>(d.cinfo.image_height);
    // Progressive files (whose scans could repeat without end) and colour spaces other than
    // grey and YCbCr take the plain decode.
    const bool baseline = read && !d.cinfo.progressive_mode &&
                          (d.cinfo.jpeg_color_space == JCS_YCbCr || d.cinfo.jpeg_color_space == JCS_GRAYSCALE);
    jpeg_destroy_decompress(&d.cinfo);
    return baseline && w > 0 && h > 0 && static_cast<std::int64_t>(w) * h <= gfx::kMaxImagePixels;
}

// Decodes one band of the window's rows (all its columns) into the upright picture.
bool regionDecodeStrip(std::span<const std::uint8_t> jpeg, int rx, int ry, const RegionStrip& strip,
                       gfx::ImageOrientation o, gfx::Bitmap& out) {
    RegionDecode d;
    regionStart(d, jpeg);
    if (setjmp(d.err.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    jpeg_mem_src(&d.cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&d.cinfo);
    JDIMENSION xOffset = static_cast<JDIMENSION>(rx), width = static_cast<JDIMENSION>(strip.rw);
    jpeg_crop_scanline(&d.cinfo, &xOffset, &width);
    const int skip = rx - static_cast<int>(xOffset);
    d.band.resize(static_cast<std::size_t>(width) * 4 * kBandRows);
    d.rows.resize(kBandRows);
    for (int i = 0; i < kBandRows; ++i) d.rows[i] = d.band.data() + static_cast<std::size_t>(i) * width * 4;
    const int above = ry + strip.y0;
    bool ok = above == 0 || jpeg_skip_scanlines(&d.cinfo, static_cast<JDIMENSION>(above)) == static_cast<JDIMENSION>(above);
    for (int done = 0; ok && done < strip.rows;) {
        const int want = std::min(kBandRows, strip.rows - done);
        int got = 0;
        while (got < want) {
            const JDIMENSION n = jpeg_read_scanlines(&d.cinfo, d.rows.data() + got, static_cast<JDIMENSION>(want - got));
            if (n == 0) break;
            got += static_cast<int>(n);
        }
        // A file cut short gives no picture, as the plain decode does.
        ok = got == want && d.err.base.num_warnings == 0;
        if (ok) placeBand(d, got, skip, strip.y0 + done, strip, o, out);
        done += got;
    }
    jpeg_abort_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    return ok;
}

// Decoders at most, and what reading a row's codes without decoding it costs, as a share of
// decoding it (about a quarter, measured on 12-megapixel photos).
constexpr int kRegionBands = 3;
constexpr double kRegionSkipCost = 0.25;

// `count` bands of the window's rh rows (starting ry rows into the file) that end together: a
// band starting lower spends longer reading the codes above it, so it gets fewer rows. Bands
// start on 16-row blocks; first row and rows of each.
std::vector<std::pair<int, int>> regionBands(int ry, int rh, int count) {
    std::vector<std::pair<int, int>> bands;
    if (count <= 1 || rh < 64 * count) {
        bands.emplace_back(0, rh);
        return bands;
    }
    // The time T all of them take: band k has T − skip × (rows above it) rows.
    auto rowsFor = [&](double t, std::vector<double>& rows) {
        rows.clear();
        double above = ry, total = 0;
        for (int k = 0; k < count; ++k) {
            const double r = std::max(0.0, t - kRegionSkipCost * above);
            rows.push_back(r);
            above += r;
            total += r;
        }
        return total;
    };
    std::vector<double> rows;
    double lo = 0, hi = rh + kRegionSkipCost * (ry + rh);
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (rowsFor(mid, rows) < rh ? lo : hi) = mid;
    }
    rowsFor(hi, rows);
    int y0 = 0;
    for (int k = 0; k < count && y0 < rh; ++k) {
        // Band ends on the file's 16-row blocks, where a decoder starts cheapest.
        int end = k == count - 1
                      ? rh
                      : static_cast<int>(std::lround((ry + y0 + rows[static_cast<std::size_t>(k)]) / 16.0)) * 16 - ry;
        end = std::min(rh, std::max(end, y0 + 16));
        bands.emplace_back(y0, end - y0);
        y0 = end;
    }
    return bands;
}

}  // namespace

gfx::Image decodeUprightCut(std::span<const std::uint8_t> jpeg, const gfx::Rect& storedPixels,
                            gfx::ImageOrientation orientation) {
    if (jpeg.size() < 4 || jpeg.size() > 0xFFFFFFFFu) return {};
    int w = 0, h = 0;
    if (!regionHeader(jpeg, w, h)) return {};
    const gfx::Rect r = storedPixels.integral().intersection(gfx::Rect(0, 0, w, h));
    if (r.isEmpty()) return {};
    const int rx = static_cast<int>(r.x()), ry = static_cast<int>(r.y());
    const int rw = static_cast<int>(r.width()), rh = static_cast<int>(r.height());
    const bool swap = gfx::orientationSwapsSides(orientation);
    std::shared_ptr<gfx::Bitmap> out = gfx::Bitmap::createUninitialized(swap ? rh : rw, swap ? rw : rh);
    if (!out) return {};
    // Large windows are decoded as up to three bands of rows at once.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int count = static_cast<std::int64_t>(rw) * rh >= 768 * 768 ? std::clamp(cores, 1, kRegionBands) : 1;
    std::vector<RegionStrip> strips;
    for (const auto& [y0, rows] : regionBands(ry, rh, count)) strips.push_back({y0, rows, rw, rh});
    std::vector<char> ok(strips.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < strips.size(); ++i) {
        threads.emplace_back([&, i] { ok[i] = regionDecodeStrip(jpeg, rx, ry, strips[i], orientation, *out); });
    }
    ok[0] = regionDecodeStrip(jpeg, rx, ry, strips[0], orientation, *out);
    for (auto& t : threads) t.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return {};
    return gfx::Image(std::move(out), 1.0, gfx::ImageOrientation::Up);
}

}  // namespace qvt_cropper
