#include "model/ElitePictureAddress.h"

#include "model/ServiceAddress.h"
#include "platform/net/Url.h"

namespace {

bool eliteHasControlCharacter(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

bool eliteStartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

namespace model {

std::optional<std::string> elitePictureAddress(std::string_view path) {
    if (eliteHasControlCharacter(path)) return std::nullopt;
    return net::escapeUrl(ServiceAddress::baseAddress() + std::string(path));
}

std::optional<std::string> eliteWebAddress(std::string_view address) {
    if (eliteHasControlCharacter(address)) return std::nullopt;
    if (!eliteStartsWithNoCase(address, "http://") && !eliteStartsWithNoCase(address, "https://")) return std::nullopt;
    return net::escapeUrl(address);
}

}  // namespace model
