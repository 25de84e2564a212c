/*
 * Builds the transport and JSON-parse error records and recognises a reply refused for its size by
 * matching both the transport domain and the BodyTooLarge net code.
 */
#include "service/ServiceError.h"

#include <nlohmann/json.hpp>

#include "platform/net/NetError.h"

base::Error ServiceError::transport(const net::NetError& error, int httpStatus) {
    nlohmann::json info = {
        {base::Error::kLocalizedDescriptionKey, error.message},
        {"kind", net::errorCodeName(error.code)},
    };
    // The status stays out when no reply came, which the default of zero signals.
    if (httpStatus > 0) info["status"] = httpStatus;
    return base::Error(kTransportDomain, static_cast<int64_t>(error.code), info);
}

bool ServiceError::isReplyTooLarge(const base::Error& error) {
    return error.domain() == kTransportDomain && error.code() == static_cast<int64_t>(net::ErrorCode::BodyTooLarge);
}

base::Error ServiceError::jsonParse(const std::string& why) {
    return base::Error(kJsonDomain, kJsonParseCode, {{base::Error::kLocalizedDescriptionKey, why}});
}
