#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One sticker kind of the editors' picker. The picker marks the chosen kind in place
// (`selected`), so lists hold it by reference.
struct ExpressionKind {
    int64_t kind_id = 0;
    std::optional<std::string> kind_name;
    // Both paths exactly as the service gives them (not joined to the base address).
    std::optional<std::string> path;
    std::optional<std::string> path_r;
    bool selected = false;

    // From one element of "list_my_expression_kind"'s "result"; `selected` stays NO.
    static std::shared_ptr<ExpressionKind> fromDictionary(const nlohmann::json& element);
};
