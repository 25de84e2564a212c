#include "model/DataTransform.h"

#include <array>
#include <cstring>

#include "platform/base/Text.h"

namespace {

struct TransformRename {
    std::string_view from;
    std::string_view to;
};

constexpr std::array<TransformRename, 3> kTransformRenames{{
    {"id", "xx_id"},
    {"description", "xx_description"},
    {"new_keyword_list", "xx_new_keyword_list"},
}};

std::string_view transformResultName(DataTransform::Mapping mapping) {
    switch (mapping) {
        case DataTransform::Mapping::ForComment: return "result_comment";
        case DataTransform::Mapping::ForTheme: return "result_theme";
        case DataTransform::Mapping::ForArticle: return "result_article";
        case DataTransform::Mapping::VerifedToMapping: break;
    }
    return {};
}

char transformLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` starts with `name` (lower case), ignoring the letter case of `text`.
bool transformStartsWith(std::string_view text, std::string_view name) {
    if (text.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (transformLower(text[i]) != name[i]) return false;
    }
    return true;
}

// The new name for `name` (all of it), or nothing.
std::string_view transformRenamed(std::string_view name, DataTransform::Mapping mapping) {
    // Every renamed name is at most 16 bytes: anything longer is no match, whatever its length.
    if (name.size() < 2 || name.size() > 16) return {};
    for (const auto& rename : kTransformRenames) {
        if (name.size() == rename.from.size() && transformStartsWith(name, rename.from)) return rename.to;
    }
    const std::string_view result = transformResultName(mapping);
    if (!result.empty() && name.size() == 6 && transformStartsWith(name, "result")) return result;
    return {};
}

// One pass: runs between quotes are copied whole; at a quote, a quoted name that is renamed
// (its closing quote included) is replaced, anything else goes on from the next byte. In JSON
// text a closing quote never opens the next quoted name, so one pass replaces what a pass per
// name would.
std::optional<std::string> transformText(std::string_view bytes, DataTransform::Mapping mapping) {
    if (!base::isValidUtf8(bytes)) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    size_t i = 0;
    while (i < bytes.size()) {
        const void* found = std::memchr(bytes.data() + i, '"', bytes.size() - i);
        if (!found) {
            out.append(bytes.substr(i));
            break;
        }
        const size_t quote = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
        out.append(bytes.substr(i, quote + 1 - i));
        i = quote + 1;
        // The longest renamed name is 16 bytes: look no further for its closing quote.
        const std::string_view ahead = bytes.substr(i, 17);
        const size_t close = ahead.find('"');
        if (close == std::string_view::npos) continue;
        const std::string_view renamed = transformRenamed(ahead.substr(0, close), mapping);
        if (renamed.empty()) continue;
        out.append(renamed);
        out.push_back('"');
        i += close + 1;
    }
    return out;
}

}  // namespace

void DataTransform::renameKey(std::string& key, Mapping mapping) {
    const std::string_view renamed = transformRenamed(key, mapping);
    if (!renamed.empty()) key.assign(renamed);
}

std::optional<std::string> DataTransform::UTF8StringEnconding(std::string_view bytes) {
    if (!base::isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> DataTransform::jSonDataVerifedToMapping(std::string_view bytes) {
    return transformText(bytes, Mapping::VerifedToMapping);
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForComment(std::string_view bytes) {
    return transformText(bytes, Mapping::ForComment);
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForTheme(std::string_view bytes) {
    return transformText(bytes, Mapping::ForTheme);
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForArticle(std::string_view bytes) {
    return transformText(bytes, Mapping::ForArticle);
}
