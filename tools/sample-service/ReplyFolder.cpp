/*
 * Maps an action path and a request's JSON value to a sample reply file under root_, then adjusts
 * and loads it. find turns the request's fields into name parts such as "page2" and picks the
 * variant file that matches the most of them, else the plain "<action>.json". isPastTheLastPage
 * checks whether that file was named for the paging keys the request asks with; emptyPage clears a
 * reply's result lists; read loads a file with "{{base}}" replaced by the given text.
 */
#include "sample-service/ReplyFolder.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sample {
namespace reply_folder_detail {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// True only for 1 to maxLength letters, digits, underscores or hyphens, so a name never holds a
// dot or slash that could split parts or change folders.
bool isNameText(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        if (!isNameChar(c)) return false;
    }
    return true;
}

}  // namespace reply_folder_detail

using namespace reply_folder_detail;

ReplyFolder::ReplyFolder(std::filesystem::path root) : root_(std::move(root)) {}

// Accepts up to 128 characters in one to three slash-separated names: "a/b/c" passes, while "a//b"
// or "/a" fails on the empty name.
bool ReplyFolder::isValidAction(std::string_view action) {
    if (action.empty() || action.size() > 128) return false;
    int segments = 0;
    size_t pos = 0;
    // Using <= lets a trailing slash yield a final empty segment: for "a/", pos reaches 2, the
    // empty substring fails, so the action is rejected.
    while (pos <= action.size()) {
        size_t end = action.find('/', pos);
        if (end == std::string_view::npos) end = action.size();
        if (!isNameText(action.substr(pos, end - pos), 64) || ++segments > 3) return false;
        pos = end + 1;
    }
    return true;
}

// Integers print in decimal; a float counts only when it is whole and within ±1e15 (2.0 gives "2",
// 2.5 gives ""). Strings count only as name text, and any other type gives "", meaning the field
// names no variant.
std::string ReplyFolder::nameToken(const nlohmann::json& value) {
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d > -1e15 && d < 1e15) {
            return std::to_string(static_cast<std::int64_t>(d));
        }
        return {};
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return isNameText(text, 64) ? text : std::string();
    }
    return {};
}

std::optional<std::filesystem::path> ReplyFolder::find(std::string_view action, const nlohmann::json& value) const {
    if (!isValidAction(action)) return std::nullopt;
    const std::string stem(action);
    std::error_code ec;
    // The request's fields as file-name parts: "page2", "user_id77".
    std::set<std::string, std::less<>> parts;
    if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            if (!isNameText(key, 64)) continue;
            // A list of one scalar names a variant as that scalar does ("type":[4] → "type4").
            std::string token = nameToken(field.is_array() && field.size() == 1 ? field.front() : field);
            if (!token.empty()) parts.insert(key + token);
        }
    }
    // Variants "<action>.<part>[.<part>…].json" whose every part the request has; the one
    // with the most parts wins, ties by name.
    const std::filesystem::path actionPath(stem);
    // For action "x/list_user_article", variants are searched in root_/x with names beginning
    // "list_user_article.".
    const std::filesystem::path folder = root_ / actionPath.parent_path();
    const std::string prefix = actionPath.filename().string() + ".";
    std::optional<std::filesystem::path> best;
    size_t bestParts = 0;
    std::string bestName;
    if (!parts.empty()) {
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Requires at least one character between the prefix and ".json", so
            // "list_user_article..json" style leftovers and the plain file are skipped here.
            if (!name.starts_with(prefix) || !name.ends_with(".json") || name.size() <= prefix.size() + 5) continue;
            std::string_view rest(name);
            rest = rest.substr(prefix.size(), rest.size() - prefix.size() - 5);
            size_t count = 0;
            bool all = true;
            std::set<std::string_view> used;
            // Each dot-separated part must be a request part and appear once, so
            // "a.page2.page2.json" or an empty part rejects the file. With request
            // {"page":2,"user_id":77}, "a.page2.user_id77.json" (2 parts) beats "a.page2.json"
            // (1); "a.page3.json" is rejected.
            while (all) {
                const size_t dot = rest.find('.');
                const std::string_view part = rest.substr(0, dot);
                all = parts.count(part) > 0 && used.insert(part).second;
                ++count;
                if (dot == std::string_view::npos) break;
                rest.remove_prefix(dot + 1);
            }
            if (!all) continue;
            std::error_code fileError;
            if (!std::filesystem::is_regular_file(it->path(), fileError)) continue;
            // Breaking ties by the smaller name makes the choice independent of directory
            // iteration order.
            if (count > bestParts || (count == bestParts && name < bestName)) {
                best = it->path();
                bestParts = count;
                bestName = name;
            }
        }
    }
    if (best) return best;
    auto file = root_ / (stem + ".json");
    if (std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

// True when the request carries a paging key whose key+token is not among the file's name parts.
// For "list_user_article.page1.user_id10001.json" asked with page 2, "page2" is missing, so it
// returns true. Page 0, any zero id, and negative pages never count.
bool ReplyFolder::isPastTheLastPage(const std::filesystem::path& file, const nlohmann::json& value) {
    if (!value.is_object()) return false;
    // The name's parts after the action: "list_user_article.page1.user_id10001.json".
    std::set<std::string, std::less<>> named;
    const std::string stem = file.stem().string();
    // Lists whose first page is page 1, as the app asks for them: the featured comics over the
    // newest comics grid ({"page":1}).
    const std::string_view action = std::string_view(stem).substr(0, stem.find('.'));
    const bool countsFromOne = action == "list_featured_article";
    // The stem has already lost ".json"; every dot-separated piece after the action is collected.
    for (size_t dot = stem.find('.'); dot != std::string::npos;) {
        const size_t next = stem.find('.', dot + 1);
        named.insert(stem.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
        dot = next;
    }
    for (const char* key : {"page", "message_id", "like_id", "max_article_id"}) {
        auto field = value.find(key);
        if (field == value.end()) continue;
        const std::string token = nameToken(field->is_array() && field->size() == 1 ? field->front() : *field);
        if (token.empty() || token == "0" || (token.front() == '-' && std::string_view(key) == "page")) continue;
        if (countsFromOne && token == "1" && std::string_view(key) == "page") continue;
        if (!named.count(key + token)) return true;
    }
    return false;
}

// Empties either a result array or each array member of a result object, leaving non-list fields
// such as counts as they were.
void ReplyFolder::emptyPage(nlohmann::json& reply) {
    if (!reply.is_object()) return;
    auto result = reply.find("result");
    if (result == reply.end()) return;
    if (result->is_array()) {
        *result = nlohmann::json::array();
        return;
    }
    if (!result->is_object()) return;
    for (auto& [key, member] : result->items()) {
        if (member.is_array()) member = nlohmann::json::array();
    }
}

// Returns nothing when the file cannot be opened or the read fails; the whole file is read as
// bytes.
std::optional<std::string> ReplyFolder::read(const std::filesystem::path& file, std::string_view base) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = buffer.str();
    static constexpr std::string_view kPlaceholder = "{{base}}";
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Searching resumes after each placeholder in the original text, so a base that itself
    // contains "{{base}}" is not replaced again.
    while (true) {
        size_t hit = text.find(kPlaceholder, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out.append(base);
        pos = hit + kPlaceholder.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace sample
