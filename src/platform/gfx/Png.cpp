#include "platform/gfx/Png.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gfx/ScaledPicture.h"
#include "platform/gfx/internal/RowScaler.h"

namespace gfx {

namespace {
constexpr auto kPngFormat = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
}  // namespace

// ---------------------------------------------------------------- reading

namespace png_read {

// The file goes to the reader in slices, so that reading stops within one slice of the last
// row. libpng's own whole-file readers finish the compressed stream after the last row: a
// file declaring 16 × 16 with megabytes of data behind its rows had all of it inflated.
constexpr std::size_t kSliceBytes = 4096;

struct State {
    PictureUse use = PictureUse::Shown;
    PixelSize cover;
    DecodeError why = DecodeError::NotAPicture;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int rowsExpected = 0;  // row callbacks until the last row of the last pass
    int rows = 0;
    bool complete = false;
    std::size_t bytesRead = 0;
    DecodeBudget::Reservation reservation;
    std::shared_ptr<Bitmap> bitmap;             // the picture at its own size
    std::unique_ptr<detail::RowScaler> scaler;  // or scaled as rows arrive
};

// libpng reports errors by calling this, which must not return: it jumps back to the setjmp
// in feed(). Callbacks keep no objects with destructors alive around libpng calls.
[[noreturn]] void readError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void readWarning(png_structp, png_const_charp) {}

// Straight alpha → premultiplied, `count` pixels.
void premultiply(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t px = in[x];
        const std::uint32_t a = px >> 24;
        if (a == 255) {
            out[x] = px;
            continue;
        }
        if (a == 0) {
            out[x] = 0;
            continue;
        }
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[x] = (a << 24) | (mul((px >> 16) & 0xff) << 16) | (mul((px >> 8) & 0xff) << 8) | mul(px & 0xff);
    }
}

// The transforms of libpng's simplified reader for 8-bit sRGB with alpha, so pictures come
// out as they always did: palettes, grey, low depths and tRNS expanded; a file without gAMA
// is sRGB, a 16-bit one linear; 16 bits scaled to 8; an opaque file gets alpha 255.
void setTransforms(png_structp png, png_infop info) {
    const int color = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    if ((color & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, depth == 16 ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (depth == 16) png_set_scale_16(png);
    if (!alpha) png_set_add_alpha(png, 255, kPngFormat == PNG_FORMAT_BGRA ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (kPngFormat == PNG_FORMAT_BGRA) {
        png_set_bgr(png);
    } else if (alpha) {
        png_set_swap_alpha(png);
    }
}

void onInfo(png_structp png, png_infop info) {
    State& s = *static_cast<State*>(png_get_progressive_ptr(png));
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0) png_error(png, "empty");
    if (w > static_cast<png_uint_32>(kMaxImageSide) || h > static_cast<png_uint_32>(kMaxImageSide) ||
        static_cast<std::int64_t>(w) * h > std::min(kMaxImagePixels, maxPixelsFor(s.use))) {
        s.why = DecodeError::TooLarge;
        png_error(png, "too large");
    }
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    s.interlaced = interlace != PNG_INTERLACE_NONE;
    setTransforms(png, info);
    // Interlaced passes come as they are (no libpng interlace handling): each pass row is put
    // in place here, and the row count says when the last one has come.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row format");
    if (s.interlaced) {
        for (int pass = 0; pass < 7; ++pass) {
            if (PNG_PASS_COLS(w, pass) > 0 && PNG_PASS_ROWS(h, pass) > 0) {
                s.rowsExpected += static_cast<int>(PNG_PASS_ROWS(h, pass));
            }
        }
    } else {
        s.rowsExpected = s.height;
    }
    const PixelSize kept = coveringSize(s.width, s.height, s.cover);
    const bool scaleRows = !s.interlaced && !(kept == PixelSize{s.width, s.height});
    // What the decode holds: the picture (at its own size, or the scaler's rows and the scaled
    // picture), plus the reader's rows (a 16-bit row of four channels, twice, and transforms).
    const std::size_t reader = static_cast<std::size_t>(w) * 16 + (std::size_t{1} << 20);
    const std::size_t held = scaleRows ? detail::RowScaler::workBytes(s.width, s.height, kept.width, kept.height) +
                                             static_cast<std::size_t>(kept.width) * kept.height * 4
                                       : static_cast<std::size_t>(w) * h * 4;
    s.reservation = DecodeBudget::shared().reserve(held + reader, s.use);
    if (!s.reservation) {
        s.why = DecodeError::TooLarge;
        png_error(png, "over the decode budget");
    }
    if (scaleRows) {
        s.scaler = detail::RowScaler::create(s.width, s.height, kept.width, kept.height);
        if (!s.scaler) png_error(png, "no memory");
    } else {
        s.bitmap = Bitmap::createUninitialized(s.width, s.height);
        if (!s.bitmap) png_error(png, "no memory");
        // Pixels an interlaced file never reaches (one cut short is no picture anyway) stay
        // defined.
        if (s.interlaced) std::memset(s.bitmap->data(), 0, s.bitmap->byteSize());
    }
}

void onRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    State& s = *static_cast<State*>(png_get_progressive_ptr(png));
    if (s.complete || !row) return;
    const auto* in = reinterpret_cast<const std::uint32_t*>(row);
    if (!s.interlaced) {
        if (rowNumber >= static_cast<png_uint_32>(s.height)) png_error(png, "row out of range");
        if (s.scaler) {
            premultiply(in, s.scaler->nextRow(), static_cast<std::size_t>(s.width));
            s.scaler->rowDone();
        } else {
            premultiply(in, s.bitmap->row(static_cast<int>(rowNumber)), static_cast<std::size_t>(s.width));
        }
    } else {
        const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(rowNumber, pass);
        if (pass < 0 || pass > 6 || y >= static_cast<png_uint_32>(s.height)) png_error(png, "row out of range");
        std::uint32_t* out = s.bitmap->row(static_cast<int>(y));
        const png_uint_32 columns = PNG_PASS_COLS(static_cast<png_uint_32>(s.width), pass);
        for (png_uint_32 i = 0; i < columns; ++i) {
            const png_uint_32 x = PNG_COL_FROM_PASS_COL(i, pass);
            premultiply(in + i, out + x, 1);
        }
    }
    // After the last row the reader inflates at most one row more of what follows in this
    // slice (it then takes the stream as ended), and no further slice is handed to it. (Pausing
    // it here instead upsets its count of the bytes left in 1.6.)
    if (++s.rows == s.rowsExpected) s.complete = true;
}

// Where the chunk that holds byte `at` ends (its checksum included); 0 past the chunks.
std::size_t chunkEndAfter(std::span<const std::uint8_t> data, std::size_t at) {
    std::uint64_t start = 8;
    while (start + 8 <= data.size()) {
        const std::uint64_t length = (std::uint64_t{data[start]} << 24) | (std::uint64_t{data[start + 1]} << 16) |
                                     (std::uint64_t{data[start + 2]} << 8) | data[start + 3];
        const std::uint64_t end = start + 12 + length;
        if (at < end) return static_cast<std::size_t>(std::min<std::uint64_t>(end, data.size() + 1));
        start = end;
    }
    return 0;
}

// Hands the file over slice by slice until the last row has come, then to the end of the chunk
// it came in, so that chunk's checksum is checked as every earlier one was (the rest of it is
// only summed: the reader takes its stream as ended). False on any error or a file cut short.
bool feed(png_structp png, png_infop info, std::span<const std::uint8_t> data, State& s) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_progressive_read_fn(png, &s, onInfo, onRow, nullptr);
    while (!s.complete && s.bytesRead < data.size()) {
        const std::size_t n = std::min(kSliceBytes, data.size() - s.bytesRead);
        // libpng reads the buffer only; its API takes it as non-const.
        auto* slice = const_cast<png_bytep>(data.data() + s.bytesRead);
        s.bytesRead += n;
        png_process_data(png, info, slice, n);
    }
    if (!s.complete) return false;
    const std::size_t end = chunkEndAfter(data, s.bytesRead - 1);
    if (end > data.size()) return false;
    while (s.bytesRead < end) {
        const std::size_t n = std::min(kSliceBytes * 16, end - s.bytesRead);
        auto* slice = const_cast<png_bytep>(data.data() + s.bytesRead);
        s.bytesRead += n;
        png_process_data(png, info, slice, n);
    }
    return true;
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Reader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, readError, readWarning);
        if (png) info = png_create_info_struct(png);
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

}  // namespace png_read

