#include "platform/gfx/Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/RunLoop.h"

#include <jpeglib.h>
#include <jerror.h>

namespace gfx {

namespace {

// Cairo keeps a pixel as one native-endian word with alpha on top.
constexpr int kJpegPixelFormatNoAlpha = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

struct JpegHandle {
    tjhandle handle;
    explicit JpegHandle(tjhandle h) : handle(h) {}
    ~JpegHandle() {
        if (handle) tjDestroy(handle);
    }
    JpegHandle(const JpegHandle&) = delete;
    JpegHandle& operator=(const JpegHandle&) = delete;
};

std::uint32_t exifRead16(const std::uint8_t* p, bool little) {
    return little ? static_cast<std::uint32_t>(p[0] | (p[1] << 8)) : static_cast<std::uint32_t>((p[0] << 8) | p[1]);
}

std::uint32_t exifRead32(const std::uint8_t* p, bool little) {
    if (little) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// The orientation entry of IFD0 of a TIFF block; 0 when there is none. Every offset comes
// from the file, so each is checked against the block before it is read.
int exifTiffOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return 0;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        little = false;
    } else {
        return 0;
    }
    if (exifRead16(tiff.data() + 2, little) != 42) return 0;
    const std::size_t ifd = exifRead32(tiff.data() + 4, little);
    if (ifd > tiff.size() || tiff.size() - ifd < 2) return 0;
    const std::size_t count = exifRead16(tiff.data() + ifd, little);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + i * 12;
        if (entry > tiff.size() || tiff.size() - entry < 12) return 0;
        const std::uint8_t* e = tiff.data() + entry;
        if (exifRead16(e, little) != 0x0112) continue;
        const std::uint32_t type = exifRead16(e + 2, little);
        const std::uint32_t n = exifRead32(e + 4, little);
        if (type != 3 || n < 1) return 0;  // SHORT, value kept inline
        const std::uint32_t v = exifRead16(e + 8, little);
        return (v >= 1 && v <= 8) ? static_cast<int>(v) : 0;
    }
    return 0;
}

}  // namespace

int Jpeg::exifOrientation(std::span<const std::uint8_t> d) {
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    std::size_t pos = 2;
    while (pos + 2 <= d.size()) {
        if (d[pos] != 0xFF) return 1;
        const std::uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xDA || marker == 0xD9) return 1;  // image data: metadata comes before it
        if (d.size() - pos < 2) return 1;
        const std::size_t len = (static_cast<std::size_t>(d[pos]) << 8) | d[pos + 1];
        if (len < 2 || len > d.size() - pos) return 1;
        if (marker == 0xE1 && len >= 2 + 6 && std::memcmp(d.data() + pos + 2, "Exif\0\0", 6) == 0) {
            const int v = exifTiffOrientation(d.subspan(pos + 8, len - 8));
            if (v) return v;
        }
        pos += len;
    }
    return 1;
}

namespace jpeg_read {

// The work a file may ask of the decoder, counted per scan before its data is read: every
// block of the scan's components costs a walk (counted as kBlockWalk coefficients) plus one
// per coefficient of the scan's band. A file may cover its picture kCoveragePasses times
// (libjpeg's standard progression covers it about 2.3 times, a sequential file once) and
// every byte of it pays for kWorkPerByte more; a file that asks for more (scans repeated
// without end) is refused before the scan that would pass the limit.
constexpr std::uint64_t kBlockWalk = 8;
constexpr std::uint64_t kCoveragePasses = 6;
constexpr std::uint64_t kWorkPerByte = 64;
// What the library itself allows (TurboJPEG's own limit).
constexpr int kMaxScans = 500;

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to
// the setjmp of the step that failed. Only plain C state lies between the two.
struct ReadError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated;
};

struct ReadProgress {
    jpeg_progress_mgr manager;
    std::uint64_t work;
    std::uint64_t limit;
    int scan;  // the last scan counted
    bool overWork;
};

struct Reader {
    jpeg_decompress_struct info{};
    ReadError error{};
    ReadProgress progress{};
    bool created = false;

    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

[[noreturn]] void readErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ReadError*>(info->err)->jump, 1);
}

// Warnings (stray bytes, a bogus progression) still give a picture; a file cut short does not.
void readMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ReadError*>(info->err)->truncated = true;
}

