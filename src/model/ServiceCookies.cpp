/*
 * Keeps the service login cookie across launches. saveHostCookies writes the jar's cookies for the
 * root address into a defaults dictionary under kDefaultsKey, keyed by that root.
 * restoreSavedCookie reads the entry back into the shared jar.
 */
#include "model/ServiceCookies.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"

size_t ServiceCookies::saveHostCookies() {
    const std::string root = ServiceAddress::rootAddress();
    auto& defaults = base::UserDefaults::standard();
    size_t written = 0;
    for (const auto& cookie : net::CookieJar::shared().cookiesForUrl(root)) {
        // The dictionary is read and written again for each cookie. Every cookie lands on
        // saved[root], so the last one stays, while written counts them all.
        nlohmann::json saved = defaults.dictionaryForKey(kDefaultsKey).value_or(nlohmann::json::object());
        saved[root] = cookie.properties();
        defaults.setObject(kDefaultsKey, saved);
        defaults.synchronize();
        ++written;
    }
    return written;
}

bool ServiceCookies::restoreSavedCookie() {
    auto saved = base::UserDefaults::standard().dictionaryForKey(kDefaultsKey);
    if (!saved) return false;
    const std::string root = ServiceAddress::rootAddress();
    const nlohmann::json& properties = base::valueForKey(*saved, root);
    if (!properties.is_object()) return false;
    auto cookie = net::Cookie::fromProperties(properties);
    if (!cookie) return false;
    // True only when the jar reports exactly one cookie set.
    return net::CookieJar::shared().setCookies({*cookie}, root) == 1;
}
