#pragma once
#include <optional>
#include <string>
#include <string_view>

// The key renames of the first-generation replies: the records are filled by property name, and
// a few reply keys clash with the records' own names. The screens never see a rewritten text:
// their replies are read on the worker that received them, each key renamed as it is read
// (ResponseObject::fromReply), so the tree holds the records' names and a text value is never
// touched. The text operations below give the same names for a JSON text.
class DataTransform {
public:
    // Which "result" record a reply fills, besides the three renames every reply takes.
    enum class Mapping {
        VerifedToMapping,  // "result" stays (the list of posts)
        ForComment,        // "result" -> "result_comment"
        ForTheme,          // "result" -> "result_theme"
        ForArticle,        // "result" -> "result_article"
    };

    // Renames one key in place, ignoring letter case: "id" -> "xx_id", "description" ->
    // "xx_description", "new_keyword_list" -> "xx_new_keyword_list", and "result" as the mapping
    // says. Names that merely contain one ("user_id") stay.
    static void renameKey(std::string& key, Mapping mapping);

    // The bytes as UTF-8 text; nothing when they are not valid UTF-8.
    static std::optional<std::string> UTF8StringEnconding(std::string_view bytes);
    // The text with every quoted name the mapping renames replaced, in one pass: "id" ->
    // "xx_id", "description" -> "xx_description", "new_keyword_list" -> "xx_new_keyword_list".
    // Being a text rewrite, it also replaces a text value equal to a name (the reply reader
    // does not). Bytes that are not valid UTF-8 give nothing.
    static std::optional<std::string> jSonDataVerifedToMapping(std::string_view bytes);
    // The three, then "result" -> "result_comment".
    static std::optional<std::string> jSonDataSpecialOperationForComment(std::string_view bytes);
    // The three, then "result" -> "result_theme".
    static std::optional<std::string> jSonDataSpecialOperationForTheme(std::string_view bytes);
    // The three, then "result" -> "result_article".
    static std::optional<std::string> jSonDataSpecialOperationForArticle(std::string_view bytes);
};
