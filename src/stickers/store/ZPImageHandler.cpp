/*
 * Writes, reads and removes sticker and splash pictures by base name and type, and downloads shop
 * sticker pictures into per-package ExpDownload folders. saveImage is the single writer: the
 * folder helpers pass it a base name, an extension and a folder. saveImageToExpDownloadDirectory
 * adds checks for names that arrive from the service before delegating to it. The download path
 * decodes and saves on the worker that reads the reply, then returns a closure that the HTTP
 * client runs on the main thread to call success or failure.
 */
#include "stickers/store/ZPImageHandler.h"

#include <algorithm>
#include <cctype>

#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

// A picture file larger than this is not a sticker or a splash.
constexpr size_t kImageHandlerReadCap = size_t{20} << 20;

// Lowercases byte by byte through unsigned char, so bytes above 127 never reach std::tolower as
// negative values; this lets types compare without regard to case.
std::string imgLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool imgIsPictureFileName(std::string_view fileName) { return base::isPlainFileName(fileName, {"png", "jpg", "jpeg"}); }

}  // namespace

// The 18-digit cap keeps any id within the range of int64_t; an empty text, signs and spaces are
// refused.
bool ZPImageHandler::isPackageFolderName(std::string_view name) {
    if (name.empty() || name.size() > 18) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ZPImageHandler::saveImage(const gfx::Image& image, std::string_view name, std::string_view type,
                               const std::optional<std::filesystem::path>& directory) {
    // Both "jpg" and "jpeg" produce JPEG, but the file is always written with ".jpg", so a type of
    // "jpeg" with name "a" saves "a.jpg".
    const std::string lowered = imgLower(type);
    const bool png = lowered == "png";
    if (!png && lowered != "jpg" && lowered != "jpeg") {
        base::Log::line("Image Save Failed\nExtension: (" + std::string(type) + ") is not recognized, use (PNG/JPG)");
        return false;
    }
    const std::string fileName = std::string(name) + (png ? ".png" : ".jpg");
    // The name is checked only here because it depends on the extension the code chose; an unknown
    // type has already returned with its own log line.
    if (!directory || !imgIsPictureFileName(fileName) || image.isNull()) {
        if (png) base::Log::line("Bingo! PNG 下载完成: 0");
        return false;
    }
    // An empty encoding counts as a failure and nothing is written.
    const std::vector<std::uint8_t> data = png ? image.pngData() : image.jpegData(1.0);
    bool written = false;
    if (!data.empty()) {
        std::error_code ec;
        // Mode 0644; the error code is filled but only the returned flag decides the result.
        written = base::FileManager::writeAtomically(
            *directory / fileName, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), 0644, &ec);
    }
    if (png) base::Log::linef("Bingo! PNG 下载完成: %d", written ? 1 : 0);
    return written;
}

gfx::Image ZPImageHandler::loadImage(std::string_view name, std::string_view type,
                                     const std::optional<std::filesystem::path>& directory, gfx::PictureUse use) {
    // The type is used as given, so loading "a" with "jpeg" looks for a.jpeg, not the a.jpg that
    // saveImage writes for that type.
    const std::string fileName = std::string(name) + "." + std::string(type);
    if (!directory || !imgIsPictureFileName(fileName)) return {};
    // The read is capped at kImageHandlerReadCap bytes (20 MiB); any failed read gives no picture.
    auto bytes = base::FileManager::readFile(*directory / fileName, kImageHandlerReadCap);
    if (!bytes) return {};
    return gfx::Image::fromData(std::string_view(*bytes), 1.0, use);
}

bool ZPImageHandler::removeImage(std::string_view fileName, const std::optional<std::filesystem::path>& directory) {
    std::error_code ec;
    bool removed = false;
    // A missing folder or a name that is not plain is never tried and is logged as
    // invalid_argument.
    if (directory && base::isPlainFileName(fileName)) {
        removed = base::FileManager::removeRegularFile(*directory / std::string(fileName), &ec);
    } else {
        ec = std::make_error_code(std::errc::invalid_argument);
    }
    if (!removed) base::Log::line("Could not delete file -:" + ec.message() + " ");
    return removed;
}

bool ZPImageHandler::saveImageToAppSupportDirectory(const gfx::Image& image, std::string_view fileName) {
    // Splits "splash.png" into "splash" and "png" for saveImage; a folder the helper cannot give
    // makes the save fail.
    return saveImage(image, base::deletingPathExtension(fileName), base::pathExtension(fileName),
                     DirectoryLocations::applicationSupportDirectory());
}

std::string ZPImageHandler::saveImageToExpDownloadDirectory(const gfx::Image& image, std::string_view fileName,
                                                            std::string_view expCatId) {
    // Both parts become a path: the name comes from a service address, the id from a reply.
    if (!imgIsPictureFileName(fileName) || !isPackageFolderName(expCatId) || image.isNull()) {
        base::Log::line("saveImageToExpDownloadDirectory: refused " + base::textExcerpt(fileName));
        return kSaveFailed;
    }
    // The split happens only after the name check, so the base name is itself plain; for "a.JPEG"
    // with id "7" the file is ExpDownload/7/a.jpg and that text is returned.
    const std::string baseName = base::deletingPathExtension(fileName);
    const std::string extension = base::pathExtension(fileName);
    if (!saveImage(image, baseName, extension, DirectoryLocations::applicationExpDownloadDirectory(expCatId))) {
        return kSaveFailed;
    }
    // Repeats saveImage's choice of extension so the returned location names the file actually
    // written.
    const bool png = imgLower(extension) == "png";
    return "ExpDownload/" + std::string(expCatId) + "/" + baseName + (png ? ".png" : ".jpg");
}

void ZPImageHandler::downLoadExpImageWithImageURL(std::string_view address, std::string_view expCatId,
                                                  std::function<void(const gfx::Image& image, const std::string& location)> success,
                                                  std::function<void()> failure) {
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    std::string fileName = base::lastPathComponent(path);
    net::HttpClient client;
    // Decoded and saved on the worker that reads the reply; the callbacks run on the main thread.
    client.sendReading(net::pictureRequest(address),
                       [fileName = std::move(fileName), expCatId = std::string(expCatId), success = std::move(success),
                        failure = std::move(failure)](net::Response response) -> std::function<void()> {
                           gfx::Image image;
                           if (response.ok2xx()) image = gfx::Image::fromData(std::string_view(response.body));
                           // An error status or an undecodable body skips the save and is handled
                           // like a failed save.
                           std::string location = image.isNull() ? std::string(kSaveFailed)
                                                                 : saveImageToExpDownloadDirectory(image, fileName, expCatId);
                           if (location == kSaveFailed) {
                               // Logs the transport error when there is one, otherwise the HTTP
                               // status.
                               base::Log::line("Error " + (response.error ? response.error->message
                                                                          : "no picture saved, status " + std::to_string(response.status)));
                               // The callbacks are copied into the returned closures, which
                               // outlive this worker lambda.
                               return [failure] {
                                   if (failure) failure();
                               };
                           }
                           return [success, image, location] {
                               if (success) success(image, location);
                           };
                       });
}
