/*
 * Builds a sticker package as an in-memory zip archive from a package folder. buildPackageZip
 * reads and checks info.json, lists the folder's regular files and works out which pictures
 * info.json names but the folder lacks. It then writes info.json, an "images" directory entry, the
 * folder's files and the drawn pictures through ZipWriter, whose finish returns the archive bytes.
 * A failing step returns an empty vector with error set.
 */
#include "sample-service/PackageZip.h"

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <zip.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "sample-service/ArtWork.h"
#include "sample-service/ReplyFolder.h"

namespace sample {
namespace package_detail {

namespace fs = std::filesystem;

// Gives nothing when the file cannot be opened or a read fails badly; an empty file gives an empty
// string.
std::optional<std::string> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

// A picture name from "info.json" that may become an archive entry: relative, "/"-separated,
// no "." or ".." parts, a picture extension.
bool isEntryPictureName(const std::string& name) {
    // Each "/"-separated part is checked. The "<=" lets the last part be checked, so a trailing
    // "/" gives an empty part and is refused. "images/a.png" passes; "images//a.png" and
    // "../a.png" fail.
    if (name.empty() || name.size() > 200 || name.front() == '/' || !ArtWork::isPictureName(name)) return false;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string::npos) end = name.size();
        std::string_view part(name.data() + pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
        }
        pos = end + 1;
    }
    return true;
}

// Owns the libzip source and archive until finish. The destructor discards an archive that was
// never closed and frees the source, whose reference open kept.
struct ZipWriter {
    zip_source_t* source = nullptr;
    zip_t* archive = nullptr;
    // libzip reads the entry bytes only when the archive is closed: they live here until then.
    std::vector<std::string> keep;

    ~ZipWriter() {
        if (archive) zip_discard(archive);
        if (source) zip_source_free(source);
    }

    bool open(std::string& error) {
        zip_error_t ze;
        zip_error_init(&ze);
        // An empty, growable buffer source; the archive is created truncated on it, so the result
        // lives only in memory.
        source = zip_source_buffer_create(nullptr, 0, 0, &ze);
        if (source) archive = zip_open_from_source(source, ZIP_TRUNCATE, &ze);
        if (!archive) {
            error = std::string("cannot start the archive: ") + zip_error_strerror(&ze);
            zip_error_fini(&ze);
            return false;
        }
        zip_source_keep(source);  // the archive's close must not free the buffer we read back
        zip_error_fini(&ze);
        return true;
    }

    bool addDirectory(const std::string& name) { return zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0; }

    bool addFile(const std::string& name, std::string bytes) {
        // The entry's source points into the copy held in keep, not into the argument.
        keep.push_back(std::move(bytes));
        const std::string& data = keep.back();
        zip_source_t* entry = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!entry) return false;
        // ZIP_FL_OVERWRITE makes a later add of the same name replace the earlier entry instead of
        // failing.
        if (zip_file_add(archive, name.c_str(), entry, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add refused still belongs to the caller and is freed here.
            zip_source_free(entry);
            return false;
        }
        return true;
    }

    std::vector<std::uint8_t> finish(std::string& error) {
        // zip_close writes the archive into the kept source; on failure archive stays set, so the
        // destructor discards it.
        if (zip_close(archive) != 0) {
            error = std::string("cannot write the archive: ") + zip_strerror(archive);
            return {};
        }
        // After a successful close the archive is gone, and the destructor must not discard it.
        archive = nullptr;
        std::vector<std::uint8_t> bytes;
        if (zip_source_open(source) != 0) {
            error = "cannot read the archive back";
            return {};
        }
        // Seeking to the end and back gives the size; a size of 0 returns no bytes and no error.
        zip_source_seek(source, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(source);
        zip_source_seek(source, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            if (zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size)) != size) {
                error = "cannot read the archive back";
                bytes.clear();
            }
        }
        zip_source_close(source);
        return bytes;
    }
};

}  // namespace package_detail

using namespace package_detail;

bool isValidPackageName(std::string_view name) {
    // The action rule without the "/": one segment of letters, digits, "_" and "-".
    return !name.empty() && name.size() <= 64 && name.find('/') == std::string_view::npos && ReplyFolder::isValidAction(name);
}

