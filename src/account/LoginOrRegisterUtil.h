#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Error.h"

// The phone account's requests: the SMS captcha, the captcha check, whether a number belongs
// to a user, a new password for a number, the avatar upload and the phone registration. Each
// call prepares its request on a new concurrent queue "ZGBComics.queue" and answers exactly
// once (or not at all, where said) on the main thread, in a later turn. "value" is written by
// the JSON writer, so no typed text can break it. Nothing here logs a password, a cookie or a
// whole reply.
class LoginOrRegisterUtil {
public:
    // The transport error (logged "请求错误 ..."), the parse error of a reply that is not
    // JSON, or the service's error record (nothing when the refusal has no "errno").
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    // YES only when "status" and "result" both read as true; "status" false is NO, not a
    // failure; null, objects and lists read as false.
    using Answer = std::function<void(bool yes)>;
    using Done = std::function<void()>;
    // The avatar upload's "result" (an empty object when it is not one), read on the worker.
    using AvatarUploaded = std::function<void(nlohmann::json result)>;
    // The new user's login record, read from the reply on the worker.
    using Registered = std::function<void(std::shared_ptr<ZPPersonLoginInfo> info)>;

    // "captcha" {"phone"}: YES when the service sent the SMS.
    static void phoneRegisterNum(const std::string& phone, Answer success, Failure failure);
    // "check_captcha" {"phone","captcha"}: YES when the captcha is right for the number.
    static void checkCaptchaNum(const std::string& phone, const std::string& captcha, Answer success, Failure failure);
    // "find_user_by_phone" {"phone"}: YES when a user has this number.
    static void checkPhoneNum(const std::string& phone, Answer success, Failure failure);
    // "change_password" {"phone","password"}: success on "status" true.
    static void resetPassWordNum(const std::string& phone, const std::string& password, Done success,
                                 Failure failure);
    // `action` ("upload_avatar"): a multipart POST of the first element (JPEG bytes) as the
    // file part "uploadfile" ("uploadfile.jpeg", type "file"), no "Cookie" header and no
    // "value". The reply must be served as "text/html" and be JSON: "status" true gives its
    // "result" (holding "avatar" and "id"); "status" false calls neither callback; anything
    // else (transport, another content type, not JSON) is logged "failureA" and fails.
    static void postAvatarByApi(const std::string& action, const std::vector<std::string>& param,
                                AvatarUploaded success, Failure failure);
    // "register_phone" {"phone","password","avatar_id" (number),"nickname","gender" (number),
    // "os_type":"1"," j_token"} with an empty "Cookie" header. On "status" true the new user is
    // saved (cookie = the reply's Set-Cookie, "" when none), "uid" written as decimal text,
    // the app marked as logged in and the host's cookies saved under "cookie_key", before
    // success gets the login record the reply makes (ZPPersonParser::parseLoginInfoByDic).
    // Nothing is stored otherwise.
    static void phoneRegisterNumPassword(const std::string& phone, const std::string& password, int64_t avatarId,
                                         const std::string& nickname, int64_t gender, const std::string& token,
                                         Registered success, Failure failure);
};
