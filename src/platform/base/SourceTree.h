#pragma once
#include <filesystem>

namespace base {

// Where the program's bundled resources are found when no setting names them: beside an
// installed program (<prefix>/share/zgbcomics/resources, found from /proc/self/exe), else the
// checkout it was built from (a program run from its build tree).
std::filesystem::path bundledResourcesRoot();

// Where an installed `program` (<prefix>/bin/zgbcomics) keeps its resources.
std::filesystem::path installedResourcesRoot(const std::filesystem::path& program);

// The checkout this build came from. Only SourceTree.cpp knows it, so the path stays off every
// other compile command and a clone at another path reuses the compiler cache.
std::filesystem::path sourceTreeRoot();

}  // namespace base
