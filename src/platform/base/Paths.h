#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The app's folders under the data root (Settings "dataRoot"), laid out as on the phone:
//   <dataRoot>/Documents
//   <dataRoot>/Library/Caches
//   <dataRoot>/Library/Application Support
//   <dataRoot>/Library/Preferences        (the user defaults)
// Each getter creates its folder (mode 0700, with parents) when missing; the data root is
// read afresh every time, so a test that moves it gets the new folders.
class Paths {
public:
    using Path = std::filesystem::path;

    static Path dataRoot();
    // The app's home folder: the data root.
    static Path home() { return dataRoot(); }
    static Path documents();
    static Path caches();
    static Path applicationSupport();
    static Path preferences();

    // The bundle's resources (Settings "resourcesRoot").
    static Path resourcesRoot();
    // "<name>.<type>" (or "<name>" when type is empty) in the resources, when it exists;
    // the name may hold sub-folders but never leaves the resources folder.
    static std::optional<Path> bundleResource(std::string_view name, std::string_view type = {});
    // The bytes of a resource file ("zhaomu.gif").
    static std::optional<std::string> bundleData(std::string_view fileName);
};

// Path texts, as the phone's path operations treat them: "/" separates components, trailing
// separators are ignored.
// "/a/b.png" -> "b.png"; "/a/b/" -> "b"; "/" -> "/"; "" -> "".
std::string lastPathComponent(std::string_view path);
// "b.tar.gz" -> "gz"; "a.b/c" -> ""; ".hidden" -> "" (a leading point starts no extension).
std::string pathExtension(std::string_view path);
// "/a/b.png" -> "/a/b"; "/a/" -> "/a"; ".hidden" stays.
std::string deletingPathExtension(std::string_view path);
// "/a" + "b" and "/a/" + "/b" -> "/a/b"; "" + "b" -> "b".
std::string appendingPathComponent(std::string_view path, std::string_view component);

// A single file name safe to join to a folder: not empty, no "/" or "\\", no NUL or other
// control character, and not made only of dots and blanks once its extension is taken off
// (".", "..", "...", "...zip", "..zip" and " .zip" are refused; ".png" is a name). When
// `allowedExtensions` is not empty its extension (compared without regard to ASCII case) must
// be one of them.
bool isPlainFileName(std::string_view name, std::initializer_list<std::string_view> allowedExtensions = {});

// `base / relative` when it stays inside `base`: relative must be non-empty, not absolute,
// hold no ".." component, no "\\" and no control character, and no existing component
// may be a link that leads outside `base`. nullopt otherwise.
std::optional<std::filesystem::path> confine(const std::filesystem::path& base, std::string_view relative);

}  // namespace base
