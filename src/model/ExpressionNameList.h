#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One sticker package in the picker's package column; the picker marks the chosen one in
// place (`selected`).
struct ExpressionNameList {
    int64_t exp_cat_id = 0;
    std::optional<std::string> name;
    bool selected = false;

    // From one element of "show_my_expression_kind"'s "result"; `selected` stays NO.
    static std::shared_ptr<ExpressionNameList> fromDictionary(const nlohmann::json& element);
};
