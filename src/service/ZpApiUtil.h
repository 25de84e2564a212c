#pragma once
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"

// The main request set. Its requests run in ZpRequestFrame; these two helpers are the
// service's error record and the saved login cookie as one text.
class ZpApiUtil {
public:
    // From a whole reply: an error with the base address as domain, the integer value of
    // "error"."errno" as code and "error"."message" (when a text) as description; nothing
    // when "error" is missing, null, not an object or has no "errno".
    static std::optional<base::Error> zgbServerError(const nlohmann::json& reply);

    // The cookie saved under "cookie_key" for the root address as
    // "<Name>=<Value>; Path=<Path>; Expires=<yyyy-MM-dd HH:mm:ss zzz>; HttpOnly" (local time
    // zone); nothing when none is saved. Missing parts are written as empty texts.
    static std::optional<std::string> getSavedCookie();

    // ==== User centre, follows, posts, likes, comments, moderation and messages ====
    // (each area keeps its operations inside its own block)


    // ==== end of user centre, posts and messages ====



    // ==== Featured, topic home, sticker kinds, post detail, reports and black list ====


    // ==== end of featured and post detail ====



    // ==== Comic, home-feed and sticker transfers ====


    // ==== end of transfers ====
};
