#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"

namespace media::detail {

// What the library needs of a picture file without decoding it: its kind, its stored pixel
// size, the EXIF orientation and the EXIF date. Read from the header alone (for a JPEG the
// segments before the image data, for a PNG its first chunk), so listing thousands of files
// stays cheap.
struct PictureHeader {
    gfx::ImageFormat format = gfx::ImageFormat::Unknown;  // Jpeg or Png
    int width = 0;                                        // stored pixels
    int height = 0;
    int exifOrientation = 1;                              // 1–8
    std::optional<double> exifDate;                       // DateTimeOriginal (else DateTime), local time
};

// Reads the header of a regular file (links are not followed). nullopt for anything that is
// not a JPEG or PNG with a readable size.
std::optional<PictureHeader> readPictureHeader(const std::filesystem::path& path);

// The same from bytes in memory (the leading part of a file is enough).
std::optional<PictureHeader> parsePictureHeader(std::span<const std::uint8_t> bytes);

// "YYYY:MM:DD HH:MM:SS" (EXIF) as local time; nullopt when malformed or all zero.
std::optional<double> parseExifDate(std::string_view text);

// FNV-1a 64 over the bytes: ids that must stay the same across runs.
std::uint64_t stableHash(std::string_view bytes);
// 16 upper-case hexadecimal digits.
std::string hashText(std::uint64_t hash);
// The reverse of hashText; nullopt unless exactly 16 hexadecimal digits.
std::optional<std::uint64_t> parseHashText(std::string_view text);

}  // namespace media::detail
