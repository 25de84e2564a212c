#pragma once
// Builds zip archives in tests with libzip's writer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace storetest {

struct ZipItem {
    enum class Kind { File, Folder, Symlink };
    std::string name;
    std::string data;  // file contents, or the link target
    Kind kind = Kind::File;
    bool stored = false;  // no compression
};

// The archive's bytes (written through a file under `workDir`).
std::vector<std::uint8_t> makeZip(const std::vector<ZipItem>& items, const std::filesystem::path& workDir);

// Rewrites the inflated size an entry declares (local header and central directory).
void patchDeclaredSize(std::vector<std::uint8_t>& zip, const std::string& name, std::uint32_t size);

std::string fileText(const std::filesystem::path& file);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
// Every path under `root`, relative, sorted.
std::vector<std::string> listTree(const std::filesystem::path& root);

}  // namespace storetest
