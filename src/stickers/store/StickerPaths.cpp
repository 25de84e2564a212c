/*
 * Resolves stored relative paths and package folder names into locations under Documents and its
 * JResources folder, refusing any name that could lead outside. Each resolver first checks the
 * text with isSafeRelativePath or base::isPlainFileName, then hands the join to base::confine, so
 * both the text check and the confinement apply. resolvePackageFile builds on packageDirectory, so
 * a bad folder name fails before the relative part is joined.
 */
#include "stickers/store/StickerPaths.h"

#include "platform/base/Paths.h"
#include "platform/store/ZipArchive.h"

std::filesystem::path StickerPaths::jResourcesDirectory() { return base::Paths::documents() / "JResources"; }

std::optional<std::filesystem::path> StickerPaths::resolveStoredPath(std::string_view relative) {
    if (!isSafeRelativePath(relative)) return std::nullopt;
    return base::confine(base::Paths::documents(), relative);
}

std::optional<std::filesystem::path> StickerPaths::packageDirectory(std::string_view localPath) {
    if (!base::isPlainFileName(localPath)) return std::nullopt;
    return base::confine(jResourcesDirectory(), localPath);
}

std::optional<std::string> StickerPaths::packageFolderForArchive(std::string_view archiveName) {
    if (!base::isPlainFileName(archiveName, {"zip"})) return std::nullopt;
    // For "7.zip" the folder is "7"; the second check is needed because stripping the extension
    // can leave a name that is not plain on its own.
    std::string folder = base::deletingPathExtension(archiveName);
    if (!base::isPlainFileName(folder)) return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> StickerPaths::resolvePackageFile(std::string_view localPath, std::string_view relative) {
    if (!isSafeRelativePath(relative)) return std::nullopt;
    auto folder = packageDirectory(localPath);
    if (!folder) return std::nullopt;
    return base::confine(*folder, relative);
}

bool StickerPaths::isSafeRelativePath(std::string_view relative) {
    // The archive reader's rule for entry names is exactly the rule for what an entry may
    // later be read as; a trailing "/" names a folder, never a picture.
    if (!relative.empty() && relative.back() == '/') return false;
    return store::ZipArchive::isSafeEntryName(relative);
}
