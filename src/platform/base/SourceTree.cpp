/*
 * Finds where resources live: the checkout named by a compile-time macro, or a share directory
 * derived from the running program's own path. The choice between them is made once and cached.
 */
#include "platform/base/SourceTree.h"

#include <system_error>

#ifndef ZGB_SOURCE_DIR
// Without the macro, the checkout is the current directory.
#define ZGB_SOURCE_DIR "."
#endif

namespace base {

std::filesystem::path sourceTreeRoot() { return std::filesystem::path(ZGB_SOURCE_DIR); }

std::filesystem::path installedResourcesRoot(const std::filesystem::path& program) {
    // <prefix>/bin/zgbcomics → <prefix>/share/zgbcomics/resources
    return program.parent_path().parent_path() / "share" / "zgbcomics" / "resources";
}

std::filesystem::path bundledResourcesRoot() {
    // Computed on the first call only, so later calls return the same path even if the installed
    // directory appears or disappears.
    static const std::filesystem::path root = [] {
        std::error_code ec;
        // Linux only: the link names the running executable. Any error, or a relative result,
        // falls through to the build-tree path.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && program.is_absolute()) {
            const std::filesystem::path installed = installedResourcesRoot(program);
            if (std::filesystem::is_directory(installed, ec)) return installed;
        }
        // A program run from its build tree.
        return sourceTreeRoot() / "resources";
    }();
    return root;
}

}  // namespace base
