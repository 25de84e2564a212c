#include "platform/base/SourceTree.h"

#include <system_error>

#ifndef ZGB_SOURCE_DIR
#define ZGB_SOURCE_DIR "."
#endif

namespace base {

std::filesystem::path sourceTreeRoot() { return std::filesystem::path(ZGB_SOURCE_DIR); }

std::filesystem::path bundledResourcesRoot() {
    return sourceTreeRoot() / "resources";
}

}  // namespace base
