/*
 * Turns the service's error object into a base::Error, and rebuilds the saved login cookie as one
 * header-style text, both from JSON records.
 */
#include "service/ZpApiUtil.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
#include "platform/base/Date.h"
#include "platform/base/JsonDate.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/UserDefaults.h"

std::optional<base::Error> ZpApiUtil::zgbServerError(const nlohmann::json& reply) {
    const nlohmann::json& error = base::valueForKey(reply, "error");
    if (!error.is_object()) return std::nullopt;
    const nlohmann::json& number = base::valueForKey(error, "errno");
    // An error object without "errno" yields nothing even when it carries a message. For example,
    // {"error":{"errno":403,"message":"denied"}} gives code 403 with the description denied.
    if (number.is_null()) return std::nullopt;
    nlohmann::json info = nlohmann::json::object();
    const nlohmann::json& message = base::valueForKey(error, "message");
    if (message.is_string()) info[base::Error::kLocalizedDescriptionKey] = message;
    return base::Error(ServiceAddress::baseAddress(), base::integerValue(number), info);
}

std::optional<std::string> ZpApiUtil::getSavedCookie() {
    auto saved = base::UserDefaults::standard().dictionaryForKey(ServiceCookies::kDefaultsKey);
    if (!saved) return std::nullopt;
    const nlohmann::json& entry = base::valueForKey(*saved, ServiceAddress::rootAddress());
    if (!entry.is_object()) return std::nullopt;
    std::string expires;
    // An Expires that is missing or not a date leaves the text empty, giving "...; Expires=;
    // HttpOnly".
    if (auto date = base::jsonToDate(base::valueForKey(entry, "Expires")))
        expires = base::Date::format(*date, "yyyy-MM-dd HH:mm:ss zzz");
    return base::stringValue(entry, "Name") + "=" + base::stringValue(entry, "Value") +
           "; Path=" + base::stringValue(entry, "Path") + "; Expires=" + expires + "; HttpOnly";
}
