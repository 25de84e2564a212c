/*
 * Implements the test helpers that build and alter zip archives and read, write and list files.
 * makeZip builds each archive with libzip's writer in a numbered file under workDir, then returns
 * its bytes and deletes the file. patchDeclaredSize edits those bytes in place to make an entry
 * lie about its inflated size. fileText, readBytes, writeBytes and listTree let tests compare what
 * ends up on disk.
 */
#include "ZipTestArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace storetest {

std::vector<std::uint8_t> makeZip(const std::vector<ZipItem>& items, const std::filesystem::path& workDir) {
    // The counter gives each call its own file name, including when tests run makeZip from several
    // threads.
    static std::atomic<int> counter{0};
    auto file = workDir / ("made-" + std::to_string(counter++) + ".zip");
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw std::runtime_error("zip_open failed");
    for (const auto& item : items) {
        zip_int64_t index;
        if (item.kind == ZipItem::Kind::Folder) {
            // ZIP_FL_ENC_RAW stores names as the given bytes, so tests can add names that are not
            // valid UTF-8.
            index = zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // With freep set to 0, libzip borrows item.data and reads it only at zip_close, so
            // items must stay alive until then, which the const reference guarantees.
            zip_source_t* src = zip_source_buffer(za, item.data.data(), item.data.size(), 0);
            index = zip_file_add(za, item.name.c_str(), src, ZIP_FL_ENC_RAW);
            // A source that was not added still belongs to the caller and must be freed here.
            if (index < 0) zip_source_free(src);
        }
        if (index < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(za));
        if (item.stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (item.kind == ZipItem::Kind::Symlink) {
            // Unix mode bits go in the upper 16 bits of the external attributes; S_IFLNK marks the
            // entry as a symlink, and its data becomes the link target.
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    if (zip_close(za) != 0) throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(za));
    auto bytes = readBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

namespace {
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened before the 24-bit shift, because shifting a promoted int with a byte
    // of 0x80 or more into the sign bit would overflow.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

void patchDeclaredSize(std::vector<std::uint8_t>& zip, const std::string& name, std::uint32_t size) {
    int patched = 0;
    // Every offset is tried as a possible signature. The i + 46 bound covers a central directory
    // record's fixed part, and the name bounds are checked separately before each comparison.
    for (std::size_t i = 0; i + 46 < zip.size(); ++i) {
        std::uint32_t sig = le32(zip, i);
        if (sig == 0x04034b50) {  // local header
            // A local header is 30 fixed bytes with the name length at 26 and the uncompressed
            // size at 22; its name follows at 30.
            std::uint16_t len = le16(zip, i + 26);
            if (i + 30 + len <= zip.size() && std::string(zip.begin() + i + 30, zip.begin() + i + 30 + len) == name) {
                put32(zip, i + 22, size);
                ++patched;
            }
        } else if (sig == 0x02014b50) {  // central directory
            // A central directory record is 46 fixed bytes with the name length at 28 and the
            // uncompressed size at 24; its name follows at 46.
            std::uint16_t len = le16(zip, i + 28);
            if (i + 46 + len <= zip.size() && std::string(zip.begin() + i + 46, zip.begin() + i + 46 + len) == name) {
                put32(zip, i + 24, size);
                ++patched;
            }
        }
    }
    // Exactly one local header and one central record must match; anything else means the entry is
    // missing or its name is repeated.
    if (patched != 2) throw std::runtime_error("entry headers not found");
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Binary mode keeps the bytes exactly, and a missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listTree(const std::filesystem::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overloads make a missing root give an empty list instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        // generic_string uses '/' on every platform, so expected lists can be written literally.
        out.push_back(std::filesystem::relative(it->path(), root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace storetest
