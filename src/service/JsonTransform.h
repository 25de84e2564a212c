#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

// A parameter dictionary as compact JSON text (UTF-8), or "" when it is not an object or
// cannot be written as JSON (a text that is not valid UTF-8, a number that is not finite).
// The earlier screens send the text as the one parameter "value".
std::string jSOnStringUTF8(const nlohmann::json& dictionary);
