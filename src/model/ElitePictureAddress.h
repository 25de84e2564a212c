#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace model {

// A featured-list picture address: the service base address directly followed by a path the
// reply gave (no separator added). The path may not hold control characters (CR/LF among
// them): such a path gives nothing, so no header or second address can ride along. The joined
// address is escaped for the loader.
std::optional<std::string> elitePictureAddress(std::string_view path);

// An address the reply gave whole (a banner): only http and https addresses without control
// characters, escaped; anything else gives nothing.
std::optional<std::string> eliteWebAddress(std::string_view address);

}  // namespace model
