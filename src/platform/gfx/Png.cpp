#include "platform/gfx/Png.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace gfx {

namespace {
constexpr auto kPngFormat = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
}  // namespace

Image Png::decode(std::span<const std::uint8_t> data, PictureUse use, DecodeError* error) {
    DecodeError scratch;
    DecodeError& why = error ? *error : scratch;
    why = DecodeError::NotAPicture;
    if (data.size() < 8) return {};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // The simplified reader reports every libpng error as a zero return (it never longjmps
    // through our frames).
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) {
        png_image_free(&img);
        return {};
    }
    if (img.width == 0 || img.height == 0) {
        png_image_free(&img);
        return {};
    }
    if (img.width > static_cast<png_uint_32>(kMaxImageSide) || img.height > static_cast<png_uint_32>(kMaxImageSide) ||
        static_cast<std::int64_t>(img.width) * img.height > std::min(kMaxImagePixels, maxPixelsFor(use))) {
        png_image_free(&img);
        why = DecodeError::TooLarge;
        return {};
    }
    img.format = kPngFormat;
    // The pixels plus the reader's rows (a 16-bit row of four channels at most, twice).
    const std::size_t pixels = static_cast<std::size_t>(img.width) * img.height * 4;
    DecodeBudget::Reservation reservation =
        DecodeBudget::shared().reserve(pixels + static_cast<std::size_t>(img.width) * 16 + (std::size_t{1} << 20));
    if (!reservation) {
        png_image_free(&img);
        why = DecodeError::TooLarge;
        return {};
    }
    auto bitmap = Bitmap::createUninitialized(static_cast<int>(img.width), static_cast<int>(img.height));
    if (!bitmap) {
        png_image_free(&img);
        return {};
    }
    if (!png_image_finish_read(&img, nullptr, bitmap->data(), bitmap->stride(), nullptr)) {
        png_image_free(&img);
        return {};
    }
    // Straight alpha → premultiplied.
    for (int y = 0; y < bitmap->height(); ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < bitmap->width(); ++x) {
            const std::uint32_t px = row[x];
            const std::uint32_t a = px >> 24;
            if (a == 255) continue;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (mul((px >> 16) & 0xff) << 16) | (mul((px >> 8) & 0xff) << 8) | mul(px & 0xff);
        }
    }
    why = DecodeError::None;
    return Image(std::move(bitmap));
}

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
