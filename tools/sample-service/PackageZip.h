#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// A sticker package archive built in memory from a folder holding "info.json" (and any
// pictures): "info.json", an "images/" entry, every regular file of the folder, and a drawn
// sticker for each picture that "info.json" names ("icon", "path", "path_thumb") but the
// folder lacks. Empty with `error` set when the folder is no package.
std::vector<std::uint8_t> buildPackageZip(const std::filesystem::path& folder, std::string& error);

// Letters, digits, "_" and "-", at most 64: a package name that stays inside the folder.
bool isValidPackageName(std::string_view name);

}  // namespace sample
