#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sample {

// The folder of sample replies: "<action>.json", with variants chosen by the request's "value"
// fields: "<action>.<key><value>.json" ("list_recommend_article.page2.json"), or several at
// once, "<action>.<key><value>.<key><value>….json" ("list_user_article.page1.user_id77.json").
class ReplyFolder {
public:
    explicit ReplyFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The reply file for an action and its decoded "value", or nothing. A variant fits when
    // each of its parts is "<key><value>" of a scalar field of "value", or of a field holding a
    // list of one scalar (parts in any order);
    // of those that fit, the one with the most parts wins (ties: the first name in byte
    // order), else the plain "<action>.json".
    std::optional<std::filesystem::path> find(std::string_view action, const nlohmann::json& value) const;

    // Whether `file`, as find chose it for `value`, stands for a page past the last one the
    // folder has: the request asks for a page after the first ("page" above 0, or the last id
    // held of a list paged by id: "message_id", "like_id", "max_article_id" not 0) and no part
    // of the file's name names it. Such a page is answered empty (emptyPage), never as the
    // first page again. The featured comics (list_featured_article) count their pages from 1:
    // page 1 is their first.
    static bool isPastTheLastPage(const std::filesystem::path& file, const nlohmann::json& value);
    // A reply's rows taken out: "result" emptied when it is a list, else each list in it.
    static void emptyPage(nlohmann::json& reply);

    // The file's text with every "{{base}}" replaced by `base`; nothing when unreadable.
    static std::optional<std::string> read(const std::filesystem::path& file, std::string_view base);

    // One to three "/"-separated segments of letters, digits, "_" and "-" ("admin/add_theme_admin").
    static bool isValidAction(std::string_view action);

    // Scalar JSON value as a file-name token ("2", "abc"); empty when it cannot be one.
    static std::string nameToken(const nlohmann::json& value);

private:
    std::filesystem::path root_;
};

}  // namespace sample