std::uint64_t readScanWork(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* c = info.cur_comp_info[i];
        if (c) blocks += static_cast<std::uint64_t>(c->width_in_blocks) * c->height_in_blocks;
    }
    const int band = std::clamp(info.Se - info.Ss + 1, 1, DCTSIZE2);
    return blocks * (kBlockWalk + static_cast<std::uint64_t>(band));
}

// Called before each stretch of input is decoded; a new scan's header has been read by then,
// its data not yet.
void readProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* progress = reinterpret_cast<ReadProgress*>(common->progress);
    if (info->input_scan_number == progress->scan) return;
    progress->scan = info->input_scan_number;
    progress->work += readScanWork(*info);
    if (progress->scan > kMaxScans || progress->work > progress->limit) {
        progress->overWork = true;
        std::longjmp(reinterpret_cast<ReadError*>(common->err)->jump, 1);
    }
}

// Each step returns false when libjpeg jumped out with an error.
bool readHeader(Reader& r, std::span<const std::uint8_t> data) {
    r.info.err = jpeg_std_error(&r.error.manager);
    r.error.manager.error_exit = readErrorExit;
    r.error.manager.emit_message = readMessage;
    if (setjmp(r.error.jump)) return false;
    jpeg_create_decompress(&r.info);
    r.created = true;
    jpeg_mem_src(&r.info, data.data(), static_cast<unsigned long>(data.size()));
    return jpeg_read_header(&r.info, TRUE) == JPEG_HEADER_OK;
}

bool readStart(Reader& r) {
    if (setjmp(r.error.jump)) return false;
    jpeg_calc_output_dimensions(&r.info);
    return jpeg_start_decompress(&r.info) == TRUE;
}

