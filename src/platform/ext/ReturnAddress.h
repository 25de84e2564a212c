#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ext {

// How an outside app hands control back after an authorisation or a share: it opens an
// address whose scheme names our app's registration with it ("wx…", "wb…", "tencent…").
// The application installs its own dispatch (the delegate's open-address operation), which
// hands the address to the client the scheme belongs to. The stand-ins answer through here,
// so every login runs through the same path as with the real apps.
class ReturnAddress {
public:
    using Handler = std::function<bool(const std::string& address)>;

    static void setHandler(Handler handler);
    static bool hasHandler();
    // Delivers `address` to the handler on a later turn of the main run loop, the way the
    // system reopens the app. Without a handler the address is dropped (and logged by scheme).
    static void open(std::string address);

    struct Parts {
        std::string scheme;  // as written
        std::string host;
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
        std::optional<std::string> value(std::string_view name) const;
        // A whole signed decimal number, else `fallback`.
        long long intValue(std::string_view name, long long fallback) const;
    };
    // "scheme://host/path?query"; nothing when there is no "://" or no scheme.
    static std::optional<Parts> parse(std::string_view address);
};

}  // namespace ext
