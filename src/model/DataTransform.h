#pragma once
#include <optional>
#include <string>
#include <string_view>

// Reply bytes of the first-generation path, prepared for filling records by property name:
// quoted key names that clash with the records' own names are rewritten in the JSON text.
// A rewrite replaces every quoted occurrence of the whole name, ignoring letter case, keys
// and equal text values alike ("id" and "ID" become "xx_id"; "user_id" is left alone).
// Bytes that are not valid UTF-8 give nothing.
class DataTransform {
public:
    // The bytes as UTF-8 text.
    static std::optional<std::string> UTF8StringEnconding(std::string_view bytes);
    // "id" -> "xx_id", "description" -> "xx_description", "new_keyword_list" -> "xx_new_keyword_list".
    static std::optional<std::string> jSonDataVerifedToMapping(std::string_view bytes);
    // The three, then "result" -> "result_comment".
    static std::optional<std::string> jSonDataSpecialOperationForComment(std::string_view bytes);
    // The three, then "result" -> "result_theme".
    static std::optional<std::string> jSonDataSpecialOperationForTheme(std::string_view bytes);
    // The three, then "result" -> "result_article".
    static std::optional<std::string> jSonDataSpecialOperationForArticle(std::string_view bytes);
};