// Rows straight into the picture's rows.
bool readRows(Reader& r, JSAMPROW* rows) {
    if (setjmp(r.error.jump)) return false;
    while (r.info.output_scanline < r.info.output_height) {
        const JDIMENSION at = r.info.output_scanline;
        if (jpeg_read_scanlines(&r.info, rows + at, r.info.output_height - at) == 0) return false;
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

// CMYK rows through `cmyk` into the picture. Adobe's files (an APP14 marker, Photoshop's and
// every YCCK file) store the inks inverted, so 255 is no ink; others store them plainly.
bool readCmykRows(Reader& r, Bitmap& bitmap, JSAMPROW cmyk, bool inverted) {
    if (setjmp(r.error.jump)) return false;
    const int width = static_cast<int>(r.info.output_width);
    while (r.info.output_scanline < r.info.output_height) {
        const int y = static_cast<int>(r.info.output_scanline);
        JSAMPROW row = cmyk;
        if (jpeg_read_scanlines(&r.info, &row, 1) != 1) return false;
        std::uint32_t* out = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = cmyk + static_cast<std::size_t>(x) * 4;
            std::uint32_t c = p[0], m = p[1], yy = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            // Each channel is what is left of the light after its ink and the black ink.
            const std::uint32_t red = (c * k + 127) / 255, green = (m * k + 127) / 255, blue = (yy * k + 127) / 255;
            out[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

std::uint64_t frameBlocks(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        blocks += static_cast<std::uint64_t>(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    }
    return blocks;
}

// The decoder's own memory: a file of several scans keeps every coefficient of the picture
// (at full size even for a scaled decode), plus row buffers that follow the width.
std::size_t internalBytes(const jpeg_decompress_struct& info) {
    std::size_t bytes = (std::size_t{1} << 20) + static_cast<std::size_t>(info.image_width) * 256;
    const bool severalScans = info.progressive_mode || info.comps_in_scan < info.num_components;
    if (!severalScans) return bytes;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        const std::size_t h = std::max(1, c.h_samp_factor), v = std::max(1, c.v_samp_factor);
        const std::size_t w = (c.width_in_blocks + h - 1) / h * h, rows = (c.height_in_blocks + v - 1) / v * v;
        bytes += w * rows * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

}  // namespace jpeg_read

std::optional<std::pair<int, int>> Jpeg::dimensions(std::span<const std::uint8_t> data) {
    // The decoder's own header reader, so that a size is given exactly for what decodes.
    if (data.size() < 4 || data.size() > 0xFFFFFFFFu) return std::nullopt;
    jpeg_read::Reader r;
    if (!jpeg_read::readHeader(r, data)) return std::nullopt;
    const std::int64_t w = r.info.image_width, h = r.info.image_height;
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return std::nullopt;
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

namespace jpeg_read {

// What a decode of a file will make and hold, from its header; the reader set up for it.
struct DecodePlan {
    std::int64_t outW = 0;
    std::int64_t outH = 0;
    bool cmyk = false;
    ImageOrientation orientation = ImageOrientation::Up;
    std::size_t internal = 0;
    std::size_t bytes = 0;  // the pixels written plus the decoder's own buffers
};

// Refused before anything is allocated: the decoder's own buffers follow the full size even
// for a scaled decode.
DecodeError planDecode(Reader& r, std::span<const std::uint8_t> data, const JpegDecodeOptions& options, DecodePlan& plan) {
    if (data.size() < 4 || data.size() > 0xFFFFFFFFu) return DecodeError::NotAPicture;
    if (!readHeader(r, data)) return DecodeError::NotAPicture;
    jpeg_decompress_struct& info = r.info;
    const std::int64_t w = info.image_width, ht = info.image_height;
    if (w <= 0 || ht <= 0) return DecodeError::NotAPicture;
    if (w > kMaxImageSide || ht > kMaxImageSide || w * ht > std::min(kMaxImagePixels, maxPixelsFor(options.use))) {
        return DecodeError::TooLarge;
    }

    const int exif = options.applyExifOrientation ? Jpeg::exifOrientation(data) : 1;
    plan.orientation = orientationFromExif(exif);
    const bool swap = orientationSwapsSides(plan.orientation);

    // Scaled decode: the smallest reduction k/8 whose upright size still meets the demand.
    int scale = 8;
    if (options.minWidth > 0 || options.minHeight > 0) {
        for (int k = 7; k >= 1; --k) {
            const std::int64_t sw = (w * k + 7) / 8, sh = (ht * k + 7) / 8;
            const std::int64_t uprightW = swap ? sh : sw, uprightH = swap ? sw : sh;
            if (uprightW < options.minWidth || uprightH < options.minHeight) break;
            scale = k;
        }
    }
    info.scale_num = static_cast<unsigned>(scale);
    info.scale_denom = 8;
    plan.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = plan.cmyk ? JCS_CMYK
                                     : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    plan.outW = (w * scale + 7) / 8;
    plan.outH = (ht * scale + 7) / 8;
    plan.internal = internalBytes(info);
    plan.bytes = static_cast<std::size_t>(plan.outW * plan.outH) * 4 + (plan.cmyk ? static_cast<std::size_t>(plan.outW) * 4 : 0) +
                 plan.internal;
    return DecodeError::None;
}

}  // namespace jpeg_read

std::size_t Jpeg::decodeBytes(std::span<const std::uint8_t> data, const JpegDecodeOptions& options) {
    jpeg_read::Reader r;
    jpeg_read::DecodePlan plan;
    return jpeg_read::planDecode(r, data, options, plan) == DecodeError::None ? plan.bytes : 0;
}

Image Jpeg::decode(std::span<const std::uint8_t> data, const JpegDecodeOptions& options) {
    JpegDecodeReport scratch;
    JpegDecodeReport& report = options.report ? *options.report : scratch;
    report = JpegDecodeReport{};
    jpeg_read::Reader r;
    jpeg_read::DecodePlan plan;
    report.error = jpeg_read::planDecode(r, data, options, plan);
    if (report.error != DecodeError::None) return {};
    report.error = DecodeError::NotAPicture;
    jpeg_decompress_struct& info = r.info;
    const std::int64_t outW = plan.outW, outH = plan.outH;

    // Memory first, from the budget every decode shares (or the caller's reservation that
    // covers this decode); then the work limit.
    DecodeBudget::Reservation reservation;
    if (options.within ? options.within->bytes() < plan.bytes
                       : !(reservation = DecodeBudget::shared().reserve(plan.bytes, options.use))) {
        report.error = DecodeError::TooLarge;
        return {};
    }
    info.mem->max_memory_to_use = static_cast<long>(std::min<std::size_t>(plan.internal, LONG_MAX));
    r.progress.manager.progress_monitor = jpeg_read::readProgress;
    r.progress.limit = jpeg_read::kCoveragePasses * jpeg_read::frameBlocks(info) *
                           (jpeg_read::kBlockWalk + DCTSIZE2) +
                       jpeg_read::kWorkPerByte * data.size();
    r.progress.scan = 0;
    info.progress = &r.progress.manager;
    report.workLimit = r.progress.limit;

    const bool started = jpeg_read::readStart(r);
    auto finishReport = [&] {
        report.scans = r.progress.scan;
        report.work = r.progress.work;
    };
    if (!started || static_cast<std::int64_t>(info.output_width) != outW ||
        static_cast<std::int64_t>(info.output_height) != outH) {
        finishReport();
        return {};
    }
    auto bitmap = Bitmap::createUninitialized(static_cast<int>(outW), static_cast<int>(outH));
    if (!bitmap) {
        finishReport();
        return {};
    }
    bool read = false;
    if (plan.cmyk) {
        std::vector<JSAMPLE> row(static_cast<std::size_t>(outW) * 4);
        read = jpeg_read::readCmykRows(r, *bitmap, row.data(), info.saw_Adobe_marker != FALSE);
    } else {
        std::vector<JSAMPROW> rows(static_cast<std::size_t>(outH));
        for (std::int64_t y = 0; y < outH; ++y) rows[static_cast<std::size_t>(y)] = bitmap->data() + y * bitmap->stride();
        read = jpeg_read::readRows(r, rows.data());
    }
    finishReport();
    if (!read || r.error.truncated) return {};
    report.error = DecodeError::None;
    return Image(std::move(bitmap), 1.0, plan.orientation);
}

int Jpeg::encoderQuality(double quality) {
    if (!std::isfinite(quality)) return 100;
    return std::clamp(static_cast<int>(std::lround(quality * 100.0)), 1, 100);
}

namespace {
std::atomic<std::uint64_t> gJpegPixelsEncodedOnMainThread{0};

void jpegCountEncode(const Bitmap& bitmap) {
    if (base::RunLoop::isMainThread()) {
        gJpegPixelsEncodedOnMainThread.fetch_add(
            static_cast<std::uint64_t>(bitmap.width()) * static_cast<std::uint64_t>(bitmap.height()),
            std::memory_order_relaxed);
    }
}
}  // namespace

std::uint64_t Jpeg::pixelsEncodedOnMainThread() { return gJpegPixelsEncodedOnMainThread.load(std::memory_order_relaxed); }

std::vector<std::uint8_t> Jpeg::encode(const Image& image, double quality) {
    const Image upright = image.fixOrientation();
    if (!upright) return {};
    const Bitmap& bitmap = *upright.bitmap();
    jpegCountEncode(bitmap);
    JpegHandle h(tjInitCompress());
    if (!h.handle) return {};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Premultiplied pixels without their alpha are the picture over black.
    const int rc = tjCompress2(h.handle, bitmap.data(), bitmap.width(), bitmap.stride(), bitmap.height(),
                               kJpegPixelFormatNoAlpha, &out, &outSize, TJSAMP_420, encoderQuality(quality), 0);
    std::vector<std::uint8_t> result;
    if (rc == 0 && out) result.assign(out, out + outSize);
    if (out) tjFree(out);
    return result;
}

JpegFitResult Jpeg::encodeToFit(const Image& image, const JpegFitOptions& options) {
    JpegFitResult result;
    auto encodeAt = [&options](const Image& picture, float quality) {
        return options.encoder ? options.encoder(picture, quality) : Jpeg::encode(picture, quality);
    };
    auto fits = [&options](std::size_t bytes) {
        return options.fits ? options.fits(bytes) : bytes <= options.maxBytes;
    };
    const float floorQ = std::clamp(options.floorQuality, 0.0f, 1.0f);
    float q = 1.0f;
    result.data = encodeAt(image, q);
    result.encodes = 1;
    result.quality = q;
    if (result.data.empty()) return result;
    // Twenty steps reach 0; the floor (and the clamp at 0) keep the loop finite.
    while (!fits(result.data.size())) {
        if (q <= floorQ + 1e-4f) break;
        q = static_cast<float>(static_cast<double>(q) - 0.05);
        if (q < floorQ) q = floorQ;
        result.data = encodeAt(image, q);
        ++result.encodes;
        result.quality = q;
        if (options.onStep) options.onStep(q, result.data.size());
        if (result.data.empty()) return result;
    }
    if (fits(result.data.size())) {
        result.fits = true;
        return result;
    }
    if (!options.scaleDownPastFloor) return result;

    const Image upright = image.fixOrientation();
    const int w = upright.pixelWidth(), h = upright.pixelHeight();
    const double step = (options.scaleStep > 0 && options.scaleStep < 1) ? options.scaleStep : 0.75;
    double k = 1.0;
    for (;;) {
        k *= step;
        const int nw = static_cast<int>(std::lround(w * k)), nh = static_cast<int>(std::lround(h * k));
        if (std::max(nw, nh) < std::max(1, options.minSide) || nw < 1 || nh < 1) break;
        const Image smaller = upright.scaledToSize(Size{static_cast<double>(nw), static_cast<double>(nh)}, 1.0);
        auto data = encodeAt(smaller, floorQ);
        ++result.encodes;
        if (data.empty()) break;
        result.data = std::move(data);
        result.scale = k;
        result.quality = floorQ;
        if (options.onStep) options.onStep(floorQ, result.data.size());
        if (fits(result.data.size())) {
            result.fits = true;
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------- row by row

namespace jpeg_rows {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the setjmp of the call that failed. Only plain C state lies between the two.
struct JpegRowError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegRowErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegRowError*>(info->err)->jump, 1);
}

void jpegRowSilence(j_common_ptr, int) {}

// Compressed bytes straight into a growing vector.
struct JpegRowDestination {
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t> bytes;
};

JpegRowDestination& jpegRowDestination(j_compress_ptr info) {
    return *reinterpret_cast<JpegRowDestination*>(info->dest);
}

void jpegRowDestinationInit(j_compress_ptr info) {
    JpegRowDestination& d = jpegRowDestination(info);
    d.manager.next_output_byte = d.bytes.data();
    d.manager.free_in_buffer = d.bytes.size();
}

boolean jpegRowDestinationGrow(j_compress_ptr info) {
    JpegRowDestination& d = jpegRowDestination(info);
    const std::size_t used = d.bytes.size();
    bool grown = true;
    try {
        d.bytes.resize(used * 2);
    } catch (...) {
        grown = false;
    }
    if (!grown) std::longjmp(reinterpret_cast<JpegRowError*>(info->err)->jump, 1);
    d.manager.next_output_byte = d.bytes.data() + used;
    d.manager.free_in_buffer = d.bytes.size() - used;
    return TRUE;
}

void jpegRowDestinationTerm(j_compress_ptr info) {
    JpegRowDestination& d = jpegRowDestination(info);
    d.bytes.resize(d.bytes.size() - d.manager.free_in_buffer);
}

void jpegRowWriteAll(j_compress_ptr info, JSAMPARRAY first, int count) {
    int done = 0;
    while (done < count) done += static_cast<int>(jpeg_write_scanlines(info, first + done, count - done));
}

// The settings TurboJPEG uses for an encode at this quality with 4:2:0 chroma, so every way
// of encoding gives the bytes of Jpeg::encode.
void jpegTurboSettings(jpeg_compress_struct& info, int width, int height, double quality) {
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    const int q = Jpeg::encoderQuality(quality);
    jpeg_set_quality(&info, q, TRUE);
    info.dct_method = q >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
}

// Compressed bytes counted as they come: kept in a growing buffer while they are at most
// keepUpTo, then let go through a fixed one; past stopAbove the encode is cut short.
struct JpegCountingDestination {
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> scratch;
    std::size_t flushed;  // counted before the buffer in use
    std::size_t keepUpTo;
    std::size_t stopAbove;
    std::size_t total;
    bool keeping;
    bool stopped;
};

JpegCountingDestination& jpegCountingDestination(j_compress_ptr info) {
    return *reinterpret_cast<JpegCountingDestination*>(info->dest);
}

void jpegCountingInit(j_compress_ptr info) {
    JpegCountingDestination& d = jpegCountingDestination(info);
    std::vector<std::uint8_t>& buffer = d.keeping ? d.kept : d.scratch;
    d.manager.next_output_byte = buffer.data();
    d.manager.free_in_buffer = buffer.size();
}

boolean jpegCountingFull(j_compress_ptr info) {
    JpegCountingDestination& d = jpegCountingDestination(info);
    auto& error = *reinterpret_cast<JpegRowError*>(info->err);
    if (d.keeping) {
        const std::size_t used = d.kept.size();
        if (used <= d.keepUpTo) {
            // Never past one byte more than is kept: that byte says the encoding is longer.
            const std::size_t most = d.keepUpTo == SIZE_MAX ? SIZE_MAX : d.keepUpTo + 1;
            bool grown = true;
            try {
                d.kept.resize(std::min(std::max(used * 2, std::size_t{1} << 16), most));
            } catch (...) {
                grown = false;
            }
            if (!grown) std::longjmp(error.jump, 1);
            d.manager.next_output_byte = d.kept.data() + used;
            d.manager.free_in_buffer = d.kept.size() - used;
            return TRUE;
        }
        d.keeping = false;
        d.flushed = used;
        std::vector<std::uint8_t>().swap(d.kept);
    } else {
        d.flushed += d.scratch.size();
    }
    if (d.flushed > d.stopAbove) {
        d.stopped = true;
        std::longjmp(error.jump, 1);
    }
    d.manager.next_output_byte = d.scratch.data();
    d.manager.free_in_buffer = d.scratch.size();
    return TRUE;
}

void jpegCountingTerm(j_compress_ptr info) {
    JpegCountingDestination& d = jpegCountingDestination(info);
    const std::size_t buffer = d.keeping ? d.kept.size() : d.scratch.size();
    d.total = d.flushed + buffer - d.manager.free_in_buffer;
    if (d.keeping) d.kept.resize(d.total);
}

struct JpegMeasureRun {
    jpeg_compress_struct info{};
    JpegRowError error{};
    JpegCountingDestination destination{};
    bool created = false;

    JpegMeasureRun() = default;
    JpegMeasureRun(const JpegMeasureRun&) = delete;
    JpegMeasureRun& operator=(const JpegMeasureRun&) = delete;
    ~JpegMeasureRun() {
        if (created) jpeg_destroy_compress(&info);
    }

    bool start(int width, int height, double quality) {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpegRowErrorExit;
        error.manager.emit_message = jpegRowSilence;
        destination.manager.init_destination = jpegCountingInit;
        destination.manager.empty_output_buffer = jpegCountingFull;
        destination.manager.term_destination = jpegCountingTerm;
        if (setjmp(error.jump)) return false;
        jpeg_create_compress(&info);
        created = true;
        info.dest = &destination.manager;
        jpegTurboSettings(info, width, height, quality);
        jpeg_start_compress(&info, TRUE);
        return true;
    }

    bool write(JSAMPARRAY first, int count) {
        if (setjmp(error.jump)) return false;
        jpegRowWriteAll(&info, first, count);
        return true;
    }

    bool finish() {
        if (setjmp(error.jump)) return false;
        jpeg_finish_compress(&info);
        return true;
    }
};

}  // namespace jpeg_rows

struct JpegRowEncoder::Impl {
    jpeg_compress_struct info{};
    jpeg_rows::JpegRowError error{};
    jpeg_rows::JpegRowDestination destination{};
    int width = 0;
    int height = 0;
    int written = 0;
    bool created = false;
    bool failed = false;
    std::vector<JSAMPROW> rows;

    ~Impl() {
        if (created) jpeg_destroy_compress(&info);
    }

    bool start(double quality) {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpeg_rows::jpegRowErrorExit;
        error.manager.emit_message = jpeg_rows::jpegRowSilence;
        destination.bytes.resize(std::max<std::size_t>(std::size_t{1} << 16, static_cast<std::size_t>(width) * height / 4));
        destination.manager.init_destination = jpeg_rows::jpegRowDestinationInit;
        destination.manager.empty_output_buffer = jpeg_rows::jpegRowDestinationGrow;
        destination.manager.term_destination = jpeg_rows::jpegRowDestinationTerm;
        if (setjmp(error.jump)) return false;
        jpeg_create_compress(&info);
        created = true;
        info.dest = &destination.manager;
        jpeg_rows::jpegTurboSettings(info, width, height, quality);
        jpeg_start_compress(&info, TRUE);
        return true;
    }

    bool write(JSAMPARRAY first, int count) {
        if (setjmp(error.jump)) return false;
        jpeg_rows::jpegRowWriteAll(&info, first, count);
        return true;
    }

    bool finishCompress() {
        if (setjmp(error.jump)) return false;
        jpeg_finish_compress(&info);
        return true;
    }
};

JpegRowEncoder::JpegRowEncoder(int width, int height, double quality) : impl_(std::make_unique<Impl>()) {
    impl_->width = width;
    impl_->height = height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        impl_->failed = true;
        return;
    }
    impl_->failed = !impl_->start(quality);
}

JpegRowEncoder::~JpegRowEncoder() = default;

int JpegRowEncoder::rowsWritten() const { return impl_->written; }

bool JpegRowEncoder::writeRows(const std::uint8_t* firstRow, int stride, int count) {
    if (impl_->failed || !firstRow || count < 0 || count > impl_->height - impl_->written) {
        impl_->failed = true;
        return false;
    }
    impl_->rows.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        impl_->rows[static_cast<std::size_t>(i)] =
            const_cast<JSAMPROW>(firstRow + static_cast<std::ptrdiff_t>(i) * stride);
    }
    if (count > 0 && !impl_->write(impl_->rows.data(), count)) {
        impl_->failed = true;
        return false;
    }
    impl_->written += count;
    return true;
}

std::vector<std::uint8_t> JpegRowEncoder::finish() {
    if (impl_->failed || impl_->written != impl_->height || !impl_->finishCompress()) {
        impl_->failed = true;
        return {};
    }
    impl_->failed = true;  // finished: nothing more goes in
    return std::move(impl_->destination.bytes);
}

namespace jpeg_bands {

constexpr int kBlockRows = 16;  // 4:2:0: one block row of the interleaved scan

int readBigEndian16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

// Where a band's own JPEG keeps its frame header (SOF0) and scan header (SOS): the segments
// from the start up to the scan, whose entropy-coded data runs to the closing EOI.
struct BandLayout {
    std::size_t frame = 0;
    std::size_t scan = 0;
    std::size_t data = 0;  // first byte of entropy-coded data
    std::size_t end = 0;   // the closing FF D9
};

std::optional<BandLayout> bandLayout(const std::vector<std::uint8_t>& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9) {
        return std::nullopt;
    }
    BandLayout layout;
    std::size_t at = 2;
    bool frame = false;
    while (at + 4 <= b.size() - 2) {
        if (b[at] != 0xFF) return std::nullopt;
        const int marker = b[at + 1];
        const std::size_t length = static_cast<std::size_t>(readBigEndian16(b, at + 2));
        if (length < 2 || at + 2 + length > b.size() - 2) return std::nullopt;
        if (marker == 0xC0) {
            layout.frame = at;
            frame = length >= 8;
        }
        if (marker == 0xDA) {
            if (!frame) return std::nullopt;
            layout.scan = at;
            layout.data = at + 2 + length;
            layout.end = b.size() - 2;
            return layout;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace jpeg_bands

struct JpegBandEncoder::Impl {
    int width = 0;
    int height = 0;
    int bandHeight = 0;
    double quality = 0;
    bool usable = false;
    std::atomic<bool> failed{false};
    std::vector<std::vector<std::uint8_t>> bands;
};

JpegBandEncoder::JpegBandEncoder(int width, int height, int bandHeight, double quality)
    : impl_(std::make_unique<Impl>()) {
    impl_->width = width;
    impl_->height = height;
    impl_->bandHeight = bandHeight;
    impl_->quality = quality;
    impl_->usable = supports(width, height, bandHeight);
    if (impl_->usable) impl_->bands.resize(static_cast<std::size_t>((height + bandHeight - 1) / bandHeight));
}

JpegBandEncoder::~JpegBandEncoder() = default;

bool JpegBandEncoder::supports(int width, int height, int bandHeight) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        return false;
    }
    if (bandHeight <= 0 || bandHeight % jpeg_bands::kBlockRows != 0) return false;
    const std::int64_t blocksPerRow = (width + jpeg_bands::kBlockRows - 1) / jpeg_bands::kBlockRows;
    return blocksPerRow * (bandHeight / jpeg_bands::kBlockRows) <= 0xFFFF;
}

int JpegBandEncoder::bandCount() const { return static_cast<int>(impl_->bands.size()); }

bool JpegBandEncoder::writeBand(int index, const std::uint8_t* firstRow, int stride) {
    if (!impl_->usable || index < 0 || index >= bandCount() || !firstRow ||
        !impl_->bands[static_cast<std::size_t>(index)].empty()) {
        impl_->failed = true;
        return false;
    }
    const int top = index * impl_->bandHeight;
    const int rows = std::min(impl_->bandHeight, impl_->height - top);
    JpegRowEncoder band(impl_->width, rows, impl_->quality);
    std::vector<std::uint8_t> bytes;
    if (band.writeRows(firstRow, stride, rows)) bytes = band.finish();
    if (bytes.empty()) {
        impl_->failed = true;
        return false;
    }
    impl_->bands[static_cast<std::size_t>(index)] = std::move(bytes);
    return true;
}

std::vector<std::uint8_t> JpegBandEncoder::finish() {
    if (!impl_->usable || impl_->failed) return {};
    std::vector<jpeg_bands::BandLayout> layouts;
    std::size_t total = 16;
    for (const auto& band : impl_->bands) {
        const auto layout = jpeg_bands::bandLayout(band);
        if (!layout) return {};
        layouts.push_back(*layout);
        total += band.size();
    }
    const auto& first = impl_->bands.front();
    const auto& head = layouts.front();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    // Everything up to the scan from the first band, its frame header given the whole height.
    out.insert(out.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(head.scan));
    out[head.frame + 5] = static_cast<std::uint8_t>(impl_->height >> 8);
    out[head.frame + 6] = static_cast<std::uint8_t>(impl_->height & 0xFF);
    // The restart interval: one band's blocks.
    const int interval = (impl_->width + jpeg_bands::kBlockRows - 1) / jpeg_bands::kBlockRows *
                         (impl_->bandHeight / jpeg_bands::kBlockRows);
    const std::uint8_t restartInterval[] = {0xFF, 0xDD, 0x00, 0x04, static_cast<std::uint8_t>(interval >> 8),
                                            static_cast<std::uint8_t>(interval & 0xFF)};
    out.insert(out.end(), std::begin(restartInterval), std::end(restartInterval));
    out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(head.scan),
               first.begin() + static_cast<std::ptrdiff_t>(head.end));
    // Each band's data ends padded to a whole byte, as the encoder pads before a restart marker.
    for (std::size_t i = 1; i < impl_->bands.size(); ++i) {
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(0xD0 + ((i - 1) & 7)));
        const auto& band = impl_->bands[i];
        out.insert(out.end(), band.begin() + static_cast<std::ptrdiff_t>(layouts[i].data),
                   band.begin() + static_cast<std::ptrdiff_t>(layouts[i].end));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    impl_->failed = true;  // finished: nothing more goes in
    return out;
}

std::optional<JpegMeasure> Jpeg::measure(const Image& image, double quality, std::size_t keepUpTo, std::size_t stopAbove) {
    const Image upright = image.fixOrientation();
    if (!upright) return std::nullopt;
    const Bitmap& bitmap = *upright.bitmap();
    jpegCountEncode(bitmap);
    const int width = bitmap.width(), height = bitmap.height();
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        return std::nullopt;
    }
    jpeg_rows::JpegMeasureRun run;
    jpeg_rows::JpegCountingDestination& d = run.destination;
    d.keepUpTo = keepUpTo;
    d.stopAbove = std::max(stopAbove, keepUpTo);
    d.keeping = keepUpTo > 0;
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    if (d.keeping) d.kept.resize(std::min(keepUpTo, kChunk - 1) + 1);
    d.scratch.resize(kChunk);
    const bool started = run.start(width, height, quality);
    JpegMeasure out;
    if (started) {
        constexpr int kRowsAtOnce = 64;
        JSAMPROW rows[kRowsAtOnce];
        for (int y = 0; y < height;) {
            const int count = std::min(kRowsAtOnce, height - y);
            for (int i = 0; i < count; ++i) rows[i] = const_cast<JSAMPROW>(bitmap.data() + static_cast<std::ptrdiff_t>(y + i) * bitmap.stride());
            if (!run.write(rows, count)) break;
            y += count;
            if (y == height) {
                if (!run.finish()) break;
                out.bytes = d.total;
                out.complete = true;
                if (d.keeping) out.data = std::move(d.kept);
                return out;
            }
        }
    }
    if (!d.stopped) return std::nullopt;
    out.bytes = d.flushed;
    return out;
}

// The longest data an encode can give. With every quantizer 1 (quality 100) a block codes at
// most a DC difference of 11 bits and 63 AC coefficients of 10 bits each (libjpeg refuses
// larger ones), each behind a Huffman code of at most 16 bits; end-of-block and zero-run codes
// only ever stand for coefficients. Four luminance and two chroma blocks per 16 × 16 pixels
// (4:2:0, padded to whole blocks), every data byte possibly stuffed with a zero, and the
// headers (TurboJPEG writes about 625 bytes of them).
std::size_t Jpeg::maxEncodedBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    constexpr std::uint64_t kBlockBits = (16 + 11) + 63 * (16 + 10);
    const std::uint64_t units = static_cast<std::uint64_t>((width + 15) / 16) * static_cast<std::uint64_t>((height + 15) / 16);
    const std::uint64_t dataBytes = (units * 6 * kBlockBits + 7) / 8;
    return static_cast<std::size_t>(1024 + 2 * dataBytes);
}

}  // namespace gfx
