/*
 * Turns a parameter dictionary into JSON text, or empty text otherwise.
 */
#include "service/JsonTransform.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

std::string jSOnStringUTF8(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return {};
    return base::jsonStringUTF8(dictionary);
}
