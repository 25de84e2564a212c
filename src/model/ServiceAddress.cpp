#include "model/ServiceAddress.h"

#include "platform/base/Settings.h"
#include "platform/net/Url.h"

std::string ServiceAddress::baseAddress() { return base::Settings::shared().serviceBaseAddress(); }

std::string ServiceAddress::rootAddress() { return base::Settings::shared().serviceRootAddress(); }

std::optional<std::string> ServiceAddress::configurationError() {
    auto& settings = base::Settings::shared();
    if (!settings.has("serviceBaseAddress")) return std::nullopt;
    std::string address = settings.string("serviceBaseAddress");
    // The address itself stays out of the message: it is the operator's, and may carry
    // credentials in its user part.
    net::NetError why;
    auto url = net::Url::parse(address, &why);
    if (!url) {
        return why.code == net::ErrorCode::UnsupportedScheme
                   ? std::string("serviceBaseAddress must be an http or https address")
                   : std::string("serviceBaseAddress is not a usable address");
    }
    // The transfer library reads "http:///app/" as host "app"; an address must name its host.
    size_t afterScheme = address.find("://");
    if (url->host.empty() || afterScheme == std::string::npos || address.compare(afterScheme + 3, 1, "/") == 0)
        return std::string("serviceBaseAddress has no host");
    if (address.size() < 5 || address.compare(address.size() - 5, 5, "/app/") != 0 || !url->query.empty())
        return std::string("serviceBaseAddress must end with /app/");
    return std::nullopt;
}
