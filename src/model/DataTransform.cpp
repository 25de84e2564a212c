#include "model/DataTransform.h"

#include <cctype>

#include "platform/base/Text.h"

namespace {

bool transformSameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Every "<from>" (quotes included, letters in any case) becomes "<to>".
std::string transformReplaceQuoted(std::string_view text, std::string_view from, std::string_view to) {
    const std::string needle = "\"" + std::string(from) + "\"";
    const std::string replacement = "\"" + std::string(to) + "\"";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"' && i + needle.size() <= text.size() && transformSameLetters(text.substr(i, needle.size()), needle)) {
            out += replacement;
            i += needle.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::optional<std::string> transformForMapping(std::string_view bytes, std::string_view resultName) {
    auto text = DataTransform::UTF8StringEnconding(bytes);
    if (!text) return std::nullopt;
    std::string out = transformReplaceQuoted(*text, "id", "xx_id");
    out = transformReplaceQuoted(out, "description", "xx_description");
    out = transformReplaceQuoted(out, "new_keyword_list", "xx_new_keyword_list");
    if (!resultName.empty()) out = transformReplaceQuoted(out, "result", resultName);
    return out;
}

}  // namespace

std::optional<std::string> DataTransform::UTF8StringEnconding(std::string_view bytes) {
    if (!base::isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> DataTransform::jSonDataVerifedToMapping(std::string_view bytes) {
    return transformForMapping(bytes, {});
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForComment(std::string_view bytes) {
    return transformForMapping(bytes, "result_comment");
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForTheme(std::string_view bytes) {
    return transformForMapping(bytes, "result_theme");
}

std::optional<std::string> DataTransform::jSonDataSpecialOperationForArticle(std::string_view bytes) {
    return transformForMapping(bytes, "result_article");
}