Image Png::decode(std::span<const std::uint8_t> data, PictureUse use, DecodeError* error) {
    PngDecodeReport report;
    PngDecodeOptions options;
    options.use = use;
    options.report = &report;
    Image picture = decode(data, options);
    if (error) *error = report.error;
    return picture;
}

Image Png::decode(std::span<const std::uint8_t> data, const PngDecodeOptions& options) {
    PngDecodeReport scratch;
    PngDecodeReport& report = options.report ? *options.report : scratch;
    report = PngDecodeReport{};
    report.error = DecodeError::NotAPicture;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 8 || std::memcmp(data.data(), signature, 8) != 0) return {};
    png_read::Reader reader;
    if (!reader.png || !reader.info) return {};
    // Only the chunks that change the pixels are read; text, times and the rest are skipped
    // unread (compressed text would otherwise be inflated too).
    static const png_byte kept[] = {
        'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'g', 'A', 'M', 'A', '\0',
        'i', 'C', 'C', 'P', '\0', 's', 'B', 'I', 'T', '\0', 's', 'R', 'G', 'B', '\0',
    };
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kept, static_cast<int>(sizeof kept / 5));
    png_read::State state;
    state.use = options.use;
    state.cover = options.cover;
    const bool read = png_read::feed(reader.png, reader.info, data, state);
    report.size = {state.width, state.height};
    report.bytesRead = state.bytesRead;
    report.rows = state.rows;
    if (!read) {
        report.error = state.why == DecodeError::TooLarge ? DecodeError::TooLarge : DecodeError::NotAPicture;
        return {};
    }
    std::shared_ptr<Bitmap> bitmap = state.scaler ? state.scaler->finish() : std::move(state.bitmap);
    if (!bitmap) return {};
    Image picture(std::move(bitmap));
    // An interlaced picture comes whole; its scaled copy is made now and the whole one let go.
    const PixelSize keep = coveringSize(picture.pixelWidth(), picture.pixelHeight(), options.cover);
    if (!(keep == PixelSize{picture.pixelWidth(), picture.pixelHeight()})) {
        picture = scalePicture(picture, keep.width, keep.height);
        if (!picture) return {};
    }
    report.error = DecodeError::None;
    return picture;
}

