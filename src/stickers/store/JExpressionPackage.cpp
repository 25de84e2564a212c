/*
 * Helpers shared by the package screens and download code. They keep a package's "version" in the
 * form the JSON gave it, read an integer back out of that kept value, and build the two
 * user-defaults keys of a package id.
 */
#include "stickers/store/JExpressionPackage.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

store::TransientValue jVersionFromJson(const nlohmann::json& value) {
    // Integers are tested before other numbers so an integral version keeps its exact int64 value
    // rather than passing through double. Null, missing, objects and lists all become monostate.
    if (value.is_number_integer()) return base::integerValue(value);
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    return std::monostate{};
}

int64_t jVersionIntegerValue(const store::TransientValue& version) {
    if (const auto* n = std::get_if<std::int64_t>(&version)) return *n;
    if (const auto* d = std::get_if<double>(&version)) return base::integerValue(nlohmann::json(*d));
    if (const auto* s = std::get_if<std::string>(&version)) return base::integerValue(nlohmann::json(*s));
    return 0;
}

std::string expressionPackageDownloadKey(int64_t packageID) { return "download_" + std::to_string(packageID); }

std::string expressionPackageVersionKey(int64_t packageID) {
    // The id goes through int32 first; for id 7 this gives "7_version", next to "download_7".
    return std::to_string(static_cast<int32_t>(packageID)) + "_version";
}
