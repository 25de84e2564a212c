/*
 * Builds the app's folders under the configured data root, creating each one on access. It also
 * offers string-level path helpers and two checks for names from outside: isPlainFileName for a
 * single file name, and confine for a relative path that must stay under a base folder. confine
 * first rejects bad text (absolute paths, backslashes, control characters, "..") and drops "." and
 * empty components. It then checks the file system: dangling links along the path, and whether the
 * resolved result lies strictly inside the resolved base. bundleResource passes resource names
 * through confine.
 */
#include "platform/base/Paths.h"

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace base {
namespace fs = std::filesystem;

namespace paths_detail {

fs::path pathsEnsure(const fs::path& folder) {
    std::error_code ec;
    if (!FileManager::createDirectory(folder, 0700, &ec)) {
        // A failure is only logged; the path is returned anyway, so the caller meets the error
        // when it uses the folder.
        Log::line("Unable to create folder " + folder.string() + ": " + ec.message());
    }
    return folder;
}

std::string_view pathsTrimTrailing(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

bool pathsHasControl(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

bool pathsInside(const fs::path& base, const fs::path& candidate) {
    auto b = base.begin();
    auto c = candidate.begin();
    for (; b != base.end(); ++b, ++c) {
        // A base that ends in a separator iterates to an empty final element, which has no
        // counterpart in the candidate and is skipped.
        if (b->empty()) continue;  // a trailing separator
        // Each base component must equal the candidate's at the same position: "/data/app"
        // contains "/data/app/x" but not "/data/apple".
        if (c == candidate.end() || *b != *c) return false;
    }
    return true;
}

}  // namespace paths_detail

fs::path Paths::dataRoot() { return paths_detail::pathsEnsure(Settings::shared().dataRoot()); }

fs::path Paths::documents() { return paths_detail::pathsEnsure(dataRoot() / "Documents"); }

fs::path Paths::caches() { return paths_detail::pathsEnsure(dataRoot() / "Library" / "Caches"); }

fs::path Paths::applicationSupport() {
    return paths_detail::pathsEnsure(dataRoot() / "Library" / "Application Support");
}

fs::path Paths::preferences() { return paths_detail::pathsEnsure(dataRoot() / "Library" / "Preferences"); }

fs::path Paths::resourcesRoot() { return Settings::shared().resourcesRoot(); }

std::optional<fs::path> Paths::bundleResource(std::string_view name, std::string_view type) {
    std::string file(name);
    if (!type.empty()) {
        file += ".";
        file += type;
    }
    auto path = confine(resourcesRoot(), file);
    if (!path || !FileManager::fileExists(*path)) return std::nullopt;
    return path;
}

std::optional<std::string> Paths::bundleData(std::string_view fileName) {
    auto path = bundleResource(fileName);
    if (!path) return std::nullopt;
    return FileManager::readFile(*path);
}

std::string lastPathComponent(std::string_view path) {
    path = paths_detail::pathsTrimTrailing(path);
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
    path = paths_detail::pathsTrimTrailing(path);
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // dot <= nameStart means the last component has no dot, or only a leading one, so "/a.b/c" and
    // ".hidden" come back unchanged.
    if (dot == std::string_view::npos || dot <= nameStart) return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    if (path.empty()) return std::string(component);
    path = paths_detail::pathsTrimTrailing(path);
    std::string out(path);
    if (component.empty()) return out;
    // Joining to the root gives "/b", not "//b".
    if (out != "/") out += '/';
    out.append(component);
    return out;
}

bool isPlainFileName(std::string_view name, std::initializer_list<std::string_view> allowedExtensions) {
    if (name.empty()) return false;
    // "...zip" loses its extension as "..", "..zip" as ".": a folder named after the file would
    // be the parent or the folder itself. Names made only of dots and blanks name nothing.
    const std::string stem = deletingPathExtension(name);
    // ".png" has no extension to drop, so its stem is ".png" itself and passes.
    if (stem.find_first_not_of(". ") == std::string::npos) return false;
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    if (paths_detail::pathsHasControl(name)) return false;
    if (allowedExtensions.size() == 0) return true;
    std::string ext = pathExtension(name);
    for (auto allowed : allowedExtensions) {
        if (allowed.size() != ext.size()) continue;
        bool same = true;
        for (size_t i = 0; i < ext.size() && same; ++i) {
            // Lowering is ASCII-only: "PNG" matches "png", but non-ASCII bytes must match exactly.
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            same = lower(ext[i]) == lower(allowed[i]);
        }
        if (same) return true;
    }
    return false;
}

std::optional<fs::path> confine(const fs::path& base, std::string_view relative) {
    if (base.empty() || relative.empty() || relative.front() == '/') return std::nullopt;
    if (relative.find('\\') != std::string_view::npos || paths_detail::pathsHasControl(relative)) return std::nullopt;
    fs::path clean;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string_view part = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return std::nullopt;
        // Empty and "." components are dropped, so "a//./b" becomes "a/b"; a text made only of
        // them leaves clean empty and is refused below.
        if (!part.empty() && part != ".") clean /= fs::path(std::string(part));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (clean.empty()) return std::nullopt;
    fs::path candidate = base / clean;
    // A dangling link would let a later write create its target wherever it points.
    std::error_code ec;
    fs::path prefix = base;
    for (const auto& part : clean) {
        prefix /= part;
        auto status = fs::symlink_status(prefix, ec);
        // The walk goes only as far as components exist; at the first missing one it stops, since
        // nothing below it can be a link.
        if (ec || !fs::exists(status)) break;
        if (fs::is_symlink(status) && !fs::exists(prefix, ec)) return std::nullopt;
    }
    // Links among the existing components are resolved; the result must stay inside the
    // resolved base.
    fs::path realBase = fs::weakly_canonical(base, ec);
    if (ec) return std::nullopt;
    fs::path realCandidate = fs::weakly_canonical(candidate, ec);
    if (ec) return std::nullopt;
    // Equality is refused as well: a relative path that resolves to the base itself, for example
    // through a link pointing at it, names nothing inside.
    if (!paths_detail::pathsInside(realBase, realCandidate) || realCandidate == realBase) return std::nullopt;
    // The path is returned unresolved, with its links kept, not in its canonical form.
    return candidate;
}

}  // namespace base
