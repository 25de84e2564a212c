#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One sticker of a picker page.
struct ExpDetailList {
    int64_t exp_id = 0;
    // The package that was asked for, never read from the reply.
    int64_t exp_cat_id = 0;
    // Exactly as the service gives them (not joined to the base address).
    std::optional<std::string> path;
    std::optional<std::string> path_t;
    // Declared for the picker's own entries; no reply fills them.
    std::optional<std::string> name;
    std::shared_ptr<nlohmann::json> list;

    // From one element of the "list" of "show_expression_cat"'s "result", carrying the asked
    // package id.
    static std::shared_ptr<ExpDetailList> fromDictionary(const nlohmann::json& element, int64_t askedPackageId);
};