// Returns empty with a message when info.json is missing or not a JSON object, when the folder
// cannot be listed, or when an entry cannot be added or drawn.
std::vector<std::uint8_t> buildPackageZip(const fs::path& folder, std::string& error) {
    auto infoText = readWhole(folder / "info.json");
    if (!infoText) {
        error = "no info.json in " + folder.string();
        return {};
    }
    auto info = nlohmann::json::parse(*infoText, nullptr, false);
    if (!info.is_object()) {
        error = "info.json of " + folder.string() + " is not a JSON object";
        return {};
    }

    // Files of the folder, by entry name; symbolic links and special files stay out.
    std::map<std::string, fs::path> files;
    std::error_code ec;
    // A listing error ends the loop and fails the build, while an error on one entry only skips
    // that entry.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (it->is_symlink(entryError)) {
            // A linked folder is neither followed nor packed.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(entryError)) continue;
        // Relative names with "/" separators on every platform, matching how info.json names
        // pictures.
        std::string name = fs::relative(it->path(), folder, entryError).generic_string();
        if (!entryError && !name.empty()) files[name] = it->path();
    }
    if (ec) {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return {};
    }

    // Pictures that info.json names and the folder lacks are drawn: stickers at 240 and the icon
    // at 120; an entry's thumbnail is its sticker (the folder's or the drawn one) made 120.
    struct Wanted {
        int side = 0;
        std::string pictureOf;  // a thumbnail: the sticker it shows
    };
    std::map<std::string, Wanted> drawn;
    auto want = [&](const nlohmann::json& value, int side, const nlohmann::json* pictureOf = nullptr) {
        if (!value.is_string()) return;
        const std::string& name = value.get_ref<const std::string&>();
        // Pictures already in the folder or already wanted are left alone, so the first mention
        // decides the side; the icon is checked before the entries.
        if (!isEntryPictureName(name) || files.count(name) || drawn.count(name)) return;
        Wanted wanted{side, {}};
        // A thumbnail is made from its sticker only when the entry's path is a usable picture
        // name; otherwise it is drawn on its own at its side.
        if (pictureOf && pictureOf->is_string() && isEntryPictureName(pictureOf->get<std::string>())) {
            wanted.pictureOf = pictureOf->get<std::string>();
        }
        drawn[name] = wanted;
    };
    if (auto icon = info.find("icon"); icon != info.end()) want(*icon, 120);
    if (auto entries = info.find("entries"); entries != info.end() && entries->is_array()) {
        for (const auto& entry : *entries) {
            if (!entry.is_object()) continue;
            auto path = entry.find("path");
            if (path != entry.end()) want(*path, 240);
            // path_thumb is read even without a path, and is then drawn as a picture of its own.
            if (auto thumb = entry.find("path_thumb"); thumb != entry.end()) want(*thumb, 120, path != entry.end() ? &*path : nullptr);
        }
    }
    const std::string packageName = folder.filename().string();
    // The sticker a thumbnail shows: the folder's file if there is one (an unreadable file gives
    // an empty image), else drawn at 240 under the same name renderPng gets for that sticker.
    auto sticker = [&](const std::string& name) -> gfx::Image {
        if (auto file = files.find(name); file != files.end()) {
            auto bytes = readWhole(file->second);
            return bytes ? gfx::Image::fromData(*bytes) : gfx::Image();
        }
        return ArtWork::draw("packages/" + packageName + "/" + name, ArtKind::Sticker, 240, 240);
    };

    ZipWriter zip;
    if (!zip.open(error)) return {};
    // info.json goes first and is skipped in the file loop. The folder's files follow in the map's
    // name order, and the drawn pictures come after them.
    bool ok = zip.addFile("info.json", *infoText) && zip.addDirectory("images");
    for (const auto& [name, path] : files) {
        if (!ok) break;
        if (name == "info.json") continue;
        auto bytes = readWhole(path);
        ok = bytes && zip.addFile(name, std::move(*bytes));
    }
    for (const auto& [name, wanted] : drawn) {
        if (!ok) break;
        std::vector<std::uint8_t> png;
        if (!wanted.pictureOf.empty()) {
            gfx::Image thumbnail = ArtWork::thumbnailOf(sticker(wanted.pictureOf), wanted.side, wanted.side);
            // An empty thumbnail leaves png empty, which fails the build.
            if (thumbnail) png = gfx::Png::encode(thumbnail);
        } else {
            png = ArtWork::renderPng("packages/" + packageName + "/" + name, ArtKind::Sticker, wanted.side, wanted.side);
        }
        // The PNG bytes are copied into a string that ZipWriter keeps until finish.
        ok = !png.empty() && zip.addFile(name, std::string(png.begin(), png.end()));
    }
    if (!ok) {
        error = "cannot add the files of " + folder.string();
        return {};
    }
    return zip.finish(error);
}

}  // namespace sample
