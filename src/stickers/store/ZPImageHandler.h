#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"

// Saving and loading sticker and splash pictures under a base name and a type. The save and
// load operations work on any thread (the shop's picture download saves from its work queue).
class ZPImageHandler {
public:
    // What saveImageToExpDownloadDirectory returns when nothing was written. Callers store it
    // as the sticker's location, where it reads as "no picture".
    static constexpr const char* kSaveFailed = "save_failed";

    // Writes <name>.png (PNG) for the type "png", <name>.jpg (JPEG at quality 1.0) for "jpg"
    // and "jpeg", types compared without regard to case; atomically, into `directory`. False
    // for any other type, no picture, no folder, or a name that is not a plain file name.
    static bool saveImage(const gfx::Image& image, std::string_view name, std::string_view type,
                          const std::optional<std::filesystem::path>& directory);

    // The picture in <directory>/<name>.<type> (the type as given), or no picture. The file
    // name must be plain with a png, jpg or jpeg extension. `use` sets the pixel cap.
    static gfx::Image loadImage(std::string_view name, std::string_view type,
                                const std::optional<std::filesystem::path>& directory,
                                gfx::PictureUse use = gfx::PictureUse::Shown);

    // Removes the regular file <directory>/<fileName>; logs a failure. True when removed.
    static bool removeImage(std::string_view fileName, const std::optional<std::filesystem::path>& directory);

    // Saves "<base>.<ext>" into the application-support folder.
    static bool saveImageToAppSupportDirectory(const gfx::Image& image, std::string_view fileName);

    // Saves a downloaded shop sticker into Documents/"ExpDownload"/<expCatId>/ and gives the
    // location stored in the shop database, "ExpDownload/<expCatId>/<base>.<png|jpg>", or
    // kSaveFailed. The file name comes from a service address: only a plain name ending in
    // .png, .jpg or .jpeg (any case) is accepted; `expCatId` must be decimal digits.
    static std::string saveImageToExpDownloadDirectory(const gfx::Image& image, std::string_view fileName,
                                                       std::string_view expCatId);

    // Fetches the picture at `address` and saves it as above under the address's last path
    // component. Success gets the picture and its stored location; failure runs when the
    // fetch, the decoding or the save failed. Both on the main thread.
    static void downLoadExpImageWithImageURL(std::string_view address, std::string_view expCatId,
                                             std::function<void(const gfx::Image& image, const std::string& location)> success,
                                             std::function<void()> failure);

    // Decimal digits only, 1 to 18 of them: a package id as a folder name.
    static bool isPackageFolderName(std::string_view name);
};
