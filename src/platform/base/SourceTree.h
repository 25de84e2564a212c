#pragma once
#include <filesystem>

namespace base {

// Where the program's bundled resources are found when no setting names them: beside an
// installed program (<prefix>/share/zgbcomics/resources), else the checkout it was built from.
std::filesystem::path bundledResourcesRoot();

// The checkout this build came from. Only SourceTree.cpp knows it, so the path stays off every
// other compile command and a clone at another path reuses the compiler cache.
std::filesystem::path sourceTreeRoot();

}  // namespace base
