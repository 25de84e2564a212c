/*
 * Helpers shared by the sticker store tests. One writes a package folder under
 * StickerPaths::jResourcesDirectory with an info.json and an empty images folder. One writes raw
 * bytes at any path after creating its parent folders. One returns the PNG encoding of a square,
 * single-colour image. Every file write goes through base::FileManager::writeAtomically.
 */
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/FileManager.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "stickers/store/StickerPaths.h"

// Unpacked packages as the download leaves them: JResources/<folder>/info.json and images/.
namespace sticker_test {

// create_directories also accepts a folder that already exists, so calling this again on the same
// folder writes over its info.json. The returned path lets callers add more files.
inline std::filesystem::path writePackageFolder(std::string_view folder, std::string_view infoJson) {
    auto dir = StickerPaths::jResourcesDirectory() / std::string(folder);
    std::filesystem::create_directories(dir / "images");
    base::FileManager::writeAtomically(dir / "info.json", infoJson);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    base::FileManager::writeAtomically(path, bytes);
}

// side is used as both width and height. The encoded bytes are copied into a string so they can
// serve as a reply body or as file contents.
inline std::string pngBytes(int side, const gfx::Color& color) {
    auto data = gfx::Image::filled(side, side, color).pngData();
    return std::string(data.begin(), data.end());
}

}  // namespace sticker_test