// ---------------------------------------------------------------- writing

std::vector<std::uint8_t> Png::encode(const Image& image, PngCompression compression) {
    const Image upright = image.fixOrientation();
    if (!upright) return {};
    const Bitmap& src = *upright.bitmap();
    // Premultiplied → straight alpha, into memory the loop fills completely.
    const std::size_t count = static_cast<std::size_t>(src.width()) * src.height();
    std::unique_ptr<std::uint32_t[]> straight(new (std::nothrow) std::uint32_t[count]);
    if (!straight) return {};
    for (int y = 0; y < src.height(); ++y) {
        const std::uint32_t* row = src.row(y);
        std::uint32_t* out = straight.get() + static_cast<std::size_t>(y) * src.width();
        for (int x = 0; x < src.width(); ++x) {
            const std::uint32_t px = row[x];
            const std::uint32_t a = px >> 24;
            if (a == 255 || a == 0) {
                out[x] = a == 0 ? 0 : px;
                continue;
            }
            auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
            out[x] = (a << 24) | (div((px >> 16) & 0xff) << 16) | (div((px >> 8) & 0xff) << 8) | div(px & 0xff);
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(src.width());
    img.height = static_cast<png_uint_32>(src.height());
    img.format = kPngFormat;
    if (compression == PngCompression::Fast) img.flags |= PNG_IMAGE_FLAG_FAST;
    // The format's bound on the file size (stored blocks plus every chunk's overhead): one
    // compression pass always fits, instead of a pass to learn the size and one to write.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (!buffer) return {};
    const bool written = png_image_write_to_memory(&img, buffer.get(), &size, 0, straight.get(), src.stride(), nullptr);
    png_image_free(&img);
    if (!written || size == 0) return {};
    return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

}  // namespace gfx
