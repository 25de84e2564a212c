#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where sticker files live, and the one way to turn a stored relative path into a file.
// Stored paths come from service replies and package files, so every resolution stays inside
// its folder: no absolute names, no "..", no links that lead out.
class StickerPaths {
public:
    // Documents/"JResources": the zip packages' archives and unpacked folders.
    static std::filesystem::path jResourcesDirectory();

    // A path stored relative to Documents ("ExpDownload/7/a.png" of the shop database) as a
    // file under Documents, or nothing when it is empty or escapes.
    static std::optional<std::filesystem::path> resolveStoredPath(std::string_view relative);

    // A file of an unpacked package: JResources/<localPath>/<relative>. `localPath` must be a
    // plain folder name and `relative` stay inside that folder; nothing otherwise.
    static std::optional<std::filesystem::path> resolvePackageFile(std::string_view localPath, std::string_view relative);

    // The package folder JResources/<localPath>, when `localPath` is a plain folder name.
    static std::optional<std::filesystem::path> packageDirectory(std::string_view localPath);

    // The folder a downloaded package archive unpacks into: the archive's name without its
    // ".zip", when the archive name is a plain ".zip" file name and what is left a plain folder
    // name (never "", "." or ".."); nothing otherwise.
    static std::optional<std::string> packageFolderForArchive(std::string_view archiveName);

    // A relative "/"-separated name that stays inside the folder it is joined to: not empty,
    // not absolute, no "." or ".." or empty component, no backslash or control character.
    static bool isSafeRelativePath(std::string_view relative);
};
