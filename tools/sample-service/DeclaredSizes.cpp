/*
 * Maps picture keys to declared width and height by walking every JSON reply in the sample folder.
 * scan reads the files and hands each parsed reply to add. add finds string fields that keyOf
 * turns into a picture key and pairs them with the width/height fields of the same object. find
 * answers lookups. A later declaration of the same key replaces an earlier one, so the order scan
 * visits files decides which size wins.
 */
#include "sample-service/DeclaredSizes.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sample-service/ArtWork.h"

namespace sample {
namespace declared_sizes_detail {

// Replies above 8 MiB (8 << 20 bytes) are skipped by scan instead of read.
constexpr size_t kMaxReplyBytes = 8u << 20;
// A node past this depth is dropped by add, but its shallower siblings are still read.
constexpr int kMaxDepth = 64;

std::optional<int> declaredNumber(const nlohmann::json& object, const std::string& key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number()) {
        const double v = it->get<double>();
        if (v >= 1 && v <= 100000) return static_cast<int>(v);
        return std::nullopt;
    }
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        int v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && v >= 1 && v <= 100000) return v;
    }
    return std::nullopt;
}

}  // namespace declared_sizes_detail

using namespace declared_sizes_detail;

std::string DeclaredSizes::keyOf(std::string_view address) {
    if (!ArtWork::isPictureName(address)) return {};
    if (size_t at = address.rfind("/pictures/"); at != std::string_view::npos) return std::string(address.substr(at + 10));
    if (address.starts_with("{{base}}/")) return std::string(address.substr(9));
    if (address.find("://") != std::string_view::npos) {
        // Another host's address: the path after the host.
        size_t slash = address.find('/', address.find("://") + 3);
        return slash == std::string_view::npos ? std::string() : std::string(address.substr(slash + 1));
    }
    return std::string(address);
}

void DeclaredSizes::add(const nlohmann::json& reply) {
    // Depth first with an explicit stack: replies are ours, but a deep one must not overflow.
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&reply, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxDepth) continue;
        if (node->is_array()) {
            for (const auto& item : *node) pending.push_back({&item, depth + 1});
            continue;
        }
        if (!node->is_object()) continue;
        for (const auto& [field, value] : node->items()) {
            if (value.is_structured()) {
                pending.push_back({&value, depth + 1});
                continue;
            }
            if (!value.is_string()) continue;
            const std::string key = keyOf(value.get_ref<const std::string&>());
            if (key.empty()) continue;
            // The suffix keeps its underscore and comes from the last one: "path_t" looks for
            // "width_t"/"height_t", "url_big_t" also uses "_t", and a field without "_" uses plain
            // "width"/"height".
            const size_t underscore = field.rfind('_');
            const std::string suffix = underscore == std::string::npos ? std::string() : field.substr(underscore);
            const auto w = declaredNumber(*node, "width" + suffix), h = declaredNumber(*node, "height" + suffix);
            // Both numbers must be valid; an object with only one of them records nothing.
            if (w && h) sizes_[key] = {*w, *h};
        }
    }
}

void DeclaredSizes::scan(const std::filesystem::path& root) {
    std::error_code ec;
    // A missing folder is not an error. The iterator's error just ends that folder's loop, and it
    // is cleared before the next folder.
    for (const auto& folder : {root, root / "admin"}) {
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& path = it->path();
            if (path.extension() != ".json" || path.filename() == "sample-service.json") continue;
            std::error_code sizeError;
            // On an error, file_size returns the all-ones value, which exceeds the cap, so an
            // unreadable file is skipped as well.
            if (!it->is_regular_file(sizeError) || it->file_size(sizeError) > kMaxReplyBytes) continue;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Parsed without exceptions: broken JSON gives a discarded value, and the file is
            // ignored.
            auto reply = nlohmann::json::parse(text.str(), nullptr, false);
            if (!reply.is_discarded()) add(reply);
        }
        ec.clear();
    }
}

// The map's std::less<> comparator lets a string_view be looked up without building a std::string.
std::optional<std::pair<int, int>> DeclaredSizes::find(std::string_view key) const {
    auto it = sizes_.find(key);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

}  // namespace sample
